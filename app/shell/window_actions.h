// The main window's actions: one pointer per action (owned by the window through Qt's parent
// tree), the sketch tool and constraint lists, and which handler each hooked action needs; made
// once, in a fixed order, by `makeWindowActions`.
#pragma once

#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

class QAction;

namespace cad::ui {

class MainWindow;

/// Sketch tool values the window itself names (the session's tool numbers).
enum SketchToolValue : int { kSelectTool = 0, kDimensionTool = 10, kConstraintTool = 11 };

struct WindowActions {
    // Edit, view, panels, pick filter and files.
    QAction* undo = nullptr;
    QAction* redo = nullptr;
    QAction* deleteSelection = nullptr;
    QAction* fit = nullptr;
    QAction* clearSelection = nullptr;
    QAction* faces = nullptr;
    QAction* edges = nullptr;
    QAction* vertices = nullptr;
    QAction* browser = nullptr;
    QAction* commandLog = nullptr;
    QAction* origin = nullptr;
    QAction* searchCommands = nullptr;
    QAction* newDocument = nullptr;
    QAction* open = nullptr;
    QAction* save = nullptr;
    QAction* saveAs = nullptr;
    QAction* homeView = nullptr;
    QAction* preferences = nullptr;
    QAction* captureWindow = nullptr;

    // Design: solids, bodies, sheet metal, assemblies, looks and inspection.
    QAction* sketch = nullptr;
    QAction* extrude = nullptr;
    QAction* revolve = nullptr;
    QAction* sweep = nullptr;
    QAction* loft = nullptr;
    QAction* rectangularPattern = nullptr;
    QAction* circularPattern = nullptr;
    QAction* pathPattern = nullptr;
    QAction* mirror = nullptr;
    QAction* combine = nullptr;
    QAction* splitBody = nullptr;
    QAction* box = nullptr;
    QAction* referencePlane = nullptr;
    QAction* fillet = nullptr;
    QAction* chamfer = nullptr;
    QAction* shell = nullptr;
    QAction* hole = nullptr;
    QAction* thread = nullptr;
    QAction* canvas = nullptr;
    QAction* appearance = nullptr;
    QAction* physicalMaterial = nullptr;
    QAction* parameters = nullptr;
    QAction* measure = nullptr;
    QAction* sectionAnalysis = nullptr;
    QAction* insertCatalogPart = nullptr;
    QAction* flange = nullptr;
    QAction* edgeFlange = nullptr;
    QAction* convertToSheetMetal = nullptr;
    QAction* hem = nullptr;
    QAction* exportFlatPattern = nullptr;
    QAction* editFlatPattern = nullptr;
    QAction* finishFlatPattern = nullptr;
    QAction* exportFlat = nullptr;
    QAction* nestParts = nullptr;
    QAction* makeComponent = nullptr;
    QAction* connection = nullptr;
    QAction* moveInstance = nullptr;
    QAction* updateLinks = nullptr;
    QAction* finishComponent = nullptr;

    // Sketch.
    QAction* dimension = nullptr;
    QAction* construction = nullptr;
    QAction* chainSelection = nullptr;
    QAction* group = nullptr;
    QAction* ungroup = nullptr;
    QAction* convertToOutlines = nullptr;
    QAction* sketchRectangularPattern = nullptr;
    QAction* sketchCircularPattern = nullptr;
    QAction* sketchPathPattern = nullptr;
    QAction* project = nullptr;
    QAction* importDrawing = nullptr;
    QAction* insertFootprint = nullptr;
    QAction* saveFootprint = nullptr;
    QAction* finishSketch = nullptr;
    /// (action, sketch tool value), in creation order.
    std::vector<std::pair<QAction*, int>> sketchTools;
    /// (action, constraint kind), in creation order.
    std::vector<std::pair<QAction*, int>> constraints;
    /// Enabled exactly while a sketch is being edited (and its handler exists).
    std::vector<QAction*> sketchOnly;

    /// Whether each hooked action's handler exists; an action not listed needs none.
    std::unordered_map<const QAction*, std::function<bool()>> handlers;
    /// Hooked actions that are always enabled once their handler exists.
    std::vector<QAction*> alwaysWhenHooked;

    /// Whether `action` may be enabled as far as its handler goes.
    bool hasHandler(const QAction* action) const;
};

/// Creates every action of the window in its fixed order, each parented to and added to the
/// window, with its texts, shortcuts, tooltip, check state and handler.
WindowActions makeWindowActions(MainWindow& window);

}  // namespace cad::ui
