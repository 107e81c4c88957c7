// A region's walls prepared for clearance questions: whether a point, or a whole straight link,
// keeps a given distance from every wall edge. The answers are exactly those of measuring every
// edge in turn (as distanceToRing does); a grid of cells only skips the edges that are too far
// away to matter.
#pragma once

#include <cstdint>
#include <vector>

#include "core/cam/ring.h"

namespace cad::cam {

/// The edges of a ring list (closing edges included) bucketed into square cells.
struct WallIndex {
    struct Edge {
        Point2 from;
        Point2 to;
    };
    std::vector<Edge> edges;
    double minX = 0.0;  ///< lower left corner of the grid, mm
    double minY = 0.0;
    double cell = 1.0;  ///< cell size, mm
    std::int64_t columns = 0;
    std::int64_t rows = 0;
    std::vector<std::uint32_t> cellStart;  ///< per cell, where its edges begin in `cellEdges`
    std::vector<std::uint32_t> cellEdges;  ///< edge indices, cell after cell
};

/// Indexes the edges of `walls`.
WallIndex buildWallIndex(const RingList& walls);

/// True when `point` lies at least `distance` mm from every edge.
bool clearOfWalls(const WallIndex& index, Point2 point, double distance);

/// True when every point of the segment from `from` to `to` lies at least `distance` mm from every
/// edge (measured exactly: a link that passes a wall's corner between two sample points does
/// not come closer than allowed).
bool segmentClearOfWalls(const WallIndex& index, Point2 from, Point2 to, double distance);

}  // namespace cad::cam
