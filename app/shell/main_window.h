// The one top-level window of the desktop program: it owns the document, the command registry
// and stack, the 3D view with its presenter and, when serving MCP, the MCP host and bridge; it
// keeps the document session (new, open, save, the unsaved-changes question, the title), the
// overlays over the view with their layout, the toasts, the origin display, window captures and
// the actions with their states.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QMainWindow>
#include <QPointer>
#include <QString>

#include <AIS_InteractiveObject.hxx>
#include <AIS_Shape.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "app/forms/form_card.h"
#include "app/panels/origin_planes.h"
#include "app/rendering/document_presenter.h"
#include "app/shell/card_preview.h"
#include "app/shell/main_window_hooks.h"
#include "app/shell/window_actions.h"
#include "core/cam/toolpath.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"

namespace cad {
class GeometryObject;
}

class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QPointF;
class QPushButton;
class QRect;
class QTimer;
class QToolButton;
class QUrl;

namespace cad {
class ServiceServer;
}

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class AutosaveSession;
class CommandLog;
class CommandPalette;
class DocumentPresenter;
class DragHandle;
class FilletTool;
class FootprintPanel;
class FootprintTool;
class TextPanel;
class FilletPanel;
class ExtrudePanel;
class MeasurePanel;
class MeasureTool;
class HoleTool;
class HolePanel;
class CamPresenter;
class DimensionFields;
class DownloadWatcher;
struct DrawingFormWindow;
struct FeatureFormWindow;
class PostDialog;
class ToolLibraryDialog;
class HistoryPanel;
class SketchAnnotations;
class SketchSession;
class LengthEdit;
class DeviationLegend;
class ScanWorkers;
class LooksPanel;
class LooksTool;
class CanvasPanel;
class CanvasCalibrateTool;
struct ScanJobControl;
class OverlayPanel;
class Sidebar;
class ToolStrip;
struct RecoveryCandidate;
struct DroppedFile;
class MainWindowMcpHost;
class ObjectBrowser;
class PlanePicker;
struct PlaneChoice;
class McpBridge;
class RunningCommand;
class UpdateChecker;
class UpdateDialog;

class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    /// The handlers that the forms, cards, tools, sketcher and panels lend the window's actions.
    using Hooks = MainWindowHooks;

    explicit MainWindow(QWidget* parent = nullptr);
    ~MainWindow() override;

    /// The main windows that exist, oldest first.
    static QList<MainWindow*>& liveWindows();

    Document& document() { return document_; }
    CommandStack& commandStack() { return stack_; }
    const CommandRegistry& registry() const { return registry_; }
    rendering::Viewport* viewport() const { return viewport_; }
    DocumentPresenter* presenter() const { return presenter_.get(); }
    /// The machining data in the view; the Machine workspace switches it on.
    CamPresenter* camPresenter() const { return camPresenter_.get(); }
    /// The MCP bridge; null when MCP is not served.
    McpBridge* mcpBridge() const { return mcpBridge_.get(); }
    /// Absolute path of the open project; empty while it has never been saved.
    const QString& currentPath() const { return currentPath_; }
    /// Filled by the owners of the handlers in the constructor; an empty one disables its actions.
    Hooks& hooks() { return hooks_; }
    const Hooks& hooks() const { return hooks_; }
    /// The window's actions, made once by the constructor.
    const WindowActions& windowActions() const { return actions_; }

    /// Runs `work`, one command of the window, so that the window keeps painting and answers its
    /// close button while the kernel works for it: a close asked for meanwhile abandons the
    /// command's kernel work and closes the window once `work` has returned. Input other than
    /// the close waits; a nested call just runs `work`.
    void runResponsive(const std::function<void()>& work);
    /// Whether a command run by `runResponsive` has not ended yet.
    bool commandRunning() const { return running_ != nullptr; }
    /// Runs `work` now; while the window answers an MCP request, right after the reply has left
    /// instead, in the same turn of the event loop, before any other request or event.
    void runAfterReply(std::function<void()> work);
    /// Runs `work` now when no command runs; else once the running command has ended, on a later
    /// turn of the event loop (a project dropped meanwhile opens after the command, not inside it).
    void runWhenIdle(std::function<void()> work);

    /// Whether the document differs from its last saved state.
    bool isModified() const;
    /// Replaces the document with an empty one and forgets the history and the path.
    void newDocument();
    /// The Open action: after the unsaved-changes question, a project chosen in a file dialog.
    void openProject();
    /// The Save action: to the current path, else as `saveAs`; false when nothing was saved.
    bool save();
    /// Closes what refers to the old document before it is replaced (the view's selection).
    void resetForDocumentChange();
    /// Opens a project: an empty text on success, else the reader's message (nothing changes).
    QString openDocument(const QString& path);
    /// `openDocument`, with an "Open Project" warning when it fails.
    bool openFile(const QString& path);
    /// Saves to `path` through a temporary file: an empty text on success, else the writer's message
    /// (then the path, the saved state and the title stay as they were).
    QString writeProject(const QString& path);
    /// `writeProject`, with a "Save Project" warning when it fails.
    bool saveTo(const QString& path);
    /// Asks for a file (suffix "ksd" added when missing) and saves there; false when cancelled.
    bool saveAs();
    /// True when the document may be replaced: unchanged, saved or discarded by the user.
    bool maybeSave();
    /// "KestravaCAD — <name>" with " •" while modified.
    void updateTitle();
    /// Puts `path` first in the recent files (at most 10, compared exactly).
    static void addRecentFile(const QString& path);
    /// Rebuilds the "Open Recent" submenu from the recent files, each time it is about to show.
    void fillRecentMenu();
    /// Opens a recent file after the unsaved-changes question; a file that is gone is taken off
    /// the list, with a box saying so.
    void openRecent(const QString& path);

    // ---- Top bar, main menu and workspaces ---------------------------------------------------

    /// The top bar above the view; made once by the constructor.
    QWidget* topBar() const { return topBar_; }
    /// The button bar left of the view with the workspaces and the help links.
    Sidebar* sidebar() const { return sidebar_; }
    /// The command search over the top of the window, made when it is first opened or asked for.
    CommandPalette* commandPalette();
    /// The one drag arrow over the view, shared by the cards and forms.
    DragHandle* dragHandle() const { return dragHandle_; }
    /// Pops up the command palette over every action of the window that has a text, except
    /// "Search Commands" and the entries the tool groups make in their own menus.
    void openCommandPalette();
    /// The pop-up main menu of the top bar's menu button.
    QMenu* mainMenu() const { return mainMenu_; }
    /// The Design workspace's tab: 0 SOLID, 1 SHEET METAL; checks its button and shows its strip.
    void setDesignTab(int tab);
    int designTab() const { return designTab_; }
    /// The wordmark reads KESTRAVACAM with the EXPERIMENTAL tag and its warning when `cam`, else
    /// KESTRAVACAD.
    void updateWordmark(bool cam);
    /// Shows exactly the tool strips and design tabs that fit the workspace and the sketch state.
    void updateToolStrips();
    /// Opens the release notes page of the update service when its address is safe to hand to
    /// the desktop (https, or http on this machine); else toasts why not.
    void openReleaseNotes();
    /// The view cube's menu at `globalPosition`: home, fit, the projection, home and front.
    void showViewCubeMenu(const QPoint& globalPosition);

    // ---- Reactions ----------------------------------------------------------------------------

    /// Shows the document's length unit on the unit button and hands it to every length field.
    void applyUnit();
    /// A tooltip over the view 14 px right of and 18 px below the cursor; empty hides it.
    void showHoverText(const QString& text);
    /// Gives `document` the preferred unit and default material, when preferences are available.
    void applyPreferences(Document& document);
    /// The Preferences action: the dialog, then the new preferences for a pristine document.
    void openPreferences();

    /// The autosave hook after every command event, new, open and save: an unchanged document
    /// stops the timer and drops the session's autosave; a changed one starts the timer unless
    /// it runs, so later changes do not push the autosave back.
    void scheduleAutosave();
    /// The autosave timer's handler: writes the changed document into the session (the window's
    /// first failure shown as a toast), or drops the autosave of an unchanged one. True when the
    /// session then holds the document as it is.
    bool autosaveTick();
    /// Once at start, after the window shows and before the program's event loop runs: the
    /// recovery offer, then the project `projectPath` names (if any) unless an autosave was
    /// restored. A close asked for meanwhile waits until both are done and then goes through the
    /// event loop, the only place where closing the last window ends the program.
    void startUp(const QString& projectPath);
    /// Offers the newest autosave a crashed or killed run left behind ("Restore your work?");
    /// true when it was restored.
    bool offerRecovery();
    /// Replaces the document with the candidate's autosave (counted as changed, with the
    /// candidate's path), writes it into this window's session and only then deletes the
    /// candidate. False, after a "Restore" warning with the reader's message, when it cannot be read.
    bool restoreAutosave(const RecoveryCandidate& candidate);

    // ---- Software updates ---------------------------------------------------------------------

    /// Starts the update checker's automatic checks; the program calls it once, after `show`. The first
    /// check counts from the window's first time on the screen, not from the call.
    void startUpdateChecks();
    /// Opens the Software Update dialog, made on first use; with `check` it first starts a check.
    void showUpdateDialog(bool check);
    /// Hands over to the downloaded installer at `path`: after the unsaved-changes question the
    /// installer is checked again; when it passes it is started and the window closes, the
    /// document counting as saved.
    void installUpdate(const QString& path);
    /// Shows the sidebar's "Update Available" button exactly while the checker holds a release
    /// newer than this program.
    void refreshUpdateButton();
    UpdateChecker* updateChecker() const { return updateChecker_; }
    /// The Software Update dialog; null until first shown.
    UpdateDialog* updateDialog() const { return updateDialog_; }
    // ---- Bug reports (main_window_report.cpp) -------------------------------------------------

    /// The road to the report service, made by the program before the window and outliving it;
    /// not owned. Null (the default): reports are refused as having no connection.
    void setReportServer(const ServiceServer* server) { reportServer_ = server; }
    const ServiceServer* reportServer() const { return reportServer_; }
    /// Opens the "Report an Issue" dialog over the window, window-modal, without waiting for it;
    /// it deletes itself when closed.
    void openReportDialog();

    /// The window's recovery session folder, its autosave and the backups.
    AutosaveSession& autosaveSession() { return *autosaveSession_; }
    /// The single-shot autosave timer.
    QTimer* autosaveTimer() const { return autosaveTimer_; }

    /// A control drawn around the view cube, `dx` and `dy` view-cube sizes from its centre.
    struct ViewCubeControl {
        QWidget* widget = nullptr;
        double dx = 0.0;
        double dy = 0.0;
    };

    /// Places every overlay of the 3D view for the view's current size; it may run at any time,
    /// and runs again whenever an overlay is shown, hidden or resized. An empty view moves nothing.
    void layoutOverlays();
    /// The status line under the view shows `text`, and only while it is not empty.
    void setHudText(const QString& text);
    /// Shows `text` at the top of the view for 5 s; a later toast replaces it at once and stays
    /// its own 5 s.
    void showToast(const QString& text);
    /// Shows the origin (point, axes and planes) at the size of the visible bodies, built again
    /// only when that size changed; `show` false, or a running plane picker, removes it.
    void showOrigin(bool show);
    /// The origin's displayed objects; empty while it is not shown.
    const std::vector<Handle(AIS_InteractiveObject)>& originPresentations() const { return origin_; }
    /// The size the shown origin was built for, mm; meaningful only while it is shown.
    double originSize() const { return originSize_; }
    /// Set while the plane picker runs: it draws origin planes of its own.
    void setPlanePickerActive(bool active) { planePickerActive_ = active; }
    /// Saves a PNG picture of the whole window into the screenshots folder and returns its path;
    /// when it cannot be written, toasts so and returns an empty text.
    QString captureWindow();
    /// Shows the readout of the view's selection in the status line, and marks in the history
    /// the steps that made and changed one picked face, edge or vertex; keeps the selection's names.
    void updateSelectionFromView();
    /// After a change of the document: the view's selection is selected again by name (what no
    /// longer exists is dropped, what moved is drawn where it is), its readout follows, and the
    /// hover is looked for again.
    void reselectAfterChange();

    // ---- Command log, history and object operations -------------------------------------------

    /// The console of every command run, undone, redone or failed, and of the window's remarks.
    CommandLog* commandLog() const { return commandLog_; }
    /// The card the command log sits in, at the bottom left of the view.
    OverlayPanel* commandLogCard() const { return commandLogCard_; }
    /// The feature history along the right edge of the view.
    HistoryPanel* historyPanel() const { return historyPanel_; }
    /// Runs the records of one user action as one undo step, in order, stopping at the first
    /// failure, whose message is toasted; true when all succeeded.
    bool runCommands(const std::vector<CommandRecord>& records);
    /// Deletes the objects, the bodies, features and instances a pattern set made before the set
    /// itself, as one undo step; an object that others use is deleted with them only when the user
    /// agrees ("Delete All"), and is otherwise left. Unknown ids are passed over.
    void deleteObjects(const std::vector<ObjectId>& ids);
    /// Delete: in the edited sketch its selection (through the sketcher's hook), else the selected
    /// whole objects; a lone face, edge or vertex is refused with a toast.
    void deleteSelection();
    /// Runs rename_object for the object with the new name as given; nothing for an unknown id.
    void renameObject(ObjectId id, const QString& name);
    /// Runs set_visibility for every known object of `ids`, as one undo step.
    void setObjectsVisible(const std::vector<ObjectId>& ids, bool visible);

    // ---- Object browser and editing ------------------------------------------------------------

    /// The tree of the document's objects, in the "Browser" card at the top left of the view.
    ObjectBrowser* browser() const { return browser_; }
    OverlayPanel* browserCard() const { return browserCard_; }
    /// The browser's selection becomes the view's highlight and the status line's readout.
    void updateSelectionFromBrowser();
    /// Opens the editor of the object: a sketch's session, a feature's card or form, a plane's,
    /// section's, instance's, connection's, canvas's, deviation's, pattern's or CAM form; a
    /// component's editing starts or ends. Nothing for a body or an unknown id.
    void editObject(ObjectId id);
    /// Runs a sketch-creating record and, when it made a sketch, starts editing that sketch.
    void createAndEditSketch(const CommandRecord& record);
    /// The view tool that picks the edges or faces of one body for fillets, chamfers and shells.
    FilletTool* filletTool() const { return filletTool_; }
    /// The view tool that places and drags holes.
    HoleTool* holeTool() const { return holeTool_; }
    /// The plane picker; it runs while `isPickingPlane`.
    PlanePicker* planePicker() const { return planePicker_; }
    /// Starts the plane picker with `hint` over the view; the choice makes a sketch, or places
    /// the pending canvas picture when one is set.
    void startPlanePicking(const QString& hint);
    /// The picture the next plane choice places as a canvas; empty for a sketch.
    void setPendingCanvasPicture(const QString& path) { pendingCanvasPicture_ = path; }
    const QString& pendingCanvasPicture() const { return pendingCanvasPicture_; }
    /// A plane was chosen: a create_sketch on it, or an insert_canvas of the pending picture.
    void planeChosen(const PlaneChoice& choice);
    /// The origin's display follows the Origin action again once the current event is handled.
    void restoreOriginSoon();

    /// Derives every action's enabled state and the undo and redo tooltips again from the command
    /// stack, the sketch session, the document and the selection; shows the origin again at its
    /// size while "Origin" is checked.
    void refreshActionStates();
    /// The selected whole objects: the browser's (unless it only mirrors the view), then the
    /// view's whole-object picks, each once.
    std::vector<ObjectId> selectedObjectIds() const;
    /// Escape: ends the innermost running mode only (plane picking, a form or card, measuring,
    /// the view's selection, a sketch step, tool or the sketch itself).
    void handleEscape();
    /// The Box action: a 100 x 50 x 25 mm box beside the bodies there are, or at the origin
    /// (then the view is fitted).
    void addBox();
    /// The Fit action: the sketch plane while a sketch is edited, else the whole scene.
    void fitView();
    /// Passes the Faces, Edges and Vertices switches to the presenter.
    void applyPickFilter();
    /// Whether the sketch session edits a sketch.
    bool isEditingSketch() const;
    /// Enables the sketch-only actions exactly while `on` (those whose handlers exist).
    void setSketchActionsEnabled(bool on);
    /// Checks the tool, dimension and constraint actions that stand for the session's `tool`.
    void checkSketchTool(int tool);

    // ---- Sketch mode ---------------------------------------------------------------------------

    /// The interactive sketcher: the view's tool while a sketch is edited.
    SketchSession* sketchSession() const { return sketchSession_.get(); }
    /// The typing bar by the pointer while a drawing step runs ("dimensionBar").
    DimensionFields* dimensionBar() const { return dimensionBar_; }
    /// The overlay of the edited sketch's constraints and dimensions ("sketchAnnotations").
    SketchAnnotations* sketchAnnotations() const { return sketchAnnotations_; }
    /// The in-place value editor over a dimension's label ("dimensionEditor").
    LengthEdit* dimensionEditor() const { return dimensionEditor_; }
    /// Opens the value editor over the named dimension of the edited sketch.
    void showDimensionEditor(const std::string& constraint);
    /// Hides the editor and runs edit_constraint with the number or the typed expression.
    void commitDimensionEdit(double value);
    void hideDimensionEditor();
    /// Keeps the open dimension editor over its label when the view or the label moves.
    void followDimensionLabel();
    /// Ends what else holds the view (hole and fillet cards, measuring, the view's selection) and
    /// starts editing the named sketch.
    void editSketch(const QString& name);
    /// The window around a sketch edit that starts or ends: the sketch in focus, the sketch strip
    /// and finish button, the sketch actions, the SKETCH banner; the sketch-only cards close.
    void setSketchMode(bool active);
    /// Shows the typing bar with the step's fields while a drawing step runs, else empties and
    /// hides it.
    void refreshDimensionBar();
    /// The session's tool changed: the tool actions follow it and the bar is refreshed.
    void updateDimensionBar(int tool);
    /// Construction: the selected entity's flag when one is selected, else the drawing mode.
    void toggleConstruction(bool on);

    // ---- The Dimensions card and starting a sketch (main_window_dimensions.cpp, _sketch_cards.cpp)

    /// The card of the selected entity's dimensions ("dimensionsCard"); its fields commit one by one.
    OverlayPanel* dimensionsCard() const;
    DimensionFields* dimensionFields() const { return dimensionFields_; }
    /// Shows the editable dimensions of the entity of the edited sketch (a spline's summary goes
    /// on the status line instead); hides the card for no entity, an unknown one or an open form.
    void showEntityDimensions(const std::string& entityName);
    /// Shows the session's selected entity again while the card is visible.
    void refreshEntityDimensions();
    /// The Sketch action: a new sketch on the one selected flat face, else plane picking (given
    /// again, plane picking stops).
    void startSketch();

    // ---- Sketch text and footprints ------------------------------------------------------------

    /// The text style panel, made with its card when either is first needed.
    TextPanel* textPanel();
    /// The footprint library's panel and the tool that places its footprints.
    FootprintPanel* footprintPanel() const { return footprintPanel_; }
    FootprintTool* footprintTool() const { return footprintTool_; }
    /// Asks for a footprint name and saves the sketch (empty: the edited one, else the last selected
    /// sketch) to the footprint library, asking before replacing one of that name.
    void saveSketchAsFootprint(const QString& sketch);
    /// Writes the named sketch as the footprint `name`; false with `error` filled when refused.
    bool saveFootprintFromSketch(const QString& sketch, const QString& name, bool replace, QString& error);
    /// Asks, then removes the footprint from the library and refills the panel.
    void removeFootprint(const QString& name);
    /// The panel's chosen footprint, read from the library, handed to the footprint tool.
    void footprintSelected();
    /// Places the panel's chosen footprint in the edited sketch at the point (millimetres).
    void placeSelectedFootprint(const gp_Pnt2d& at);
    /// The text card of the edited sketch: a new text at `placement` (sketch coordinates, mm), or
    /// the existing text `entityName` edited.
    void openTextCard(const std::optional<gp_Pnt2d>& placement, const std::string& entityName);
    /// The outlines of the card's text on the sketch plane, or its error.
    void refreshTextPreview();
    /// OK: add_text or edit_sketch_entity; the card closes when it succeeded.
    void acceptText();
    void closeTextPanel();
    OverlayPanel* textCard();
    /// The text card and its panel, made once and placed where building them with the window
    /// would have put them.
    void makeTextCard();
    /// The text preview; null while there is none.
    const Handle(AIS_Shape) & textPreview() const { return textPreview_; }
    /// The Insert Footprint action: the library's footprints in their card, the placing tool active.
    void startFootprint();
    void closeFootprintPanel();
    OverlayPanel* footprintCard() const;

    // ---- Looks, body properties and canvases (main_window_looks.cpp, main_window_canvas.cpp) ---

    /// Opens the looks card in material or appearance mode, `picks` (object names) receiving each
    /// look made current; clicks in the view paint too. Nothing while a sketch is edited.
    void startPainting(bool material, std::vector<std::string> picks);
    /// Ends painting: the tool stops, the picks are forgotten, the card hides.
    void closeLooks();
    /// Runs set_material or set_appearance of the panel's current look on `targets` (joined by
    /// "; "); the outcome shows in the panel's message line.
    void applyLook(const std::string& targets);
    /// The current look on all picks at once: one command, one undo step; nothing without picks.
    void applyLookToPicks();
    /// The looks card's panel, paint tool and card, built when first asked for (the card is
    /// hidden until painting starts).
    LooksPanel* looksPanel();
    LooksTool* looksTool();
    OverlayPanel* looksCard();
    const std::vector<std::string>& looksPicks() const { return looksPicks_; }
    /// The modal "bodyProperties" dialog of the body the name finds; nothing for another object.
    void showBodyProperties(const std::string& name);

    /// Asks for a picture and starts the plane pick that places it; nothing while a sketch is edited.
    void insertCanvas();
    /// Runs an insert_canvas record; when it placed the canvas, opens the card on it with the
    /// invitation to calibrate.
    void placeCanvas(const CommandRecord& record);
    /// Opens the canvas card on the canvas the name finds; nothing while a sketch is edited.
    void editCanvas(const std::string& name);
    /// Hides the canvas card and stops its calibration; the panel keeps its canvas.
    void closeCanvasCard();
    CanvasPanel* canvasPanel() const { return canvasPanel_; }
    CanvasCalibrateTool* canvasCalibrateTool() const { return canvasCalibrateTool_; }
    OverlayPanel* canvasCard() const;

    // ---- The extrude, fillet and measure cards (main_window_extrude.cpp, _fillet.cpp, _measure.cpp)

    /// The Extrude action: a new extrusion of the edited sketch, else of the last sketch selected
    /// in the browser, else of the profiles clicked in the view.
    void startExtrude();
    /// Opens the card on the existing extrusion; nothing for a name that is not one.
    void editExtrude(const std::string& name);
    /// Recomputes the card's message, OK state, drag arrow and preview (at most once per turn of
    /// the event loop: a burst of changes is built again once, from the last values).
    void refreshExtrudePreview();
    /// OK: one extrude or edit_feature record; the card closes when it succeeded.
    void acceptExtrude();
    void closeExtrudePanel();
    /// A reference clicked while a new extrusion is made: an element is added or, when it is
    /// already there, taken out; a whole sketch replaces the list.
    void pickProfiles(const std::string& reference);
    /// A history step clicked: true when the object went into the open form's active pick field.
    bool pickHistoryStep(ObjectId id);
    /// The profile references of the extrude card, joined by "; "; empty when none.
    const std::string& extrudeProfile() const { return extrudeProfile_; }
    /// The extrude card and its panel, made when either is first needed.
    ExtrudePanel* extrudePanel();
    OverlayPanel* extrudeCard();
    const CardPreview& extrudePreview() const { return extrudePreview_; }
    /// The Fillet (0), Chamfer (1) and Shell (2) actions: picks of the fillet tool, seeded from the
    /// view's selection; refused while a sketch is edited.
    void startFillet(int kind);
    /// Opens the card on an existing fillet, chamfer or shell.
    void editFillet(const std::string& name);
    void refreshFilletPreview();
    void acceptFillet();
    void closeFilletPanel();
    FilletPanel* filletPanel() const { return filletPanel_; }
    OverlayPanel* filletCard() const;
    const CardPreview& filletPreview() const { return filletPreview_; }
    /// How many preview builds the extrude and fillet cards ran.
    int extrudePreviewBuilds() const;
    int filletPreviewBuilds() const;
    /// The Hole action: holes at the points of the last sketch selected in the browser, else at
    /// points clicked on a flat face (in a sketch the card makes and hides on OK).
    void startHole();
    /// The Thread action: a thread on a picked round face, seeded from the view's selection.
    void startThread();
    /// Opens the card on an existing hole or thread; nothing for a name that is neither.
    void editHole(const std::string& name);
    /// A click of the hole tool on a face of the body: a point of the card's sketch there.
    void placeHole(ObjectId id, const TopoDS_Face& face, const gp_Pnt& point);
    /// Recomputes the card's subtitle, message, OK state, drag arrow and preview (at most once per
    /// turn of the event loop).
    void refreshHolePreview();
    /// OK: hole, thread, edit_hole or edit_thread; the card closes when it succeeded.
    void acceptHole();
    /// Closes the card; with `cancel` the steps it made in a sketch of its own are taken back,
    /// else they are joined into one undo step.
    void closeHolePanel(bool cancel);
    /// The hole card and its panel, made when either is first needed.
    HolePanel* holePanel();
    OverlayPanel* holeCard();
    const CardPreview& holePreview() const { return holePreview_; }
    int holePreviewBuilds() const;
    /// The sketch whose points locate new holes; empty when none.
    const std::string& holeSketch() const { return holeSketch_; }
    /// Measuring on (other cards and plane picking end) or off; never on while a sketch is edited.
    void setMeasureMode(bool on);
    /// The measure tool, its panel and card, built when first asked for (the card is hidden
    /// until measuring starts); null once the window has ended its tools.
    MeasureTool* measureTool();
    MeasurePanel* measurePanel();
    OverlayPanel* measureCard();

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

public:
    // ---- The form card -------------------------------------------------------------------------

    /// What an open form does: its record, preview, drag handle, change, OK and close callbacks.
    using FormSession = cad::ui::FormSession;

    /// Makes the form card, its form and the shared reference picker, and wires them; once.
    void setupForms();
    /// Opens the card for a new form, closing what else is open; `init` loads its values.
    void showForm(const FeatureForm::Spec& spec, FormSession session,
                  const std::function<void(FeatureForm&)>& init = {});
    /// Runs the open form's callbacks again (record, highlight, preview, drag handle, message).
    void refreshForm();
    /// OK: the form's record run through the command stack after the card has closed.
    void acceptForm();
    /// Closes the card, running the form's `onClose`; nothing while it is closed.
    void closeForm();
    bool isFormOpen() const;
    /// The form card; null before `setupForms`.
    FormCard* formCard() const { return formCard_.get(); }
    /// Runs a record through the command stack with the window painting; whether it succeeded.
    /// A failure is shown by the command event's toast.
    bool runCommand(const CommandRecord& record);
    /// The forms the window's actions and the object browser open (an empty name: a new object).
    void openProjectForm();
    void openPlaneForm(const std::string& name);
    void openSectionForm(const std::string& name);
    /// The form of a parametric feature kind ("Revolve", "SplitBody", ...): a new feature for an
    /// empty `editName`, else an edit of that feature; nothing for a kind or name it can't find.
    void openFeatureForm(const std::string& kind, const std::string& editName);
    /// What the feature forms ask of the window: its stack, painting, toasts and selection.
    FeatureFormWindow featureFormWindow();

    // ---- Pattern and mirror forms (main_window_pattern_forms.cpp) ----------------------------

    /// Fills the pattern and mirror hooks and opens the stored pattern the sketch session asks
    /// to edit; once, after the form card and the sketch session are made.
    void setupPatternForms();
    /// The Pattern form of `kind` ("rectangular", "circular", else along a path): a new pattern
    /// for an empty name, else an edit of that pattern set.
    void openPatternForm(const QString& kind, const std::string& setName);
    /// The Sketch Pattern form (0 rectangular, 1 circular, else path) for the edited sketch; an
    /// edit of its stored pattern `patternId` when not empty.
    void openSketchPatternForm(int kind, const std::string& patternId);
    /// The Mirror form.
    void openMirrorForm();

    // ---- Drawing files and flat patterns (main_window_drawings.cpp) ---------------------------

    /// Fills the hooks of the drawing forms and the flat-pattern toggle; once. The browser's
    /// flat-pattern requests are wired with the assembly requests (`setupAssembly`).
    void setupDrawingForms();
    /// The save dialog of a 2D drawing ("dxf" or "svg"), starting in the remembered "exports"
    /// folder, else the project's; the chosen path, empty when cancelled.
    QString chooseDrawingFile(const QString& title, const QString& baseName, const QString& format);
    /// The Flat Pattern form of the part, or of the body selected in the view for an empty name.
    void openFlatPatternForm(const std::string& partName);
    /// The Nest Parts form over the bodies selected in the browser.
    void openNestForm();
    /// The Import Drawing action: a drawing file chosen, then its form.
    void importDrawing();
    /// Reads the drawing once and opens its Import form on the edited sketch (a new sketch on XY
    /// when none is edited); a warning box when the file can't be read or placed.
    void openImportForm(const QString& path, const std::optional<gp_Pnt2d>& dropPoint);
    /// The body whose flat pattern is open for editing (its Fold is open); empty when none.
    std::string editedFlatPattern() const;
    /// Opens the body's flat pattern (unfolding it the first time), or folds it when open; one
    /// undo step either way.
    void editFlatPattern(const std::string& bodyName);
    /// The Edit Flat Pattern action: the open one, else the selected, else the only sheet-metal body.
    void editFlatPatternOfSelection();
    /// The Finish Flat Pattern action and button and the Edit Flat Pattern text follow the document.
    void updateFlatPatternActions();

    // ---- Model and drawing exchange (main_window_exchange.cpp, main_window_catalogue.cpp) -------

    /// Fills the export, import and catalogue hooks; once.
    void setupExchange();
    /// Exports bodies through a save dialog, as STEP for "step" and STL otherwise: the named
    /// bodies; with none, the bodies selected now; with none selected, every visible body.
    void exportModel(const QString& format, std::vector<std::string> names);
    /// Exports the body's cut drawing (its flat pattern, or the outline of `faceName` when given)
    /// as "dxf" or "svg" through the drawing save dialog.
    void exportFlatDrawing(const std::string& bodyName, const std::string& faceName, const QString& format);
    /// Exports a sketch as "dxf" or "svg" through a save dialog; nothing when there is no such sketch.
    void exportSketchDrawing(const std::string& sketchName, const QString& format);
    /// Writes the sketch's drawing to `path`; false with `error` (when given) filled on failure.
    bool writeSketchDrawing(const std::string& sketchName, const QString& path, QString* error);
    /// Export Flat: the body picked in the view (looking at its picked face), else the browser's.
    void exportFlatOfSelection();
    /// Imports a STEP or STL model with import_model and fits the view; an empty path asks for one.
    void importModel(const QString& path);
    /// Watches `folder` for STEP files for 30 minutes (a new start restarts the time) and imports
    /// each once it is complete; opens the supplier's catalogue in the browser when asked.
    void importCatalogPart(const QString& folder, bool openCatalogue);
    /// Ends the catalogue watch; its action unchecks.
    void stopPartDownload();
    /// The watch of the download folder; null before the first catalogue import.
    DownloadWatcher* partWatcher() const { return partWatcher_; }
    /// The supplier's catalogue page, an https address fixed in the program.
    static QUrl catalogueAddress();

    // ---- Assemblies (main_window_assembly.cpp) ----------------------------------------------

    /// Fills the assembly hooks, builds the component banner and wires the browser's requests; once.
    void setupAssembly();
    /// The banner over the view while a component is edited ("modeBanner"); null before
    /// `setupAssembly`.
    QLabel* componentBanner() const { return componentBanner_; }
    /// The Connect form: a new connection for an empty name, else an edit of that connection.
    void openConnectionForm(const std::string& name);
    /// The Move Instance form, pre-filled with the named instance when the name is not empty.
    void openMoveForm(const std::string& instance);
    /// Make Component: the selected free bodies become one component.
    void makeComponent();
    /// Enters the component, or leaves it when it is the one being edited.
    void toggleComponentEditing(ObjectId id);
    /// Places another instance of the component to the right (+X) of its last one.
    void addInstance(const std::string& component);
    /// Asks for a project file and links the component to it.
    void linkComponentToFile(const std::string& component);
    /// The flat-pattern actions, the Finish Component action and button and the banner follow the
    /// document.
    void refreshModeBanner();
    /// The geometry objects selected in the browser, then those selected in the view, without
    /// duplicates.
    std::vector<ObjectId> selectedGeometry() const;

    // ---- The Machine workspace (main_window_cam.cpp) ------------------------------------------

    /// Makes the CAM presenter, the Machine workspace's actions and its hidden "camTools" strip
    /// after the SHEET METAL strip, and wires the browser's post request and selection; once.
    void setupCam();
    /// Switches the Machine workspace on, or back to the Design workspace.
    void setMachineWorkspace(bool machine);
    bool machineWorkspace() const { return machineWorkspace_; }
    /// The setup toolbar commands act on: the first setup, or setup of an operation, selected in
    /// the browser, else the document's last setup; empty without a setup.
    std::string currentSetupName() const;
    /// Posts the named setup, or the current one for an empty name, into the post dialog.
    void postSetup(const std::string& setupName);
    /// Draws the post dialog's program in the view as read back (on), or takes it away (off).
    void showBackplot(bool on);
    /// The post dialog; null until the first successful post.
    PostDialog* postDialog() const { return postDialog_; }
    /// The Machine workspace's tool strip; null before `setupCam`.
    ToolStrip* camToolStrip() const { return camToolStrip_; }
    /// Lends the tool library and machine dialogs to the workspace's actions (main_window_cam_dialogs.cpp).
    void setupCamDialogs();
    /// Makes the tool library dialog on first use; each time settles its unsaved edits, sets the
    /// display unit, reads the tools folder again and brings it to the front.
    void openToolLibrary();
    /// The tool library dialog; null until first opened.
    ToolLibraryDialog* toolLibraryDialog() const { return toolLibraryDialog_; }

    // ---- The Scan workspace (main_window_scan*.cpp) --------------------------------------------

    /// Makes the Scan workspace's actions, its hidden "scanTools" strip after the CAM strip, the
    /// hidden deviation legend over the view and the listener that keeps the legend current; once.
    void setupScan();
    /// Switches the Scan workspace on; off goes back to the Design workspace.
    void setScanWorkspace(bool on);
    bool scanWorkspace() const { return scanWorkspace_; }
    /// The scan the scan actions work on: the first scan, extract's scan or deviation's scan
    /// selected in the browser, else the document's last scan; empty without a scan.
    std::string currentScanName() const;
    /// Convert to Body: scan_to_body of the current scan, its message toasted.
    void convertScanToBody();
    /// Show Regions: shows or hides the current scan's regions, or opens the Regions form when it
    /// has none (the action checked again).
    void showScanRegions(bool checked);
    /// Fix Normals and Flip Normals: repair_scan of the current scan in the background.
    void runScanRepair(const QString& operation);
    /// Fills the hooks of the scan forms (main_window_scan_forms.cpp); once, before the actions.
    void setupScanForms();
    /// The scan repair form in a mode ("clean", "fill_holes", "smooth", "mesh", "decimate"), the
    /// Auto Regions, Align and Move Scan forms, each on the current scan.
    void openScanRepairForm(const QString& mode);
    void openRegionsForm();
    void openAlignForm();
    void openMoveScanForm();
    /// The Deviation form: a new analysis of the current scan for an empty name, else an edit of
    /// the analysis of that name (nothing opens when there is none).
    void openDeviationForm(const std::string& name);
    /// The step after the Deviation form: the record run under the wait cursor, its message
    /// toasted only when it failed, the legend refreshed.
    void runDeviationStep(const CommandRecord& record);
    /// The Extract form for "plane", "cylinder", "cone" or "sphere".
    void openFitForm(const QString& kind);
    /// The Section Sketch form, or with `outline` the Outline Sketch form, on the current scan.
    void openSectionSketchForm(bool outline);
    /// The step after the Section/Outline Sketch form: the record run under the wait cursor, its
    /// message toasted, and on success the document's last sketch opened for editing.
    void runSketchFromScan(const CommandRecord& record);
    /// Shows every scan at its stored placement again (after a live pose).
    void restoreScanPlacements();
    /// Shows the legend of the last visible deviation analysis with a result, else hides it.
    void updateDeviationLegend();
    /// Centres the shown legend above the status line of a view of `viewRect`.
    void placeDeviationLegend(const QRect& viewRect);
    /// Imports the scan file at `path` (an empty path asks for one) and enters the workspace.
    void importScan(const QString& path);
    /// Writes the current scan, placed as shown, to a file chosen in a dialog.
    void exportScan();
    /// Runs a scan command record: a heavy one (repair, regions found) is computed on a worker
    /// under the busy cursor, then run through the command stack; another runs at once. `onDone`
    /// gets the command's result on the GUI thread; may be empty.
    void runScanCommand(const CommandRecord& record, std::function<void(const CommandResult&)> onDone);
    /// The end of a worker's job on the GUI thread: the busy cursor goes; unless the window is
    /// gone or asked the job to stop, the record runs through the stack, its message is toasted
    /// and `onDone` called.
    static void finishScanCommand(const QPointer<MainWindow>& window, const CommandRecord& record,
                                  const std::function<void(const CommandResult&)>& onDone,
                                  const ScanJobControl& control);
    /// The Scan workspace's tool strip; null before `setupScan`.
    ToolStrip* scanToolStrip() const { return scanToolStrip_; }
    /// The deviation legend over the view; null before `setupScan`.
    DeviationLegend* deviationLegend() const { return deviationLegend_; }
    /// The worker threads of the heavy scan changes.
    ScanWorkers& scanWorkers() { return *scanWorkers_; }

    /// The command stack's listener: the command log, the title and save button, the autosave
    /// hook, a failure's toast, the cards' previews, the unit, the sketch session and the action
    /// states, in that order.
    void onCommandEvent(const CommandEvent& event);

private:
    void buildActions();
    /// The component banner and the browser's assembly and flat-pattern requests.
    void buildModeBanner();
    /// The Finish Component action and button and the banner follow the edited component.
    void refreshComponentBanner();
    void buildOverlays();
    /// The command log in its card and the history panel, wired to the window.
    void buildLogAndHistory();
    /// The object browser in its card, wired to the window; the plane picker.
    void buildBrowser();
    /// The browser's looks and properties requests and the looks hooks; the card itself is made
    /// by makeLooksCard when it is first needed.
    void buildLooksCard();
    /// The looks card, its panel and paint tool, made once and placed where building it with the
    /// window would have put it; false once the window has ended its tools.
    bool makeLooksCard();
    /// Stops and deletes the looks and canvas tools while the presenter and the view are there.
    void endLooksAndCanvasTools();
    /// The canvas card, its panel and calibration tool, and the canvas hooks.
    void buildCanvasCard();
    /// Runs a canvas record through the stack with the window painting.
    CommandResult runCanvasCommand(const CommandRecord& record);
    /// The command's message in the canvas panel (none on success), the fields reloaded.
    void showCanvasOutcome(const CommandResult& result);
    /// The typed distance of the calibration: calibrate_canvas over the two clicked points.
    void acceptCalibration(double distance);
    void buildViewCubeControls();
    /// The text panel, the footprint panel and tool, wired to the window.
    void buildSketchPanels();
    /// The fillet and hole tools, their hover texts wired to the window's.
    void buildModellingTools();
    /// Stops and deletes them, while the presenter and the view they use are still there.
    void endModellingTools();
    /// The top bar, made a child of `parent` (the widget whose layout holds it) from the start:
    /// moving a styled widget to another parent styles it and all its children again.
    QWidget* buildTopBar(QWidget* parent);
    QMenu* buildMainMenu();
    /// Fills the three tool strips with their groups, dividers and single buttons.
    void buildToolStrips();
    void buildWorkspaces();
    /// Enables `widget` exactly while `hooked` answers true, from now on at every action refresh.
    void enableWhenHooked(QWidget* widget, std::function<bool()> hooked);
    void buildUnitMenu(QToolButton* button);
    /// Makes the update checker (service address from `KESTRAVACAD_UPDATE_URL`, else the maker's;
    /// installers into the data folder's "updates") and lends the update hooks.
    void setupUpdates();
    /// The checker found the installer fit to run: starts it and closes, or asks again when the
    /// document changed since the question.
    void handOverToInstaller(const QString& path);
    /// Drag and drop on the view: true when the event was taken.
    bool handleDragEvent(QEvent* event);
    /// Opens, imports or offers for import a file that was dropped on the view at `at`.
    void takeDrop(const DroppedFile& dropped, const QPointF& at);
    /// A grey comment line in the command log, when there is one.
    void logComment(const QString& text);
    /// The sketch session and the typing bar, wired, and the sketch hooks filled.
    void buildSketchSession();
    /// Takes the session down before what it uses goes.
    void endSketchSession();
    /// Whether the session edits a sketch and its step has a point placed.
    bool sketchStepUnderWay() const;
    /// Tab in the view while the bar shows moves into its fields; true when it was taken.
    bool tabIntoDimensionBar(QEvent* event);
    /// The annotations overlay, the dimension editor and the sketch selection's operations.
    void buildSketchEditing();
    /// The Dimensions card over the view, wired to the session's selection; after the bar.
    void buildDimensionsCard();
    /// The text and footprint cards over the view and the Sketch action's handler, wired.
    void buildSketchCards();
    /// A field of the Dimensions card committed: edit_sketch_entity of the selected entity.
    void commitEntityDimension(const std::string& key, double value);
    /// Escape and focus loss in the dimension editor; true when the event was taken.
    bool dimensionEditorEvent(QEvent* event);
    /// Delete, Group and Ungroup on the edited sketch's selection.
    void deleteSketchSelection();
    void groupSketchSelection(bool group);
    /// The first feature that failed to build, as a toast "<name>: <error>".
    void toastFirstFailedFeature();
    /// What the drawing forms ask of the window.
    DrawingFormWindow drawingFormWindow();
    /// Hides the visible sketches of the features made while the body's flat pattern was open.
    void hideFlatWorkSketches(const std::string& body, const std::string& foldName);
    /// Stops the scan workers and waits for them; the legend's listener goes.
    void endScanWork();
    /// The folder of the open project; empty while it has never been saved.
    QString projectFolder() const;
    /// Runs import_model on `path` under the wait cursor: a warning box when it fails, else the
    /// view fitted and a toast of the message (led by the file's name when `namedInToast`).
    bool importModelFile(const QString& path, bool namedInToast);
    void setupCatalogImport();
    DownloadWatcher* partWatcher_ = nullptr;

    Document document_;
    CommandRegistry registry_;
    CommandStack stack_;
    rendering::Viewport* viewport_ = nullptr;
    std::unique_ptr<DocumentPresenter> presenter_;
    std::unique_ptr<CamPresenter> camPresenter_;
    QString currentPath_;
    std::unique_ptr<AutosaveSession> autosaveSession_;
    QTimer* autosaveTimer_ = nullptr;
    /// Set by the first failed autosave, which alone is shown.
    bool autosaveFailureShown_ = false;
    std::unique_ptr<MainWindowMcpHost> mcpHost_;
    std::unique_ptr<McpBridge> mcpBridge_;
    CommandStack::ListenerId listener_ = 0;
    /// The command `runResponsive` runs; null between commands.
    RunningCommand* running_ = nullptr;
    /// Set by a close asked for while a command ran.
    bool closeAfterCommand_ = false;
    /// True while `startUp` runs; a close asked for meanwhile sets `closeAfterStartUp_`.
    bool startingUp_ = false;
    bool closeAfterStartUp_ = false;
    /// The rest of opening the project at `absolute` once the document is the window's: the view,
    /// the recent files, the window's state, the log and the toasts.
    void finishOpening(const QString& absolute);
    /// Presents the opened document's objects with the meshes made for them; nothing when the view
    /// does not wait for them.
    void presentOpenedDocument();
    /// While the window answers an MCP request: what `runAfterReply` holds back, in order.
    std::optional<std::vector<std::function<void()>>> afterReply_;
    /// The meshes of the opened project's bodies while the view waits to present them (the
    /// presenter is held meanwhile); null otherwise.
    std::unique_ptr<ViewMeshesAhead> openedMeshes_;
    /// What runWhenIdle holds back until the running command has ended, in order.
    std::vector<std::function<void()>> idleWork_;
    Hooks hooks_;
    WindowActions actions_;
    const ServiceServer* reportServer_ = nullptr;
    /// Set while the browser's selection only mirrors the view's.
    bool viewDrivenSelection_ = false;
    /// The view's selection by name, as last read; selected again after every change.
    std::vector<SelectionName> selectionNames_;

    CommandPalette* palette_ = nullptr;
    Sidebar* sidebar_ = nullptr;
    /// Sidebar buttons usable only while their handler exists.
    std::vector<std::pair<QWidget*, std::function<bool()>>> hookedWidgets_;

    // Overlays over the view, in their stacking order (each a child of the view).
    OverlayPanel* browserCard_ = nullptr;
    ObjectBrowser* browser_ = nullptr;
    OverlayPanel* commandLogCard_ = nullptr;
    CommandLog* commandLog_ = nullptr;
    HistoryPanel* historyPanel_ = nullptr;
    QLabel* hud_ = nullptr;
    QLabel* hint_ = nullptr;
    DragHandle* dragHandle_ = nullptr;
    QLabel* modeBanner_ = nullptr;
    QLabel* componentBanner_ = nullptr;
    QLabel* toast_ = nullptr;
    std::vector<ViewCubeControl> viewCubeControls_;
    // The tool cards over the view; null while the window has no such card.
    QWidget* extrudeCard_ = nullptr;
    QWidget* textCard_ = nullptr;
    QWidget* footprintCard_ = nullptr;
    QWidget* holeCard_ = nullptr;
    QWidget* filletCard_ = nullptr;
    QWidget* looksCard_ = nullptr;
    QWidget* canvasCard_ = nullptr;

    // The top bar and its menus.
    QWidget* topBar_ = nullptr;
    QMenu* mainMenu_ = nullptr;
    QMenu* recentMenu_ = nullptr;
    QLabel* wordmark_ = nullptr;
    QToolButton* saveButton_ = nullptr;
    QWidget* designTabs_ = nullptr;
    QToolButton* solidTab_ = nullptr;
    QToolButton* sheetTab_ = nullptr;
    // The Design workspace's two strips and the sketch strip.
    ToolStrip* modelingTools_ = nullptr;
    ToolStrip* sheetTools_ = nullptr;
    ToolStrip* sketchTools_ = nullptr;
    QToolButton* finishSketchButton_ = nullptr;
    QToolButton* finishComponentButton_ = nullptr;
    QToolButton* finishFlatPatternButton_ = nullptr;
    QToolButton* unitButton_ = nullptr;
    QActionGroup* unitActions_ = nullptr;
    QLabel* groupLabel_ = nullptr;
    int designTab_ = 0;
    bool machineWorkspace_ = false;
    ToolStrip* camToolStrip_ = nullptr;
    PostDialog* postDialog_ = nullptr;
    ToolLibraryDialog* toolLibraryDialog_ = nullptr;
    /// The setup whose program the post dialog shows, and the program's moves read back.
    std::string postedSetup_;
    std::vector<cam::Toolpath> backplotPath_;
    bool scanWorkspace_ = false;
    ToolStrip* scanToolStrip_ = nullptr;
    QAction* showRegionsAction_ = nullptr;
    DeviationLegend* deviationLegend_ = nullptr;
    CommandStack::ListenerId scanListener_ = 0;
    std::unique_ptr<ScanWorkers> scanWorkers_;
    bool shownOnce_ = false;

    /// The form card with its form and picker; deleted before the presenter.
    std::unique_ptr<FormCard> formCard_;
    /// Built without a Qt parent; taken down before the document and the view.
    std::unique_ptr<SketchSession> sketchSession_;
    DimensionFields* dimensionBar_ = nullptr;
    OverlayPanel* dimensionsCard_ = nullptr;
    DimensionFields* dimensionFields_ = nullptr;
    SketchAnnotations* sketchAnnotations_ = nullptr;
    LengthEdit* dimensionEditor_ = nullptr;
    /// The dimension the editor shows; empty while it is not in use.
    std::string editedDimension_;

    std::vector<Handle(AIS_InteractiveObject)> origin_;
    double originSize_ = 0.0;
    OriginSizeCache originSizes_;
    bool planePickerActive_ = false;
    PlanePicker* planePicker_ = nullptr;
    FilletTool* filletTool_ = nullptr;
    HoleTool* holeTool_ = nullptr;
    TextPanel* textPanel_ = nullptr;
    FootprintPanel* footprintPanel_ = nullptr;
    FootprintTool* footprintTool_ = nullptr;
    QString pendingCanvasPicture_;
    LooksPanel* looksPanel_ = nullptr;
    LooksTool* looksTool_ = nullptr;
    bool looksToolEnded_ = false;
    /// The objects painting started on; empty when it started from an action.
    std::vector<std::string> looksPicks_;
    CanvasPanel* canvasPanel_ = nullptr;
    CanvasCalibrateTool* canvasCalibrateTool_ = nullptr;
    /// Removes the text card's preview from the view.
    void removeTextPreview();
    Handle(AIS_Shape) textPreview_;
    /// The text's anchor in the sketch (mm); none while the card is closed.
    std::optional<gp_Pnt2d> textAnchor_;
    /// The text entity being edited; empty for a new text.
    std::string editedTextEntity_;

    // The extrude, fillet and measure cards.
    /// The extrude hooks; the card itself is made by makeExtrudeCard when it is first needed.
    void buildExtrudeCard();
    /// The extrude card, its panel and preview throttle, made once and placed where building them
    /// with the window would have put them.
    void makeExtrudeCard();
    void buildFilletCard();
    /// The measure hooks; the card and its tool are made by makeMeasureCard when first needed.
    void buildMeasureCard();
    /// The measure card, its panel and tool, made once and placed where building them with the
    /// window would have put them; false once the window has ended its tools.
    bool makeMeasureCard();
    void wireFilletTool();
    /// Closes the hole card (cancelled), ends measuring and closes the fillet card.
    void closeCardsBeforeExtrude();
    void buildExtrudePreview();
    void buildFilletPreview();
    /// The drag arrow at the first pick: along a shell face's normal, or into the corner of an edge.
    void placeFilletArrow(const GeometryObject& body, const std::string& pick, double value);
    CommandRecord extrudeRecord() const;
    CommandRecord filletRecord() const;
    /// The drag arrow's value goes to the open form, else the extrude card, else the fillet card,
    /// else the hole card.
    void routeDraggedValue(double value);
    /// Stops plane picking, when it runs, with the origin shown as the Origin action says.
    void endPlanePickingForCard();
    /// Runs kernel work of a card's preview under the command's time limit with the window
    /// painting; the kernel's failures become the error.
    template <class T, class Work>
    Result<T> cardKernelStep(Work&& work);

    // The hole card (main_window_hole.cpp, main_window_hole_preview.cpp).
    /// The hole hooks; the card itself is made by makeHoleCard when it is first needed.
    void buildHoleCard();
    /// The hole card, its panel and preview throttle, made once and placed where building them
    /// with the window would have put them.
    void makeHoleCard();
    void wireHoleTool();
    /// Closes the hole card, the fillet card, measuring, the extrude card and plane picking.
    void closeCardsBeforeHole();
    /// Runs a record of the card; the step it makes is the card's own.
    bool runHoleStep(const CommandRecord& record);
    void buildHolePreview();
    void buildThreadPreview();
    void buildHolesPreview();
    /// Closes the card of a document being replaced, taking nothing back.
    void abandonHoleCard();

    HolePanel* holePanel_ = nullptr;
    CardPreview holePreview_;
    PreviewThrottle* holeThrottle_ = nullptr;
    std::string holeSketch_;
    /// The card made `holeSketch_` itself.
    bool holeSketchCreated_ = false;
    /// The hole or thread being edited; empty for new ones.
    std::string editedHole_;
    /// The stamps (CommandStack::Step::made) of the steps the card made in its own sketch.
    std::vector<std::int64_t> holeSteps_;

    ExtrudePanel* extrudePanel_ = nullptr;
    std::string extrudeProfile_;
    /// The extrusion being edited; empty while a new one is made.
    std::string editedExtrude_;
    CardPreview extrudePreview_;
    PreviewThrottle* extrudeThrottle_ = nullptr;
    FilletPanel* filletPanel_ = nullptr;
    int filletKind_ = 0;
    std::string editedFillet_;
    CardPreview filletPreview_;
    PreviewThrottle* filletThrottle_ = nullptr;
    QWidget* measureCard_ = nullptr;
    MeasurePanel* measurePanel_ = nullptr;
    MeasureTool* measureTool_ = nullptr;
    bool measureToolEnded_ = false;

    UpdateChecker* updateChecker_ = nullptr;
    UpdateDialog* updateDialog_ = nullptr;
    /// The sidebar's "Update Available" button (object name "updateButton"), made hidden.
    QPointer<QWidget> updateButton_;
    /// The command stack's position when the user last agreed to install; empty when no hand-off
    /// waits for the installer check.
    std::optional<std::int64_t> handOffSequence_;
};

}  // namespace cad::ui
