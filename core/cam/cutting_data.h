// Cutting data: a tool's preset resolved on a machine into spindle speed and feeds, with a note
// for every correction and every missing value.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/cam/machine.h"
#include "core/cam/strategy_inputs.h"
#include "core/cam/tool.h"

namespace cad::cam {

/// The speed (rpm) and feeds (mm/min) of the tool's preset (`presetName`, empty: its first),
/// held to the machine's spindle span and slowest linear axis; `preferredRange` is a spindle
/// range index to keep when it holds the speed (negative: none). Never fails: problems are notes.
CuttingData resolveCuttingData(const Tool& tool, std::string_view presetName, const Machine& machine,
                               std::int32_t preferredRange);

/// The smallest positive maxFeed of the machine's linear axes, mm/min; 0 when none gives one.
double linearFeedLimit(const Machine& machine);

}  // namespace cad::cam
