// The bucket grid of points. Cells are twice the reach wide, so two points within reach lie in
// the same or neighbouring cells even after the division rounds. Cell numbers are kept as
// doubles: beyond 2^52 cells a double has no two values within reach, so such points meet only
// points with the very same coordinate, which land in the very same cell.
#include "core/sketch/point_grid.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace cad::sketch {

PointGrid::PointGrid(double reach) : size_(2.0 * reach) {}

std::size_t PointGrid::CellHash::operator()(const Cell& c) const noexcept
{
    const auto x = std::bit_cast<std::uint64_t>(c.x);
    const auto y = std::bit_cast<std::uint64_t>(c.y);
    return static_cast<std::size_t>((x * 0x9E3779B97F4A7C15ull) ^
                                    (y + 0x632BE59BD9B4E019ull + (x << 6) + (x >> 2)));
}

double PointGrid::cellOf(double coordinate) const
{
    const double cell = coordinate / size_;
    // A coordinate so large that the division overflows keys its own cell; + 0.0 makes -0 into 0.
    return (std::isfinite(cell) ? std::floor(cell) : coordinate) + 0.0;
}

void PointGrid::add(const gp_Pnt2d& point, std::int32_t item)
{
    if (!std::isfinite(point.X()) || !std::isfinite(point.Y())) {
        return;  // a point that is not finite is near nothing
    }
    cells_[Cell{cellOf(point.X()), cellOf(point.Y())}].push_back(item);
}

std::vector<std::int32_t> PointGrid::near(const gp_Pnt2d& point) const
{
    std::vector<std::int32_t> items;
    if (!std::isfinite(point.X()) || !std::isfinite(point.Y())) {
        return items;
    }
    const Cell centre{cellOf(point.X()), cellOf(point.Y())};
    // Far out, centre ± 1 rounds back onto the centre: each cell is looked at once.
    const double xs[] = {centre.x - 1.0, centre.x, centre.x + 1.0};
    const double ys[] = {centre.y - 1.0, centre.y, centre.y + 1.0};
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0 && xs[i] == xs[i - 1]) {
            continue;
        }
        for (std::size_t j = 0; j < 3; ++j) {
            if (j > 0 && ys[j] == ys[j - 1]) {
                continue;
            }
            const auto found = cells_.find(Cell{xs[i] + 0.0, ys[j] + 0.0});
            if (found != cells_.end()) {
                items.insert(items.end(), found->second.begin(), found->second.end());
            }
        }
    }
    std::sort(items.begin(), items.end());
    items.erase(std::unique(items.begin(), items.end()), items.end());
    return items;
}

}  // namespace cad::sketch
