// The drilling strategy: holes ordered into a short route, drilled as canned cycles, consecutive
// holes of equal depth and retract plane sharing one cycle.
#pragma once

#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The drilling toolpath: a rapid over the first hole at the clearance height, the cycles, a rapid
/// over the last hole at the clearance height. `drillingFeed` in mm/min, `spindleSpeed` in
/// revolutions per minute (a tap's feed is its pitch times the speed).
Result<Toolpath> drilling(const Tool& tool, const DrillingOptions& options, const Heights& heights,
                         double drillingFeed, double spindleSpeed);

/// How many pecks drill `depth` mm when each is `decrease` mm shorter than the one before but
/// never shorter than `minimum` (a constant `peck` when `decrease` is 0); counting stops past
/// `limit`.
double peckCount(double depth, double peck, double decrease, double minimum, double limit);

}  // namespace cad::cam
