// Finding a body's snap points and edges once per shape, and those of one plane once per plane.
#include "app/panels/hole_snaps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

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

/// Edges that would fill more cells than this are looked at on every placement instead.
constexpr long kMostCellsOfAnEdge = 256;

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
                    points.push_back(
                        {curve.Value(0.5 * (curve.FirstParameter() + curve.LastParameter())), Midpoint});
                }
                EdgeSnap snap;
                snap.curve = BRep_Tool::Curve(edge, snap.first, snap.last);
                if (snap.curve.IsNull()) {
                    continue;
                }
                if (curve.GetType() == GeomAbs_Line) {
                    snap.segment =
                        std::pair{curve.Value(curve.FirstParameter()), curve.Value(curve.LastParameter())};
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
    buildGrid();
}

void HoleSnapCache::buildGrid()
{
    grid = Grid{};
    const gp_Pnt origin = plane.Location();
    const gp_Vec xAxis(plane.XDirection());
    const gp_Vec yAxis(plane.YDirection());
    auto uv = [&](const gp_Pnt& p) {
        const gp_Vec v(origin, p);
        return std::pair{v.Dot(xAxis), v.Dot(yAxis)};
    };
    // Each edge's extent on the plane: the corners of its box, projected.
    std::vector<std::array<double, 4>> extents;
    extents.reserve(planeEdges.size());
    double umin = std::numeric_limits<double>::max();
    double vmin = umin;
    double umax = -umin;
    double vmax = -umin;
    for (const std::size_t i : planeEdges) {
        double xmin = 0.0, ymin = 0.0, zmin = 0.0, xmax = 0.0, ymax = 0.0, zmax = 0.0;
        edges[i].box.Get(xmin, ymin, zmin, xmax, ymax, zmax);
        std::array<double, 4> e{std::numeric_limits<double>::max(), -std::numeric_limits<double>::max(),
                                std::numeric_limits<double>::max(), -std::numeric_limits<double>::max()};
        for (const double x : {xmin, xmax}) {
            for (const double y : {ymin, ymax}) {
                for (const double z : {zmin, zmax}) {
                    const auto [u, v] = uv(gp_Pnt(x, y, z));
                    e = {std::min(e[0], u), std::max(e[1], u), std::min(e[2], v), std::max(e[3], v)};
                }
            }
        }
        extents.push_back(e);
        umin = std::min(umin, e[0]);
        umax = std::max(umax, e[1]);
        vmin = std::min(vmin, e[2]);
        vmax = std::max(vmax, e[3]);
    }
    for (const std::size_t i : planePoints) {
        const auto [u, v] = uv(points[i].point);
        umin = std::min(umin, u);
        umax = std::max(umax, u);
        vmin = std::min(vmin, v);
        vmax = std::max(vmax, v);
    }
    const std::size_t count = planePoints.size() + planeEdges.size();
    if (count == 0 || !std::isfinite(umax - umin) || !std::isfinite(vmax - vmin)) {
        return;
    }
    // About two things a cell, at most 2^16 cells.
    const double width = std::max(umax - umin, 1e-6);
    const double height = std::max(vmax - vmin, 1e-6);
    const double cells = std::clamp(static_cast<double>(count) / 2.0, 1.0, 65536.0);
    grid.cell = std::max(std::sqrt(width * height / cells), std::max(width, height) / 65536.0);
    grid.u0 = umin;
    grid.v0 = vmin;
    grid.columns = std::max(1, static_cast<int>(std::ceil(width / grid.cell)));
    grid.rows = std::max(1, static_cast<int>(std::ceil(height / grid.cell)));
    const std::size_t total = static_cast<std::size_t>(grid.columns) * static_cast<std::size_t>(grid.rows);
    grid.points.assign(total, {});
    grid.edges.assign(total, {});
    auto column = [&](double u) {
        return std::clamp(static_cast<int>((u - grid.u0) / grid.cell), 0, grid.columns - 1);
    };
    auto row = [&](double v) {
        return std::clamp(static_cast<int>((v - grid.v0) / grid.cell), 0, grid.rows - 1);
    };
    for (const std::size_t i : planePoints) {
        const auto [u, v] = uv(points[i].point);
        grid.points[static_cast<std::size_t>(row(v)) * grid.columns + column(u)].push_back(i);
    }
    for (std::size_t k = 0; k < planeEdges.size(); ++k) {
        const std::array<double, 4>& e = extents[k];
        const int c0 = column(e[0]);
        const int c1 = column(e[1]);
        const int r0 = row(e[2]);
        const int r1 = row(e[3]);
        if (static_cast<long>(c1 - c0 + 1) * (r1 - r0 + 1) > kMostCellsOfAnEdge) {
            grid.everywhere.push_back(planeEdges[k]);
            continue;
        }
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                grid.edges[static_cast<std::size_t>(r) * grid.columns + c].push_back(planeEdges[k]);
            }
        }
    }
}

bool HoleSnapCache::cellsAround(const gp_Pnt& point, double reach, int& c0, int& c1, int& r0, int& r1) const
{
    if (grid.columns == 0) {
        return false;
    }
    const gp_Vec v(plane.Location(), point);
    const double u = v.Dot(gp_Vec(plane.XDirection()));
    const double w = v.Dot(gp_Vec(plane.YDirection()));
    const double lowU = (u - reach - grid.u0) / grid.cell;
    const double highU = (u + reach - grid.u0) / grid.cell;
    const double lowV = (w - reach - grid.v0) / grid.cell;
    const double highV = (w + reach - grid.v0) / grid.cell;
    if (!(highU >= 0.0 && lowU < grid.columns && highV >= 0.0 && lowV < grid.rows)) {
        return false;
    }
    c0 = std::max(0, static_cast<int>(std::floor(lowU)));
    c1 = std::min(grid.columns - 1, static_cast<int>(std::floor(highU)));
    r0 = std::max(0, static_cast<int>(std::floor(lowV)));
    r1 = std::min(grid.rows - 1, static_cast<int>(std::floor(highV)));
    return true;
}

std::vector<HoleSnapCache::PointSnap> HoleSnapCache::pointsNear(const gp_Pnt& point, double reach) const
{
    std::vector<std::size_t> found;
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (cellsAround(point, reach, c0, c1, r0, r1)) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                for (const std::size_t i : grid.points[static_cast<std::size_t>(r) * grid.columns + c]) {
                    if (points[i].point.Distance(point) <= reach) found.push_back(i);
                }
            }
        }
    }
    // In the body's own order, as a scan of all of them gives them.
    std::sort(found.begin(), found.end());
    std::vector<PointSnap> near;
    near.reserve(found.size());
    for (const std::size_t i : found) {
        near.push_back(points[i]);
    }
    return near;
}

std::vector<gp_Pnt> HoleSnapCache::edgePointsNear(const gp_Pnt& point, double reach) const
{
    std::vector<std::size_t> found = grid.everywhere;
    int c0 = 0, c1 = -1, r0 = 0, r1 = -1;
    if (cellsAround(point, reach, c0, c1, r0, r1)) {
        for (int r = r0; r <= r1; ++r) {
            for (int c = c0; c <= c1; ++c) {
                const std::vector<std::size_t>& cell =
                    grid.edges[static_cast<std::size_t>(r) * grid.columns + c];
                found.insert(found.end(), cell.begin(), cell.end());
            }
        }
    }
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<gp_Pnt> feet;
    geometry::withKernelGuard(
        [&] {
            for (const std::size_t i : found) {
                const EdgeSnap& edge = edges[i];
                if (distanceToBox(edge.box, point) > reach) {
                    continue;
                }
                if (edge.segment) {
                    // The perpendicular foot, when it falls within the segment.
                    const gp_Vec along(edge.segment->first, edge.segment->second);
                    const double length2 = along.SquareMagnitude();
                    if (length2 <= 0.0) continue;
                    const double t = gp_Vec(edge.segment->first, point).Dot(along) / length2;
                    if (t < 0.0 || t > 1.0) continue;
                    feet.push_back(edge.segment->first.Translated(along * t));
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
