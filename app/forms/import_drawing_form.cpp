// The Import form of a drawing file: the width the drawing gets, where it lands (its corner, centre
// or own origin, at the drop point or the sketch origin), construction or not, the curves shown as
// they will land; OK runs one import_drawing record. The file is read once, when the form opens.
#include <cmath>
#include <memory>

#include <QFileInfo>

#include "app/forms/drawing_forms.h"
#include "app/forms/form_card.h"
#include "app/forms/reference_picker.h"
#include "app/forms/window_forms.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch_commands/import_drawing_command.h"

namespace cad::ui {
namespace {

using Field = FeatureForm::Field;
using Kind = FeatureForm::FieldKind;

FeatureForm::Spec importSpec(const ImportFormSetup& setup, units::Length unit)
{
    Field width;
    width.key = "width";
    width.label = formText("Width");
    width.kind = Kind::Length;
    width.lengthDefault = setup.drawnWidth;
    width.tooltip = formText("The drawing is %1 wide as drawn")
                        .arg(QString::fromStdString(units::formatLength(setup.drawnWidth, unit)));

    Field place;
    place.key = "place";
    place.label = formText("Place");
    place.kind = Kind::Choice;
    if (setup.dropPoint) {
        place.values = {"center", "corner", "file"};
        place.labels = {formText("Centered"), formText("Corner"), formText("As in file")};
        place.tooltip = formText("Relative to where it was dropped");
    } else {
        place.values = {"corner", "center", "file"};
        place.labels = {formText("Corner"), formText("Centered"), formText("As in file")};
        place.tooltip = formText("Relative to the sketch origin");
    }
    const bool dxf = setup.drawing != nullptr && setup.drawing->format == "DXF";
    place.choiceDefault = !setup.dropPoint && dxf ? QStringLiteral("file") : place.values.front();

    Field construction;
    construction.key = "construction";
    construction.label = formText("As construction");
    construction.kind = Kind::Flag;

    FeatureForm::Spec spec;
    spec.title = formText("Import %1").arg(QFileInfo(QString::fromStdString(setup.path)).fileName());
    spec.icon = "import";
    spec.acceptText = formText("Import");
    spec.fields = {width, place, construction};
    return spec;
}

}  // namespace

Result<CommandRecord> importDrawingRecord(const ImportFormSetup& setup, const FeatureForm& form)
{
    const double width = form.length("width");
    if (!(width > 0.0)) {
        return Error{"The width must be greater than zero."};
    }
    CommandRecord record("import_drawing");
    record.set("sketch", setup.sketch)
        .set("path", setup.path)
        .set("width", width)
        .set("place", form.choice("place").toStdString());
    const gp_Pnt2d drop = setup.dropPoint.value_or(gp_Pnt2d(0.0, 0.0));
    if (drop.X() != 0.0 || drop.Y() != 0.0) {
        record.set("x", drop.X()).set("y", drop.Y());
    }
    if (form.flag("construction")) {
        record.set("construction", true);
    }
    return record;
}

void openImportForm(FormCard& card, const CommandRegistry& registry, ImportFormSetup setup)
{
    const FeatureForm::Spec spec = importSpec(setup, card.document().lengthUnit());
    auto shared = std::make_shared<const ImportFormSetup>(std::move(setup));
    Document* document = &card.document();
    const CommandRegistry* commands = &registry;

    FormSession session;
    session.command = [shared](const FeatureForm& form) { return importDrawingRecord(*shared, form); };
    session.preview = [shared, document, commands](const FeatureForm& form) -> TopoDS_Shape {
        const Result<CommandRecord> record = importDrawingRecord(*shared, form);
        const auto* sketch = record.ok() ? document->findAs<SketchObject>(shared->sketch) : nullptr;
        if (sketch == nullptr || shared->drawing == nullptr) {
            return {};
        }
        Result<std::unique_ptr<Command>> made = commands->create(record.value());
        const auto* command =
            made.ok() ? dynamic_cast<const ImportDrawingCommand*>(made.value().get()) : nullptr;
        if (command == nullptr) {
            return {};
        }
        // The drawing read when the form opened is placed as the command will place the file.
        const Result<std::vector<sketch::Entity>> placed =
            command->preview(*shared->drawing, sketch->entities(), sketch->constraints());
        if (!placed.ok()) {
            return {};
        }
        return sketch::curvesCompound(sketch->frame(), placed.value(), true);
    };
    card.show(spec, std::move(session));
    // Nothing in the view is picked while the form is open.
    card.picker().setFilter(ReferencePicker::Filter{});
}

}  // namespace cad::ui
