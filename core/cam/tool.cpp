// The tool type table, coolant names and the small queries on tools.
#include "core/cam/tool.h"

#include <cmath>

namespace cad::cam {

const std::vector<ToolTypeEntry>& toolTypeTable()
{
    static const std::vector<ToolTypeEntry> table = {
        {ToolType::FlatEndMill, "flat end mill", {"flat end mill"}},
        {ToolType::BallEndMill, "ball end mill", {"ball end mill"}},
        {ToolType::BullNoseEndMill, "bull nose end mill", {"bull nose end mill", "radius mill"}},
        {ToolType::ChamferMill, "chamfer mill", {"chamfer mill"}},
        {ToolType::TaperedMill, "tapered mill", {"tapered mill"}},
        {ToolType::FaceMill, "face mill", {"face mill"}},
        {ToolType::SlotCutter, "slot cutter", {"slot mill", "lollipop mill", "dovetail mill"}},
        {ToolType::Drill, "drill", {"drill"}},
        {ToolType::SpotDrill, "spot drill", {"spot drill"}},
        {ToolType::CenterDrill, "center drill", {"center drill"}},
        {ToolType::Reamer, "reamer", {"reamer"}},
        {ToolType::Tap, "tap", {"tap right hand", "tap left hand", "tap"}},
        {ToolType::ThreadMill, "thread mill", {"thread mill"}},
        {ToolType::Countersink, "countersink", {"counter sink", "countersink"}},
        {ToolType::Engraver, "engraver", {"engrave"}},
        {ToolType::Probe, "probe", {"probe"}},
        {ToolType::Turning, "turning", {"turning general"}},
        {ToolType::Grooving, "grooving", {"turning grooving"}},
        {ToolType::Threading, "threading", {"turning threading"}},
        {ToolType::BoringBar, "boring bar", {"turning boring", "boring bar"}},
        {ToolType::Other, "other", {}},
    };
    return table;
}

std::string_view toolTypeName(ToolType type)
{
    for (const ToolTypeEntry& entry : toolTypeTable()) {
        if (entry.code == type) {
            return entry.name;
        }
    }
    return "other";
}

std::optional<ToolType> toolTypeFromName(std::string_view text)
{
    for (const ToolTypeEntry& entry : toolTypeTable()) {
        if (entry.name == text) {
            return entry.code;
        }
        for (const std::string_view alias : entry.aliases) {
            if (alias == text) {
                return entry.code;
            }
        }
    }
    return std::nullopt;
}

std::string_view coolantName(Coolant coolant)
{
    switch (coolant) {
        case Coolant::Flood:
            return "flood";
        case Coolant::Mist:
            return "mist";
        case Coolant::Air:
            return "air";
        case Coolant::ThroughTool:
            return "through tool";
        case Coolant::Off:
            break;
    }
    return "off";
}

Coolant coolantFromText(std::string_view text)
{
    if (text.find("flood") != std::string_view::npos) {
        return Coolant::Flood;
    }
    if (text.find("mist") != std::string_view::npos) {
        return Coolant::Mist;
    }
    if (text.find("air") != std::string_view::npos) {
        return Coolant::Air;
    }
    if (text.find("through") != std::string_view::npos) {
        return Coolant::ThroughTool;
    }
    return Coolant::Off;
}

bool isHoleTool(ToolType type)
{
    const auto code = static_cast<std::int32_t>(type);
    return (code >= 7 && code <= 11) || code == 13;
}

bool isMillingTool(ToolType type)
{
    return static_cast<std::int32_t>(type) < 16;
}

const ToolPreset* findPreset(const Tool& tool, std::string_view name)
{
    if (tool.presets.empty()) {
        return nullptr;
    }
    if (name.empty()) {
        return &tool.presets.front();
    }
    for (const ToolPreset& preset : tool.presets) {
        if (preset.name == name) {
            return &preset;
        }
    }
    return nullptr;
}

std::optional<ToolReach> toolReach(const Tool& tool)
{
    // A length that is not a positive number gives nothing to measure by.
    const auto given = [](double length) { return std::isfinite(length) && length > 0.0; };
    if (given(tool.fluteLength)) {
        if (given(tool.shoulderLength) && tool.shoulderLength > tool.fluteLength) {
            return ToolReach{tool.shoulderLength, "shoulder length"};
        }
        return ToolReach{tool.fluteLength, "flute length"};
    }
    if (given(tool.bodyLength)) {
        return ToolReach{tool.bodyLength, "length below the holder"};
    }
    if (given(tool.overallLength)) {
        return ToolReach{tool.overallLength, "overall length"};
    }
    return std::nullopt;
}

}  // namespace cad::cam
