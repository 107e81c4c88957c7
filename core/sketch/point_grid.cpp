// The bucket grid of points: cells twice the reach wide, so that two points within reach lie in
// the same or neighbouring cells even after rounding.
#include "core/sketch/point_grid.h"

#include <algorithm>
#include <cmath>

namespace cad::sketch {

namespace {

/// Points whose cell number is this large are not bucketed; a query point up to two cells
/// farther out still looks at its neighbours, so nothing within reach is missed at the edge.
constexpr double kLargestStoredCell = 4.0e15;
constexpr double kLargestQueriedCell = kLargestStoredCell + 2.0;

}  // namespace

PointGrid::PointGrid(double reach) : size_(2.0 * reach) {}

std::size_t PointGrid::CellHash::operator()(const Cell& c) const noexcept
{
    const auto x = static_cast<std::uint64_t>(c.x);
    const auto y = static_cast<std::uint64_t>(c.y);
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) ^
                                    (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2)));
}

bool PointGrid::cellOf(const gp_Pnt2d& point, double limit, Cell& cell) const
{
    const double x = std::floor(point.X() / size_);
    const double y = std::floor(point.Y() / size_);
    if (!(std::abs(x) < limit && std::abs(y) < limit)) {
        return false;
    }
    cell = {static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
    return true;
}

void PointGrid::add(const gp_Pnt2d& point, std::int32_t item)
{
    if (!std::isfinite(point.X()) || !std::isfinite(point.Y())) {
        return;  // a point that is not finite is near nothing
    }
    Cell cell;
    if (cellOf(point, kLargestStoredCell, cell)) {
        cells_[cell].push_back(item);
    } else {
        unbucketed_.push_back(item);
    }
}

std::vector<std::int32_t> PointGrid::near(const gp_Pnt2d& point) const
{
    std::vector<std::int32_t> items = unbucketed_;
    Cell centre;
    if (cellOf(point, kLargestQueriedCell, centre)) {
        for (std::int64_t dx = -1; dx <= 1; ++dx) {
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto found = cells_.find(Cell{centre.x + dx, centre.y + dy});
                if (found != cells_.end()) {
                    items.insert(items.end(), found->second.begin(), found->second.end());
                }
            }
        }
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

}  // namespace cad::sketch
