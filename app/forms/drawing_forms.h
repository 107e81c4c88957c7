// The forms that write 2D drawings for cutting (a part laid flat, parts nested on sheets) and the
// form that brings a drawing file into the edited sketch. The first two change no document: their
// OK asks for a file and writes it; the import runs one import_drawing record.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QString>

#include <gp_Pnt2d.hxx>

#include "app/forms/feature_form.h"
#include "core/base/result.h"
#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/exchange/imported_drawing.h"
#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/nesting.h"

namespace cad {
class CommandRegistry;
class Document;
}  // namespace cad

namespace cad::ui {

class FormCard;

/// What the drawing forms ask of the window beyond the form card.
struct DrawingFormWindow {
    std::function<void(const QString&)> showToast;
    /// The drawing save dialog (title, suggested base name, "dxf" or "svg"); empty when cancelled.
    std::function<QString(const QString&, const QString&, const QString&)> chooseDrawingFile;
    /// The object browser's selection in its order; unset: none.
    std::function<std::vector<ObjectId>()> browserSelection;
};

/// The "File" choice of a drawing form: "dxf" or "svg", starting from the setting `settingKey`.
FeatureForm::Field drawingFormatField(const QString& settingKey);

/// What OK of a drawing form does once its drawing is made: the save dialog (`title`, `baseName`,
/// the form's "format"), then the curves written in `unit` with construction off and 0.01 mm chords;
/// the writer's failure shown in the form. True when written, after the toast `toast` makes of the
/// file's name.
bool saveFormDrawing(FeatureForm& form, const DrawingFormWindow& window,
                     const std::vector<DrawingCurve>& curves, units::Length unit, const QString& title,
                     const QString& baseName, const std::function<QString(const QString& fileName)>& toast);

/// The flat pattern the form describes: the picked part laid flat about the picked face (none: its
/// own choice) with the form's K-factor, its thickness when above 1e-9 mm and the part's bend table.
/// Fails "Click the part to unfold.", "Pick a flat face of the part." or with the flat pattern's text.
Result<geometry::FlatPattern> flatPatternOfForm(const Document& document, const FeatureForm& form);

/// The Flat Pattern form: the part `partName`, else the body (and face) selected in the view.
void openFlatPatternForm(FormCard& card, const DrawingFormWindow& window, const std::string& partName);

/// "<w> x <h>  ·  <n> bend(s)  ·  <t> thick" in `unit`.
QString flatPatternSummary(const geometry::FlatPattern& pattern, units::Length unit);

/// The nest the form describes: every picked body's cut drawing, the quantity of each and the sheet.
Result<geometry::Nest> nestOfForm(const Document& document, const FeatureForm& form);

/// The Nest Parts form over the bodies selected in the object browser; its sheet settings are
/// those the last successful OK stored.
void openNestForm(FormCard& card, const DrawingFormWindow& window);

/// "Saved <file>  ·  <n> parts on <s> sheet(s), <p>% used", the share rounded half away from zero.
QString nestToast(const QString& fileName, const geometry::Nest& nest);

/// The drawing import form's values fixed when it opens.
struct ImportFormSetup {
    std::string sketch;
    std::string path;
    std::optional<gp_Pnt2d> dropPoint;
    /// The drawing as read when the form opened, and its width as drawn (mm).
    std::shared_ptr<const ImportedDrawing> drawing;
    double drawnWidth = 0.0;
};

/// The import_drawing record of the form: sketch, path, width, place, x and y when the drop point
/// is not the origin, construction only when on. Fails "The width must be greater than zero.".
Result<CommandRecord> importDrawingRecord(const ImportFormSetup& setup, const FeatureForm& form);

/// The Import form for a drawing already read; nothing in the view can be picked while it is open.
void openImportForm(FormCard& card, const CommandRegistry& registry, ImportFormSetup setup);

}  // namespace cad::ui
