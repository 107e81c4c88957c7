// The hole tool's snap points of a body: its corners, circle centres and line midpoints, and
// its edges, found once per body shape and narrowed once per placement plane.
#pragma once

#include <cstddef>
#include <optional>
#include <utility>
#include <vector>

#include <Bnd_Box.hxx>
#include <Geom_Curve.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>

namespace cad::ui {

struct HoleSnapCache {
    enum Kind : int { Corner, Center, Midpoint };
    struct PointSnap {
        gp_Pnt point;
        Kind kind = Corner;
    };
    struct EdgeSnap {
        Handle(Geom_Curve) curve;
        double first = 0.0;
        double last = 0.0;
        Bnd_Box box;
        /// A straight edge's ends, whose nearest point needs no kernel search.
        std::optional<std::pair<gp_Pnt, gp_Pnt>> segment;
    };
    /// The plane's points and edges by square cells of the plane, so that a placement looks only
    /// at the cells around the pointer.
    struct Grid {
        double u0 = 0.0;
        double v0 = 0.0;
        double cell = 1.0;
        int columns = 0;
        int rows = 0;
        std::vector<std::vector<std::size_t>> points;  // indices into `points`, per cell
        std::vector<std::vector<std::size_t>> edges;   // indices into `edges`, per cell
        std::vector<std::size_t> everywhere;           // edges too long for the cells
    };

    /// Finds the snap points and edges of `shape` when it is not the shape they were found on.
    void useShape(const TopoDS_Shape& shape);
    /// Narrows them to what lies on (points) or touches (edges' boxes) `plane`, when it is not
    /// the plane they were narrowed to.
    void usePlane(const gp_Ax3& plane);
    /// The points on the plane within `reach` (mm) of `point`.
    std::vector<PointSnap> pointsNear(const gp_Pnt& point, double reach) const;
    /// The nearest points of the plane's edges to `point` (perpendicular feet within the edges),
    /// for the edges whose boxes come within `reach` (mm).
    std::vector<gp_Pnt> edgePointsNear(const gp_Pnt& point, double reach) const;

    TopoDS_Shape shape;
    std::vector<PointSnap> points;
    std::vector<EdgeSnap> edges;
    bool hasPlane = false;
    gp_Ax3 plane;
    std::vector<std::size_t> planePoints;
    std::vector<std::size_t> planeEdges;
    Grid grid;

private:
    void buildGrid();
    /// The cells' range around `point` within `reach`, clamped to the grid; false when outside it.
    bool cellsAround(const gp_Pnt& point, double reach, int& c0, int& c1, int& r0, int& r1) const;
};

/// Whether `point` lies on `plane`: nearer than 1e-4 mm.
bool liesOnPlane(const gp_Pnt& point, const gp_Ax3& plane);

}  // namespace cad::ui
