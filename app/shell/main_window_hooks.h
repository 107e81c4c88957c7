// The main window's seam for the forms, cards, tools, sketcher and panels that are built beside
// it: one function per handler its actions and its Escape key call on them. Each starts empty;
// whoever builds the owner fills its functions in the window's constructor. An action whose
// handler is empty stays disabled, and a step that would ask an empty function is passed over.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <QString>
#include <QStringList>

#include "core/base/units.h"
#include "core/commands/command_stack.h"
#include "core/document/document_object.h"

namespace cad::ui {

/// What new documents start with: the preferred length unit and default material.
struct PreferredDefaults {
    units::Length unit = units::Length::Millimeters;
    std::string material;
};

struct MainWindowHooks {
    // ---- Feature forms ----------------------------------------------------------------------
    /// Opens the form of a parametric feature kind ("Revolve", "SplitBody", ...); the name of the
    /// feature to edit, empty for a new one.
    std::function<void(const QString& kind, const QString& name)> openFeatureForm;
    /// The solid pattern form: kind "rectangular", "circular" or "path"; name empty for a new one.
    std::function<void(const QString& kind, const QString& name)> openPatternForm;
    /// The sketch pattern form: kind 0 rectangular, 1 circular, 2 path; name empty for a new one.
    std::function<void(int kind, const QString& name)> openSketchPatternForm;
    std::function<void()> openMirrorForm;
    std::function<void(const QString& name)> openPlaneForm;
    std::function<void(const QString& name)> openSectionForm;
    std::function<void(const QString& name)> openFlatPatternForm;
    std::function<void()> openNestForm;
    std::function<void(const QString& name)> openConnectionForm;
    /// Projects edges, faces and points into the edited sketch.
    std::function<void()> openProjectForm;
    /// Asks for a drawing file and opens the drawing import form for it.
    std::function<void()> importDrawingFile;
    /// Asks for a picture and starts the plane pick that places it as a canvas.
    std::function<void()> insertCanvas;
    /// Starts painting: mode 0 appearances, 1 physical materials; the targets, empty for none yet.
    std::function<void(int mode, const QStringList& targets)> startPainting;
    /// Watches `folder` for the model file of a supplier's part; `openCatalogue` opens their page.
    std::function<void(const QString& folder, bool openCatalogue)> importCatalogPart;
    std::function<void()> stopPartDownload;
    /// The body whose flat pattern is open for editing; empty when none.
    std::function<QString()> editedFlatPattern;
    /// Folds the body's open flat pattern back, or opens it flat.
    std::function<void(const QString& body)> editFlatPattern;
    std::function<void()> makeComponentFromSelection;
    /// Whether the form card is open.
    std::function<bool()> isFormOpen;
    std::function<void()> closeForm;
    /// Shows or hides the mode banner for the current state, and the flat-pattern actions.
    std::function<void()> refreshModeBanner;
    std::function<void()> closeLooks;
    std::function<void()> closeCanvasCard;
    /// Imports a STEP or STL model through a command and fits the view; an empty path asks for one.
    std::function<void(const QString& path)> importModel;
    /// Exports bodies as "step" or "stl" through a save dialog; no objects means the selected bodies.
    std::function<void(const QString& format, const std::vector<ObjectId>& objects)> exportModel;
    /// Opens the drawing import form for the file, placed at `point` (sketch coordinates, mm)
    /// when `hasPoint`.
    std::function<void(const QString& path, double x, double y, bool hasPoint)> openImportForm;
    /// Each card recomputes its preview from the document; called only while the card shows.
    std::function<void()> refreshExtrudePreview;
    std::function<void()> refreshFilletPreview;
    std::function<void()> refreshHolePreview;

    // ---- Editors the browser, the history and the plane picker reach -----------------------
    /// The cards that edit an existing feature of their kind, by the feature's name.
    std::function<void(const QString& name)> editExtrude;
    /// Fillets, chamfers and shells.
    std::function<void(const QString& name)> editFillet;
    /// Holes and threads.
    std::function<void(const QString& name)> editHole;
    std::function<void(const QString& name)> editCanvas;
    /// The move form of an instance; an empty name for the selected one.
    std::function<void(const QString& name)> openMoveForm;
    std::function<void(const QString& name)> openDeviationForm;
    std::function<void(const QString& name)> openSetupForm;
    /// The operation form for the strategy, editing the named operation.
    std::function<void(const QString& strategy, const QString& name)> openOperationForm;
    /// Exports a body's flat outline ("dxf" or "svg"), looking at the named face when one is given.
    std::function<void(const QString& body, const QString& face, const QString& format)> exportFlatDrawing;
    /// Exports a sketch as a drawing, "dxf" or "svg".
    std::function<void(const QString& sketch, const QString& format)> exportSketchDrawing;
    /// Runs an insert_canvas record and, when it placed the canvas, opens its card to calibrate it.
    std::function<void(const CommandRecord& record)> calibrateCanvas;
    /// Starts editing the named sketch.
    std::function<void(const QString& name)> startSketchSession;
    /// Deletes what is selected in the edited sketch (entities, a constraint or a pattern).
    std::function<void()> deleteSketchSelection;

    // ---- Sketch session ---------------------------------------------------------------------
    /// The sketch being edited; empty when none.
    std::function<QString()> sketchName;
    /// The session's current tool (0 Select ... 19 Center rectangle).
    std::function<int()> sketchTool;
    std::function<void(int tool)> setSketchTool;
    /// The kind that the Constraint tool (11) applies.
    std::function<int()> sketchConstraintKind;
    std::function<void(int kind)> setSketchConstraintKind;
    /// Drops the pending picks or the step under way; false when there was nothing to cancel.
    std::function<bool()> cancelSketchStep;
    /// Ends sketch editing.
    std::function<void()> stopSketch;
    /// Turns the view to look straight at the edited sketch's plane.
    std::function<void()> lookAtSketch;
    /// The entity last selected on its own; empty when none.
    std::function<QString()> sketchCurrentEntity;
    /// The selected entities, group members included.
    std::function<QStringList()> sketchSelectedNames;
    /// The selected constraint, dimension or sketch pattern; empty when none.
    std::function<QString()> sketchSelectedConstraint;
    /// Whether a click on a sketch curve selects its connected chain.
    std::function<void(bool on)> setSketchChainSelection;
    /// Gives the view back to the sketch session after a form or card that took it has closed.
    std::function<void()> resumeSketchTool;
    /// The session draws the edited sketch again from the document.
    std::function<void()> refreshSketch;

    // ---- Tool panels ------------------------------------------------------------------------
    /// Ends plane picking (the picker's own planes and highlights go).
    std::function<void()> stopPlanePicking;
    /// Whether the measure tool is active.
    std::function<bool()> isMeasuring;
    /// Forgets the measure tool's picks; false when it had none.
    std::function<bool()> clearMeasurePicks;
    /// Shows the parameters dialog, made on first use, refreshed.
    std::function<void()> showParameters;
    /// Refreshes the parameters dialog when it exists and is shown.
    std::function<void()> refreshParameters;

    // ---- Browser, palette and preferences ---------------------------------------------------
    /// The objects selected in the object browser, in its order; empty while there is no browser.
    std::function<std::vector<ObjectId>()> browserSelection;
    std::function<void()> openCommandPalette;
    /// Runs the preferences dialog modally; true when the user saved.
    std::function<bool()> runPreferencesDialog;
    /// The stored preferences for new documents.
    std::function<PreferredDefaults()> loadPreferences;
    /// Gives the document's length unit to every place that shows lengths outside the window's own
    /// widgets (the sketch session, panels, the open form, the dimension fields).
    std::function<void(units::Length unit)> setToolUnit;
    /// Appends one command event, and a grey comment line, to the command log.
    std::function<void(const CommandEvent& event)> appendLogEntry;
    std::function<void(const QString& text)> appendLogComment;
    /// The command log's whole text, one log line per text line; empty while there is no log.
    std::function<QString()> commandLogText;

    // ---- Workspaces and updates -------------------------------------------------------------
    /// The Machine and Scan workspace switches.
    std::function<void(bool on)> setMachineWorkspace;
    std::function<void(bool on)> setScanWorkspace;
    /// The scan forms: repair in a mode ("clean", "fill_holes", "smooth", "mesh", "decimate"),
    /// regions, extracting a kind ("plane", "cylinder", "cone", "sphere"), align, move, and the
    /// section (or, with `outline`, outline) sketch.
    std::function<void(const QString& mode)> openScanRepairForm;
    std::function<void()> openRegionsForm;
    std::function<void(const QString& kind)> openFitForm;
    std::function<void()> openAlignForm;
    std::function<void()> openMoveScanForm;
    std::function<void(bool outline)> openSectionSketchForm;
    /// The tool library and machine dialogs.
    std::function<void()> openToolLibrary;
    std::function<void()> openMachines;
    /// Shows the update dialog, starting a check at once when `check`.
    std::function<void(bool check)> showUpdateDialog;
    /// Opens the dialog that sends a bug report.
    std::function<void()> openReportDialog;
    /// Stores the automatic-check setting and starts or stops the periodic check.
    std::function<void(bool on)> setAutoUpdateCheck;
    /// The update service's base address, without a trailing slash.
    std::function<QString()> updateBaseUrl;

    // ---- The window's cards and modes -------------------------------------------------------
    std::function<void(bool on)> setMeasureMode;
    std::function<void()> startExtrude;
    std::function<void()> closeExtrudePanel;
    /// Fillet (0), chamfer (1) or shell (2).
    std::function<void(int kind)> startFillet;
    std::function<void()> closeFilletPanel;
    std::function<void()> startHole;
    std::function<void()> startThread;
    /// Closes the hole card; with `cancel` its preview commands are undone.
    std::function<void(bool cancel)> closeHolePanel;
    /// A new sketch on the selected flat face, else plane picking.
    std::function<void()> startSketch;
    std::function<void()> startFootprint;
    std::function<void()> closeTextPanel;
    std::function<void()> closeFootprintPanel;

    // ---- Object operations ------------------------------------------------------------------
    std::function<void()> deleteSelection;
    /// With a selected sketch entity, toggles its construction flag; else the drawing mode.
    std::function<void(bool on)> toggleConstruction;
    std::function<void()> groupSelectedEntities;
    std::function<void()> ungroupSelectedEntities;
    std::function<void()> moveSelectedInstance;
    std::function<void()> exportFlatOfSelection;
    std::function<void()> editFlatPatternOfSelection;
    /// Saves a sketch to the footprint library; empty for the edited or else the selected one.
    std::function<void(const QString& sketch)> saveSketchAsFootprint;
};

}  // namespace cad::ui
