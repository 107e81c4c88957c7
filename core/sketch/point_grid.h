// A bucket grid over 2D points for "which points lie within a small distance of this one"
// questions, so that end-matching walks over large sketches stay near linear.
#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include <gp_Pnt2d.hxx>

namespace cad::sketch {

/// Points with an item number each, bucketed in square cells. A query answers a superset of the
/// items whose point lies within `reach` of the query point (callers test the exact distance);
/// points too large to bucket are answered by every query, points that are not finite by none.
class PointGrid {
public:
    /// `reach`: the largest distance (millimetres, > 0) a query looks for.
    explicit PointGrid(double reach);

    void add(const gp_Pnt2d& point, std::int32_t item);

    /// The items that may lie within reach of `point`, ascending, each once.
    std::vector<std::int32_t> near(const gp_Pnt2d& point) const;

private:
    struct Cell {
        std::int64_t x = 0;
        std::int64_t y = 0;
        bool operator==(const Cell&) const = default;
    };
    struct CellHash {
        std::size_t operator()(const Cell& c) const noexcept;
    };
    /// The point's cell; false when its cell number reaches `limit` or it is not finite.
    bool cellOf(const gp_Pnt2d& point, double limit, Cell& cell) const;

    double size_;
    std::unordered_map<Cell, std::vector<std::int32_t>, CellHash> cells_;
    std::vector<std::int32_t> unbucketed_;
};

}  // namespace cad::sketch
