// The Section Analysis form: a plane or flat face, a distance along its normal, two lean angles
// and a flip; the view shows the form's cut while it is open, the distance has a drag arrow, and
// OK runs `add_section`, or `edit_section` for an edit.
#include <cmath>
#include <memory>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <gp_Pln.hxx>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/rendering/document_presenter.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/plane_objects.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

/// Half the side of the drawn square when no body is shown, mm.
constexpr double kEmptySceneHalfSize = 50.0;

Field numberField(const char* key, const char* label, Kind kind, const char* tooltip = nullptr)
{
    Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = kind;
    if (tooltip != nullptr) {
        field.tooltip = formText(tooltip);
    }
    return field;
}

FeatureForm::Spec sectionSpec(const QString& title)
{
    Field from;
    from.key = "from";
    from.label = formText("Plane");
    from.kind = Kind::Pick;
    from.pickFilter.originPlanes = from.pickFilter.planes = true;
    from.pickFilter.faces = from.pickFilter.planarFacesOnly = true;
    from.tooltip = formText("A plane or flat face to cut along");
    Field flip = numberField("flip", "Flip", Kind::Flag, "Cut away the other side");

    FeatureForm::Spec spec;
    spec.title = title;
    spec.icon = "section";
    spec.fields = {from, numberField("distance", "Distance", Kind::Length),
                   numberField("tilt", "Tilt", Kind::Angle, "Leans the cut about the plane's X direction"),
                   numberField("turn", "Turn", Kind::Angle, "Leans the cut about the plane's Y direction"),
                   flip};
    return spec;
}

/// Half the side of the square drawn on the cut: 0.6 of the diagonal of what is shown.
double drawnHalfSize(const Document& document)
{
    Bnd_Box box;
    for (const auto& object : document.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body != nullptr && body->visible() && !body->shape().shape.IsNull()) {
            BRepBndLib::Add(body->shape().shape, box, Standard_True);
        }
    }
    if (box.IsVoid()) {
        return kEmptySceneHalfSize;
    }
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double widen = 2.0 * box.GetGap();
    const double dx = xmax - xmin + widen;
    const double dy = ymax - ymin + widen;
    const double dz = zmax - zmin + widen;
    return 0.6 * std::sqrt(dx * dx + dy * dy + dz * dz);
}

void loadStoredSection(FeatureForm& form, const Json& stored)
{
    if (stored.is_object() && stored.contains("references")) {
        form.setPicks("from", definitionReferences(stored));
    }
    for (const char* key : {"distance", "tilt", "turn"}) {
        form.setLength(key, numberOr(stored, key, 0.0));
    }
    // A distance kept as an expression stays one, so OK does not write the number over it.
    loadStoredExpressions(form, stored);
    form.setFlag("flip", booleanOr(stored, "flip", false));
    form.setActivePick(QString());
}

}  // namespace

Json sectionFormDefinition(const FeatureForm& form)
{
    Json references = Json::array();
    for (const std::string& reference : form.picks("from")) {
        references.push_back(reference);
    }
    return Json{{"references", references},
                {"distance", form.length("distance")},
                {"tilt", form.length("tilt")},
                {"turn", form.length("turn")},
                {"flip", form.flag("flip")}};
}

void openSectionForm(FormCard& card, const std::string& name)
{
    const Document* doc = &card.document();
    const std::optional<const SectionObject*> found = editedObject<SectionObject>(*doc, name);
    if (!found) {
        return;
    }
    const SectionObject* edited = *found;
    const std::string editedName = edited != nullptr ? edited->name() : std::string();
    const ObjectId editedId = edited != nullptr ? edited->id() : ObjectId{};
    DocumentPresenter* presenter = card.presenter();

    // The record and the preview evaluate the form's definition once per refresh.
    const FormCard* shown = &card;
    auto memo = std::make_shared<RefreshMemo<Result<gp_Ax3>>>();
    const auto evaluate = [doc, shown, memo](const Json& definition) -> const Result<gp_Ax3>& {
        return memo->get(shown->refreshCount(), definition,
                         [&] { return SectionObject::evaluate(*doc, definition); });
    };

    FormSession session;
    session.command = [evaluate, editedName](const FeatureForm& form) -> Result<CommandRecord> {
        const Json definition = sectionFormDefinition(form);
        if (const Result<gp_Ax3>& evaluated = evaluate(definition); !evaluated.ok()) {
            return Error{evaluated.error()};
        }
        CommandRecord record(editedName.empty() ? "add_section" : "edit_section");
        if (!editedName.empty()) {
            record.set("section", editedName);
        }
        record.set("references", joinReferences(definitionReferences(definition)));
        if (const QString expression = form.expression("distance"); !expression.isEmpty()) {
            record.set("distance", expression.toStdString());
        } else {
            record.set("distance", definition["distance"].get<double>());
        }
        record.set("tilt", definition["tilt"].get<double>());
        record.set("turn", definition["turn"].get<double>());
        record.set("flip", definition["flip"].get<bool>());
        return record;
    };
    session.preview = [doc, evaluate, presenter, editedId](const FeatureForm& form) -> TopoDS_Shape {
        const Result<gp_Ax3>& evaluated = evaluate(sectionFormDefinition(form));
        if (presenter != nullptr) {
            presenter->setSectionPlane(
                evaluated.ok() ? std::optional<gp_Pln>(gp_Pln(evaluated.value())) : std::nullopt, editedId);
        }
        if (!evaluated.ok()) {
            return {};
        }
        const double s = drawnHalfSize(*doc);
        return BRepBuilderAPI_MakeFace(gp_Pln(evaluated.value()), -s, s, -s, s).Shape();
    };
    session.handle = [doc](const FeatureForm& form) -> std::optional<FormSession::Handle> {
        Json references = Json::array();
        for (const std::string& reference : form.picks("from")) {
            references.push_back(reference);
        }
        const Result<gp_Ax1> axis = SectionObject::baseAxis(*doc, Json{{"references", references}});
        if (!axis.ok()) {
            return std::nullopt;
        }
        FormSession::Handle place;
        place.key = "distance";
        place.origin = axis.value().Location();
        place.direction = axis.value().Direction();
        place.value = form.length("distance");
        return place;
    };
    session.onClose = [presenter] {
        if (presenter != nullptr) {
            presenter->setSectionPlane(std::nullopt, ObjectId{});
        }
    };
    session.previewColor = Quantity_Color(0.22, 0.80, 0.84, Quantity_TOC_sRGB);
    session.previewTransparency = 0.88;

    QString title = formText("Section Analysis");
    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        title = editTitle(*edited);
        init = [stored = edited->params()](FeatureForm& form) { loadStoredSection(form, stored); };
    }
    card.show(sectionSpec(title), std::move(session), init);
}

}  // namespace cad::ui
