// The hole tool's start and stop, the placement under the pointer with its snap candidates,
// the snap marker, and placing and dragging holes with the mouse.
#include "app/panels/hole_tool.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <Graphic3d_Camera.hxx>
#include <Prs3d_Drawer.hxx>
#include <Prs3d_PointAspect.hxx>
#include <SelectMgr_EntityOwner.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <StdSelect_ViewerSelector3d.hxx>
#include <TopoDS.hxx>

#include "app/panels/hole_snaps.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

constexpr double kPointPixels = 12.0;  // corners, centres, midpoints and sketch points
constexpr double kEdgePixels = 8.0;    // points on edges
constexpr double kHolePixels = 12.0;   // a hole's dot under the pointer
constexpr double kEdgeOnCosine = 0.1;  // a planar face seen more edge-on than this is passed over

const Quantity_Color kMarkerGreen(0.0196078, 0.6666667, 0.2392157, Quantity_TOC_sRGB);

double pixelDistance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

}  // namespace

std::optional<std::size_t> chooseSnap(const std::vector<SeenSnap>& seen)
{
    std::optional<std::size_t> best;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        const SeenSnap& candidate = seen[i];
        const double limit = candidate.priority >= 2 ? kEdgePixels : kPointPixels;
        if (!(candidate.pixels <= limit)) {
            continue;
        }
        if (!best) {
            best = i;
            continue;
        }
        const SeenSnap& held = seen[*best];
        if (candidate.priority != held.priority) {
            if (candidate.priority < held.priority) best = i;
        } else if (candidate.pixels < held.pixels - 0.5) {
            best = i;
        } else if (std::abs(candidate.pixels - held.pixels) <= 0.5 && candidate.depth < held.depth) {
            best = i;
        }
    }
    return best;
}

HoleTool::HoleTool(Document* document, rendering::Viewport* viewport, DocumentPresenter* presenter,
                   QObject* parent)
    : QObject(parent),
      document_(document),
      viewport_(viewport),
      presenter_(presenter),
      cache_(std::make_unique<HoleSnapCache>())
{
}

HoleTool::~HoleTool()
{
    stop();
}

void HoleTool::start()
{
    if (active_) {
        return;
    }
    savedPickModes_ = presenter_->pickModes();
    presenter_->setPickModes(PickModes{true, false, false});
    active_ = true;
    holes_.clear();
    plane_.reset();
    body_ = 0;
    draggedEntity_.clear();
    viewport_->clearSelection();
    viewport_->context()->ClearDetected(Standard_False);
    viewport_->setTool(this);
}

void HoleTool::stop()
{
    if (!active_) {
        return;
    }
    showSnapMarker(std::nullopt);
    viewport_->context()->ClearDetected(Standard_False);
    presenter_->setPickModes(savedPickModes_);
    active_ = false;
    draggedEntity_.clear();
    *cache_ = HoleSnapCache{};
    viewport_->setTool(nullptr);
    viewport_->requestRedraw();
    emit hoverTextChanged(QString());
}

void HoleTool::setHoles(std::vector<HoleDot> holes, std::optional<gp_Ax3> plane, ObjectId body)
{
    holes_ = std::move(holes);
    plane_ = plane;
    if (body != 0) {
        body_ = body;
    }
}

HoleTool::FaceHit HoleTool::faceAt(const QPointF& position) const
{
    FaceHit hit;
    const Handle(V3d_View)& view = viewport_->view();
    if (view->Window().IsNull()) {
        return hit;
    }
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    const Handle(StdSelect_ViewerSelector3d)& selector = context->MainSelector();
    const double ratio = viewport_->devicePixelRatioF();
    selector->Pick(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio), view);
    const gp_Dir viewDirection = view->Camera()->Direction();

    // The first face in depth order that belongs to an object and is not seen edge-on.
    for (int i = 1; i <= selector->NbPicked(); ++i) {
        const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(selector->Picked(i));
        if (owner.IsNull() || !owner->HasShape() || owner->Shape().ShapeType() != TopAbs_FACE) {
            continue;
        }
        const ObjectId id =
            presenter_->objectIdOf(Handle(AIS_InteractiveObject)::DownCast(owner->Selectable()));
        if (id == 0) {
            continue;
        }
        const TopoDS_Face candidate = TopoDS::Face(owner->Shape());
        const std::optional<gp_Ax3> plane =
            geometry::withKernelGuard([&] { return sketch::planeOfFace(candidate); },
                                      [](const std::string&) { return std::optional<gp_Ax3>(); });
        if (plane && std::abs(plane->Direction().Dot(viewDirection)) < kEdgeOnCosine) {
            continue;
        }
        hit.object = id;
        hit.face = candidate;
        hit.point = selector->PickedPoint(i);
        hit.plane = plane;
        return hit;
    }
    return hit;
}

std::optional<HoleTool::Placement> HoleTool::placementAt(const QPointF& position)
{
    const Handle(V3d_View)& view = viewport_->view();
    if (view->Window().IsNull()) {
        return std::nullopt;
    }
    const gp_Dir viewDirection = view->Camera()->Direction();
    const gp_Pnt eye = view->Camera()->Eye();
    const FaceHit under = faceAt(position);
    const ObjectId faceObject = under.object;
    const TopoDS_Face& face = under.face;
    const gp_Pnt& onFace = under.point;
    const std::optional<gp_Ax3>& facePlane = under.plane;

    const std::optional<gp_Ax3> plane = plane_ ? plane_ : facePlane;
    if (!plane) {
        return std::nullopt;
    }
    const ObjectId body = faceObject != 0 ? faceObject : body_;
    gp_Pnt point = onFace;
    if (faceObject == 0 || !liesOnPlane(onFace, *plane)) {
        const std::optional<gp_Pnt> hit = viewport_->pointOnPlane(position, *plane);
        if (!hit) {
            return std::nullopt;
        }
        point = *hit;
    }

    const std::vector<SnapCandidate> candidates =
        candidatesNear(body, *plane, point, reachOnPlane(position, *plane, kPointPixels),
                       reachOnPlane(position, *plane, kEdgePixels));
    std::vector<SeenSnap> seen;
    std::vector<const SnapCandidate*> kept;
    for (const SnapCandidate& candidate : candidates) {
        if (!liesOnPlane(candidate.point, *plane)) {
            continue;
        }
        seen.push_back({candidate.priority,
                        pixelDistance(viewport_->projectToWidget(candidate.point), position),
                        gp_Vec(eye, candidate.point).Dot(gp_Vec(viewDirection))});
        kept.push_back(&candidate);
    }
    if (const std::optional<std::size_t> best = chooseSnap(seen)) {
        return Placement{kept[*best]->point, kept[*best]->label, body, face};
    }
    if (faceObject != 0) {
        return Placement{point, QString(), body, face};
    }
    return std::nullopt;
}

std::vector<HoleTool::SnapCandidate> HoleTool::candidatesNear(ObjectId body, const gp_Ax3& plane,
                                                              const gp_Pnt& point, double pointReach,
                                                              double edgeReach)
{
    std::vector<SnapCandidate> candidates;
    const auto* geometryObject =
        body != 0 ? dynamic_cast<const GeometryObject*>(document_->findById(body)) : nullptr;
    if (geometryObject != nullptr && !geometryObject->shape().shape.IsNull()) {
        cache_->useShape(geometryObject->shape().shape);
        cache_->usePlane(plane);
        for (const HoleSnapCache::PointSnap& snap : cache_->pointsNear(point, pointReach)) {
            switch (snap.kind) {
                case HoleSnapCache::Corner:
                    candidates.push_back({snap.point, tr("Corner"), 0});
                    break;
                case HoleSnapCache::Center:
                    candidates.push_back({snap.point, tr("Center"), 0});
                    break;
                case HoleSnapCache::Midpoint:
                    candidates.push_back({snap.point, tr("Midpoint"), 1});
                    break;
            }
        }
        for (const gp_Pnt& foot : cache_->edgePointsNear(point, edgeReach)) {
            candidates.push_back({foot, tr("On edge"), 2});
        }
    }
    for (const std::unique_ptr<DocumentObject>& object : document_->objects()) {
        const auto* sketch = dynamic_cast<const SketchObject*>(object.get());
        if (sketch == nullptr || !sketch->visible() || document_->isRolledBack(*sketch)) {
            continue;
        }
        for (const sketch::Entity& entity : sketch->entities()) {
            std::optional<gp_Pnt2d> at;
            QString label;
            if (const auto* dot = std::get_if<sketch::Point>(&entity.geometry)) {
                at = dot->position;
                label = tr("Sketch point");
            } else if (const auto* circle = std::get_if<sketch::Circle>(&entity.geometry)) {
                at = circle->center;
                label = tr("Center");
            } else if (const auto* arc = std::get_if<sketch::Arc>(&entity.geometry)) {
                at = arc->center;
                label = tr("Center");
            }
            if (!at) {
                continue;
            }
            const gp_Pnt world = sketch::toWorld(sketch->frame(), *at);
            if (world.Distance(point) <= pointReach) {
                candidates.push_back({world, label, 0});
            }
        }
    }
    return candidates;
}

double HoleTool::reachOnPlane(const QPointF& position, const gp_Ax3& plane, double pixels) const
{
    const std::optional<gp_Pnt> centre = viewport_->pointOnPlane(position, plane);
    if (!centre) {
        return std::numeric_limits<double>::infinity();
    }
    // The view maps the plane near the pointer to the screen almost affinely: the farthest of
    // four directions, with room to spare, bounds every point the pixels reach.
    double reach = 0.0;
    const double step = pixels / std::sqrt(2.0);
    const QPointF offsets[] = {{pixels, 0.0}, {0.0, pixels}, {step, step}, {step, -step}};
    for (const QPointF& offset : offsets) {
        for (const double sign : {1.0, -1.0}) {
            const std::optional<gp_Pnt> hit = viewport_->pointOnPlane(position + sign * offset, plane);
            if (!hit) {
                return std::numeric_limits<double>::infinity();
            }
            reach = std::max(reach, hit->Distance(*centre));
        }
    }
    return 1.5 * reach + 1e-3;
}

int HoleTool::holeAt(const QPointF& position) const
{
    for (std::size_t i = 0; i < holes_.size(); ++i) {
        if (pixelDistance(viewport_->projectToWidget(holes_[i].point), position) < kHolePixels) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool HoleTool::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    if (moveMode_) {
        if (const int hole = holeAt(position); hole >= 0) {
            draggedEntity_ = holes_[static_cast<std::size_t>(hole)].entity;
        }
        return true;
    }
    const std::optional<Placement> placement = placementAt(position);
    if (placement && placement->body != 0) {
        emit picked(placement->body, placement->face, placement->point);
    } else if (!plane_) {
        // A round face before any hole has no place for one: the owner says so.
        if (const FaceHit hit = faceAt(position); hit.object != 0 && !hit.plane) {
            emit picked(hit.object, hit.face, hit.point);
        }
    }
    return true;
}

void HoleTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    const bool dragging = !draggedEntity_.empty();
    if (!moveMode_ || dragging) {
        const std::optional<Placement> placement = placementAt(position);
        viewport_->setToolCursor(dragging ? Qt::ClosedHandCursor : Qt::CrossCursor);
        showSnapMarker(placement ? std::optional<gp_Pnt>(placement->point) : std::nullopt);
        emit hoverTextChanged(placement ? placement->label : QString());
        if (dragging && placement) {
            emit moved(QString::fromStdString(draggedEntity_), placement->point);
        }
        return;
    }
    viewport_->setToolCursor(holeAt(position) >= 0 ? Qt::OpenHandCursor : Qt::ArrowCursor);
    showSnapMarker(std::nullopt);
    emit hoverTextChanged(QString());
}

void HoleTool::mouseRelease(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    if (draggedEntity_.empty()) {
        return;
    }
    const QString entity = QString::fromStdString(draggedEntity_);
    draggedEntity_.clear();
    if (const std::optional<Placement> placement = placementAt(position)) {
        emit moved(entity, placement->point);
    }
    showSnapMarker(std::nullopt);
    emit hoverTextChanged(QString());
}

void HoleTool::leave()
{
    showSnapMarker(std::nullopt);
    viewport_->context()->ClearDetected(Standard_False);
    viewport_->requestRedraw();
    emit hoverTextChanged(QString());
}

void HoleTool::showSnapMarker(const std::optional<gp_Pnt>& point)
{
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    if (!point) {
        if (!snapMarker_.IsNull()) {
            context->Remove(snapMarker_, Standard_False);
            snapMarker_.Nullify();
        }
        viewport_->requestRedraw();
        return;
    }
    if (snapMarker_.IsNull()) {
        // A vertex at the origin, moved to the placement by its location: moving it redraws the
        // same presentation instead of computing it again.
        snapMarker_ = new AIS_Shape(BRepBuilderAPI_MakeVertex(gp_Pnt(0, 0, 0)).Vertex());
        const Handle(Prs3d_Drawer)& drawer = snapMarker_->Attributes();
        drawer->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_O_POINT, kMarkerGreen, 3.0));
        drawer->SetVertexDrawMode(Prs3d_VDM_All);
        snapMarker_->SetZLayer(Graphic3d_ZLayerId_Topmost);
        context->Display(snapMarker_, 0, -1, Standard_False);
    }
    gp_Trsf move;
    move.SetTranslation(gp_Vec(point->XYZ()));
    context->SetLocation(snapMarker_, TopLoc_Location(move));
    viewport_->requestRedraw();
}

}  // namespace cad::ui
