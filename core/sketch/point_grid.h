// A bucket grid over 2D points for "which points lie within a small distance of this one"
// questions, so that end-matching walks over large sketches stay near linear.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <gp_Pnt2d.hxx>

namespace cad::sketch {

/// Points with an item number each, bucketed in square cells twice the reach wide. A query
/// answers a superset of the items whose point lies within `reach` of the query point (callers
/// test the exact distance); points that are not finite are near nothing. Coordinates of any
/// finite size are bucketed: where doubles are too coarse to hold two distinct points within
/// reach, equal coordinates share a cell.
class PointGrid {
public:
    /// `reach`: the largest distance (millimetres, > 0) a query looks for.
    explicit PointGrid(double reach);

    void add(const gp_Pnt2d& point, std::int32_t item);

    /// The items that may lie within reach of `point`, ascending, each once.
    std::vector<std::int32_t> near(const gp_Pnt2d& point) const;

private:
    struct Cell {
        double x = 0.0;
        double y = 0.0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const noexcept;
    };
    /// The cell's number along one axis.
    double cellOf(double coordinate) const;

    double size_;
    std::unordered_map<Cell, std::vector<std::int32_t>, CellHash> cells_;
};

}  // namespace cad::sketch
