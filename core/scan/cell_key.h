// Cells of the uniform spatial grids over scans (welding, distance queries): the key of the cell
// holding a coordinate, saturated so that no coordinate is undefined behaviour, and its hash.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace cad::scan {

/// A grid cell: floor(coordinate / cell size) on each axis.
struct CellKey {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t z = 0;
    bool operator==(const CellKey&) const = default;
};

/// floor(coordinate / cell) as a cell index, saturated to the int64 range; NaN gives the
/// smallest index.
inline std::int64_t cellIndex(double coordinate, double cell)
{
    const double q = std::floor(coordinate / cell);
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (std::isnan(q) || q < -kTwoTo63) return std::numeric_limits<std::int64_t>::min();
    if (q >= kTwoTo63) return std::numeric_limits<std::int64_t>::max();
    return static_cast<std::int64_t>(q);
}

/// The grids' spatial hash x * 73856093 ^ y * 19349663 ^ z * 83492791, in wrapping 64-bit
/// arithmetic.
inline std::uint64_t cellHash(const CellKey& key)
{
    return (static_cast<std::uint64_t>(key.x) * 73856093u) ^ (static_cast<std::uint64_t>(key.y) * 19349663u) ^
           (static_cast<std::uint64_t>(key.z) * 83492791u);
}

}  // namespace cad::scan
