// The simulated stock of a setup: a height grid seen along the setup's Z, lowered under the cutter
// as it follows toolpaths, with the height of a tool's cutting surface above its tip.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cam/cam_outputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The cutting surface's height above the tool's tip (mm) at `distance` mm from its axis;
/// infinity outside the tool.
double toolSurfaceHeight(const Tool& tool, double distance);

/// One cell of a cutter footprint: its offset from the tip's cell and the surface's height there.
struct FootprintCell {
    std::int32_t dx = 0;
    std::int32_t dy = 0;
    float dz = 0.0F;  ///< mm above the tip
};

/// A stock as one height per square cell, in work coordinates (mm). Heights only ever go down.
struct StockGrid {
    /// The most cells a grid holds; a smaller cell that would give more is enlarged.
    static constexpr double kMaxCells = 16'000'000.0;

    std::int32_t nx = 1;                                       ///< columns along X
    std::int32_t ny = 1;                                       ///< rows along Y
    double x0 = 0.0;                                           ///< the grid's lower X corner, mm
    double y0 = 0.0;                                           ///< the grid's lower Y corner, mm
    double cell = 1.0;                                         ///< edge length of a cell, mm
    double bottom = 0.0;                                       ///< no cell goes below this height, mm
    double top = 0.0;                                          ///< the uncut stock's height, mm
    std::vector<float> heights = std::vector<float>(1, 0.0F);  ///< cell (i, j) at j·nx + i, mm
    double removed = 0.0;                  ///< sum of all height reductions so far, mm (per cell)
    std::vector<FootprintCell> footprint;  ///< the last cutter's cells
    double footprintDiameter = -1.0;       ///< the tool the footprint was made for (-1: none yet)
    double footprintCornerRadius = -1.0;
    double footprintTipAngle = -1.0;
    std::int32_t footprintType = -1;

    /// A grid over the box from `lower` to `upper` (mm), every cell at the box's top. A `cell` not
    /// above 0 (or not finite) is the larger of the X and Y extents / 600, at least 0.1; a cell
    /// giving more than kMaxCells cells is enlarged. A box with a corner that is not finite gives
    /// the 1 × 1 grid at height 0.
    static StockGrid forBox(const Point3& lower, const Point3& upper, double cell);
    /// A grid over the square around the circle of `radius` about (cx, cy), cells whose centre is
    /// inside the circle at `top`, the others at `bottom` (mm); the cell as for `forBox` from the
    /// square's side.
    static StockGrid forCylinder(double cx, double cy, double radius, double bottom, double top, double cell);

    /// Lowers the grid under the output's tool along its toolpath: feeds and arcs cut, rapids do
    /// not, drilling cycles plunge from their retract to their bottom. Steps with coordinates that
    /// are not finite are skipped.
    void cut(const OperationOutput& output);
    /// Lowers the grid under `tool` along the straight segment from `from` to `to` (mm), sampled
    /// every half cell along its length.
    void cutSegment(const Tool& tool, const Point3& from, const Point3& to);

    /// The height of the cell at column `i`, row `j` (mm).
    float heightAt(std::int32_t i, std::int32_t j) const
    {
        return heights[static_cast<std::size_t>(j) * nx + i];
    }
};

}  // namespace cad::cam
