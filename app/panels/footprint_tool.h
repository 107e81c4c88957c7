// The footprint tool of the 3D view: a green preview of the chosen footprint under the pointer on
// the edited sketch's plane, and a request to place it at each clicked sketch point.
#pragma once

#include <optional>
#include <string>

#include <QObject>

#include <AIS_Shape.hxx>
#include <gp_Pnt2d.hxx>

#include "app/rendering/viewport_tool.h"
#include "core/sketch/footprint.h"

namespace cad {
class Document;
class SketchObject;
}  // namespace cad
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class FootprintTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    FootprintTool(Document& document, rendering::Viewport& viewport, QObject* parent = nullptr);
    ~FootprintTool() override;

    /// The footprint to place, or none; the preview empties until the pointer moves.
    void setFootprint(const std::optional<sketch::Footprint>& footprint);
    /// Degrees counter-clockwise; the preview follows at the next move.
    void setAngle(double degrees);
    /// Places into the named sketch (restarting when active): the preview shown, the tool installed.
    void start(const std::string& sketch);
    /// Removes the preview and leaves the view; nothing while inactive.
    void stop();
    bool isActive() const { return active_; }
    const std::optional<sketch::Footprint>& footprint() const { return footprint_; }
    double angle() const { return angle_; }
    /// The preview, present while active.
    const Handle(AIS_Shape) & preview() const { return preview_; }
    /// The preview for the footprint at the sketch point (millimetres), or emptied without one.
    void updatePreview(const std::optional<gp_Pnt2d>& at);

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// A click asks for the footprint at the sketch point (millimetres).
    void placeRequested(const gp_Pnt2d& at);

private:
    const SketchObject* sketchObject() const;
    std::optional<gp_Pnt2d> sketchPoint(const QPointF& position) const;

    Document& document_;
    rendering::Viewport& viewport_;
    bool active_ = false;
    std::string sketch_;
    std::optional<sketch::Footprint> footprint_;
    double angle_ = 0.0;
    Handle(AIS_Shape) preview_;
};

}  // namespace cad::ui
