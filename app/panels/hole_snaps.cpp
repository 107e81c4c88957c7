// Finding a body's snap points and edges once per shape, and those of one plane once per plane.
#include "app/panels/hole_snaps.h"

#include <algorithm>
#include <cmath>

#include <BRepAdaptor_Curve.hxx>
#include <BRepBndLib.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include "core/base/kernel_error.h"

namespace cad::ui {
namespace {

constexpr double kOnPlane = 1e-4;

double signedDistance(const gp_Pnt& point, const gp_Ax3& plane)
{
    return gp_Vec(plane.Location(), point).Dot(gp_Vec(plane.Direction()));
}

bool samePlane(const gp_Ax3& a, const gp_Ax3& b)
{
    return a.Location().IsEqual(b.Location(), 1e-12) && a.Direction().IsEqual(b.Direction(), 1e-12);
}

/// The distance from `point` to the box (0 inside it).
double distanceToBox(const Bnd_Box& box, const gp_Pnt& point)
{
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    const double dx = std::max({xmin - point.X(), 0.0, point.X() - xmax});
    const double dy = std::max({ymin - point.Y(), 0.0, point.Y() - ymax});
    const double dz = std::max({zmin - point.Z(), 0.0, point.Z() - zmax});
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

bool boxTouchesPlane(const Bnd_Box& box, const gp_Ax3& plane)
{
    double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
    box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
    double low = 0.0;
    double high = 0.0;
    bool first = true;
    for (const double x : {xmin, xmax}) {
        for (const double y : {ymin, ymax}) {
            for (const double z : {zmin, zmax}) {
                const double d = signedDistance(gp_Pnt(x, y, z), plane);
                low = first ? d : std::min(low, d);
                high = first ? d : std::max(high, d);
                first = false;
            }
        }
    }
    return low <= kOnPlane && high >= -kOnPlane;
}

}  // namespace

bool liesOnPlane(const gp_Pnt& point, const gp_Ax3& plane)
{
    return std::abs(signedDistance(point, plane)) < kOnPlane;
}

void HoleSnapCache::useShape(const TopoDS_Shape& newShape)
{
    if (!shape.IsNull() && shape.IsEqual(newShape)) {
        return;
    }
    shape = newShape;
    points.clear();
    edges.clear();
    hasPlane = false;
    geometry::withKernelGuard(
        [&] {
            TopTools_IndexedMapOfShape vertices;
            TopExp::MapShapes(shape, TopAbs_VERTEX, vertices);
            for (int i = 1; i <= vertices.Extent(); ++i) {
                points.push_back({BRep_Tool::Pnt(TopoDS::Vertex(vertices(i))), Corner});
            }
            TopTools_IndexedMapOfShape edgeMap;
            TopExp::MapShapes(shape, TopAbs_EDGE, edgeMap);
            for (int i = 1; i <= edgeMap.Extent(); ++i) {
                const TopoDS_Edge& edge = TopoDS::Edge(edgeMap(i));
                if (BRep_Tool::Degenerated(edge) || !BRep_Tool::IsGeometric(edge)) {
                    continue;
                }
                const BRepAdaptor_Curve curve(edge);
                if (curve.GetType() == GeomAbs_Circle) {
                    points.push_back({curve.Circle().Location(), Center});
                } else if (curve.GetType() == GeomAbs_Line) {
                    points.push_back({curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())), Midpoint});
                }
                EdgeSnap snap;
                snap.curve = BRep_Tool::Curve(edge, snap.first, snap.last);
                if (snap.curve.IsNull()) {
                    continue;
                }
                BRepBndLib::Add(edge, snap.box);
                snap.box.Enlarge(kOnPlane);
                edges.push_back(std::move(snap));
            }
        },
        [](const std::string&) {});
}

void HoleSnapCache::usePlane(const gp_Ax3& newPlane)
{
    if (hasPlane && samePlane(plane, newPlane)) {
        return;
    }
    plane = newPlane;
    hasPlane = true;
    planePoints.clear();
    planeEdges.clear();
    for (std::size_t i = 0; i < points.size(); ++i) {
        if (liesOnPlane(points[i].point, plane)) planePoints.push_back(i);
    }
    for (std::size_t i = 0; i < edges.size(); ++i) {
        if (!edges[i].box.IsVoid() && boxTouchesPlane(edges[i].box, plane)) planeEdges.push_back(i);
    }
}

std::vector<HoleSnapCache::PointSnap> HoleSnapCache::pointsNear(const gp_Pnt& point, double reach) const
{
    std::vector<PointSnap> near;
    for (const std::size_t i : planePoints) {
        if (points[i].point.Distance(point) <= reach) near.push_back(points[i]);
    }
    return near;
}

std::vector<gp_Pnt> HoleSnapCache::edgePointsNear(const gp_Pnt& point, double reach) const
{
    std::vector<gp_Pnt> feet;
    geometry::withKernelGuard(
        [&] {
            for (const std::size_t i : planeEdges) {
                const EdgeSnap& edge = edges[i];
                if (distanceToBox(edge.box, point) > reach) {
                    continue;
                }
                GeomAPI_ProjectPointOnCurve projection(point, edge.curve, edge.first, edge.last);
                if (projection.NbPoints() > 0) {
                    feet.push_back(projection.NearestPoint());
                }
            }
        },
        // What the kernel found before it failed stays.
        [](const std::string&) {});
    return feet;
}

}  // namespace cad::ui
