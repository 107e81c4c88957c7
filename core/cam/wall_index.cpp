// Clearance of points and straight links from a region's walls, through a grid of edge buckets.
#include "core/cam/wall_index.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace cad::cam {

namespace {

struct CellRange {
    std::int64_t x0 = 0;
    std::int64_t x1 = -1;
    std::int64_t y0 = 0;
    std::int64_t y1 = -1;
};

/// The cells a box overlaps, clamped to the grid (empty when it misses the grid).
CellRange cellsOf(const WallIndex& index, double minX, double minY, double maxX, double maxY)
{
    CellRange range;
    const auto column = [&](double x) {
        return static_cast<std::int64_t>(std::floor(std::clamp((x - index.minX) / index.cell, -1.0, 1e15)));
    };
    const auto row = [&](double y) {
        return static_cast<std::int64_t>(std::floor(std::clamp((y - index.minY) / index.cell, -1.0, 1e15)));
    };
    range.x0 = std::max<std::int64_t>(0, column(minX));
    range.x1 = std::min(index.columns - 1, column(maxX));
    range.y0 = std::max<std::int64_t>(0, row(minY));
    range.y1 = std::min(index.rows - 1, row(maxY));
    return range;
}

/// The distance from `point` to the edge, as distanceToRing measures it.
double edgeDistance(const WallIndex::Edge& edge, Point2 point)
{
    const double dx = edge.to.x - edge.from.x;
    const double dy = edge.to.y - edge.from.y;
    const double t = std::clamp(
        ((point.x - edge.from.x) * dx + (point.y - edge.from.y) * dy) / std::max(dx * dx + dy * dy, 1e-18),
        0.0, 1.0);
    return std::hypot(edge.from.x + t * dx - point.x, edge.from.y + t * dy - point.y);
}

/// Whether the segments a-b and c-d cross at a point inside both.
bool segmentsCross(Point2 a, Point2 b, Point2 c, Point2 d)
{
    const auto side = [](Point2 o, Point2 p, Point2 q) {
        return (p.x - o.x) * (q.y - o.y) - (p.y - o.y) * (q.x - o.x);
    };
    const double d1 = side(c, d, a);
    const double d2 = side(c, d, b);
    const double d3 = side(a, b, c);
    const double d4 = side(a, b, d);
    return ((d1 > 0.0 && d2 < 0.0) || (d1 < 0.0 && d2 > 0.0)) &&
           ((d3 > 0.0 && d4 < 0.0) || (d3 < 0.0 && d4 > 0.0));
}

/// The least distance between the edge and the segment from `from` to `to`.
double segmentDistance(const WallIndex::Edge& edge, Point2 from, Point2 to)
{
    if (segmentsCross(edge.from, edge.to, from, to)) {
        return 0.0;
    }
    const WallIndex::Edge link{from, to};
    return std::min({edgeDistance(edge, from), edgeDistance(edge, to), edgeDistance(link, edge.from),
                     edgeDistance(link, edge.to)});
}

}  // namespace

WallIndex buildWallIndex(const RingList& walls)
{
    WallIndex index;
    double maxX = -std::numeric_limits<double>::max();
    double maxY = -std::numeric_limits<double>::max();
    index.minX = std::numeric_limits<double>::max();
    index.minY = std::numeric_limits<double>::max();
    for (const Ring& ring : walls) {
        for (std::size_t k = 0; k < ring.size(); ++k) {
            index.edges.push_back({ring[k], ring[(k + 1) % ring.size()]});
            index.minX = std::min(index.minX, ring[k].x);
            index.minY = std::min(index.minY, ring[k].y);
            maxX = std::max(maxX, ring[k].x);
            maxY = std::max(maxY, ring[k].y);
        }
    }
    if (index.edges.empty()) {
        return index;
    }
    // About one edge per cell, at most 1024 cells along the longer side.
    const double width = maxX - index.minX;
    const double height = maxY - index.minY;
    index.cell = std::max({std::sqrt(width * height / static_cast<double>(index.edges.size())),
                           std::max(width, height) / 1024.0, 1e-6});
    index.columns = static_cast<std::int64_t>(width / index.cell) + 1;
    index.rows = static_cast<std::int64_t>(height / index.cell) + 1;
    const auto cellCount = static_cast<std::size_t>(index.columns * index.rows);
    // Count, then fill: each edge goes into every cell its bounding box overlaps.
    std::vector<std::uint32_t> counts(cellCount + 1, 0);
    const auto forCells = [&](const WallIndex::Edge& edge, auto&& visit) {
        const CellRange range =
            cellsOf(index, std::min(edge.from.x, edge.to.x), std::min(edge.from.y, edge.to.y),
                    std::max(edge.from.x, edge.to.x), std::max(edge.from.y, edge.to.y));
        for (std::int64_t y = range.y0; y <= range.y1; ++y) {
            for (std::int64_t x = range.x0; x <= range.x1; ++x) {
                visit(static_cast<std::size_t>(y * index.columns + x));
            }
        }
    };
    for (const auto& edge : index.edges) {
        forCells(edge, [&](std::size_t cell) { ++counts[cell + 1]; });
    }
    for (std::size_t c = 1; c <= cellCount; ++c) {
        counts[c] += counts[c - 1];
    }
    index.cellStart = counts;
    index.cellEdges.resize(counts[cellCount]);
    for (std::size_t e = 0; e < index.edges.size(); ++e) {
        forCells(index.edges[e],
                 [&](std::size_t cell) { index.cellEdges[counts[cell]++] = static_cast<std::uint32_t>(e); });
    }
    return index;
}

bool clearOfWalls(const WallIndex& index, Point2 point, double distance)
{
    if (index.edges.empty()) {
        return true;
    }
    const CellRange range =
        cellsOf(index, point.x - distance, point.y - distance, point.x + distance, point.y + distance);
    for (std::int64_t y = range.y0; y <= range.y1; ++y) {
        for (std::int64_t x = range.x0; x <= range.x1; ++x) {
            const auto cell = static_cast<std::size_t>(y * index.columns + x);
            for (std::uint32_t k = index.cellStart[cell]; k < index.cellStart[cell + 1]; ++k) {
                if (edgeDistance(index.edges[index.cellEdges[k]], point) < distance) {
                    return false;
                }
            }
        }
    }
    return true;
}

bool segmentClearOfWalls(const WallIndex& index, Point2 from, Point2 to, double distance)
{
    if (index.edges.empty()) {
        return true;
    }
    if (!std::isfinite(from.x) || !std::isfinite(from.y) || !std::isfinite(to.x) || !std::isfinite(to.y) ||
        !(distance < 1e12)) {
        return false;
    }
    // The edges of every cell the segment, thickened by the distance, passes over: row by row, the
    // stretch of the segment within the row's band widened by the distance.
    std::vector<std::uint32_t> nearby;
    const CellRange rows =
        cellsOf(index, std::min(from.x, to.x) - distance, std::min(from.y, to.y) - distance,
                std::max(from.x, to.x) + distance, std::max(from.y, to.y) + distance);
    const double dy = to.y - from.y;
    for (std::int64_t row = rows.y0; row <= rows.y1; ++row) {
        const double low = index.minY + static_cast<double>(row) * index.cell - distance;
        const double high = low + index.cell + 2.0 * distance;
        double t0 = 0.0;
        double t1 = 1.0;
        if (std::abs(dy) > 1e-12) {
            t0 = std::clamp(std::min((low - from.y) / dy, (high - from.y) / dy), 0.0, 1.0);
            t1 = std::clamp(std::max((low - from.y) / dy, (high - from.y) / dy), 0.0, 1.0);
        } else if (from.y < low || from.y > high) {
            continue;
        }
        const double xa = from.x + (to.x - from.x) * t0;
        const double xb = from.x + (to.x - from.x) * t1;
        const CellRange band =
            cellsOf(index, std::min(xa, xb) - distance, low, std::max(xa, xb) + distance, low);
        for (std::int64_t x = band.x0; x <= band.x1; ++x) {
            const auto cell = static_cast<std::size_t>(row * index.columns + x);
            nearby.insert(nearby.end(), index.cellEdges.begin() + index.cellStart[cell],
                          index.cellEdges.begin() + index.cellStart[cell + 1]);
        }
    }
    std::sort(nearby.begin(), nearby.end());
    nearby.erase(std::unique(nearby.begin(), nearby.end()), nearby.end());
    for (const std::uint32_t e : nearby) {
        if (segmentDistance(index.edges[e], from, to) < distance) {
            return false;
        }
    }
    return true;
}

}  // namespace cad::cam
