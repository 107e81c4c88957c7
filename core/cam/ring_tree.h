// The pocket's offset rings: concentric tool-centre rings one stepover apart, nested into a forest
// of trees, walked innermost first at each depth level, with the links, entries and laps that cut
// them.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/base/result.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"
#include "core/cam/wall_index.h"

namespace cad::cam {

/// One closed tool-centre ring, already oriented, and the rings nested in it: the next level's
/// outer rings inside it, then the island rings of its own level inside it.
struct RingNode {
    Ring ring;
    std::vector<std::unique_ptr<RingNode>> children;

    RingNode() = default;
    explicit RingNode(Ring path) : ring(std::move(path)) {}
    RingNode(const RingNode&) = delete;
    RingNode& operator=(const RingNode&) = delete;
    /// Frees the whole subtree without recursion (children before their parent, in order), so
    /// ten thousand nested rings cannot exhaust the stack.
    ~RingNode();
};

/// The roots in creation order: the level-0 outer rings.
using RingForest = std::vector<std::unique_ptr<RingNode>>;

/// The most ring levels one pocket builds.
inline constexpr int kMaxRingLevels = 10000;

/// Offsets the unioned `region` inwards by radius + allowance + k × stepover (k = 0, 1, ...; mm) until
/// nothing is left, and nests the rings: outer rings (counter-clockwise when climbing) under the
/// last ring of the level before that contains their first point, island rings (clockwise when
/// climbing) under the first outer ring of their own level that contains theirs (else dropped).
/// Empty when not even the first offset leaves a ring; fails when more than kMaxRingLevels levels
/// would be needed. `tolerance` is the offsets' arc tolerance, mm.
Result<RingForest> buildRingTree(const RingList& region, double radius, double allowance, double stepover,
                                 bool climb, double tolerance);

struct RingMemos;

/// The box of a path: a point outside it lies in the path by no crossing test.
struct RingBox {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

/// What walking the rings of one depth level reads, and the caches it keeps across levels.
struct RingWalk {
    Toolpath* toolpath = nullptr;  ///< appended to
    const Tool* tool = nullptr;
    const PocketOptions* options = nullptr;  ///< `allowance`, `entry`, `climb`
    const Heights* heights = nullptr;
    const Feeds* feeds = nullptr;
    const Linking* linking = nullptr;
    const RingList* region = nullptr;  ///< the unioned region: outer walls and islands
    double radius = 0.0;               ///< tool radius, mm
    double tolerance = 0.005;          ///< arc tolerance and fitting tolerance, mm
    double z = 0.0;                    ///< the level being cut, mm
    /// The level above, down to which the whole region is already cleared; none at the first
    /// level. Entries below the first level start just above it and reach their start through
    /// the cleared area where they can, rather than from above the stock.
    std::optional<double> clearedTo;
    WallIndex walls;                          ///< `region`'s edges, for clearance tests
    std::map<double, RingList> helixOffsets;  ///< region shrunk for helix centres, by helix radius
    std::vector<RingBox> regionBoxes;         ///< the box of each `region` path, in order
    /// What one ring gave at an earlier level from the same start: its helix and its fitted lap.
    /// Every level walks the same rings, so only the depth of these moves differs.
    std::shared_ptr<RingMemos> memos;
};

/// Prepares a walk over `region` (indexes its walls).
RingWalk makeRingWalk(Toolpath& toolpath, const Tool& tool, const PocketOptions& options,
                      const Heights& heights, const Feeds& feeds, const Linking& linking,
                      const RingList& region, double tolerance);

/// How far above a level already cleared an entry starts, mm: clear of the floor the tool left, so
/// that it does not rub it on the way over.
inline constexpr double kAboveClearedLevel = 0.25;

/// The height an entry's descent starts at: at the first level the feed height, or the top when
/// higher; below it just above the level cleared before (`clearedTo`), no higher above it than the
/// feed height stands above the top, so that the descent runs through new material only.
double entryHeight(const RingWalk& walk);

/// Gets the tool over `start` at `height` through the area the level above cleared: straight up to
/// `height`, then a link at the cutting feed. Only when a level is cleared (`clearedTo`), the tool
/// is down in the pocket (below the retract height) and the link keeps the walls and islands at
/// the rings' own distance, which keeps it inside what every level clears; false, with nothing
/// appended, otherwise.
bool linkThroughCleared(RingWalk& walk, Point2 start, double height);

/// Cuts the tree under `node` at `walk.z`: each node's outer children before its island children,
/// every subtree before the ring around it, each ring reached by a link at depth where the area
/// inside it is already cleared and the link keeps clear of the walls, else entered anew.
/// Walks without recursion. Fails only when an entry would need more than 10000 turns or laps.
Result<void> walkRing(RingWalk& walk, RingNode& node);

/// Appends the moves that bring the tool to the ring's start at depth `z`: a helix where one fits
/// and can leave for a ring vertex along a straight line clear of the walls (the ring is then
/// rotated to start at that vertex), else a ramp along the ring, else a plunge. The descent starts
/// at the feed height above the top at the first level, else just above the level cleared before
/// (`clearedTo`); the tool gets over its start along a link at that height when it is down in the
/// pocket and the link keeps clear of the walls, else through the retract height. Fails when the
/// ramp angle would take more than 10000 turns or laps.
Result<void> enterRing(RingWalk& walk, Ring& ring, double z);

/// Appends one closed lap of the ring at depth `z`, fitted with lines and arcs.
void cutRing(RingWalk& walk, const Ring& ring, double z);

}  // namespace cad::cam
