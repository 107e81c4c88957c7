// The Reference Plane form: seven kinds of construction plane from picked geometry, a square
// preview on the plane, the offset's drag arrow, and the flip kept in step with the sign of the
// offset or angle (expressions included). OK runs `add_plane`, or `edit_plane` for an edit.
#include <algorithm>
#include <memory>
#include <optional>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "core/commands/reference_lists.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

/// The pick fields of each kind, in the order their picks form "references".
struct KindFields {
    const char* kind;
    std::vector<const char*> picks;
};

const std::vector<KindFields>& kindFields()
{
    static const std::vector<KindFields> table{{"offset", {"off_ref"}},
                                               {"angle", {"ang_line", "ang_ref"}},
                                               {"midplane", {"mid_a", "mid_b"}},
                                               {"three_points", {"p1", "p2", "p3"}},
                                               {"through", {"thr_line", "thr_other"}},
                                               {"tangent", {"tan_face", "tan_point"}},
                                               {"normal", {"nor_curve", "nor_point"}}};
    return table;
}

const std::vector<const char*>* pickFieldsOf(const QString& kind)
{
    for (const KindFields& entry : kindFields()) {
        if (kind == QLatin1String(entry.kind)) {
            return &entry.picks;
        }
    }
    return nullptr;
}

ReferencePicker::Filter planeFilter()
{
    ReferencePicker::Filter filter;
    filter.originPlanes = filter.planes = filter.faces = filter.planarFacesOnly = true;
    return filter;
}

ReferencePicker::Filter pointFilter()
{
    ReferencePicker::Filter filter;
    filter.origin = filter.vertices = filter.sketchPoints = true;
    return filter;
}

Field pick(const char* key, const char* label, const char* kind, ReferencePicker::Filter filter,
           bool optional = false, const char* tooltip = nullptr)
{
    Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = Kind::Pick;
    field.pickFilter = filter;
    field.optional = optional;
    if (tooltip != nullptr) {
        field.tooltip = formText(tooltip);
    }
    field.showWhenKey = "kind";
    field.showValues = {kind};
    return field;
}

Field number(const char* key, const char* label, Kind kind, double value, QStringList shownFor)
{
    Field field;
    field.key = key;
    field.label = formText(label);
    field.kind = kind;
    field.lengthDefault = value;
    field.showWhenKey = "kind";
    field.showValues = std::move(shownFor);
    return field;
}

FeatureForm::Spec planeSpec(const QString& title)
{
    Field kind;
    kind.key = "kind";
    kind.label = formText("Type");
    kind.kind = Kind::Choice;
    kind.values = {"offset", "angle", "midplane", "three_points", "through", "tangent", "normal"};
    kind.labels = {formText("Offset"),           formText("At an angle"),    formText("Midway"),
                   formText("Three points"),     formText("Through a line"), formText("Tangent"),
                   formText("Normal to a curve")};
    kind.choiceDefault = "offset";

    ReferencePicker::Filter lineOrPoint = lineFilter();
    lineOrPoint.origin = lineOrPoint.vertices = lineOrPoint.sketchPoints = true;
    ReferencePicker::Filter faces;
    faces.faces = true;
    ReferencePicker::Filter curves;
    curves.edges = curves.sketchCurves = true;

    Field position = number("position", "Position", Kind::Number, 0.0, {"normal"});
    position.tooltip = formText("0 at the curve's start, 1 at its end");
    Field flip;
    flip.key = "flip";
    flip.label = formText("Flip");
    flip.kind = Kind::Flag;

    FeatureForm::Spec spec;
    spec.title = title;
    spec.icon = "plane";
    spec.fields = {
        kind,
        pick("off_ref", "From", "offset", planeFilter(), false, "A plane or flat face"),
        pick("ang_line", "Hinge", "angle", lineFilter(), false, "The line it turns about"),
        pick("ang_ref", "From", "angle", planeFilter(), true,
             "The plane the angle is measured from (optional)"),
        pick("mid_a", "First", "midplane", planeFilter()),
        pick("mid_b", "Second", "midplane", planeFilter()),
        pick("p1", "Point 1", "three_points", pointFilter()),
        pick("p2", "Point 2", "three_points", pointFilter()),
        pick("p3", "Point 3", "three_points", pointFilter()),
        pick("thr_line", "Line", "through", lineFilter()),
        pick("thr_other", "And", "through", lineOrPoint, false, "A second line, or a point"),
        pick("tan_face", "Face", "tangent", faces, false, "A cylinder or sphere face"),
        pick("tan_point", "At", "tangent", pointFilter(), true,
             "Touch at this point (optional; else at the angle)"),
        pick("nor_curve", "Curve", "normal", curves),
        pick("nor_point", "At", "normal", pointFilter(), true,
             "At this point (optional; else at the position)"),
        number("distance", "Distance", Kind::Length, 10.0, {"offset"}),
        number("angle", "Angle", Kind::Angle, 45.0, {"angle", "tangent"}),
        position,
        flip,
    };
    return spec;
}

/// The field whose sign carries the flip for the kind; empty for kinds that flip by the switch.
QString signedField(const QString& kind)
{
    return kind == "offset"  ? QStringLiteral("distance")
           : kind == "angle" ? QStringLiteral("angle")
                             : QString();
}

/// Turns the signed field over, keeping an expression as an expression.
void negateField(FeatureForm& form, const QString& key)
{
    const QString expression = form.expression(key);
    if (expression.isEmpty()) {
        form.setLength(key, -form.length(key));
    } else {
        form.setExpression(key, negatedExpression(expression));
    }
}

/// The onChange of the form: the flip switch and the sign of the offset or angle in step.
void keepFlipInStep(FeatureForm& form, std::optional<bool>& remembered)
{
    const QString field = signedField(form.choice("kind"));
    const bool on = form.flag("flip");
    if (!field.isEmpty() && remembered) {
        const double x = form.length(field);
        const bool negative = x < 0.0;
        if (on == *remembered) {
            if (x != 0.0 && negative != on) {
                form.setFlag("flip", negative);
            }
        } else if (negative != on) {
            negateField(form, field);
        }
    }
    remembered = form.flag("flip");
}

void loadStoredPlane(FeatureForm& form, const Json& stored)
{
    const auto storedKind = stored.find("kind");
    const QString kind = storedKind != stored.end() && storedKind->is_string()
                             ? QString::fromStdString(storedKind->get<std::string>())
                             : QStringLiteral("offset");
    form.setChoice("kind", kind);
    const std::vector<std::string> references = definitionReferences(stored);
    if (const std::vector<const char*>* fields = pickFieldsOf(kind)) {
        for (std::size_t i = 0; i < fields->size(); ++i) {
            form.setPicks((*fields)[i], i < references.size() ? std::vector<std::string>{references[i]}
                                                              : std::vector<std::string>{});
        }
    }
    for (const char* key : {"distance", "angle", "position"}) {
        if (const auto value = stored.find(key); value != stored.end() && value->is_number()) {
            form.setLength(key, value->get<double>());
        }
    }
    loadStoredExpressions(form, stored);
    const bool flip = booleanOr(stored, "flip", false) ||
                      (kind == "offset" && numberOr(stored, "distance", 0.0) < 0.0) ||
                      (kind == "angle" && numberOr(stored, "angle", 0.0) < 0.0);
    form.setFlag("flip", flip);
    form.setActivePick(QString());
}

}  // namespace

Json planeFormDefinition(const FeatureForm& form)
{
    const QString kind = form.choice("kind");
    Json definition = Json::object();
    definition["kind"] = kind.toStdString();
    Json references = Json::array();
    if (const std::vector<const char*>* fields = pickFieldsOf(kind)) {
        for (const char* key : *fields) {
            for (const std::string& reference : form.picks(key)) {
                references.push_back(reference);
            }
        }
    }
    definition["references"] = references;
    if (kind == "offset") {
        definition["distance"] = form.length("distance");
    }
    if (kind == "angle" || kind == "tangent") {
        definition["angle"] = form.length("angle");
    }
    if (kind == "normal") {
        definition["position"] = std::clamp(form.length("position"), 0.0, 1.0);
    }
    if (form.flag("flip") && kind != "offset" && kind != "angle") {
        definition["flip"] = true;
    }
    return definition;
}

void openPlaneForm(FormCard& card, const std::string& name)
{
    const Document* doc = &card.document();
    const std::optional<const PlaneObject*> found = editedObject<PlaneObject>(*doc, name);
    if (!found) {
        return;
    }
    const PlaneObject* edited = *found;
    const std::string editedName = edited != nullptr ? edited->name() : std::string();

    // The record, the handle and the preview evaluate the form's definition once per refresh.
    const FormCard* shown = &card;
    auto memo = std::make_shared<RefreshMemo<Result<PlaneGeometry>>>();
    const auto evaluate = [doc, shown, memo](const Json& definition) -> const Result<PlaneGeometry>& {
        return memo->get(shown->refreshCount(), definition,
                         [&] { return PlaneObject::evaluate(*doc, definition); });
    };

    FormSession session;
    session.command = [evaluate, editedName](const FeatureForm& form) -> Result<CommandRecord> {
        const Json definition = planeFormDefinition(form);
        if (const Result<PlaneGeometry>& evaluated = evaluate(definition); !evaluated.ok()) {
            return Error{evaluated.error()};
        }
        CommandRecord record(editedName.empty() ? "add_plane" : "edit_plane");
        if (!editedName.empty()) {
            record.set("plane", editedName);
        }
        record.set("kind", definition["kind"].get<std::string>());
        record.set("references", joinReferences(definitionReferences(definition)));
        for (const char* key : {"distance", "angle"}) {
            if (!definition.contains(key)) {
                continue;
            }
            const QString expression = form.expression(key);
            if (expression.isEmpty()) {
                record.set(key, definition[key].get<double>());
            } else {
                record.set(key, expression.toStdString());
            }
        }
        if (definition.contains("position")) {
            record.set("position", definition["position"].get<double>());
        }
        record.set("flip", definition.value("flip", false));
        return record;
    };
    session.preview = [evaluate](const FeatureForm& form) -> TopoDS_Shape {
        const Result<PlaneGeometry>& evaluated = evaluate(planeFormDefinition(form));
        if (!evaluated.ok()) {
            return {};
        }
        const double s = evaluated.value().size;
        return BRepBuilderAPI_MakeFace(gp_Pln(evaluated.value().frame), -s, s, -s, s).Shape();
    };
    auto remembered = std::make_shared<std::optional<bool>>();
    session.onChange = [remembered](FeatureForm& form) { keepFlipInStep(form, *remembered); };
    session.handle = [evaluate](const FeatureForm& form) -> std::optional<FormSession::Handle> {
        if (form.choice("kind") != "offset" || form.picks("off_ref").empty()) {
            return std::nullopt;
        }
        // An offset plane is its reference's plane moved along the normal by the distance: the
        // arrow starts at the reference's origin (a face's centre of mass).
        const Json definition = planeFormDefinition(form);
        const Result<PlaneGeometry>& evaluated = evaluate(definition);
        if (!evaluated.ok()) {
            return std::nullopt;
        }
        const gp_Ax3& frame = evaluated.value().frame;
        const double distance = definition["distance"].get<double>();
        FormSession::Handle place;
        place.key = "distance";
        place.origin = gp_Pnt(frame.Location().XYZ() - frame.Direction().XYZ() * distance);
        place.direction = frame.Direction();
        place.value = form.length("distance");
        return place;
    };

    QString title = formText("Reference Plane");
    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        title = editTitle(*edited);
        init = [stored = edited->params()](FeatureForm& form) { loadStoredPlane(form, stored); };
    }
    card.show(planeSpec(title), std::move(session), init);
}

}  // namespace cad::ui
