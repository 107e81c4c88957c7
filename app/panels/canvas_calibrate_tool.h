// The canvas calibration tool of the 3D view: two clicks on a canvas's plane mark a length on
// the picture, drawn as a dashed segment that follows the pointer after the first click. The
// window then runs calibrate_canvas with the two points and the true distance.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include <AIS_Shape.hxx>

#include "app/rendering/viewport_tool.h"

class gp_Pnt;

namespace cad {
class CanvasObject;
class Document;
}  // namespace cad
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class CanvasCalibrateTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    /// A point in the canvas plane's own coordinates (along its X and Y directions), mm.
    using PlanePoint = std::pair<double, double>;

    CanvasCalibrateTool(Document& document, rendering::Viewport& view, QObject* parent = nullptr);
    ~CanvasCalibrateTool() override;

    /// Starts marking on the named canvas (taking down a run under way first).
    void start(const std::string& canvasName);
    /// Removes the marker and leaves the view; nothing while inactive.
    void stop();
    bool isActive() const { return active_; }
    const std::string& canvasName() const { return canvasName_; }
    /// The clicked points, 0 to 2.
    const std::vector<PlanePoint>& points() const { return points_; }
    /// The marker while active, else null.
    const Handle(AIS_Shape) & marker() const { return marker_; }

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// A click added a point.
    void picked();

private:
    const CanvasObject* canvas() const;
    /// The canvas plane's point under the pointer; false when there is no canvas or no crossing.
    bool planePointAt(const QPointF& position, PlanePoint& point) const;
    void drawMarker(const PlanePoint* hover);

    Document& document_;
    rendering::Viewport& view_;
    std::string canvasName_;
    bool active_ = false;
    std::vector<PlanePoint> points_;
    Handle(AIS_Shape) marker_;
};

}  // namespace cad::ui
