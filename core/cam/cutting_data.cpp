// Resolving a tool's cutting preset on the setup's machine.
#include "core/cam/cutting_data.h"

#include <cmath>
#include <numbers>
#include <string>

namespace cad::cam {
namespace {

/// A whole number written without separators or fraction.
std::string wholeText(double value)
{
    return std::to_string(static_cast<long long>(value));
}

bool inRange(const SpindleRange& range, double rpm)
{
    return rpm >= range.minRpm - 1e-6 && rpm <= range.maxRpm + 1e-6;
}

/// Pulls the speed into the machine's span and picks the spindle range that holds it.
void holdSpeed(CuttingData& data, const Machine& machine, std::int32_t preferredRange)
{
    if (!(data.rpm > 0.0) || machine.spindleRanges.empty()) {
        return;
    }
    const double max = maxSpindleRpm(machine);
    const double min = minSpindleRpm(machine);
    if (data.rpm > max) {
        data.notes.push_back("Speed " + wholeText(std::round(data.rpm)) + " rpm is over the machine's " +
                             wholeText(max) + "; using " + wholeText(max) + ".");
        data.rpm = max;
    } else if (data.rpm < min) {
        data.notes.push_back("Speed is under the machine's " + wholeText(min) + " rpm; using that.");
        data.rpm = min;
    }
    const auto& ranges = machine.spindleRanges;
    if (preferredRange >= 0 && static_cast<std::size_t>(preferredRange) < ranges.size() &&
        inRange(ranges[static_cast<std::size_t>(preferredRange)], data.rpm)) {
        data.spindleRange = preferredRange;
        return;
    }
    for (std::size_t i = 0; i < ranges.size(); ++i) {
        if (inRange(ranges[i], data.rpm)) {
            data.spindleRange = static_cast<std::int32_t>(i);
            return;
        }
    }
}

}  // namespace

double linearFeedLimit(const Machine& machine)
{
    double limit = 0.0;
    for (const MachineAxis& axis : machine.axes) {
        if (!axis.rotary && axis.maxFeed > 0.0 && (limit == 0.0 || axis.maxFeed < limit)) {
            limit = axis.maxFeed;
        }
    }
    return limit;
}

CuttingData resolveCuttingData(const Tool& tool, std::string_view presetName, const Machine& machine,
                               std::int32_t preferredRange)
{
    CuttingData data;
    const ToolPreset* preset = findPreset(tool, presetName);
    if (preset == nullptr) {
        data.notes.push_back(presetName.empty()
                                 ? tool.description + " has no cutting preset: set the speed and feeds."
                                 : tool.description + " has no preset '" + std::string(presetName) + "'.");
        return data;
    }
    if (preset->rpm > 0.0) {
        data.rpm = preset->rpm;
    } else if (preset->surfaceSpeed > 0.0 && tool.diameter > 0.0) {
        data.rpm = preset->surfaceSpeed * 1000.0 / (tool.diameter * std::numbers::pi);
    }
    holdSpeed(data, machine, preferredRange);
    if (preset->feed > 0.0) {
        data.feed = preset->feed;
    } else if (preset->chipLoad > 0.0 && data.rpm > 0.0) {
        data.feed = std::max(1, tool.flutes) * preset->chipLoad * data.rpm;
    }
    const auto orFeed = [](double own, double derived) { return own > 0.0 ? own : derived; };
    data.leadInFeed = orFeed(preset->leadInFeed, data.feed);
    data.leadOutFeed = orFeed(preset->leadOutFeed, data.feed);
    data.rampFeed = orFeed(preset->rampFeed, data.feed);
    data.retractFeed = orFeed(preset->retractFeed, data.feed);
    data.plungeFeed = orFeed(preset->plungeFeed, data.feed / 3.0);
    if (!(data.feed > 0.0)) {
        data.notes.push_back(tool.description + ": the preset gives no feed; set one.");
    }
    const double limit = linearFeedLimit(machine);
    if (limit > 0.0 && !preset->feedPerRevolution) {
        if (data.feed > limit) {
            data.feed = limit;
            data.notes.emplace_back("Feed held to the machine's maximum.");
        }
        for (double* feed :
             {&data.plungeFeed, &data.rampFeed, &data.leadInFeed, &data.leadOutFeed, &data.retractFeed}) {
            *feed = std::min(*feed, limit);
        }
    }
    data.stepover = preset->stepover;
    data.stepdown = preset->stepdown;
    data.coolant = preset->coolant;
    return data;
}

}  // namespace cad::cam
