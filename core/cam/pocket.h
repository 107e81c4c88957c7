// The pocket strategy: clears a closed region level by level with offset rings and finishes its
// walls, or, given the diameter of a bigger tool that cut before, machines only what that tool
// left in corners and narrow places.
#pragma once

#include <vector>

#include "core/base/result.h"
#include "core/cam/ring.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"
#include "core/cam/toolpath.h"

namespace cad::cam {

/// The pocket's toolpath, or the reason there is none. `tolerance` (mm) is the arc tolerance of
/// every offset and the arc-fitting tolerance. A rest diameter above the tool's diameter makes it
/// rest machining.
Result<Toolpath> pocket(const Tool& tool, const PocketOptions& options, const Heights& heights,
                        const Feeds& feeds, const Linking& linking, double tolerance);

/// Rest machining after a bigger tool of `options.restDiameter` mm: open pieces of the offset rings
/// near what that tool could not reach, each cut at every depth before the next.
Result<Toolpath> restMachining(const Tool& tool, const PocketOptions& options, const Heights& heights,
                               const Feeds& feeds, double tolerance);

/// True when an odd number of `paths` hold `point` inside or on an edge (on the 0.0001 mm grid);
/// paths of fewer than three points hold nothing.
bool insideOrOnRegion(const RingList& paths, Point2 point);

/// The same for many points at once, each path prepared once.
std::vector<bool> insideOrOnRegion(const RingList& paths, const std::vector<Point2>& points);

}  // namespace cad::cam
