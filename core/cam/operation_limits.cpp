// The bounds of an operation's values, one row per definition key, and the checks of what the
// preset, the heights and the generator make of them.
#include "core/cam/operation_limits.h"

#include <string>
#include <string_view>

#include "core/base/json_members.h"
#include "core/base/units.h"

namespace cad::cam {
namespace {

/// How a key's number is bounded.
enum class Bound {
    Size,     ///< a length from 0 to kMaxLength; 0 often leaves it to the preset or the generator
    Signed,   ///< a length from -kMaxLength to kMaxLength
    Height,   ///< a height above the one it is measured from, more than 0 up to kMaxLength
    Stock,    ///< stock left on the part, 0 to kMaxLength
    Feed,     ///< 0 (the preset's) or kMinFeed to kMaxFeed mm/min
    Speed,    ///< 0 (the preset's) or kMinRpm to kMaxRpm
    Seconds,  ///< 0 to an hour
    Count,    ///< 0 to 1000
};

struct Row {
    std::string_view key;
    Bound bound;
};

constexpr Row kRows[] = {
    {"top_offset", Bound::Signed},
    {"bottom_offset", Bound::Signed},
    {"clearance", Bound::Height},
    {"retract", Bound::Height},
    {"feed_height", Bound::Signed},
    {"stepover", Bound::Size},
    {"stepdown", Bound::Size},
    {"optimal_load", Bound::Size},
    {"allowance", Bound::Stock},
    {"floor_allowance", Bound::Stock},
    {"finish_stock", Bound::Size},
    {"past_edge", Bound::Signed},
    {"corner_radius", Bound::Signed},
    {"finish_passes", Bound::Count},
    {"lead_length", Bound::Size},
    {"rest_diameter", Bound::Size},
    {"max_depth", Bound::Size},
    {"chamfer_width", Bound::Size},
    {"tip_offset", Bound::Signed},
    {"depth", Bound::Size},
    {"line_width", Bound::Size},
    {"pitch", Bound::Size},
    {"passes", Bound::Count},
    {"thread_diameter", Bound::Size},
    {"thread_depth", Bound::Size},
    {"tabs", Bound::Count},
    {"tab_spacing", Bound::Size},
    {"tab_width", Bound::Size},
    {"tab_height", Bound::Size},
    {"peck", Bound::Size},
    {"dwell", Bound::Seconds},
    {"spot_diameter", Bound::Size},
    {"peck_decrease", Bound::Size},
    {"min_peck", Bound::Size},
    {"breakthrough_depth", Bound::Size},
    {"breakthrough_feed", Bound::Feed},
    {"helix_radius", Bound::Size},
    {"lead_radius", Bound::Size},
    {"rpm", Bound::Speed},
    {"feed", Bound::Feed},
    {"plunge_feed", Bound::Feed},
};

std::string quoted(std::string_view key)
{
    return "'" + std::string(key) + "'";
}

/// The refusal of `value` under `row`, or nothing when it is within bounds.
std::optional<std::string> refusal(const Row& row, double value)
{
    const std::string key = quoted(row.key);
    switch (row.bound) {
        case Bound::Size:
            if (value < 0.0) return key + " can't be negative.";
            if (value > kMaxLength) return key + " must be at most 10000 mm.";
            return std::nullopt;
        case Bound::Signed:
            if (value < -kMaxLength || value > kMaxLength) return key + " must be from -10000 to 10000 mm.";
            return std::nullopt;
        case Bound::Height:
            // At 0 the rapids would run along the material's top, below it through the material.
            if (!(value > 0.0) && row.key == "clearance") {
                return "'clearance' must be more than 0 mm: it is measured up from the stock's top, and "
                       "rapids at the clearance height would otherwise run along or through the stock.";
            }
            if (!(value > 0.0)) {
                return "'retract' must be more than 0 mm: it is measured up from the top of the cut, and "
                       "rapids between cuts would otherwise run along or through the material.";
            }
            if (value > kMaxLength) return key + " must be at most 10000 mm.";
            return std::nullopt;
        case Bound::Stock:
            if (value < 0.0) {
                return key + " must be 0 or more: it is the stock left on the " +
                       (row.key == "floor_allowance" ? "floor" : "walls") +
                       ", and less would cut into the part.";
            }
            if (value > kMaxLength) return key + " must be at most 10000 mm.";
            return std::nullopt;
        case Bound::Feed:
            if (value < 0.0) return key + " can't be negative.";
            if (value != 0.0 && (value < kMinFeed || value > kMaxFeed)) {
                return key + " must be 0 (the preset's) or from 1 to 200000 mm/min: no machine runs " +
                       (value < kMinFeed ? "slower." : "faster.");
            }
            return std::nullopt;
        case Bound::Speed:
            if (value < 0.0) return key + " can't be negative.";
            if (value != 0.0 && (value < kMinRpm || value > kMaxRpm)) {
                return key + " must be 0 (the preset's) or from 1 to 500000 rpm.";
            }
            return std::nullopt;
        case Bound::Seconds:
            if (value < 0.0 || value > 3600.0) return key + " must be from 0 to 3600 s.";
            return std::nullopt;
        case Bound::Count:
            if (value < 0.0 || value >= 1001.0) return key + " must be from 0 to 1000.";
            return std::nullopt;
    }
    return std::nullopt;
}

/// The refusal of one of the feeds a toolpath is cut with.
std::optional<std::string> feedRefusal(std::string_view which, double feed, std::string_view key)
{
    if (feed < kMinFeed) {
        return "The " + std::string(which) +
               " feed is below 1 mm/min, slower than any machine runs (the program "
               "would say F0): set " +
               quoted(key) + " or the tool's preset.";
    }
    if (feed > kMaxFeed) {
        return "The " + std::string(which) +
               " feed is above 200000 mm/min, faster than any machine runs: set " + quoted(key) +
               " or the tool's preset.";
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::string> operationValueRefusal(std::string_view key, double value)
{
    for (const Row& row : kRows) {
        if (row.key == key) {
            return refusal(row, value);
        }
    }
    return std::nullopt;
}

Result<void> checkOperationValues(const Json& definition)
{
    for (const Row& row : kRows) {
        const Json* member = findMember(definition, row.key);
        if (member == nullptr || !member->is_number()) {
            continue;
        }
        if (std::optional<std::string> refused = refusal(row, member->get<double>())) {
            return Error{*refused};
        }
    }
    return {};
}

Result<void> checkCuttingValues(const Feeds& feeds, double rpm, bool drilling)
{
    if (rpm > kMaxRpm) {
        return Error{
            "The spindle speed is above 500000 rpm, faster than any spindle: set 'rpm' or the tool's "
            "preset."};
    }
    if (rpm < kMinRpm) {
        return Error{"The spindle speed is below 1 rpm: set 'rpm' or the tool's preset."};
    }
    if (drilling) {
        const double feed = feeds.plungeFeed > 0.0 ? feeds.plungeFeed : feeds.feed;
        if (std::optional<std::string> refused = feedRefusal("drilling", feed, "plunge_feed")) {
            return Error{*refused};
        }
        return {};
    }
    const struct {
        const char* which;
        double feed;
        const char* key;
    } used[] = {{"cutting", feeds.feed, "feed"},
                {"plunge", feeds.plungeFeed, "plunge_feed"},
                {"ramp", feeds.rampFeed, "feed"},
                {"lead-in", feeds.leadInFeed, "feed"},
                {"lead-out", feeds.leadOutFeed, "feed"}};
    for (const auto& [which, feed, key] : used) {
        if (std::optional<std::string> refused = feedRefusal(which, feed, key)) {
            return Error{*refused};
        }
    }
    return {};
}

Result<void> checkBottom(double bottom, double stockBottom)
{
    if (bottom < stockBottom - kMaxBelowStock - 1e-9) {
        return Error{
            "The bottom is " + units::formatFixed(stockBottom - bottom, 6) +
            " mm below the stock's bottom: the tool would cut what holds the stock (at most 5 mm below "
            "it). Raise bottom_offset or pick another bottom_from."};
    }
    return {};
}

Result<void> checkToolpathSize(const Toolpath& toolpath)
{
    if (toolpath.size() > kMaxToolpathSteps) {
        return Error{
            "The toolpath has more than 1000000 moves: use a bigger stepover or stepdown, or pick less."};
    }
    return {};
}

}  // namespace cad::cam
