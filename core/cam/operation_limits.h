// What a machine can run, as bounds on an operation's values: the numbers of its definition, the
// heights it rapids at, the speed and feeds it is cut with, and how much toolpath it may make.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/cam/strategy_inputs.h"

namespace cad::cam {

/// The slowest feed a program is written with, mm/min: slower ones read as F0 on the controller.
inline constexpr double kMinFeed = 1.0;
/// The fastest feed any machine runs, mm/min.
inline constexpr double kMaxFeed = 200000.0;
/// The slowest and fastest spindle speeds, rpm.
inline constexpr double kMinRpm = 1.0;
inline constexpr double kMaxRpm = 500000.0;
/// The largest length an operation's value may hold, mm: beyond any machine's travel.
inline constexpr double kMaxLength = 10000.0;
/// How far below the stock's bottom a cut may reach, mm (cutting through into a spoil board).
inline constexpr double kMaxBelowStock = 5.0;
/// The most steps one operation's toolpath may hold.
inline constexpr std::size_t kMaxToolpathSteps = 1000000;

/// The keys the operation commands check as arguments (with the command's name before the
/// refusal): the heights rapids run at and the stock left on the part, where a wrong value runs
/// the tool into material.
inline constexpr std::array<std::string_view, 4> kCheckedArguments = {"clearance", "retract", "allowance",
                                                                      "floor_allowance"};

/// The refusal of `value` under the definition key `key` ("'clearance' must be more than 0 mm: ..."),
/// or none when it is within bounds or the key has none.
std::optional<std::string> operationValueRefusal(std::string_view key, double value);

/// Refuses a number of the definition that no machine can run or that would ask for unbounded
/// work: a negative size, feed, speed, count or stock left on the part, a length beyond kMaxLength,
/// a dwell beyond an hour, a count beyond 1000, a clearance or retract not above the height it is
/// measured from. Keys that are absent or not numbers are left to the readers' defaults.
Result<void> checkOperationValues(const Json& definition);

/// Refuses a spindle speed or a feed (mm/min) that a machine can't run once the preset and the
/// operation's overrides are applied: "The plunge feed is below 1 mm/min ..." and the like. For
/// drilling only the drilling feed counts.
Result<void> checkCuttingValues(const Feeds& feeds, double rpm, bool drilling);

/// Refuses a cut whose bottom (mm, work coordinates) lies more than kMaxBelowStock below the
/// stock's bottom: the tool would cut what holds the stock.
Result<void> checkBottom(double bottom, double stockBottom);

/// Refuses a toolpath of more than kMaxToolpathSteps steps.
Result<void> checkToolpathSize(const Toolpath& toolpath);

}  // namespace cad::cam
