// The Move Instance form: one placed component moved along X, Y and Z and turned about one of the
// three axes through its own origin, drawn where the move puts it; OK runs `move_instance`.
#include "app/forms/assembly_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/modelling_commands/assembly_command.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

FeatureForm::Spec moveSpec(const Document* document)
{
    Field instance;
    instance.key = "instance";
    instance.label = formText("Instance");
    instance.kind = Kind::Pick;
    instance.pickFilter.bodies = true;
    instance.pickTransform = [document](const std::string& reference) {
        return instanceOfPick(*document, reference);
    };
    const auto number = [](const char* key, const char* label, Kind kind) {
        Field field;
        field.key = key;
        field.label = formText(label);
        field.kind = kind;
        return field;
    };
    Field axis;
    axis.key = "axis";
    axis.label = formText("Turn about");
    axis.kind = Kind::Choice;
    axis.values = {"Z", "X", "Y"};
    axis.labels = {formText("Z"), formText("X"), formText("Y")};

    FeatureForm::Spec spec;
    spec.title = formText("Move Instance");
    spec.icon = "move";
    spec.acceptText = formText("Move");
    spec.fields = {instance,
                   number("x", "Move X", Kind::Length),
                   number("y", "Move Y", Kind::Length),
                   number("z", "Move Z", Kind::Length),
                   axis,
                   number("angle", "Angle", Kind::Angle)};
    return spec;
}

}  // namespace

Result<CommandRecord> moveFormRecord(const FeatureForm& form)
{
    const std::vector<std::string> picks = form.picks("instance");
    if (picks.empty()) {
        return Error{"Click the instance to move."};
    }
    CommandRecord record("move_instance");
    record.set("instance", picks.front());
    for (const char* key : {"x", "y", "z"}) {
        if (const double value = form.length(key); value != 0.0) {
            record.set(key, value);
        }
    }
    if (const double angle = form.length("angle"); angle != 0.0) {
        record.set("axis", form.choice("axis").toStdString());
        record.set("angle", angle);
    }
    return record;
}

void openMoveForm(FormCard& card, const std::string& instance, ComponentPlacing placing)
{
    const Document* document = &card.document();
    FormSession session;
    session.command = moveFormRecord;
    session.preview = [document, placing](const FeatureForm& form) -> TopoDS_Shape {
        const Result<CommandRecord> record = moveFormRecord(form);
        if (!record) {
            return {};
        }
        const auto* moved =
            document->findAs<InstanceObject>(record->string("instance").value_or(std::string()));
        const auto* component =
            moved != nullptr ? document->findAs<ComponentObject>(moved->componentId) : nullptr;
        if (component == nullptr) {
            return {};
        }
        // The same placement the command gives it: turned about its own origin, then shifted.
        const Result<gp_Trsf> placement = movedInstancePlacement(*document, moved->placement, *record);
        return placement ? componentShape(*document, *component, *placement, placing) : TopoDS_Shape();
    };
    std::function<void(FeatureForm&)> init;
    if (!instance.empty()) {
        init = [instance](FeatureForm& form) {
            form.setPicks("instance", {instance});
            form.setActivePick(QString());
        };
    }
    card.show(moveSpec(document), std::move(session), init);
}

}  // namespace cad::ui
