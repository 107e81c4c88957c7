// The material an operation starts from, made by hand for generator tests (the part's top and the
// stock left, each a height at every cell's centre), and a check of a toolpath's rapids against it
// that shares nothing with the generators' own planning.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <string>

#include "core/cam/material_before.h"
#include "tests/cam/cam_toolpath_support.h"

namespace cad::cam::test {

/// Heights (mm) at a cell's centre; minus infinity for none.
using HeightAt = std::function<double(double x, double y)>;

inline constexpr double kNoPart = -std::numeric_limits<double>::infinity();

/// The part `part` and the stock `stock` over the box from (x0, y0) to (x1, y1), cells of `cell`
/// mm; the stock's grid reaches down to `bottom`.
inline MaterialBefore handMadeMaterial(double x0, double y0, double x1, double y1, double cell,
                                       const HeightAt& part, const HeightAt& stock, double bottom = -50.0)
{
    MaterialBefore out;
    double top = bottom;
    const StockGrid probe = StockGrid::forBox({x0, y0, bottom}, {x1, y1, bottom + 1.0}, cell);
    for (std::int32_t j = 0; j < probe.ny; ++j) {
        for (std::int32_t i = 0; i < probe.nx; ++i) {
            top = std::max(top, stock(probe.x0 + (i + 0.5) * cell, probe.y0 + (j + 0.5) * cell));
        }
    }
    out.setup.stock = StockGrid::forBox({x0, y0, bottom}, {x1, y1, top}, cell);
    out.stock = out.setup.stock;
    const StockGrid& grid = out.setup.stock;
    out.setup.part.resize(grid.heights.size());
    for (std::int32_t j = 0; j < grid.ny; ++j) {
        for (std::int32_t i = 0; i < grid.nx; ++i) {
            const double x = grid.x0 + (i + 0.5) * cell;
            const double y = grid.y0 + (j + 0.5) * cell;
            const std::size_t k = static_cast<std::size_t>(j) * grid.nx + i;
            out.setup.part[k] = static_cast<float>(part(x, y));
            out.stock.heights[k] = static_cast<float>(std::max(bottom, stock(x, y)));
        }
    }
    return out;
}

/// The first rapid of `path` (not one straight up) whose tool of `radius` mm has stock or part
/// within its radius, less a cell, standing more than 0.01 mm above its tip, sampled every 0.05 mm;
/// empty when none has. Says where.
inline std::string rapidIntoMaterial(const Toolpath& path, const MaterialBefore& material, double radius)
{
    const StockGrid& grid = material.stock;
    for (const PlacedMove& placed : placedMoves(path, {0, 0, 1e6})) {
        const Move& move = placed.move;
        const bool straightUp =
            std::hypot(move.x - placed.start.x, move.y - placed.start.y) < 1e-9 && move.z >= placed.start.z;
        if (move.kind != MoveKind::Rapid || straightUp || placed.start.z > 1e5) {
            continue;
        }
        for (const Point3& p : samples(placed, 0.05)) {
            const auto index = [&](double value, double origin, std::int32_t count) {
                return static_cast<std::int32_t>(
                    std::clamp(std::floor((value - origin) / grid.cell), 0.0, count - 1.0));
            };
            for (std::int32_t j = index(p.y - radius, grid.y0, grid.ny);
                 j <= index(p.y + radius, grid.y0, grid.ny); ++j) {
                for (std::int32_t i = index(p.x - radius, grid.x0, grid.nx);
                     i <= index(p.x + radius, grid.x0, grid.nx); ++i) {
                    const double x = grid.x0 + (i + 0.5) * grid.cell;
                    const double y = grid.y0 + (j + 0.5) * grid.cell;
                    if (std::hypot(x - p.x, y - p.y) > radius - grid.cell) {
                        continue;
                    }
                    const std::size_t k = static_cast<std::size_t>(j) * grid.nx + i;
                    const double high = std::max<double>(grid.heights[k], material.setup.part[k]);
                    if (high > p.z + 0.01) {
                        return "a rapid to " + std::to_string(move.x) + ", " + std::to_string(move.y) + ", " +
                               std::to_string(move.z) + " meets material " + std::to_string(high) +
                               " high at " + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                               std::to_string(p.z);
                    }
                }
            }
        }
    }
    return "";
}

}  // namespace cad::cam::test
