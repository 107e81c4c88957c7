// The Project form: edges, faces, points and curves of other sketches clicked in the view are
// projected onto the plane of the sketch being edited, as one `project` record.
#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "core/commands/reference_lists.h"

namespace cad::ui {
namespace {

QString tr(const char* text)
{
    return formText(text);
}

FeatureForm::Spec projectSpec()
{
    FeatureForm::Field refs;
    refs.key = "refs";
    refs.label = tr("Geometry");
    refs.kind = FeatureForm::FieldKind::Pick;
    refs.multi = true;
    refs.pickFilter.faces = true;
    refs.pickFilter.edges = true;
    refs.pickFilter.vertices = true;
    refs.pickFilter.sketchCurves = true;
    refs.pickFilter.sketchPoints = true;
    refs.tooltip =
        tr("Edges, faces (their outline), points, or curves of other sketches; click again to drop one");

    FeatureForm::Field construction;
    construction.key = "construction";
    construction.label = tr("As construction");
    construction.kind = FeatureForm::FieldKind::Flag;

    FeatureForm::Spec spec;
    spec.title = tr("Project");
    spec.icon = "project";
    spec.acceptText = tr("Project");
    spec.fields = {refs, construction};
    return spec;
}

}  // namespace

void openProjectForm(FormCard& card)
{
    const QString sketch = card.host().sketchName ? card.host().sketchName() : QString();
    if (sketch.isEmpty()) {
        return;
    }
    if (card.host().selectSketchTool) {
        card.host().selectSketchTool();
    }
    FormSession session;
    session.command = [sketchName = sketch.toStdString()](const FeatureForm& form) -> Result<CommandRecord> {
        const std::vector<std::string> refs = form.picks("refs");
        if (refs.empty()) {
            return Error{"Click what to project."};
        }
        CommandRecord record("project");
        record.set("sketch", sketchName).set("references", joinReferences(refs));
        if (form.flag("construction")) {
            record.set("construction", true);
        }
        return record;
    };
    card.show(projectSpec(), std::move(session));
    // The edited sketch's own curves and points are not offered.
    card.picker().excludeSketch = sketch.toStdString();
    card.picker().setFilter(card.form().activePickFilter());
}

}  // namespace cad::ui
