// The polygon clipping adapter: rings in millimetres to the library's integer grid and back,
// offsets, booleans with closed and open subjects, trees, point location, areas and simplification.
#include "core/cam/polygon_clipping.h"

#include <clipper.hpp>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace cad::cam {

namespace {

namespace cl = ClipperLib;

constexpr double kScale = 1.0 / kClipGrid;  // grid points per millimetre
constexpr double kLimitUnits = kClipLimit * kScale;

/// The grid point nearest `value` mm, or none for a value the grid cannot hold.
std::optional<cl::cInt> toUnits(double value)
{
    const double scaled = value * kScale;
    if (!std::isfinite(scaled) || std::abs(scaled) > kLimitUnits) {
        return std::nullopt;
    }
    return static_cast<cl::cInt>(std::llround(scaled));
}

std::optional<cl::IntPoint> toGrid(Point2 point)
{
    const auto x = toUnits(point.x);
    const auto y = toUnits(point.y);
    if (!x || !y) {
        return std::nullopt;
    }
    return cl::IntPoint(*x, *y);
}

/// Every path on the grid; none when any coordinate is out of range.
std::optional<cl::Paths> toGrid(const std::vector<std::vector<Point2>>& paths)
{
    cl::Paths out;
    out.reserve(paths.size());
    for (const auto& path : paths) {
        cl::Path& grid = out.emplace_back();
        grid.reserve(path.size());
        for (const Point2& point : path) {
            const auto p = toGrid(point);
            if (!p) {
                return std::nullopt;
            }
            grid.push_back(*p);
        }
    }
    return out;
}

std::vector<Point2> fromGrid(const cl::Path& path)
{
    std::vector<Point2> out;
    out.reserve(path.size());
    for (const cl::IntPoint& p : path) {
        // Division keeps whole grid multiples exact (30000 / 10^4 is exactly 3).
        out.push_back({static_cast<double>(p.X) / kScale, static_cast<double>(p.Y) / kScale});
    }
    return out;
}

std::vector<std::vector<Point2>> fromGrid(const cl::Paths& paths)
{
    std::vector<std::vector<Point2>> out;
    out.reserve(paths.size());
    for (const cl::Path& path : paths) {
        out.push_back(fromGrid(path));
    }
    return out;
}

cl::PolyFillType fillType(FillRule rule)
{
    return rule == FillRule::EvenOdd ? cl::pftEvenOdd : cl::pftNonZero;
}

cl::ClipType clipType(ClipOperation operation)
{
    switch (operation) {
        case ClipOperation::Union:
            return cl::ctUnion;
        case ClipOperation::Difference:
            return cl::ctDifference;
        case ClipOperation::Intersection:
            break;
    }
    return cl::ctIntersection;
}

cl::JoinType joinType(JoinKind join)
{
    switch (join) {
        case JoinKind::Round:
            return cl::jtRound;
        case JoinKind::Miter:
            return cl::jtMiter;
        case JoinKind::Square:
            break;
    }
    return cl::jtSquare;
}

cl::EndType endType(EndKind end)
{
    switch (end) {
        case EndKind::Polygon:
            return cl::etClosedPolygon;
        case EndKind::Joined:
            return cl::etClosedLine;
        case EndKind::Butt:
            return cl::etOpenButt;
        case EndKind::Square:
            return cl::etOpenSquare;
        case EndKind::Round:
            break;
    }
    return cl::etOpenRound;
}

/// The arc tolerance in grid units to ask of the library for an offset by `distanceUnits`, so that
/// no chord of a round join lies farther than the tolerance from its arc. The library rounds the
/// number of chords of a join to the nearest whole number and leaves the rest to the last chord,
/// which can so span up to one and a half chord angles: 2.25 times the depth. Asking for 1/2.25 of
/// the tolerance keeps every chord within it.
double arcToleranceUnits(double arcTolerance, double distanceUnits)
{
    const double wanted = arcTolerance > 0.0 ? std::max(arcTolerance * kScale, 0.25)
                                             : std::log10(2.0 + std::abs(distanceUnits)) * 0.25;
    return wanted / 2.25;
}

/// Loads closed subjects, open subjects and clips into `clipper`; false when a coordinate is out
/// of range.
bool loadClipper(cl::Clipper& clipper, const RingList& subjects, const std::vector<Polyline>& openSubjects,
                 const RingList& clips)
{
    const auto closed = toGrid(subjects);
    const auto open = toGrid(openSubjects);
    const auto clipping = toGrid(clips);
    if (!closed || !open || !clipping) {
        return false;
    }
    // AddPath refuses degenerate paths by returning false; those add nothing, as intended.
    for (const cl::Path& path : *closed) {
        clipper.AddPath(path, cl::ptSubject, true);
    }
    for (const cl::Path& path : *open) {
        clipper.AddPath(path, cl::ptSubject, false);
    }
    for (const cl::Path& path : *clipping) {
        clipper.AddPath(path, cl::ptClip, true);
    }
    return true;
}

/// Where a point falls along a polyline: its squared distance from it and the length along the
/// polyline to its nearest point there (the first such point when several are equally near).
struct Foot {
    double distance2 = std::numeric_limits<double>::max();
    double along = 0.0;
};

Foot footOn(const Polyline& line, Point2 point)
{
    Foot best;
    double length = 0.0;
    for (std::size_t i = 0; i + 1 < line.size(); ++i) {
        const double dx = line[i + 1].x - line[i].x;
        const double dy = line[i + 1].y - line[i].y;
        const double edge = std::sqrt(dx * dx + dy * dy);
        const double t = std::clamp(
            ((point.x - line[i].x) * dx + (point.y - line[i].y) * dy) / std::max(edge * edge, 1e-18), 0.0,
            1.0);
        const double fx = line[i].x + t * dx - point.x;
        const double fy = line[i].y + t * dy - point.y;
        if (fx * fx + fy * fy < best.distance2) {
            best = {fx * fx + fy * fy, length + t * edge};
        }
        length += edge;
    }
    return best;
}

/// Whether an open piece runs against the subject it was cut from: the library may hand open
/// pieces back reversed. The piece's longest segment lies along one subject; its points at a
/// quarter and three quarters are compared by their length along that subject (inside one
/// segment, so a closed lap's joint never confuses the order).
bool runsBackwards(const Polyline& piece, const std::vector<Polyline>& subjects)
{
    std::size_t longest = 0;
    double longestLength = -1.0;
    for (std::size_t i = 0; i + 1 < piece.size(); ++i) {
        const double length = std::hypot(piece[i + 1].x - piece[i].x, piece[i + 1].y - piece[i].y);
        if (length > longestLength) {
            longestLength = length;
            longest = i;
        }
    }
    if (longestLength <= 0.0) {
        return false;
    }
    const Point2 a = piece[longest];
    const Point2 b = piece[longest + 1];
    const Point2 early{a.x + 0.25 * (b.x - a.x), a.y + 0.25 * (b.y - a.y)};
    const Point2 late{a.x + 0.75 * (b.x - a.x), a.y + 0.75 * (b.y - a.y)};
    const Polyline* source = nullptr;
    double sourceDistance = std::numeric_limits<double>::max();
    for (const Polyline& subject : subjects) {
        const double d = footOn(subject, early).distance2 + footOn(subject, late).distance2 +
                         footOn(subject, piece.front()).distance2 + footOn(subject, piece.back()).distance2;
        if (d < sourceDistance) {
            sourceDistance = d;
            source = &subject;
        }
    }
    return source != nullptr && footOn(*source, late).along < footOn(*source, early).along;
}

}  // namespace

RingList offsetPaths(const RingList& paths, double distance, const OffsetStyle& style)
{
    if (distance == 0.0) {
        return paths;
    }
    const auto grid = toGrid(paths);
    const double units = distance * kScale;
    if (!grid || !std::isfinite(units) || std::abs(units) > kLimitUnits) {
        return {};
    }
    const bool open = style.end != EndKind::Polygon;
    cl::ClipperOffset offset(std::max(style.miterLimit, 2.0), arcToleranceUnits(style.arcTolerance, units));
    cl::Paths solution;
    try {
        offset.AddPaths(*grid, joinType(style.join), endType(style.end));
        offset.Execute(solution, open ? std::abs(units) : units);
    } catch (const cl::clipperException&) {
        return {};
    }
    return fromGrid(solution);
}

RingList roundOffset(const RingList& rings, double distance, double arcTolerance)
{
    return offsetPaths(rings, distance, OffsetStyle{JoinKind::Round, EndKind::Polygon, 2.0, arcTolerance});
}

ClipResult clipPaths(ClipOperation operation, const RingList& subjects,
                     const std::vector<Polyline>& openSubjects, const RingList& clips, FillRule rule)
{
    ClipResult result;
    try {
        cl::Clipper clipper;
        if (!loadClipper(clipper, subjects, openSubjects, clips)) {
            return {};
        }
        if (openSubjects.empty()) {
            cl::Paths closed;
            if (clipper.Execute(clipType(operation), closed, fillType(rule), fillType(rule))) {
                result.closed = fromGrid(closed);
            }
            return result;
        }
        // Open subjects come back only through a tree.
        cl::PolyTree tree;
        if (!clipper.Execute(clipType(operation), tree, fillType(rule), fillType(rule))) {
            return {};
        }
        cl::Paths closed;
        cl::Paths open;
        cl::ClosedPathsFromPolyTree(tree, closed);
        cl::OpenPathsFromPolyTree(tree, open);
        result.closed = fromGrid(closed);
        result.open = fromGrid(open);
    } catch (const cl::clipperException&) {
        return {};
    }
    for (Polyline& piece : result.open) {
        if (runsBackwards(piece, openSubjects)) {
            std::reverse(piece.begin(), piece.end());
        }
    }
    return result;
}

RingList uniteRings(const RingList& rings, FillRule rule)
{
    return clipPaths(ClipOperation::Union, rings, {}, {}, rule).closed;
}

RingList subtractRings(const RingList& subjects, const RingList& clips, FillRule rule)
{
    return clipPaths(ClipOperation::Difference, subjects, {}, clips, rule).closed;
}

RingList intersectRings(const RingList& subjects, const RingList& clips, FillRule rule)
{
    return clipPaths(ClipOperation::Intersection, subjects, {}, clips, rule).closed;
}

RegionTree clipToTree(ClipOperation operation, const RingList& subjects, const RingList& clips, FillRule rule)
{
    cl::PolyTree tree;
    try {
        cl::Clipper clipper;
        if (!loadClipper(clipper, subjects, {}, clips) ||
            !clipper.Execute(clipType(operation), tree, fillType(rule), fillType(rule))) {
            return {};
        }
    } catch (const cl::clipperException&) {
        return {};
    }
    // Copy breadth-first with an explicit queue: parents land before their children.
    RegionTree out;
    std::vector<std::pair<const cl::PolyNode*, std::size_t>> queue;
    for (const cl::PolyNode* child : tree.Childs) {
        queue.emplace_back(child, RegionTree::kNoParent);
    }
    for (std::size_t head = 0; head < queue.size(); ++head) {
        const auto [node, parent] = queue[head];
        const std::size_t index = out.nodes.size();
        out.nodes.push_back({fromGrid(node->Contour), node->IsHole(), parent, {}});
        if (parent == RegionTree::kNoParent) {
            out.roots.push_back(index);
        } else {
            out.nodes[parent].children.push_back(index);
        }
        for (const cl::PolyNode* child : node->Childs) {
            queue.emplace_back(child, index);
        }
    }
    return out;
}

PointPlace locatePoint(const Ring& ring, Point2 point)
{
    return locatePoints(ring, {point}).front();
}

std::vector<PointPlace> locatePoints(const Ring& ring, const std::vector<Point2>& points)
{
    std::vector<PointPlace> places(points.size(), PointPlace::Outside);
    if (ring.size() < 3) {
        return places;
    }
    cl::Path path;
    path.reserve(ring.size());
    for (const Point2& point : ring) {
        const auto p = toGrid(point);
        if (!p) {
            return places;
        }
        path.push_back(*p);
    }
    for (std::size_t i = 0; i < points.size(); ++i) {
        const auto p = toGrid(points[i]);
        if (!p) {
            continue;
        }
        const int place = cl::PointInPolygon(*p, path);
        places[i] = place < 0 ? PointPlace::OnEdge : place > 0 ? PointPlace::Inside : PointPlace::Outside;
    }
    return places;
}

double totalArea(const RingList& rings)
{
    double sum = 0.0;
    for (const Ring& ring : rings) {
        double twice = 0.0;
        for (std::size_t i = 0; i < ring.size(); ++i) {
            const Point2 a = ring[i];
            const Point2 b = ring[(i + 1) % ring.size()];
            twice += a.x * b.y - b.x * a.y;
        }
        sum += twice / 2.0;
    }
    return sum;
}

namespace {

/// Squared distance of `point` from the line through `a` and `b`; 0 when they coincide.
double lineDistance2(Point2 point, Point2 a, Point2 b)
{
    const double px = point.x - a.x;
    const double py = point.y - a.y;
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    if (dx == 0.0 && dy == 0.0) {
        return 0.0;
    }
    const double cross = px * dy - dx * py;
    return cross * cross / (dx * dx + dy * dy);
}

/// The next vertex after `index` not yet removed, wrapping around.
std::size_t nextKept(std::size_t index, const std::vector<bool>& removed)
{
    const std::size_t count = removed.size();
    do {
        index = index + 1 == count ? 0 : index + 1;
    } while (removed[index]);
    return index;
}

/// The vertex before `index` not yet removed, wrapping around.
std::size_t priorKept(std::size_t index, const std::vector<bool>& removed)
{
    const std::size_t count = removed.size();
    do {
        index = index == 0 ? count - 1 : index - 1;
    } while (removed[index]);
    return index;
}

}  // namespace

Polyline simplifyPath(const Polyline& path, double epsilon, bool closed)
{
    const std::size_t count = path.size();
    if (count < 4) {
        return path;
    }
    const std::size_t last = count - 1;
    const double limit = epsilon * epsilon;
    std::vector<bool> removed(count, false);
    std::vector<double> distance(count);
    // Each vertex's distance from the line through its neighbours; an open path's ends never go.
    distance[0] = closed ? lineDistance2(path[0], path[last], path[1]) : std::numeric_limits<double>::max();
    distance[last] =
        closed ? lineDistance2(path[last], path[0], path[last - 1]) : std::numeric_limits<double>::max();
    for (std::size_t i = 1; i < last; ++i) {
        distance[i] = lineDistance2(path[i], path[i - 1], path[i + 1]);
    }
    std::size_t current = 0;
    for (;;) {
        if (distance[current] > limit) {
            // Find the next vertex near enough its line; none left ends the work.
            const std::size_t start = current;
            do {
                current = nextKept(current, removed);
            } while (current != start && distance[current] > limit);
            if (current == start) {
                break;
            }
        }
        std::size_t prior = priorKept(current, removed);
        std::size_t next = nextKept(current, removed);
        if (next == prior) {
            break;
        }
        // Of this vertex and the next, remove the one nearer its line.
        std::size_t prior2 = 0;
        if (distance[next] < distance[current]) {
            prior2 = prior;
            prior = current;
            current = next;
            next = nextKept(next, removed);
        } else {
            prior2 = priorKept(prior, removed);
        }
        removed[current] = true;
        current = next;
        next = nextKept(next, removed);
        // The two vertices beside the removed one now have new neighbours.
        if (closed || (current != last && current != 0)) {
            distance[current] = lineDistance2(path[current], path[prior], path[next]);
        }
        if (closed || (prior != 0 && prior != last)) {
            distance[prior] = lineDistance2(path[prior], path[prior2], path[current]);
        }
    }
    Polyline out;
    out.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (!removed[i]) {
            out.push_back(path[i]);
        }
    }
    return out;
}

}  // namespace cad::cam
