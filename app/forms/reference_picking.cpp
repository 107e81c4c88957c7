// What lies under the cursor: markers, scan triangles, the origin, sketch points and curves by
// their distance on screen, body elements, planes and fits by the view's detection, sketch regions
// weighed against what the view detected, and the datums by geometry.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

#include <AIS_InteractiveContext.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepBndLib.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <SelectMgr_EntityOwner.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <StdSelect_ViewerSelector3d.hxx>
#include <TopoDS.hxx>

#include "app/forms/reference_picker.h"
#include "app/forms/reference_picker_caches.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/component_references.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/profile_regions.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "core/sketch/discretize.h"
#include "core/sketch/named_points.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

// Screen tolerances, logical pixels.
constexpr double kMarkerReach = 12.0;
constexpr double kPointReach = 8.0;
constexpr double kCurveReach = 6.0;
/// Distances this close count as equal: a point placed under a pixel and projected back lands a
/// rounding error away from it.
constexpr double kPixelSlack = 1e-6;
/// Chord deviation of the sketch curves tried by distance, mm.
constexpr double kCurveDeflection = 0.2;

/// The best offer so far: the nearest within its limit; an equal distance keeps the earlier one.
struct Candidate {
    std::optional<std::string> text;
    double distance = std::numeric_limits<double>::max();

    bool beats(double d, double limit) const
    {
        return d <= limit + kPixelSlack && d < distance - kPixelSlack;
    }
    void take(std::string offered, double d)
    {
        text = std::move(offered);
        distance = d;
    }
};

double distance(const QPointF& a, const QPointF& b)
{
    return std::hypot(a.x() - b.x(), a.y() - b.y());
}

bool planarFace(const TopoDS_Shape& face)
{
    return BRepAdaptor_Surface(TopoDS::Face(face), Standard_False).GetType() == GeomAbs_Plane;
}

}  // namespace

const ReferencePicker::Caches::SketchData& ReferencePicker::Caches::sketchOf(const SketchObject& object)
{
    auto [entry, added] = sketches.try_emplace(object.name());
    if (!added) return entry->second;
    SketchData& data = entry->second;
    const gp_Ax3& frame = object.frame();
    for (const sketch::Entity& entity : object.entities()) {
        for (const sketch::NamedPoint& point : sketch::namedPoints(entity)) {
            data.points.push_back(
                {sketch::referenceName(point.reference), sketch::toWorld(frame, point.position)});
        }
        if (std::holds_alternative<sketch::Point>(entity.geometry)) continue;
        SketchCurve curve{entity.name, {}};
        for (const sketch::Polyline& polyline : sketch::discretize(entity.geometry, kCurveDeflection)) {
            if (polyline.size() < 2) continue;
            std::vector<gp_Pnt>& placed = curve.polylines.emplace_back();
            placed.reserve(polyline.size());
            for (const gp_Pnt2d& p : polyline) placed.push_back(sketch::toWorld(frame, p));
        }
        data.curves.push_back(std::move(curve));
    }
    return data;
}

double distanceToSegment(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = ab.x() * ab.x() + ab.y() * ab.y();
    double t = 0.0;
    if (length2 > 0.0) {
        const QPointF ap = p - a;
        t = std::clamp((ap.x() * ab.x() + ap.y() * ab.y()) / length2, 0.0, 1.0);
    }
    return distance(p, a + t * ab);
}

std::vector<const SketchObject*> ReferencePicker::pickableSketches() const
{
    std::vector<const SketchObject*> sketches;
    for (const auto& object : document_->objects()) {
        const auto* sketch = dynamic_cast<const SketchObject*>(object.get());
        if (sketch == nullptr || sketch->name() == excludeSketch) continue;
        if (!onlySketch.empty() ? sketch->name() == onlySketch : sketch->visible())
            sketches.push_back(sketch);
    }
    return sketches;
}

std::optional<std::string> ReferencePicker::pickAt(const QPointF& position)
{
    return geometry::withKernelGuard([&] { return findUnderCursor(position); },
                                     [&](const std::string& failure) -> std::optional<std::string> {
                                         qCWarning(pickerLog) << "nothing picked:" << failure.c_str();
                                         return std::nullopt;
                                     });
}

std::optional<std::string> ReferencePicker::findUnderCursor(const QPointF& position)
{
    const auto at = [this](const gp_Pnt& p) { return viewport_->projectToWidget(p); };
    Candidate best;

    if (filter_.markers) {
        for (const Marker& marker : markerList_) {
            const double d = distance(position, at(marker.point));
            if (best.beats(d, kMarkerReach)) best.take("@" + marker.name, d);
        }
        if (best.text) return best.text;
    }

    if (filter_.scanTriangles) {
        if (const std::optional<rendering::ViewRay> ray = viewport_->rayAt(position)) {
            std::optional<std::string> nearest;
            double nearestDistance = std::numeric_limits<double>::max();
            for (const auto& object : document_->objects()) {
                const auto* scan = dynamic_cast<const ScanObject*>(object.get());
                if (scan == nullptr || !scan->visible() || scan->mesh() == nullptr ||
                    scan->mesh()->triangles.empty()) {
                    continue;
                }
                const scan::RigidTransform inverse = scan->transform.inverse();
                const gp_Pnt& o = ray->origin;
                const gp_Dir& d = ray->direction;
                const scan::Vec3 origin = inverse.apply({o.X(), o.Y(), o.Z()});
                const scan::Vec3 direction = inverse.rotate({d.X(), d.Y(), d.Z()});
                const auto hit = scanIndex(scan->mesh()).pick(origin, direction);
                if (hit && hit->second < nearestDistance) {
                    nearestDistance = hit->second;
                    nearest = scan->name() + "/Triangle(" + std::to_string(hit->first) + ")";
                }
            }
            if (nearest) return nearest;
        }
    }

    if (filter_.origin) {
        const double d = distance(position, at(gp_Pnt(0.0, 0.0, 0.0)));
        if (best.beats(d, kPointReach)) best.take("Origin", d);
    }

    const bool curves = filter_.sketchCurves || filter_.sketches;
    const std::vector<const SketchObject*> sketches = filter_.sketchPoints || curves || filter_.regions
                                                          ? pickableSketches()
                                                          : std::vector<const SketchObject*>{};
    if (filter_.sketchPoints) {
        for (const SketchObject* sketch : sketches) {
            for (const Caches::SketchPoint& point : caches_->sketchOf(*sketch).points) {
                const double d = distance(position, at(point.point));
                if (best.beats(d, kPointReach)) best.take(sketch->name() + "/" + point.name, d);
            }
        }
    }
    if (best.text) return best.text;

    if (curves) {
        std::vector<QPointF> projected;
        for (const SketchObject* sketch : sketches) {
            for (const Caches::SketchCurve& curve : caches_->sketchOf(*sketch).curves) {
                for (const std::vector<gp_Pnt>& polyline : curve.polylines) {
                    projected.clear();
                    for (const gp_Pnt& p : polyline) projected.push_back(at(p));
                    for (std::size_t i = 1; i < projected.size(); ++i) {
                        const double d = distanceToSegment(position, projected[i - 1], projected[i]);
                        if (best.beats(d, kCurveReach)) {
                            best.take(
                                filter_.sketchCurves ? sketch->name() + "/" + curve.entity : sketch->name(),
                                d);
                        }
                    }
                }
            }
        }
    }

    const ViewHit hit = viewHit(position);
    if (hit.text && (hit.kind == TopAbs_EDGE || hit.kind == TopAbs_VERTEX)) return hit.text;

    if (filter_.regions) {
        if (std::optional<std::string> region = regionUnder(position, hit, sketches))
            best.take(std::move(*region), 0.0);
        if (best.text) return best.text;
    }

    if (filter_.axes) {
        const QPointF origin = at(gp_Pnt(0.0, 0.0, 0.0));
        const std::array<std::pair<const char*, gp_Pnt>, 3> axes{{{"X", gp_Pnt(planeSize_, 0.0, 0.0)},
                                                                  {"Y", gp_Pnt(0.0, planeSize_, 0.0)},
                                                                  {"Z", gp_Pnt(0.0, 0.0, planeSize_)}}};
        for (const auto& [name, end] : axes) {
            const double d = distanceToSegment(position, origin, at(end));
            if (best.beats(d, kCurveReach)) best.take(name, d);
        }
    }

    if (best.text) return best.text;
    if (hit.text) return hit.text;

    if (filter_.originPlanes) {
        const gp_Pnt eye = viewport_->view()->Camera()->Eye();
        std::optional<std::string> nearest;
        double nearestDistance = std::numeric_limits<double>::max();
        for (const char* name : {"XY", "XZ", "YZ"}) {
            const gp_Ax3 frame = *sketch::originPlane(name);
            const std::optional<gp_Pnt> p = viewport_->pointOnPlane(position, frame);
            if (!p) continue;
            const gp_Pnt2d uv = sketch::toSketch(frame, *p);
            const double from = kAxisStrip * planeSize_;
            if (uv.X() < from || uv.X() > planeSize_ || uv.Y() < from || uv.Y() > planeSize_) continue;
            if (const double d = eye.Distance(*p); d < nearestDistance) {
                nearestDistance = d;
                nearest = name;
            }
        }
        return nearest;
    }
    return std::nullopt;
}

std::optional<std::string> ReferencePicker::regionUnder(const QPointF& position, const ViewHit& hit,
                                                        const std::vector<const SketchObject*>& sketches)
{
    const Handle(Graphic3d_Camera)& camera = viewport_->view()->Camera();
    const gp_Pnt eye = camera->Eye();
    const gp_Dir view = camera->Direction();
    const auto depth = [&](const gp_Pnt& q) { return gp_Vec(eye, q).Dot(gp_Vec(view)); };
    const double hitDepth = hit.point ? depth(*hit.point) : std::numeric_limits<double>::max();
    const double floor = std::max(planeSize_, 1.0) * 0.001;
    double bestDepth = std::numeric_limits<double>::max();
    std::optional<std::string> found;
    for (const SketchObject* sketch : sketches) {
        const std::optional<gp_Pnt> p = viewport_->pointOnPlane(position, sketch->frame());
        if (!p) continue;
        // About four pixels in model units at p, never less than the floor.
        gp_Vec side = gp_Vec(view).Crossed(gp_Vec(0.0, 0.0, 1.0));
        if (side.Magnitude() < 1e-9) side = gp_Vec(1.0, 0.0, 0.0);
        side.Normalize();
        const double scale =
            distance(viewport_->projectToWidget(*p), viewport_->projectToWidget(p->Translated(side)));
        const double tolerance = std::max(scale > 1e-9 ? 4.0 / scale : floor, floor);
        const double here = depth(*p);
        if (here > hitDepth + tolerance) continue;  // the sketch lies behind what the view detected

        const RegionList& regions = regionsOf(*sketch);
        std::vector<Caches::RegionShape>& shapes = caches_->regionShapes[sketch->name()];
        CAD_ASSERT(shapes.size() == regions.size());
        const std::string* smallest = nullptr;
        double smallestArea = std::numeric_limits<double>::max();
        for (std::size_t i = 0; i < regions.size(); ++i) {
            if (shapes[i].box.IsOut(*p)) continue;
            if (BRepClass_FaceClassifier(regions[i].second, *p, 1e-6).State() != TopAbs_IN) continue;
            if (shapes[i].area < 0.0) {
                GProp_GProps properties;
                BRepGProp::SurfaceProperties(regions[i].second, properties);
                shapes[i].area = properties.Mass();
            }
            if (shapes[i].area < smallestArea) {
                smallestArea = shapes[i].area;
                smallest = &regions[i].first;
            }
        }
        if (smallest != nullptr && here < bestDepth - 1e-6) {
            bestDepth = here;
            found = sketch->name() + "/" + *smallest;
        }
    }
    return found;
}

ReferencePicker::ViewHit ReferencePicker::viewHit(const QPointF& position)
{
    ViewHit hit;
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    if (viewport_->view()->Window().IsNull()) return hit;
    const double ratio = viewport_->devicePixelRatioF();
    context->MoveTo(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio),
                    viewport_->view(), Standard_False);
    if (!context->HasDetected()) return hit;
    const Handle(StdSelect_ViewerSelector3d)& selector = context->MainSelector();
    if (selector->NbPicked() > 0) hit.point = selector->PickedPoint(1);

    const Handle(SelectMgr_EntityOwner)& owner = context->DetectedOwner();
    const Handle(AIS_InteractiveObject) shown = Handle(AIS_InteractiveObject)::DownCast(owner->Selectable());
    TopoDS_Shape element;
    if (const Handle(StdSelect_BRepOwner) brep = Handle(StdSelect_BRepOwner)::DownCast(owner);
        !brep.IsNull() && brep->HasShape() && brep->ComesFromDecomposition()) {
        element = brep->Shape();
    }

    if (const std::optional<InstanceInfo> info = presenter_->instanceInfo(shown)) {
        const std::size_t slash = info->path.rfind('/');
        const std::string last = slash == std::string::npos ? info->path : info->path.substr(slash + 1);
        const auto* instance = dynamic_cast<const InstanceObject*>(document_->objectNamed(last));
        const auto* component =
            instance != nullptr
                ? dynamic_cast<const ComponentObject*>(document_->objectNamed(instance->componentId))
                : nullptr;
        if (component != nullptr && !element.IsNull()) {
            if (acceptsElement(element)) {
                for (const ComponentBody& body : componentBodies(*document_, *component)) {
                    if (body.name != info->body || body.names == nullptr) continue;
                    if (const std::string name = body.names->nameOf(element); !name.empty()) {
                        hit.text = info->path + "/" + info->body + "/" + name;
                        hit.kind = element.ShapeType();
                    }
                    break;
                }
            }
            if (!hit.text && filter_.bodies) {
                hit.text = info->path;
                hit.kind = TopAbs_SOLID;
            }
            return hit;
        }
    }

    const DocumentObject* object = document_->findById(presenter_->objectIdOf(shown));
    if (object == nullptr) return hit;
    if (object->typeName() == "Plane") {
        if (filter_.planes) {
            hit.text = object->name();
            hit.kind = TopAbs_FACE;
        }
    } else if (const auto* fit = dynamic_cast<const FitObject*>(object)) {
        const bool plane = fit->frame().has_value();
        const bool axis = fit->axis().has_value();
        if (plane && filter_.planes) {
            hit.text = fit->name();
            hit.kind = TopAbs_FACE;
        } else if (axis && (filter_.axes || filter_.edges)) {
            hit.text = fit->name();
            hit.kind = TopAbs_EDGE;
        } else if (!plane && !axis && (filter_.origin || filter_.vertices)) {
            hit.text = fit->name();
            hit.kind = TopAbs_VERTEX;
        }
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(object);
               body != nullptr && !element.IsNull()) {
        const std::string name =
            acceptsElement(element) ? body->shape().names.nameOf(element) : std::string();
        if (!name.empty()) {
            hit.text = body->name() + "/" + name;
            hit.kind = element.ShapeType();
        } else if (filter_.bodies) {
            hit.text = body->name();
            hit.kind = TopAbs_SOLID;
        }
    }
    return hit;
}

bool ReferencePicker::acceptsElement(const TopoDS_Shape& element) const
{
    if (element.IsNull()) return false;
    switch (element.ShapeType()) {
        case TopAbs_FACE:
            return filter_.faces && (!filter_.planarFacesOnly || planarFace(element));
        case TopAbs_EDGE:
            return filter_.edges;
        case TopAbs_VERTEX:
            return filter_.vertices;
        default:
            return false;
    }
}

const ReferencePicker::RegionList& ReferencePicker::regionsOf(const SketchObject& sketch)
{
    if (const auto found = regionCache_.find(sketch.name()); found != regionCache_.end())
        return found->second;
    RegionList list;
    std::vector<Caches::RegionShape> shapes;
    const Result<geometry::ProfileRegions> regions =
        geometry::profileRegions(sketch.frame(), sketch.entities(), true);
    if (regions.ok()) {
        const geometry::CurveLookup curves(regions->curves);
        for (const TopoDS_Face& face : regions->regions) {
            std::string name = geometry::regionName(curves, face);
            if (name.empty()) continue;
            Caches::RegionShape shape;
            BRepBndLib::Add(face, shape.box);
            shape.box.Enlarge(1e-6);
            list.emplace_back(std::move(name), face);
            shapes.push_back(shape);
        }
    }
    caches_->regionShapes[sketch.name()] = std::move(shapes);
    return regionCache_[sketch.name()] = std::move(list);
}

const scan::TriangleRayIndex& ReferencePicker::scanIndex(const std::shared_ptr<const scan::Mesh>& mesh)
{
    auto& scans = caches_->scans;
    for (auto entry = scans.begin(); entry != scans.end();) {
        entry = entry->second.mesh.expired() ? scans.erase(entry) : std::next(entry);
    }
    Caches::ScanIndex& entry = scans[mesh.get()];
    if (entry.index == nullptr || entry.mesh.lock() != mesh) {
        entry.mesh = mesh;
        entry.index = std::make_shared<const scan::TriangleRayIndex>(*mesh);
    }
    return *entry.index;
}

}  // namespace cad::ui
