// The drilling strategy: holes ordered into a short route, drilled as canned cycles, consecutive
// holes of equal depth and retract plane sharing one cycle.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The highest material (mm, work coordinates) a tool of `radius` mm meets anywhere over the
/// straight line from `from` to `to` (a point when they are equal): the stock as the operations
/// before leave it, and the part. Minus infinity where there is none.
using MaterialHeight = std::function<double(Point2 from, Point2 to, double radius)>;

/// A piece of the part's top near a hole: how far it lies from the hole's axis at its nearest
/// (mm) and how high it stands (mm, work coordinates).
struct PartSpot {
    double distance = 0.0;
    double height = 0.0;
};

/// The pieces of the part's top within `reach` mm of `centre`.
using PartAround = std::function<std::vector<PartSpot>(Point2 centre, double reach)>;

/// The drilling toolpath: a rapid over the first hole at the clearance height, the cycles, a rapid
/// over the last hole at the clearance height. `drillingFeed` in mm/min, `spindleSpeed` in
/// revolutions per minute (a tap's feed is its pitch times the speed).
///
/// With `material`, no retract plane lies lower than the material over its hole plus the retract
/// distance (`heights.retract - heights.top`), and the tool travels between two holes no lower
/// than the material between them plus that distance: a hole whose travel from the one before
/// would pass lower than the plane it returns to starts a cycle of its own, reached by a rapid up
/// and across at that height. The clearance rapids rise above every plane. Without `material` each
/// hole's plane is its own top plus the retract distance.
///
/// The tool is held to the hole: a hole with a diameter narrower than the tool is wide where it
/// enters the hole is refused. With `part`, a spot is made no deeper than the tool's point and body
/// can go without touching the part beside the hole above the hole's top: a shallower spot is
/// noted in `notes` (when given), a hole the tool cannot spot at all is refused; a point (a hole
/// without a diameter) where the tool would touch the part beside it on its way down is refused.
Result<Toolpath> drilling(const Tool& tool, const DrillingOptions& options, const Heights& heights,
                          double drillingFeed, double spindleSpeed, const MaterialHeight& material = {},
                          const PartAround& part = {}, std::vector<std::string>* notes = nullptr);

/// How many pecks drill `depth` mm when each is `decrease` mm shorter than the one before but
/// never shorter than `minimum` (a constant `peck` when `decrease` is 0); counting stops past
/// `limit`.
double peckCount(double depth, double peck, double decrease, double minimum, double limit);

}  // namespace cad::cam
