// Building, walking and entering the pocket's offset rings.
#include "core/cam/ring_tree.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <optional>
#include <unordered_map>
#include <utility>

#include "core/cam/evaluation_clock.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {

RingNode::~RingNode()
{
    // Post-order over the subtree with an explicit stack: a node is freed once its children are,
    // and by then it owns nothing, so its own destructor does no further work.
    std::vector<std::pair<RingNode*, std::size_t>> stack;
    stack.emplace_back(this, 0);
    while (!stack.empty()) {
        auto& [node, next] = stack.back();
        if (next < node->children.size()) {
            RingNode* child = node->children[next].get();
            ++next;
            stack.emplace_back(child, 0);
            continue;
        }
        node->children.clear();  // every child already freed and empty
        stack.pop_back();
        if (!stack.empty()) {
            auto& [parent, parentNext] = stack.back();
            parent->children[parentNext - 1].reset();
        }
    }
}

Result<RingForest> buildRingTree(const RingList& region, double radius, double allowance, double stepover,
                                 bool climb, double tolerance)
{
    const auto offsetAt = [&](int level) {
        return closedRings(roundOffset(region, -(radius + allowance + level * stepover), tolerance));
    };
    // Insets only shrink: when the last level allowed is empty, every level is built by then;
    // when it is not, refuse before building ten thousand levels for nothing. No disc wider than
    // the region's area allows fits inside it, so most regions need no trial offset.
    const double widest = std::sqrt(std::abs(totalArea(region)) / std::numbers::pi);
    if (widest >= radius + allowance + kMaxRingLevels * stepover) {
        const RingList deepest = offsetAt(kMaxRingLevels);
        if (std::any_of(deepest.begin(), deepest.end(),
                        [](const Ring& path) { return ringArea(path) >= 0.0; })) {
            return Error{"The pocket needs more than 10000 rings: use a bigger stepover."};
        }
    }
    RingForest forest;
    std::vector<RingNode*> previous;
    for (int level = 0;; ++level) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        const RingList paths = offsetAt(level);
        std::vector<RingNode*> current;
        for (const Ring& path : paths) {
            if (ringArea(path) < 0.0) {
                continue;
            }
            if (level == kMaxRingLevels) {
                return Error{"The pocket needs more than 10000 rings: use a bigger stepover."};
            }
            auto node = std::make_unique<RingNode>(orientRing(path, climb));
            current.push_back(node.get());
            auto parent = std::find_if(previous.rbegin(), previous.rend(), [&](const RingNode* p) {
                return containsPoint(p->ring, path.front());
            });
            (parent == previous.rend() ? forest : (*parent)->children).push_back(std::move(node));
        }
        for (const Ring& path : paths) {
            if (ringArea(path) >= 0.0) {
                continue;
            }
            auto owner = std::find_if(current.begin(), current.end(), [&](const RingNode* p) {
                return containsPoint(p->ring, path.front());
            });
            if (owner != current.end()) {
                (*owner)->children.push_back(std::make_unique<RingNode>(orientRing(path, !climb)));
            }
        }
        if (current.empty()) {
            break;
        }
        previous = std::move(current);
    }
    return forest;
}

RingWalk makeRingWalk(Toolpath& toolpath, const Tool& tool, const PocketOptions& options,
                      const Heights& heights, const Feeds& feeds, const Linking& linking,
                      const RingList& region, double tolerance)
{
    RingWalk walk;
    walk.toolpath = &toolpath;
    walk.tool = &tool;
    walk.options = &options;
    walk.heights = &heights;
    walk.feeds = &feeds;
    walk.linking = &linking;
    walk.region = &region;
    walk.radius = tool.diameter / 2.0;
    walk.tolerance = tolerance;
    walk.walls = buildWallIndex(region);
    walk.regionBoxes.reserve(region.size());
    for (const Ring& path : region) {
        RingBox box{path.empty() ? 0.0 : path.front().x, path.empty() ? 0.0 : path.front().y, 0.0, 0.0};
        box.maxX = box.minX;
        box.maxY = box.minY;
        for (const Point2& p : path) {
            box.minX = std::min(box.minX, p.x);
            box.minY = std::min(box.minY, p.y);
            box.maxX = std::max(box.maxX, p.x);
            box.maxY = std::max(box.maxY, p.y);
        }
        walk.regionBoxes.push_back(box);
    }
    return walk;
}

/// An entry helix: its centre and radius (0 when none fits), and the ring vertex it leaves for.
struct RingHelix {
    Point2 centre;
    double radius = 0.0;
    std::size_t exit = 0;
};

namespace {

constexpr double kDegree = std::numbers::pi / 180.0;
/// The most helix centres tried at one helix radius whose helix could not leave for the ring.
constexpr std::size_t kHelixCentresTried = 16;

Move lineTo(MoveRole role, Point2 to, double z, double feed)
{
    return lineMove(role, to.x, to.y, z, feed);
}

Move arcTo(bool ccw, Point2 to, double z, Point2 centre, double feed)
{
    return arcMove(ccw, MoveRole::Entry, to.x, to.y, z, centre.x, centre.y, feed);
}

Point2 lastPoint(const Toolpath& toolpath)
{
    const Move* move = lastMove(toolpath);
    return move ? Point2{move->x, move->y} : Point2{};
}

/// insideRegion over the walk's region, asking only the paths whose box holds the point: a point
/// below, above or beside a path's box crosses none of its edges, or an even number of them (a
/// point left of the box crosses every edge that spans its height), so those paths cannot change
/// the answer. The slack covers the rounding of the crossing test's edge position.
bool insideWalkRegion(const RingWalk& walk, Point2 point)
{
    const RingList& paths = *walk.region;
    if (walk.regionBoxes.size() != paths.size()) {
        return insideRegion(paths, point);
    }
    constexpr double kSlack = 1e-6;
    bool inside = false;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        const RingBox& box = walk.regionBoxes[i];
        if (point.y < box.minY || point.y >= box.maxY || point.x < box.minX - kSlack ||
            point.x > box.maxX + kSlack) {
            continue;
        }
        if (containsPoint(paths[i], point)) {
            inside = !inside;
        }
    }
    return inside;
}

/// The clearance every link and helix keeps from the walls, mm.
double linkClearance(const RingWalk& walk)
{
    return walk.radius + walk.options->allowance - 0.001;
}

}  // namespace

double entryHeight(const RingWalk& walk)
{
    const Heights& heights = *walk.heights;
    const double first = std::max(heights.top, heights.feedHeight);
    if (!walk.clearedTo) {
        return first;
    }
    const double gap = std::clamp(heights.feedHeight - heights.top, 0.0, kAboveClearedLevel);
    return std::min(first, *walk.clearedTo + gap);
}

bool linkThroughCleared(RingWalk& walk, Point2 start, double height)
{
    if (!walk.clearedTo) {
        return false;
    }
    Toolpath& path = *walk.toolpath;
    const Point3 at = lastPosition(path, *walk.heights);
    if (!(at.z < walk.heights->retract - 1e-9) ||
        !segmentClearOfWalls(walk.walls, {at.x, at.y}, start, linkClearance(walk))) {
        return false;
    }
    if (at.z < height) {
        path.emplace_back(rapidMove(at.x, at.y, height));
    }
    path.emplace_back(lineTo(MoveRole::Link, start, height, walk.feeds->feed));
    return true;
}

namespace {

/// Gets the tool over `start` at `height`, where an entry's descent begins: through the cleared
/// area where it can, else up to the retract height, across, and down at the plunge feed.
void approachEntry(RingWalk& walk, Point2 start, double height)
{
    if (linkThroughCleared(walk, start, height)) {
        return;
    }
    Toolpath& path = *walk.toolpath;
    appendRetract(path, *walk.heights);
    appendRapidAbove(path, start, *walk.heights);
    path.emplace_back(lineTo(MoveRole::Plunge, start, height, walk.feeds->plungeFeed));
}

/// Vertex indices of `ring` ordered by distance from `point`, ties by index; only the first `limit`
/// are ordered (and kept).
std::vector<std::size_t> nearestVertices(const Ring& ring, Point2 point, std::size_t limit)
{
    std::vector<std::pair<double, std::size_t>> keyed;
    keyed.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        keyed.emplace_back(std::hypot(ring[i].x - point.x, ring[i].y - point.y), i);
    }
    const auto end = keyed.begin() + static_cast<std::ptrdiff_t>(std::min(limit, keyed.size()));
    std::partial_sort(keyed.begin(), end, keyed.end());
    std::vector<std::size_t> order;
    for (auto it = keyed.begin(); it != end; ++it) {
        order.push_back(it->second);
    }
    return order;
}

Ring rotatedTo(const Ring& ring, std::size_t start)
{
    Ring out = ring;
    std::rotate(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(start), out.end());
    return out;
}

/// The ring vertex nearest the helix's start (the earliest of equally near ones) that a straight
/// line from there reaches clear of the walls; none when no vertex can be reached so.
std::optional<std::size_t> helixExit(const RingWalk& walk, const Ring& ring, Point2 centre, double radius)
{
    const Point2 start{centre.x + radius, centre.y};
    // Nearest first (ties by index) from a heap: the first vertex or two usually answers.
    std::vector<std::pair<double, std::size_t>> keyed;
    keyed.reserve(ring.size());
    for (std::size_t i = 0; i < ring.size(); ++i) {
        keyed.emplace_back(std::hypot(ring[i].x - start.x, ring[i].y - start.y), i);
    }
    const auto farther = std::greater<std::pair<double, std::size_t>>();
    std::make_heap(keyed.begin(), keyed.end(), farther);
    for (auto end = keyed.end(); end != keyed.begin(); --end) {
        std::pop_heap(keyed.begin(), end, farther);
        const std::size_t index = (end - 1)->second;
        if (segmentClearOfWalls(walk.walls, start, ring[index], linkClearance(walk))) {
            return index;
        }
    }
    return std::nullopt;
}

/// A helix centre inside the ring and the region that keeps a helix of radius b clear of the walls
/// and lets it leave for a ring vertex along a clear straight line, trying smaller b down to 5 %
/// of the tool diameter.
RingHelix findHelix(RingWalk& walk, const Ring& ring)
{
    const double diameter = walk.tool->diameter;
    const double allowance = walk.options->allowance;
    double b = walk.linking->helixRadius > 0.0 ? walk.linking->helixRadius : diameter / 4.0;
    const Point2 centroid = ringCentroid(ring);
    double minX = ring.front().x, maxX = minX, minY = ring.front().y, maxY = minY;
    for (const Point2& p : ring) {
        minX = std::min(minX, p.x);
        maxX = std::max(maxX, p.x);
        minY = std::min(minY, p.y);
        maxY = std::max(maxY, p.y);
    }
    std::optional<RingBands> bands;  // the ring's crossing test for many candidates
    while (b > 0.05 * diameter) {
        const double radius = 0.98 * b;
        if (containsPoint(ring, centroid) && insideWalkRegion(walk, centroid) &&
            clearOfWalls(walk.walls, centroid, allowance + walk.radius + b - 1e-6)) {
            if (const auto exit = helixExit(walk, ring, centroid, radius)) {
                return {centroid, radius, *exit};
            }
        }
        auto cached = walk.helixOffsets.find(b);
        if (cached == walk.helixOffsets.end()) {
            cached =
                walk.helixOffsets
                    .emplace(b, roundOffset(*walk.region, -(allowance + walk.radius + b), walk.tolerance))
                    .first;
        }
        // The nearest vertex to the centroid (the first of equally near ones) inside the ring and
        // the region from which the helix can leave. Vertices outside the ring's box cannot be
        // inside the ring.
        struct Candidate {
            double distance;
            std::size_t order;
            Point2 point;
        };
        std::vector<Candidate> candidates;
        std::size_t order = 0;
        for (const Ring& path : cached->second) {
            for (const Point2& p : path) {
                if (p.x >= minX && p.x <= maxX && p.y >= minY && p.y <= maxY) {
                    candidates.push_back({std::hypot(p.x - centroid.x, p.y - centroid.y), order, p});
                }
                ++order;
            }
        }
        // Taken nearest first (ties in path order) from a heap: most searches end after a few.
        const auto farther = [](const Candidate& a, const Candidate& c) {
            return a.distance != c.distance ? a.distance > c.distance : a.order > c.order;
        };
        std::make_heap(candidates.begin(), candidates.end(), farther);
        if (!candidates.empty() && !bands) {
            bands.emplace(ring);
        }
        std::size_t tried = 0;
        for (auto end = candidates.end(); end != candidates.begin(); --end) {
            std::pop_heap(candidates.begin(), end, farther);
            const Point2 p = (end - 1)->point;
            if (!bands->contains(p) || !insideWalkRegion(walk, p)) {
                continue;
            }
            if (const auto exit = helixExit(walk, ring, p, radius)) {
                return {p, radius, *exit};
            }
            if (++tried == kHelixCentresTried) {
                break;
            }
        }
        b /= 2.0;
    }
    return {};
}

const char* const kShallowHelix =
    "The ramp angle is too shallow: the helix entry would need more than 10000 turns.";
const char* const kShallowRamp =
    "The ramp angle is too shallow: the ramp would need more than 10000 laps of the ring.";

Result<void> helixEntry(RingWalk& walk, Ring& ring, double z, const RingHelix& helix, double angle)
{
    Toolpath& path = *walk.toolpath;
    const Feeds& feeds = *walk.feeds;
    const bool ccw = walk.options->climb;
    const Point2 c = helix.centre;
    const double h = helix.radius;
    const Point2 start{c.x + h, c.y};
    const Point2 across{c.x - h, c.y};
    const double z0 = entryHeight(walk);
    const double drop = std::tan(angle * kDegree) * std::numbers::pi * h;
    if (!((z0 - z) / (2.0 * drop) <= kMaxRepetitions)) {
        return Error{kShallowHelix};
    }
    approachEntry(walk, start, z0);
    double current = z0;
    while (current > z + 1e-9) {
        const double z1 = std::max(current - drop, z);
        const double z2 = std::max(z1 - drop, z);
        path.emplace_back(arcTo(ccw, across, z1, c, feeds.rampFeed));
        path.emplace_back(arcTo(ccw, start, z2, c, feeds.rampFeed));
        current = z2;
    }
    path.emplace_back(arcTo(ccw, across, z, c, feeds.rampFeed));
    path.emplace_back(arcTo(ccw, start, z, c, feeds.rampFeed));
    ring = rotatedTo(ring, helix.exit);
    path.emplace_back(lineTo(MoveRole::Link, ring.front(), z, feeds.feed));
    return {};
}

Result<void> rampEntry(RingWalk& walk, const Ring& ring, double z, double angle)
{
    Toolpath& path = *walk.toolpath;
    const Feeds& feeds = *walk.feeds;
    const double z0 = entryHeight(walk);
    const double slope = std::tan(angle * kDegree);
    const double run = (z0 - z) / slope - 1e-9;
    if (!(run / ringPerimeter(ring) <= kMaxRepetitions)) {
        return Error{kShallowRamp};
    }
    approachEntry(walk, ring.front(), z0);
    const std::size_t count = ring.size();
    std::size_t index = 1;
    if (run > 0.0) {
        // Down along the ring, lap after lap, until the run is walked and the depth reached.
        double walked = 0.0;
        while (walked < run) {
            const Point2 from = ring[(index - 1) % count];
            const Point2 to = ring[index % count];
            walked += std::hypot(to.x - from.x, to.y - from.y);
            path.emplace_back(lineTo(MoveRole::Entry, to, std::max(z0 - slope * walked, z), feeds.rampFeed));
            ++index;
        }
    }
    // Finish the lap at depth, back to the ring's start.
    for (; index % count != 0; ++index) {
        path.emplace_back(lineTo(MoveRole::Cut, ring[index % count], z, feeds.feed));
    }
    path.emplace_back(lineTo(MoveRole::Cut, ring.front(), z, feeds.feed));
    return {};
}

/// Enters the ring with `helix` (found for this very ring; radius 0 when none fits or the entry is
/// not a helix). Gives the vertex of `ring` as it came that the ring now starts at.
Result<std::size_t> enterWith(RingWalk& walk, Ring& ring, double z, const RingHelix& helix)
{
    const double diameter = walk.tool->diameter;
    const double angle = entryAngle(walk.linking->rampAngle);
    const EntryKind entry = walk.options->entry;
    if (entry == EntryKind::Helix && helix.radius > 0.05 * diameter) {
        if (auto entered = helixEntry(walk, ring, z, helix, angle); !entered) {
            return Error{entered.error()};
        }
        return helix.exit;
    }
    if (entry != EntryKind::Plunge && ringPerimeter(ring) > diameter) {
        if (auto entered = rampEntry(walk, ring, z, angle); !entered) {
            return Error{entered.error()};
        }
        return std::size_t{0};
    }
    if (!linkThroughCleared(walk, ring.front(), entryHeight(walk))) {
        appendRetract(*walk.toolpath, *walk.heights);
        appendRapidAbove(*walk.toolpath, ring.front(), *walk.heights);
    }
    walk.toolpath->emplace_back(lineTo(MoveRole::Plunge, ring.front(), z, walk.feeds->plungeFeed));
    return std::size_t{0};
}

}  // namespace

/// What a ring gave at an earlier level, by the vertex of the node's ring it started at: the helix
/// found for it, and its fitted lap (the moves at that level's depth).
struct RingMemos {
    struct OfRing {
        std::vector<std::pair<std::size_t, RingHelix>> helices;
        std::vector<std::pair<std::size_t, std::vector<Move>>> laps;
    };
    std::unordered_map<const RingNode*, OfRing> rings;
};

namespace {

template <typename T>
T* memoAt(std::vector<std::pair<std::size_t, T>>& memos, std::size_t start)
{
    for (auto& [at, value] : memos) {
        if (at == start) {
            return &value;
        }
    }
    return nullptr;
}

/// The helix of the node's ring started at vertex `start` (that is, `ring`), found once.
const RingHelix& helixOf(RingWalk& walk, RingMemos::OfRing& memo, std::size_t start, const Ring& ring)
{
    if (const RingHelix* known = memoAt(memo.helices, start)) {
        return *known;
    }
    memo.helices.emplace_back(start, findHelix(walk, ring));
    return memo.helices.back().second;
}

/// One closed lap of the node's ring started at vertex `start` (that is, `ring`) at depth `z`:
/// fitted once, then the same moves at each further depth.
void cutRingOnce(RingWalk& walk, RingMemos::OfRing& memo, std::size_t start, const Ring& ring, double z)
{
    Toolpath& path = *walk.toolpath;
    if (const std::vector<Move>* lap = memoAt(memo.laps, start)) {
        for (Move move : *lap) {
            move.z = z;
            if (move.kind != MoveKind::Line) {
                move.cz = z;  // an arc's end height; lines keep 0
            }
            path.emplace_back(move);
        }
        return;
    }
    const std::size_t first = path.size();
    cutRing(walk, ring, z);
    std::vector<Move> lap;
    lap.reserve(path.size() - first);
    for (std::size_t k = first; k < path.size(); ++k) {
        lap.push_back(std::get<Move>(path[k]));
    }
    memo.laps.emplace_back(start, std::move(lap));
}

/// Reaches the ring's start and cuts it: steps 3 to 6 of walking one node.
Result<void> linkAndCut(RingWalk& walk, RingNode& node)
{
    Toolpath& path = *walk.toolpath;
    RingMemos::OfRing& memo = walk.memos->rings[&node];
    const Point2 from = lastPoint(path);
    const std::size_t count = node.ring.size();
    const std::size_t start = nearestVertex(node.ring, from);
    Ring ring = rotatedTo(node.ring, start);
    std::size_t at = start;  // the vertex of the node's ring that `ring` starts at
    const auto enter = [&]() -> Result<void> {
        const RingHelix none;
        const RingHelix& helix =
            walk.options->entry == EntryKind::Helix ? helixOf(walk, memo, start, ring) : none;
        auto shift = enterWith(walk, ring, walk.z, helix);
        if (!shift) {
            return Error{shift.error()};
        }
        at = (start + *shift) % count;
        return {};
    };
    if (!node.children.empty()) {
        bool linked = false;
        if (walk.linking->stayDown) {
            for (std::size_t index : nearestVertices(node.ring, from, 64)) {
                if (segmentClearOfWalls(walk.walls, from, node.ring[index], linkClearance(walk))) {
                    ring = rotatedTo(node.ring, index);
                    at = index;
                    path.emplace_back(lineTo(MoveRole::Link, ring.front(), walk.z, walk.feeds->feed));
                    linked = true;
                    break;
                }
            }
            if (!linked) {
                if (auto entered = enter(); !entered) {
                    return entered;
                }
            }
        } else {
            appendRetract(path, *walk.heights);
            appendRapidAbove(path, ring.front(), *walk.heights);
            path.emplace_back(lineTo(MoveRole::Plunge, ring.front(), walk.z, walk.feeds->plungeFeed));
        }
    } else {
        if (auto entered = enter(); !entered) {
            return entered;
        }
    }
    cutRingOnce(walk, memo, at, ring, walk.z);
    return {};
}

/// Outer rings first (those turning the way outer rings turn), then island rings, each group in
/// its former order.
void orderChildren(RingNode& node, bool climb)
{
    std::stable_partition(
        node.children.begin(), node.children.end(),
        [climb](const std::unique_ptr<RingNode>& child) { return (ringArea(child->ring) > 0.0) == climb; });
}

}  // namespace

Result<void> walkRing(RingWalk& walk, RingNode& node)
{
    if (!walk.memos) {
        walk.memos = std::make_shared<RingMemos>();
    }
    // Post-order with an explicit stack: a node's children, each with its whole subtree, before it.
    std::vector<std::pair<RingNode*, std::size_t>> stack;
    orderChildren(node, walk.options->climb);
    stack.emplace_back(&node, 0);
    while (!stack.empty()) {
        auto& [current, next] = stack.back();
        if (next < current->children.size()) {
            RingNode* child = current->children[next].get();
            ++next;
            orderChildren(*child, walk.options->climb);
            stack.emplace_back(child, 0);
            continue;
        }
        RingNode* done = current;
        stack.pop_back();
        if (auto cut = linkAndCut(walk, *done); !cut) {
            return cut;
        }
    }
    return {};
}

Result<void> enterRing(RingWalk& walk, Ring& ring, double z)
{
    const RingHelix helix = walk.options->entry == EntryKind::Helix ? findHelix(walk, ring) : RingHelix{};
    if (auto entered = enterWith(walk, ring, z, helix); !entered) {
        return Error{entered.error()};
    }
    return {};
}

void cutRing(RingWalk& walk, const Ring& ring, double z)
{
    Polyline lap = ring;
    lap.push_back(ring.front());
    appendFittedPath(*walk.toolpath, lap, z, walk.feeds->feed, MoveRole::Cut, walk.tolerance);
}

}  // namespace cad::cam
