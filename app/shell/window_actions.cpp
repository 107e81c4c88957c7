// The main window's actions in their fixed order: edit, design, sheet metal, assembly, view,
// panels, files; the sketch actions in the middle come from window_sketch_actions.cpp.
#include "app/shell/window_actions.h"

#include <QSettings>
#include <QStandardPaths>

#include "app/chrome/icon.h"
#include "app/rendering/viewport.h"
#include "app/shell/action_helpers.h"
#include "app/shell/window_action_maker.h"

namespace cad::ui {

bool WindowActions::hasHandler(const QAction* action) const
{
    const auto found = handlers.find(action);
    return found == handlers.end() || found->second();
}

namespace detail {

QAction* ActionMaker::plain(const char* iconName, const QString& text)
{
    auto* action = new QAction(icon(QString::fromLatin1(iconName)), text, &window_);
    window_.addAction(action);
    return action;
}

QAction* ActionMaker::tool(const char* iconName, const QString& text, const char* objectName,
                           const QString& shortcut, const QString& description)
{
    QAction* action = plain(iconName, text);
    if (objectName != nullptr) {
        action->setObjectName(QString::fromLatin1(objectName));
    }
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
    }
    action->setToolTip(richToolTip(text, shortcut, description));
    return action;
}

QAction* ActionMaker::feature(const char* iconName, const QString& text, const QString& kind)
{
    QAction* action = plain(iconName, text);
    action->setObjectName(kind.toLower() + QStringLiteral("Feature"));
    action->setToolTip(richToolTip(text, {}, {}));
    MainWindowHooks& hooks = this->hooks();
    QObject::connect(action, &QAction::triggered, &window_,
                     [&hooks, kind] { callHook(hooks.openFeatureForm, kind, QString()); });
    needs(action, isFilled(hooks.openFeatureForm));
    return action;
}

QAction* ActionMaker::pickFilter(const char* iconName, const QString& text)
{
    QAction* action = plain(iconName, text);
    action->setCheckable(true);
    action->setChecked(true);
    action->setToolTip(richToolTip(MainWindow::tr("Select %1").arg(text.toLower()), {}, {}));
    MainWindow& window = window_;
    QObject::connect(action, &QAction::toggled, &window_, [&window] { window.applyPickFilter(); });
    return action;
}

QAction* ActionMaker::sketchTool(const char* iconName, const QString& text, int tool, const QString& shortcut)
{
    QAction* action = plain(iconName, text);
    action->setCheckable(true);
    action->setShortcut(QKeySequence(shortcut));
    action->setToolTip(richToolTip(text, shortcut, {}));
    MainWindowHooks& hooks = this->hooks();
    QObject::connect(action, &QAction::triggered, &window_, [&hooks, tool](bool checked) {
        callHook(hooks.setSketchTool, checked ? tool : kSelectTool);
    });
    sketchOnly(action, isFilled(hooks.setSketchTool));
    actions_.sketchTools.emplace_back(action, tool);
    return action;
}

QAction* ActionMaker::sketchPattern(const char* iconName, const QString& text, int kind,
                                    const char* objectName)
{
    QAction* action = tool(iconName, text, objectName);
    MainWindowHooks& hooks = this->hooks();
    QObject::connect(action, &QAction::triggered, &window_,
                     [&hooks, kind] { callHook(hooks.openSketchPatternForm, kind, QString()); });
    sketchOnly(action, isFilled(hooks.openSketchPatternForm));
    return action;
}

QAction* ActionMaker::file(const QString& text, QKeySequence::StandardKey key)
{
    QAction* action = plain("document", text);
    action->setIcon(QIcon());
    action->setShortcuts(withoutRepeats(QKeySequence::keyBindings(key)));
    return action;
}

void ActionMaker::needs(QAction* action, std::function<bool()> handler, bool always)
{
    action->setEnabled(handler());
    actions_.handlers[action] = std::move(handler);
    if (always) {
        actions_.alwaysWhenHooked.push_back(action);
    }
}

void ActionMaker::sketchOnly(QAction* action, std::function<bool()> handler)
{
    action->setEnabled(false);
    actions_.handlers[action] = std::move(handler);
    actions_.sketchOnly.push_back(action);
}

namespace {

/// "Undo" and "Redo": on the window's command stack directly.
void makeUndoRedo(ActionMaker& make)
{
    WindowActions& a = make.actions();
    CommandStack& stack = make.window().commandStack();
    a.undo = make.plain("undo", MainWindow::tr("Undo"));
    a.undo->setShortcuts(withoutRepeats(QKeySequence::keyBindings(QKeySequence::Undo)));
    QObject::connect(a.undo, &QAction::triggered, &make.window(), [&stack] { stack.undo(); });

    // The platform's Redo may already be Ctrl+Shift+Z; Ctrl+Y is the one the tooltip names.
    a.redo = make.plain("redo", MainWindow::tr("Redo"));
    a.redo->setShortcuts(withoutRepeats(QKeySequence::keyBindings(QKeySequence::Redo)
                                        << QKeySequence(QStringLiteral("Ctrl+Shift+Z"))
                                        << QKeySequence(QStringLiteral("Ctrl+Y"))));
    QObject::connect(a.redo, &QAction::triggered, &make.window(), [&stack] { stack.redo(); });
}

/// A solid pattern action: made as a feature action, then re-wired to the pattern form alone.
QAction* patternAction(ActionMaker& make, const char* iconName, const QString& text,
                       const QString& featureKind, const QString& patternKind)
{
    QAction* action = make.feature(iconName, text, featureKind);
    QObject::disconnect(action, &QAction::triggered, &make.window(), nullptr);
    MainWindowHooks& hooks = make.hooks();
    QObject::connect(action, &QAction::triggered, &make.window(),
                     [&hooks, patternKind] { callHook(hooks.openPatternForm, patternKind, QString()); });
    make.needs(action, isFilled(hooks.openPatternForm));
    return action;
}

/// From "Revolve" to "Reference Plane".
void makeModellingActions(ActionMaker& make)
{
    WindowActions& a = make.actions();
    MainWindowHooks& hooks = make.hooks();
    MainWindow& window = make.window();
    a.revolve = make.feature("revolve", MainWindow::tr("Revolve"), "Revolve");
    a.sweep = make.feature("sweep", MainWindow::tr("Sweep"), "Sweep");
    a.loft = make.feature("loft", MainWindow::tr("Loft"), "Loft");
    a.rectangularPattern = patternAction(make, "pattern-rect", MainWindow::tr("Rectangular Pattern"),
                                         "RectangularPattern", "rectangular");
    a.circularPattern = patternAction(make, "pattern-circ", MainWindow::tr("Circular Pattern"),
                                      "CircularPattern", "circular");
    a.pathPattern =
        patternAction(make, "pattern-path", MainWindow::tr("Path Pattern"), "PathPattern", "path");

    a.mirror = make.tool("mirror3d", MainWindow::tr("Mirror"), "mirrorFeature");
    QObject::connect(a.mirror, &QAction::triggered, &window, [&hooks] { callHook(hooks.openMirrorForm); });
    make.needs(a.mirror, isFilled(hooks.openMirrorForm), false);
    a.combine = make.feature("combine", MainWindow::tr("Combine"), "Combine");
    a.splitBody = make.feature("split", MainWindow::tr("Split Body"), "SplitBody");

    a.flange = make.feature("sheet-flange", MainWindow::tr("Flange"), "SheetFlange");
    a.edgeFlange = make.feature("edge-flange", MainWindow::tr("Edge Flange"), "EdgeFlange");
    a.convertToSheetMetal =
        make.feature("sheet-rules", MainWindow::tr("Convert to Sheet Metal"), "SheetRules");
    a.hem = make.feature("hem", MainWindow::tr("Hem"), "Hem");
    a.exportFlatPattern =
        make.calls(make.tool("export", MainWindow::tr("Export Flat Pattern"), "flatPattern"),
                   hooks.openFlatPatternForm, QString());
    a.editFlatPattern =
        make.calls(make.tool("flat-pattern", MainWindow::tr("Edit Flat Pattern"), "editFlatPattern"),
                   hooks.editFlatPatternOfSelection);
    a.finishFlatPattern = make.tool("check", MainWindow::tr("Finish Flat Pattern"), "finishFlatPattern");
    a.finishFlatPattern->setVisible(false);
    QObject::connect(a.finishFlatPattern, &QAction::triggered, &window, [&hooks] {
        if (hooks.editedFlatPattern && hooks.editFlatPattern) {
            if (const QString body = hooks.editedFlatPattern(); !body.isEmpty()) {
                hooks.editFlatPattern(body);
            }
        }
    });
    make.needs(a.finishFlatPattern, [&hooks] { return hooks.editedFlatPattern && hooks.editFlatPattern; });

    a.sketchRectangularPattern =
        make.sketchPattern("pattern-rect", MainWindow::tr("Rectangular Pattern"), 0, "sketchRectPattern");
    a.sketchCircularPattern =
        make.sketchPattern("pattern-circ", MainWindow::tr("Circular Pattern"), 1, "sketchCircPattern");
    a.sketchPathPattern =
        make.sketchPattern("pattern-path", MainWindow::tr("Path Pattern"), 2, "sketchPathPattern");

    a.makeComponent = make.calls(make.tool("component", MainWindow::tr("Make Component"), "makeComponent"),
                                 hooks.makeComponentFromSelection);
    a.connection = make.calls(make.tool("connection", MainWindow::tr("Connect"), "addConnection"),
                              hooks.openConnectionForm, QString());
    a.moveInstance = make.calls(make.tool("move", MainWindow::tr("Move Instance"), "moveInstance"),
                                hooks.moveSelectedInstance);
    a.updateLinks = make.tool("link", MainWindow::tr("Update Links"), "updateLinks");
    QObject::connect(a.updateLinks, &QAction::triggered, &window,
                     [&window] { window.commandStack().run(CommandRecord("update_links")); });
    a.finishComponent = make.tool("check", MainWindow::tr("Finish Component"), "finishComponent");
    QObject::connect(a.finishComponent, &QAction::triggered, &window, [&window] {
        window.commandStack().run(CommandRecord("edit_component").set("component", std::string()));
        callHook(window.hooks().refreshModeBanner);
    });
    a.referencePlane = make.calls(make.tool("plane", MainWindow::tr("Reference Plane"), "referencePlane"),
                                  hooks.openPlaneForm, QString());
}

/// From "Box" to "Origin".
void makeViewActions(ActionMaker& make)
{
    WindowActions& a = make.actions();
    MainWindowHooks& hooks = make.hooks();
    MainWindow& window = make.window();
    a.box = make.tool("box", MainWindow::tr("Box"), nullptr);
    QObject::connect(a.box, &QAction::triggered, &window, [&window] { window.addBox(); });

    a.deleteSelection = make.plain("trash", MainWindow::tr("Delete"));
    a.deleteSelection->setShortcuts(withoutRepeats(QKeySequence::keyBindings(QKeySequence::Delete)));
    a.deleteSelection->setToolTip(richToolTip(MainWindow::tr("Delete"), MainWindow::tr("Del"), {}));
    QObject::connect(a.deleteSelection, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.deleteSelection); });
    make.needs(a.deleteSelection, isFilled(hooks.deleteSelection), false);

    a.fit = make.plain("fit", MainWindow::tr("Fit"));
    a.fit->setShortcuts({QKeySequence(QStringLiteral("F")), QKeySequence(Qt::Key_Home)});
    a.fit->setToolTip(richToolTip(MainWindow::tr("Fit to view"), QStringLiteral("F"), {}));
    QObject::connect(a.fit, &QAction::triggered, &window, [&window] { window.fitView(); });

    a.clearSelection = make.plain("menu", MainWindow::tr("Clear Selection"));
    a.clearSelection->setIcon(QIcon());
    a.clearSelection->setShortcut(QKeySequence(Qt::Key_Escape));
    QObject::connect(a.clearSelection, &QAction::triggered, &window, [&window] { window.handleEscape(); });

    a.faces = make.pickFilter("face", MainWindow::tr("Faces"));
    a.edges = make.pickFilter("edge", MainWindow::tr("Edges"));
    a.vertices = make.pickFilter("vertex", MainWindow::tr("Vertices"));

    // Both are connected to their cards, and enabled, where the cards are built.
    a.browser = make.tool("layers", MainWindow::tr("Browser"), nullptr, QStringLiteral("Ctrl+B"));
    a.commandLog = make.plain("terminal", MainWindow::tr("Command Log"));
    a.commandLog->setShortcut(QKeySequence(QStringLiteral("Ctrl+L")));
    a.commandLog->setToolTip(richToolTip(MainWindow::tr("Command log"), QStringLiteral("Ctrl+L"), {}));
    for (QAction* panel : {a.browser, a.commandLog}) {
        panel->setCheckable(true);
        panel->setChecked(true);
        panel->setEnabled(false);
    }

    a.origin = make.tool("origin", MainWindow::tr("Origin"), "showOrigin");
    a.origin->setCheckable(true);
    QObject::connect(a.origin, &QAction::toggled, &window, [&window](bool on) {
        QSettings().setValue(QStringLiteral("view/origin"), on);
        window.showOrigin(on);
    });
}

/// From "Extrude" to "Finish Sketch".
void makeFeatureToolActions(ActionMaker& make)
{
    WindowActions& a = make.actions();
    MainWindowHooks& hooks = make.hooks();
    MainWindow& window = make.window();
    a.extrude =
        make.calls(make.tool("extrude", MainWindow::tr("Extrude"), "extrudeFeature", QStringLiteral("E")),
                   hooks.startExtrude);

    const auto finishing = [&](const char* iconName, const QString& text, const char* objectName,
                               const QString& description, int kind) {
        QAction* action = make.tool(iconName, text, objectName, {}, description);
        QObject::connect(action, &QAction::triggered, &window,
                         [&hooks, kind] { callHook(hooks.startFillet, kind); });
        make.needs(action, isFilled(hooks.startFillet), false);
        return action;
    };
    a.fillet = finishing("fillet", MainWindow::tr("Fillet"), "edgeFillet",
                         MainWindow::tr("Round edges of a body"), 0);
    a.chamfer = finishing("chamfer", MainWindow::tr("Chamfer"), "edgeChamfer",
                          MainWindow::tr("Bevel edges of a body"), 1);
    a.shell = finishing("shell", MainWindow::tr("Shell"), "shell",
                        MainWindow::tr("Hollow a body, open at the faces you pick"), 2);

    a.canvas = make.calls(make.tool("canvas", MainWindow::tr("Canvas"), "insertCanvas"), hooks.insertCanvas);
    a.appearance = make.calls(make.tool("appearance", MainWindow::tr("Appearance"), "appearance"),
                              hooks.startPainting, 0, QStringList());
    a.physicalMaterial =
        make.calls(make.tool("material", MainWindow::tr("Physical Material"), "physicalMaterial"),
                   hooks.startPainting, 1, QStringList());

    a.project = make.tool("project", MainWindow::tr("Project"), "projectGeometry");
    QObject::connect(a.project, &QAction::triggered, &window, [&hooks] { callHook(hooks.openProjectForm); });
    make.sketchOnly(a.project, isFilled(hooks.openProjectForm));
    a.importDrawing = make.tool("import", MainWindow::tr("Import Drawing"), "importDrawing");
    QObject::connect(a.importDrawing, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.importDrawingFile); });
    make.sketchOnly(a.importDrawing, isFilled(hooks.importDrawingFile));
    a.insertFootprint = make.tool("footprint", MainWindow::tr("Insert Footprint"), "insertFootprint", {},
                                  MainWindow::tr("Place a saved footprint in this sketch"));
    QObject::connect(a.insertFootprint, &QAction::triggered, &window,
                     [&hooks] { callHook(hooks.startFootprint); });
    make.sketchOnly(a.insertFootprint, isFilled(hooks.startFootprint));
    a.saveFootprint = make.calls(make.tool("footprint", MainWindow::tr("Save as Footprint"), "saveFootprint",
                                           {}, MainWindow::tr("Save this sketch to the footprint library")),
                                 hooks.saveSketchAsFootprint, QString());

    a.hole = make.tool("hole", MainWindow::tr("Hole"), "hole", QStringLiteral("H"),
                       MainWindow::tr("Click a face, or select a sketch with points first"));
    QObject::connect(a.hole, &QAction::triggered, &window, [&hooks] { callHook(hooks.startHole); });
    make.needs(a.hole, isFilled(hooks.startHole), false);
    a.thread = make.tool("thread", MainWindow::tr("Thread"), "thread", {},
                         MainWindow::tr("On a cylindrical face: a bolt, boss or hole"));
    QObject::connect(a.thread, &QAction::triggered, &window, [&hooks] { callHook(hooks.startThread); });
    make.needs(a.thread, isFilled(hooks.startThread), false);
    a.parameters =
        make.calls(make.tool("parameters", MainWindow::tr("Parameters"), "parameters"), hooks.showParameters);
    a.exportFlat = make.calls(make.tool("flat", MainWindow::tr("Export Flat"), "exportFlat"),
                              hooks.exportFlatOfSelection);
    a.nestParts =
        make.calls(make.tool("nest", MainWindow::tr("Nest Parts"), "nestParts"), hooks.openNestForm);

    a.measure = make.tool("measure", MainWindow::tr("Measure"), nullptr, QStringLiteral("M"));
    a.measure->setCheckable(true);
    QObject::connect(a.measure, &QAction::triggered, &window,
                     [&hooks](bool checked) { callHook(hooks.setMeasureMode, checked); });
    make.needs(a.measure, isFilled(hooks.setMeasureMode), false);

    // Supplier-neutral: the catalogue part import watches the download folder.
    a.insertCatalogPart = make.tool("import", MainWindow::tr("Insert from Catalogue"), "insertCatalogPart");
    a.insertCatalogPart->setCheckable(true);
    QObject::connect(a.insertCatalogPart, &QAction::triggered, &window, [&hooks](bool checked) {
        if (checked) {
            callHook(hooks.importCatalogPart,
                     QStandardPaths::writableLocation(QStandardPaths::DownloadLocation), true);
        } else {
            callHook(hooks.stopPartDownload);
        }
    });
    make.needs(a.insertCatalogPart, [&hooks] { return hooks.importCatalogPart && hooks.stopPartDownload; });

    a.sectionAnalysis =
        make.calls(make.tool("section", MainWindow::tr("Section Analysis"), "sectionAnalysis"),
                   hooks.openSectionForm, QString());

    a.finishSketch = make.plain("check", MainWindow::tr("Finish Sketch"));
    a.finishSketch->setToolTip(richToolTip(MainWindow::tr("Finish Sketch"), MainWindow::tr("Esc"), {}));
    QObject::connect(a.finishSketch, &QAction::triggered, &window, [&hooks] { callHook(hooks.stopSketch); });
    make.sketchOnly(a.finishSketch, isFilled(hooks.stopSketch));
}

/// From "New" to "Capture Window".
void makeFileActions(ActionMaker& make)
{
    WindowActions& a = make.actions();
    MainWindowHooks& hooks = make.hooks();
    MainWindow& window = make.window();
    a.newDocument = make.file(MainWindow::tr("New"), QKeySequence::New);
    QObject::connect(a.newDocument, &QAction::triggered, &window, [&window] {
        if (window.maybeSave()) {
            window.newDocument();
        }
    });
    a.open = make.file(MainWindow::tr("Open\u2026"), QKeySequence::Open);
    QObject::connect(a.open, &QAction::triggered, &window, [&window] { window.openProject(); });
    a.save = make.file(MainWindow::tr("Save"), QKeySequence::Save);
    QObject::connect(a.save, &QAction::triggered, &window, [&window] { window.save(); });
    a.saveAs = make.file(MainWindow::tr("Save As\u2026"), QKeySequence::SaveAs);
    a.saveAs->setShortcuts({QKeySequence(QStringLiteral("Ctrl+Shift+S"))});
    QObject::connect(a.saveAs, &QAction::triggered, &window, [&window] { window.saveAs(); });

    a.homeView = make.tool("home", MainWindow::tr("Home View"), "homeView");
    QObject::connect(a.homeView, &QAction::triggered, &window,
                     [&window] { window.viewport()->goHome(true); });

    a.preferences = make.plain("parameters", MainWindow::tr("Preferences..."));
    a.preferences->setIcon(QIcon());
    a.preferences->setObjectName(QStringLiteral("preferences"));
    a.preferences->setShortcut(QKeySequence(QStringLiteral("Ctrl+,")));
    QObject::connect(a.preferences, &QAction::triggered, &window, [&window] { window.openPreferences(); });
    make.needs(a.preferences, isFilled(hooks.runPreferencesDialog));

    a.captureWindow = make.plain("document", MainWindow::tr("Capture Window"));
    a.captureWindow->setIcon(QIcon());
    a.captureWindow->setShortcut(QKeySequence(QStringLiteral("Ctrl+F12")));
    QObject::connect(a.captureWindow, &QAction::triggered, &window, [&window] { window.captureWindow(); });
}

}  // namespace
}  // namespace detail

WindowActions makeWindowActions(MainWindow& window)
{
    WindowActions actions;
    detail::ActionMaker make(window, actions);
    detail::makeUndoRedo(make);
    detail::makeModellingActions(make);
    detail::makeViewActions(make);
    detail::makeSketchActions(make);
    detail::makeFeatureToolActions(make);
    detail::makeFileActions(make);
    return actions;
}

}  // namespace cad::ui
