// Conversion of sketch entities into named kernel edges and compounds.
#include "core/sketch/entity_edges.h"

#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax2.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"
#include "core/sketch/sketch_plane.h"
#include "core/sketch/spline_curve.h"
#include "core/sketch/text_outlines.h"

namespace cad::sketch {

namespace {

/// Appends the edges of one entity that passed its check; may throw the kernel's Standard_Failure.
class EdgeCollector {
public:
    EdgeCollector(const gp_Ax3& plane, const std::string& name, std::vector<EntityEdge>& out)
        : plane_(plane), name_(name), out_(out)
    {
    }

    void add(const TopoDS_Edge& edge) { out_.push_back({edge, name_}); }
    void add(const TopoDS_Edge& edge, const std::string& part) { out_.push_back({edge, name_ + "." + part}); }

    void operator()(const Line& g) { add(segmentEdge(plane_, g.start, g.end)); }
    void operator()(const Circle& g)
    {
        add(BRepBuilderAPI_MakeEdge(circleOnPlane(plane_, g.center, g.radius)).Edge());
    }
    void operator()(const Rectangle& g)
    {
        static const char* const parts[] = {"bottom", "right", "top", "left"};
        const auto c = g.corners();
        for (int i = 0; i < 4; ++i) {
            add(segmentEdge(plane_, c[i], c[(i + 1) % 4]), parts[i]);
        }
    }
    void operator()(const Point&) {}
    void operator()(const Arc& g) { add(arcEdge(plane_, g.center, g.radius, g.startAngle, g.sweepAngle)); }
    void operator()(const Polygon& g)
    {
        const std::vector<gp_Pnt2d> c = g.corners();
        for (std::size_t i = 0; i < c.size(); ++i) {
            add(segmentEdge(plane_, c[i], c[(i + 1) % c.size()]), "edge" + std::to_string(i));
        }
    }
    /// The spline's points have passed their checks; it is only valid when the kernel gives its curve.
    void operator()(const Spline& g)
    {
        const Handle(Geom2d_BSplineCurve) curve = splineCurve(g);
        if (curve.IsNull()) {
            return;
        }
        if (const auto segment = splineSegment(g)) {
            add(segmentEdge(plane_, segment->first, segment->second));
        } else {
            add(BRepBuilderAPI_MakeEdge(GeomAPI::To3d(curve, gp_Pln(plane_))).Edge());
        }
    }
    void operator()(const Slot& g)
    {
        const SlotOutline o = slotOutline(g);
        const double h = o.halfWidth;
        add(segmentEdge(plane_, o.corners[0], o.corners[1]), "top");
        add(arcEdge(plane_, g.end, h, o.angle, -180.0), "end");
        add(segmentEdge(plane_, o.corners[2], o.corners[3]), "bottom");
        add(arcEdge(plane_, g.start, h, o.angle + 180.0, -180.0), "start");
    }
    void operator()(const Text& g)
    {
        const Result<std::vector<TopoDS_Edge>> outlines = geometry::textOutlines(g);
        if (!outlines.ok()) {
            return;
        }
        const gp_Trsf placement = sketchToWorld(plane_);
        for (const TopoDS_Edge& piece : *outlines) {
            add(TopoDS::Edge(BRepBuilderAPI_Transform(piece, placement, Standard_True).Shape()));
        }
    }

private:
    const gp_Ax3& plane_;
    const std::string& name_;
    std::vector<EntityEdge>& out_;
};

}  // namespace

TopoDS_Edge segmentEdge(const gp_Ax3& plane, const gp_Pnt2d& a, const gp_Pnt2d& b)
{
    return BRepBuilderAPI_MakeEdge(toWorld(plane, a), toWorld(plane, b)).Edge();
}

gp_Circ circleOnPlane(const gp_Ax3& plane, const gp_Pnt2d& center, double radius)
{
    return gp_Circ(gp_Ax2(toWorld(plane, center), plane.Direction(), plane.XDirection()), radius);
}

TopoDS_Edge arcEdge(const gp_Ax3& plane, const gp_Pnt2d& center, double radius, double startAngle,
                    double sweepAngle)
{
    const double first = toRadians(sweepAngle >= 0.0 ? startAngle : startAngle + sweepAngle);
    const double last = first + toRadians(std::abs(sweepAngle));
    return BRepBuilderAPI_MakeEdge(circleOnPlane(plane, center, radius), first, last).Edge();
}

std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> splineSegment(const Spline& spline)
{
    const std::vector<gp_Pnt2d> pts = splinePoints(spline);
    if (pts.size() < 2) {
        return std::nullopt;
    }
    const gp_Pnt2d& p0 = pts.front();
    std::size_t farthest = 0;
    double farDistance = 0.0;
    for (std::size_t i = 1; i < pts.size(); ++i) {
        const double distance = pts[i].Distance(p0);
        if (distance > farDistance) {
            farthest = i;
            farDistance = distance;
        }
    }
    if (!(farDistance > kZeroLength)) {
        return std::nullopt;
    }
    const gp_Vec2d d(p0, pts[farthest]);
    const gp_Vec2d dir = d / farDistance;
    double tmin = 0.0;
    double tmax = 0.0;
    for (const gp_Pnt2d& p : pts) {
        const gp_Vec2d v(p0, p);
        if (!(std::abs(cross2d(v, dir)) <= 1e-6)) {
            return std::nullopt;
        }
        const double t = v.Dot(dir);
        tmin = std::min(tmin, t);
        tmax = std::max(tmax, t);
    }
    return std::make_pair(gp_Pnt2d(p0.XY() + tmin * dir.XY()), gp_Pnt2d(p0.XY() + tmax * dir.XY()));
}

std::vector<EntityEdge> entityEdges(const gp_Ax3& plane, const std::vector<Entity>& entities,
                                    bool includeConstruction)
{
    std::vector<EntityEdge> out;
    out.reserve(entities.size());
    for (const Entity& entity : entities) {
        if (entity.construction && !includeConstruction) {
            continue;
        }
        // A spline's curve is its last check and its edge: it is made once, by the collector.
        const Spline* spline = std::get_if<Spline>(&entity.geometry);
        if (!(spline != nullptr ? checkSplinePoints(*spline) : checkEntity(entity.geometry)).ok()) {
            continue;
        }
        // An entity's edges are all or nothing: when the kernel refuses one piece (corners closer
        // than its precision, say), the pieces already made are taken back.
        const std::size_t before = out.size();
        geometry::withKernelGuard(
            [&] {
                EdgeCollector collect(plane, entity.name, out);
                std::visit(collect, entity.geometry);
            },
            [&](const std::string&) { out.resize(before); });
    }
    return out;
}

TopoDS_Shape curvesCompound(const gp_Ax3& plane, const std::vector<Entity>& entities,
                            bool includeConstruction)
{
    const std::vector<EntityEdge> edges = entityEdges(plane, entities, includeConstruction);
    if (edges.empty()) {
        return {};
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    for (const EntityEdge& e : edges) {
        builder.Add(compound, e.edge);
    }
    return compound;
}

TopoDS_Shape pointsCompound(const gp_Ax3& plane, const std::vector<Entity>& entities,
                            bool includeConstruction)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    bool any = false;
    for (const Entity& entity : entities) {
        const Point* point = std::get_if<Point>(&entity.geometry);
        if (point == nullptr || (entity.construction && !includeConstruction) ||
            !std::isfinite(point->position.X()) || !std::isfinite(point->position.Y())) {
            continue;
        }
        if (!any) {
            builder.MakeCompound(compound);
            any = true;
        }
        builder.Add(compound, BRepBuilderAPI_MakeVertex(toWorld(plane, point->position)).Vertex());
    }
    if (!any) {
        return {};
    }
    return compound;
}

}  // namespace cad::sketch
