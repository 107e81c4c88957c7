// Offsets and boolean operations of plane polygons: the program's one door to the polygon clipping
// library. Callers pass and get rings and polylines in millimetres (core/cam/ring.h); no type of
// the library appears outside this file pair.
//
// Conventions, the same for every operation here:
// - Coordinates are held to a grid of kClipGrid (0.0001 mm): each input coordinate is rounded to
//   the nearest grid point, the work is exact on the grid, and results come back as grid points.
//   Coordinates must be finite and within ±kClipLimit; an operation given any other coordinate
//   returns an empty result (it never throws).
// - Orientation: a ring is counter-clockwise (x right, y up) when its signed area is positive.
//   Closed results have their outer rings counter-clockwise and their holes clockwise.
// - Result order is the library's: callers that walk rings one by one must not rely on any
//   particular order beyond "outer rings and their holes, in a stable order for the same input".
// - Degenerate input (rings of fewer than three distinct grid points, zero area) adds nothing.
#pragma once

#include <cstddef>
#include <limits>
#include <vector>

#include "core/cam/ring.h"

namespace cad::cam {

/// Spacing of the grid every clipped or offset coordinate is held to, mm (four decimals).
inline constexpr double kClipGrid = 1e-4;
/// Largest coordinate magnitude the operations accept, mm (4.5e11 mm, where the grid still fits a
/// double exactly); beyond it the result is empty.
inline constexpr double kClipLimit = 4.5e11;

/// Which points an overlapping set of rings covers: even-odd covers points inside an odd number of
/// rings (nested rings become holes); non-zero covers points of any non-zero winding number.
enum class FillRule { EvenOdd, NonZero };

/// How an offset joins the edges at a vertex it moves away from.
enum class JoinKind {
    Round,   ///< a circular arc of radius |distance|, split into chords within the arc tolerance
    Miter,   ///< the edges extended until they meet, squared off past the miter limit
    Square,  ///< squared off at the distance
};

/// What the offset paths are.
enum class EndKind {
    Polygon,  ///< closed polygons: the distance grows (positive) or shrinks (negative) their area
    Joined,   ///< closed paths taken as lines: a band of width 2 × |distance| along the loop
    Butt,     ///< open paths, ends cut square at the end points
    Square,   ///< open paths, ends squared off |distance| past the end points
    Round,    ///< open paths, round ends: the band a disc of radius |distance| sweeps along them
};

/// The shape of an offset.
struct OffsetStyle {
    JoinKind join = JoinKind::Round;
    EndKind end = EndKind::Polygon;
    /// Miter joins: the longest miter, in multiples of the distance; values below 2 count as 2.
    double miterLimit = 2.0;
    /// Round joins and ends: the largest gap between an arc and its chords, mm. 0 chooses a default
    /// that grows slowly with the distance (0.000025 × log10(2 + |distance| / kClipGrid) mm);
    /// values finer than a quarter of the grid count as a quarter of the grid.
    double arcTolerance = 0.0;
};

/// Grows (positive distance) or shrinks (negative) `paths` by |distance| mm. A distance of exactly
/// 0 returns the input unchanged (not even snapped to the grid). Open end kinds use |distance|:
/// a band has no inside to shrink.
RingList offsetPaths(const RingList& paths, double distance, const OffsetStyle& style);

/// The milling strategies' offset of closed rings: round joins, closed-polygon ends, miter limit 2,
/// `arcTolerance` mm.
RingList roundOffset(const RingList& rings, double distance, double arcTolerance);

enum class ClipOperation { Union, Difference, Intersection };

/// A boolean operation's result: the closed rings, and the pieces of the open subjects.
struct ClipResult {
    RingList closed;
    std::vector<Polyline> open;
};

/// Subjects `operation` clips: closed `subjects` and open `openSubjects` against closed `clips`,
/// with one fill rule for both sets. Open pieces are the parts of the open subjects inside
/// (intersection), outside (difference) or anywhere (union) of the clips; each piece runs in the
/// direction of its subject.
ClipResult clipPaths(ClipOperation operation, const RingList& subjects,
                     const std::vector<Polyline>& openSubjects, const RingList& clips, FillRule rule);

/// The area `rings` cover under `rule`, as non-overlapping rings.
RingList uniteRings(const RingList& rings, FillRule rule);
/// The part of `subjects` outside `clips`.
RingList subtractRings(const RingList& subjects, const RingList& clips, FillRule rule);
/// The part of `subjects` inside `clips`.
RingList intersectRings(const RingList& subjects, const RingList& clips, FillRule rule);

/// Closed results as a tree: each outer ring holds its holes, each hole the outer rings inside it.
/// Nodes are stored flat (a parent before its children), so any depth is walked and freed
/// without recursion.
struct RegionTree {
    static constexpr std::size_t kNoParent = std::numeric_limits<std::size_t>::max();
    struct Node {
        Ring ring;
        bool hole = false;
        std::size_t parent = kNoParent;     ///< index in `nodes`
        std::vector<std::size_t> children;  ///< indices in `nodes`, in the tree's order
    };
    std::vector<Node> nodes;
    std::vector<std::size_t> roots;  ///< the top-level outer rings, in the tree's order
};

/// `operation` on closed subjects and clips, its result as a tree.
RegionTree clipToTree(ClipOperation operation, const RingList& subjects, const RingList& clips,
                      FillRule rule);

/// Where a point lies against one ring (both snapped to the grid).
enum class PointPlace { Outside, Inside, OnEdge };

/// Where `point` lies against `ring`; a ring of fewer than three points holds nothing.
PointPlace locatePoint(const Ring& ring, Point2 point);
/// The same for many points against one ring, the ring prepared once.
std::vector<PointPlace> locatePoints(const Ring& ring, const std::vector<Point2>& points);

/// Sum of the rings' signed areas, mm² (outer rings count positive, holes negative).
double totalArea(const RingList& rings);

/// Removes vertices that lie within `epsilon` mm of the line through their neighbours, always the
/// one of two neighbours nearer its line first, until every vertex left is farther; paths of fewer
/// than four points come back unchanged. For an open path (`closed` false) the end points stay.
/// Works on the coordinates as given (no grid).
Polyline simplifyPath(const Polyline& path, double epsilon, bool closed = true);

}  // namespace cad::cam
