// The CAM presenter: keeps the 3D view's machining objects in step with the document as one of
// its observers: each setup's see-through stock and work-zero axes, each operation's cutting and
// rapid wires, the simulated in-process stock and the preview of a program read back.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>
#include <vector>

#include <AIS_Shape.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Trsf.hxx>

#include "app/rendering/polyline_object.h"
#include "core/cam/gcode_reader.h"
#include "core/cam/stock_grid.h"
#include "core/cam/toolpath.h"
#include "core/document/document_object.h"

namespace cad {
class Document;
class CamSetup;
class CamOperation;
}  // namespace cad

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

/// The cached stock simulation of one setup: the uncut grid and the grid after each operation.
struct StockSimulation {
    std::int32_t setupCount = 0;  ///< the setup's update count when `initial` was made
    /// (operation ID, its update count) in the order they were cut.
    std::vector<std::pair<ObjectId, std::int32_t>> steps;
    std::vector<cam::StockGrid> grids;  ///< the stock after each of `steps`
    cam::StockGrid initial;             ///< the uncut stock
    bool made = false;                  ///< whether `initial` was computed yet
};

/// A face carrying one triangulation of the grid's surface, its nodes at the cell centres placed
/// by `placement`: the top over the quads (by their lower-left cell) that `accept` takes, leaving
/// out quads cut through to the bottom, and, when `accept(-1, -1)`, the side walls along the
/// border. Null for a grid of fewer than 2 × 2 cells or when no triangle is left.
TopoDS_Shape stockSurface(const cam::StockGrid& grid, const gp_Trsf& placement,
                          const std::function<bool(int, int)>& accept);

/// Shows the machining data of a document in a viewport. Draws only while active; nothing it
/// shows can be selected.
class CamPresenter : public DocumentObserver {
public:
    /// Registers with the document and takes in the objects already there. Inactive.
    CamPresenter(Document& document, rendering::Viewport& viewport);
    /// Unregisters and removes everything it put into the view.
    ~CamPresenter() override;
    CamPresenter(const CamPresenter&) = delete;
    CamPresenter& operator=(const CamPresenter&) = delete;

    void objectAdded(const DocumentObject& object) override;
    void objectRemoved(const DocumentObject& object) override;
    void objectChanged(const DocumentObject& object) override;
    void settingsChanged() override {}

    /// Shows (true) or hides everything; the main window turns it on with the Machine workspace.
    void setActive(bool active);
    bool isActive() const { return active_; }
    /// The operation drawn with wide lines and whose stock view is shown; 0 for none.
    void setCurrentOperation(ObjectId operation);
    ObjectId currentOperation() const { return currentOperation_; }
    /// The operation whose form shows a preview of its own: its stored toolpath is hidden.
    void setEditedOperation(ObjectId operation);
    ObjectId editedOperation() const { return editedOperation_; }
    /// Whether the simulated in-process stock replaces the plain stock.
    void setShowStock(bool show);
    /// Shows the toolpaths of a program's blocks, read back from G-code, placed by `placement`;
    /// no blocks clears the preview.
    void setPreviewToolpath(const std::vector<cam::Toolpath>& blocks, const gp_Trsf& placement);
    /// The same for a program read back from G-code: the toolpath of each of its blocks.
    void setPreviewProgram(const cam::GcodeReading& program, const gp_Trsf& placement);

    /// Rebuilds the displayed in-process stock of every setup (only while active and shown).
    void refreshStockView();
    /// The object's stock simulation brought up to date; null when it is not a setup or the
    /// setup is in error.
    const StockSimulation* stockSimulation(const DocumentObject& object);

    // What the view holds, for the window's tests and the benchmarks.
    Handle(AIS_Shape) stockShape(ObjectId setup) const;
    std::array<Handle(AIS_Shape), 3> axisShapes(ObjectId setup) const;
    std::array<Handle(AIS_Shape), 2> operationShapes(ObjectId operation) const;
    const std::vector<Handle(AIS_Shape)>& stockViews() const { return stockViews_; }
    std::array<Handle(PolylineObject), 2> previewShapes() const { return {previewCutting_, previewRapid_}; }
    /// How many operations the stock simulations have cut so far.
    int cutCount() const { return cutCount_; }
    /// How many times toolpath styles were applied so far.
    int styleCount() const { return styleCount_; }

private:
    void rebuildSetup(const CamSetup& setup);
    void rebuildOperation(const CamOperation& operation);
    void styleToolpath(ObjectId id, const std::array<Handle(AIS_Shape), 2>& shapes);
    void updateVisibility();
    void clearStockViews();
    void showSurface(const TopoDS_Shape& surface, const std::array<double, 3>& rgb, double transparency);
    /// Displays or erases the object; an empty one is always erased.
    void show(const Handle(AIS_InteractiveObject) & shown, bool empty, bool visible, int mode);
    /// The same for a shape, empty when its shape is.
    void show(const Handle(AIS_Shape) & shape, bool visible, int mode);

    Document& document_;
    rendering::Viewport& viewport_;
    bool active_ = false;
    ObjectId currentOperation_ = 0;
    ObjectId editedOperation_ = 0;
    std::unordered_map<ObjectId, Handle(AIS_Shape)> stockShapes_;
    std::unordered_map<ObjectId, std::array<Handle(AIS_Shape), 3>> axisShapes_;
    std::unordered_map<ObjectId, std::array<Handle(AIS_Shape), 2>> operationShapes_;
    std::unordered_map<ObjectId, StockSimulation> simulations_;
    bool showStock_ = false;
    std::vector<Handle(AIS_Shape)> stockViews_;
    std::vector<cam::StockGrid> shownGrids_;
    Handle(PolylineObject) previewCutting_;
    Handle(PolylineObject) previewRapid_;
    int cutCount_ = 0;
    int styleCount_ = 0;
};

}  // namespace cad::ui
