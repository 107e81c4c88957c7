// CAM setups and operations as JSON for snapshots and the test host's document report: the stock,
// work zero and boxes of a setup, and an operation's toolpath whole or as its bounds.
#pragma once

#include "core/base/json.h"
#include "core/cam/cam_outputs.h"

namespace cad::test {

/// Stock, model box and work zero (setup axes, mm), post and machine id.
Json describeSetupOutput(const cam::SetupOutput& output);
/// Every step of the toolpath, numbers rounded to 1e-6 mm.
Json toolpathSteps(const cam::Toolpath& toolpath);
/// "steps", "cutMin" and "cutMax" (x, y, z over the end points of feed moves and drilled holes'
/// tops and bottoms), "lowestZ".
Json toolpathBounds(const cam::Toolpath& toolpath);

}  // namespace cad::test
