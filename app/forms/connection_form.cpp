// The Connect form: two places on two placed components and how the second is joined to the
// first (six types with the motions each leaves), checked and drawn by a trial connection that
// never enters the document; OK runs `add_connection`, or `edit_connection` for an edit.
#include <memory>
#include <optional>

#include "app/forms/assembly_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

/// The numbers a connection may carry, in the order a definition lists them.
constexpr const char* kNumberKeys[] = {"offset", "angle", "slide", "u", "v", "tilt"};

FeatureForm::Spec connectionSpec(const QString& title)
{
    Field type;
    type.key = "type";
    type.label = formText("Type");
    type.kind = Kind::Choice;
    type.values = {"fixed", "hinge", "slider", "cylindrical", "planar", "ball"};
    type.labels = {formText("Fixed"),       formText("Hinge"),  formText("Slider"),
                   formText("Cylindrical"), formText("Planar"), formText("Ball")};
    type.choiceDefault = "fixed";

    Field first;
    first.key = "first";
    first.label = formText("Hold to");
    first.kind = Kind::Pick;
    first.pickFilter.faces = first.pickFilter.edges = first.pickFilter.vertices = true;
    first.pickTransform = instanceElementOfPick;
    first.tooltip = formText("A face, edge or point on the part that stays");
    Field second = first;
    second.key = "second";
    second.label = formText("Move");
    second.tooltip = formText("A face, edge or point on the part that moves to meet it");

    FeatureForm::Spec spec;
    spec.title = title;
    spec.icon = "connection";
    spec.fields = {type, first, second};
    const auto number = [&spec](const char* key, const char* label, Kind kind, const QStringList& types) {
        Field field;
        field.key = key;
        field.label = formText(label);
        field.kind = kind;
        if (!types.isEmpty()) {
            field.showWhenKey = "type";
            field.showValues = types;
        }
        spec.fields.push_back(field);
    };
    number("offset", "Offset", Kind::Length, {});
    number("angle", "Angle", Kind::Angle, {"fixed", "hinge", "cylindrical", "planar", "ball"});
    number("slide", "Slide", Kind::Length, {"slider", "cylindrical"});
    number("u", "Across", Kind::Length, {"planar"});
    number("v", "Along", Kind::Length, {"planar"});
    number("tilt", "Tilt", Kind::Angle, {"ball"});
    Field flip;
    flip.key = "flip";
    flip.label = formText("Flip");
    flip.kind = Kind::Flag;
    spec.fields.push_back(flip);
    return spec;
}

/// What a trial connection of the form's definition found: the error, else where it puts which
/// instance.
struct Trial {
    std::string error;
    std::optional<gp_Trsf> placement;
    std::string secondInstance;
};

Trial tryConnection(const Document& document, const Json& definition)
{
    ConnectionObject trial("Trial", definition);
    trial.update(document);
    return Trial{trial.error, trial.placement, trial.secondInstance()};
}

void loadStoredConnection(FeatureForm& form, const ConnectionObject& connection)
{
    const Json& stored = connection.params();
    const auto member = [&stored](const char* key) {
        return stored.is_object() && stored.contains(key) ? &stored[key] : nullptr;
    };
    const Json* type = member("type");
    form.setChoice("type", type != nullptr && type->is_string()
                               ? QString::fromStdString(type->get<std::string>())
                               : QStringLiteral("fixed"));
    const auto pickOf = [](const std::string& reference) {
        return reference.empty() ? std::vector<std::string>{} : std::vector<std::string>{reference};
    };
    form.setPicks("first", pickOf(connection.first()));
    form.setPicks("second", pickOf(connection.second()));
    for (const char* key : kNumberKeys) {
        if (const Json* value = member(key); value != nullptr && value->is_number()) {
            form.setLength(key, value->get<double>());
        }
    }
    const Json* flip = member("flip");
    form.setFlag("flip", flip != nullptr && flip->is_boolean() && flip->get<bool>());
    form.setActivePick(QString());
}

}  // namespace

Json connectionParams(const FeatureForm& form)
{
    const auto firstPick = [&form](const char* key) {
        const std::vector<std::string> picks = form.picks(key);
        return picks.empty() ? std::string() : picks.front();
    };
    Json definition = Json::object();
    definition["type"] = form.choice("type").toStdString();
    definition["first"] = firstPick("first");
    definition["second"] = firstPick("second");
    for (const char* key : kNumberKeys) {
        if (form.isShown(key)) {
            definition[key] = form.length(key);
        }
    }
    definition["flip"] = form.flag("flip");
    return definition;
}

void openConnectionForm(FormCard& card, const std::string& name)
{
    const Document* document = &card.document();
    const std::optional<const ConnectionObject*> found = editedObject<ConnectionObject>(*document, name);
    if (!found) {
        return;
    }
    const ConnectionObject* edited = *found;

    // The record and the preview try the form's connection once per refresh.
    const FormCard* shown = &card;
    auto memo = std::make_shared<RefreshMemo<Trial>>();
    const auto trial = [document, shown, memo](const Json& definition) -> const Trial& {
        return memo->get(shown->refreshCount(), definition,
                         [&] { return tryConnection(*document, definition); });
    };

    FormSession session;
    session.command = [trial, name](const FeatureForm& form) -> Result<CommandRecord> {
        const Json definition = connectionParams(form);
        if (definition["first"].get<std::string>().empty() ||
            definition["second"].get<std::string>().empty()) {
            return Error{"Click a face, edge or point on each part."};
        }
        if (const Trial& tried = trial(definition); !tried.error.empty()) {
            return Error{tried.error};
        }
        CommandRecord record(name.empty() ? "add_connection" : "edit_connection");
        if (!name.empty()) {
            record.set("connection", name);
        }
        for (const auto& [key, value] : definition.items()) {
            if (value.is_string()) {
                record.set(key, value.get<std::string>());
            } else if (value.is_boolean()) {
                record.set(key, value.get<bool>());
            } else if (value.is_number()) {
                record.set(key, value.get<double>());
            }
        }
        return record;
    };
    session.preview = [document, trial](const FeatureForm& form) -> TopoDS_Shape {
        const Trial& tried = trial(connectionParams(form));
        if (!tried.error.empty() || !tried.placement) {
            return {};
        }
        const auto* moved = document->findAs<InstanceObject>(tried.secondInstance);
        const auto* component =
            moved != nullptr ? document->findAs<ComponentObject>(moved->componentId) : nullptr;
        return component != nullptr ? componentShape(*document, *component, *tried.placement)
                                    : TopoDS_Shape();
    };

    QString title = formText("Connect");
    std::function<void(FeatureForm&)> init;
    if (edited != nullptr) {
        title = editTitle(*edited);
        init = [edited](FeatureForm& form) { loadStoredConnection(form, *edited); };
    }
    card.show(connectionSpec(title), std::move(session), init);
}

}  // namespace cad::ui
