// The hole tool: the 3D-view tool that turns clicks on a flat face of a body into hole positions,
// snapping to corners, circle centres, edge midpoints, edges and sketch points near the pointer,
// and in Move mode drags existing holes to new positions.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>
#include <QString>

#include <AIS_Shape.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport_tool.h"
#include "core/document/document_object.h"

namespace cad {
class Document;
}
namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

struct HoleSnapCache;

/// A place the pointer may snap to, and how strongly: 0 corners, centres and sketch points,
/// 1 edge midpoints, 2 points on edges.
struct HoleSnapCandidate {
    gp_Pnt point;
    QString label;
    int priority = 0;
};

/// A candidate as seen from the view: its distance to the pointer (logical pixels) and its depth
/// along the view direction from the eye (mm).
struct SeenSnap {
    int priority = 0;
    double pixels = 0.0;
    double depth = 0.0;
};

/// The index of the candidate to snap to: those beyond 8 px (priority 2) or 12 px (the others)
/// are out; then the lowest priority, then the one more than 0.5 px nearer the pointer, then
/// the one nearer the eye; the earlier one on a full tie. Nothing when none is near enough.
std::optional<std::size_t> chooseSnap(const std::vector<SeenSnap>& seen);

class HoleTool : public QObject, public rendering::ViewportTool {
    Q_OBJECT

public:
    /// A hole that can be dragged: its sketch point's name and its position.
    struct HoleDot {
        std::string entity;
        gp_Pnt point;
    };
    /// Where a click would put a hole: the point, the snap's kind (empty for the bare point on
    /// the face), the body, and the face under the pointer (null when none was hit).
    struct Placement {
        gp_Pnt point;
        QString label;
        ObjectId body = 0;
        TopoDS_Face face;
    };
    using SnapCandidate = HoleSnapCandidate;

    HoleTool(Document* document, rendering::Viewport* viewport, DocumentPresenter* presenter,
             QObject* parent = nullptr);
    ~HoleTool() override;

    /// Saves the presenter's pick modes and lets only faces be picked, forgets the holes, plane
    /// and body, and becomes the view's tool. Nothing while active.
    void start();
    /// Removes the marker, gives the pick modes back and leaves the view; the holes, plane and
    /// body stay until the next start. Nothing while inactive.
    void stop();
    bool isActive() const { return active_; }
    /// The holes that can be dragged, the plane to place on (none: the face's), and the body to
    /// snap to when nothing is hit (0 keeps the one there is).
    void setHoles(std::vector<HoleDot> holes, std::optional<gp_Ax3> plane, ObjectId body);
    /// Move mode: presses near a hole drag it instead of placing a new one.
    void setMoveMode(bool on) { moveMode_ = on; }
    bool moveMode() const { return moveMode_; }

    const std::vector<HoleDot>& holes() const { return holes_; }
    const std::optional<gp_Ax3>& plane() const { return plane_; }
    ObjectId body() const { return body_; }
    /// The dragged hole's entity; empty while no drag is under way.
    const std::string& draggedEntity() const { return draggedEntity_; }
    /// The marker at the current placement; null while none shows.
    const Handle(AIS_Shape) & snapMarker() const { return snapMarker_; }

    /// Where a click at `position` (logical pixels) would place a hole; nothing where none fits.
    std::optional<Placement> placementAt(const QPointF& position);

    // The view's tool.
    bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void mouseRelease(const QPointF& position, Qt::KeyboardModifiers modifiers) override;
    void leave() override;

signals:
    /// Place mode: a click found a placement on a body, or (before any plane is set) hit a round
    /// face of one, which has no place for a hole.
    void picked(cad::ObjectId body, const TopoDS_Face& face, const gp_Pnt& point);
    /// Move mode: the dragged hole has a new position (during the drag and at its end).
    void moved(const QString& entity, const gp_Pnt& point);
    /// The snap kind under the pointer ("Corner", "Center", "Midpoint", "On edge",
    /// "Sketch point") or empty.
    void hoverTextChanged(const QString& text);

private:
    /// The first face under the pointer that belongs to an object and is not seen edge-on: its
    /// object (0 for none), the face, the picked point and the face's plane (none when curved).
    struct FaceHit {
        ObjectId object = 0;
        TopoDS_Face face;
        gp_Pnt point;
        std::optional<gp_Ax3> plane;
    };
    FaceHit faceAt(const QPointF& position) const;
    /// The snap candidates of the body and the visible sketches that lie on `plane` within
    /// reach of `point` (mm around it).
    std::vector<SnapCandidate> candidatesNear(ObjectId body, const gp_Ax3& plane, const gp_Pnt& point,
                                              double pointReach, double edgeReach);
    /// How far on the plane (mm) the pointer's `pixels` may reach around `position`.
    double reachOnPlane(const QPointF& position, const gp_Ax3& plane, double pixels) const;
    /// The first hole within 12 px of `position`; -1 for none.
    int holeAt(const QPointF& position) const;
    void showSnapMarker(const std::optional<gp_Pnt>& point);

    Document* document_;
    rendering::Viewport* viewport_;
    DocumentPresenter* presenter_;
    PickModes savedPickModes_;
    bool active_ = false;
    std::vector<HoleDot> holes_;
    std::optional<gp_Ax3> plane_;
    ObjectId body_ = 0;
    std::string draggedEntity_;
    bool moveMode_ = false;
    Handle(AIS_Shape) snapMarker_;
    /// The body's snap points and edges by plane, kept while its shape stays the same.
    std::unique_ptr<HoleSnapCache> cache_;
};

}  // namespace cad::ui
