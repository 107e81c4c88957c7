// The export's tools, presets and holders turned into our records, with the warnings of the import.
#include "core/cam/fusion_import.h"

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "core/base/json_members.h"
#include "core/base/json_text.h"
#include "core/cam/library_files.h"

namespace cad::cam {
namespace {

constexpr double kMillimetresPerInch = 25.4;
constexpr double kMetresPerFoot = 0.3048;

/// An object member that may be missing (read as an empty object).
const Json& objectOrEmpty(const Json* member)
{
    static const Json empty = Json::object();
    return member != nullptr ? *member : empty;
}

std::string inQuotes(const std::string& text)
{
    return "\"" + text + "\"";
}

ToolHolder readHolder(const Json& entry, MemberReader& reader)
{
    ToolHolder holder;
    holder.id = memberText(entry, "guid");
    holder.description = memberText(entry, "description");
    holder.gaugeLength = reader.lenientNumber(entry, "gaugeLength", 0.0);
    // A holder's numbers are taken as they stand, whatever the entry's unit.
    holder.segments = readObjects<HolderSegment>(reader, entry, "segments", [&reader](const Json& segment) {
        return HolderSegment{reader.lenientNumber(segment, "height", 0.0),
                             reader.lenientNumber(segment, "lower-diameter", 0.0),
                             reader.lenientNumber(segment, "upper-diameter", 0.0)};
    });
    return holder;
}

ToolPreset readPreset(const Json& object, double scale, MemberReader& reader)
{
    ToolPreset preset;
    preset.name = memberText(object, "name");
    const double speedScale = scale == kMillimetresPerInch ? kMetresPerFoot : 1.0;
    preset.surfaceSpeed = reader.lenientNumber(object, "v_c", 0.0) * speedScale;
    preset.rpm = reader.lenientNumber(object, "n", 0.0);
    preset.feedPerRevolution = reader.boolean(object, "use-feed-per-revolution", false);
    preset.constantSurfaceSpeed = reader.boolean(object, "use-constant-surface-speed", false);
    preset.chipLoad = reader.lenientNumber(object, "f_z", 0.0) * scale;
    preset.feed = reader.lenientNumber(object, preset.feedPerRevolution ? "f_n" : "v_f", 0.0) * scale;
    preset.plungeFeed = reader.lenientNumber(object, "v_f_plunge", 0.0) * scale;
    preset.rampFeed = reader.lenientNumber(object, "v_f_ramp", 0.0) * scale;
    preset.leadInFeed = reader.lenientNumber(object, "v_f_leadIn", 0.0) * scale;
    preset.leadOutFeed = reader.lenientNumber(object, "v_f_leadOut", 0.0) * scale;
    preset.retractFeed = reader.lenientNumber(object, "v_f_retract", 0.0) * scale;
    if (reader.boolean(object, "use-stepover", false)) {
        preset.stepover = reader.lenientNumber(object, "stepover", 0.0) * scale;
    }
    if (reader.boolean(object, "use-stepdown", false)) {
        preset.stepdown = reader.lenientNumber(object, "stepdown", 0.0) * scale;
    }
    preset.coolant = coolantFromText(memberText(object, "tool-coolant"));
    return preset;
}

/// The geometry, insert and post-processing fields of one tool entry.
void readToolFields(const Json& entry, Tool& tool, double scale, MemberReader& reader)
{
    const Json& geometry = objectOrEmpty(reader.object(entry, "geometry"));
    {
        const MemberReader::Scope scope(reader, "geometry");
        tool.diameter = reader.lenientNumber(geometry, "DC", 0.0) * scale;
        tool.cornerRadius = reader.lenientNumber(geometry, "RE", 0.0) * scale;
        tool.flutes = reader.lenientInt32(geometry, "NOF", 2);
        tool.fluteLength = reader.lenientNumber(geometry, "LCF", 0.0) * scale;
        tool.shoulderLength = reader.lenientNumber(geometry, "shoulder-length", 0.0) * scale;
        tool.bodyLength = reader.lenientNumber(geometry, "LB", 0.0) * scale;
        tool.overallLength = reader.lenientNumber(geometry, "OAL", 0.0) * scale;
        tool.tipDiameter = reader.lenientNumber(geometry, "tip-diameter", 0.0) * scale;
        tool.threadPitch = reader.lenientNumber(geometry, "TP", 0.0) * scale;
        tool.gaugeLength = reader.lenientNumber(geometry, "assemblyGaugeLength", 0.0) * scale;
        if (tool.type == ToolType::ChamferMill || tool.type == ToolType::Engraver) {
            // The export gives half the included angle.
            tool.tipAngle = 2.0 * reader.lenientNumber(geometry, "TA", 0.0);
        } else if (tool.type == ToolType::TaperedMill) {
            tool.taperAngle = reader.lenientNumber(geometry, "TA", 0.0);
        } else {
            tool.tipAngle = reader.lenientNumber(geometry, "SIG", 0.0);
        }
        if (static_cast<std::int32_t>(tool.type) >= static_cast<std::int32_t>(ToolType::Turning)) {
            tool.insertShape = memberText(geometry, "SC");
            tool.inscribedCircle = reader.lenientNumber(geometry, "INSD", 0.0) * scale;
            tool.noseRadius = reader.lenientNumber(geometry, "RE", 0.0) * scale;
            tool.insertWidth = reader.lenientNumber(geometry, "tool_grooveWidth", 0.0) * scale;
        }
    }
    if (static_cast<std::int32_t>(tool.type) >= static_cast<std::int32_t>(ToolType::Turning)) {
        const Json& holder = objectOrEmpty(reader.object(entry, "holder"));
        const MemberReader::Scope scope(reader, "holder");
        tool.rightHand = reader.string(holder, "HAND", "R") != "L";
    }
    const Json& post = objectOrEmpty(reader.object(entry, "post-process"));
    const MemberReader::Scope scope(reader, "post-process");
    tool.number = reader.lenientInt32(post, "number", 1);
    const std::int32_t compensation = reader.lenientInt32(post, "compensation-offset", tool.number);
    tool.lengthOffset = reader.lenientInt32(post, "length-offset", compensation);
    tool.diameterOffset = reader.lenientInt32(post, "diameter-offset", compensation);
    tool.manualChange = reader.boolean(post, "manual-tool-change", false);
}

/// The tool of one entry; its warnings are appended to `warnings`.
Tool readTool(const Json& entry, const std::string& typeText, MemberReader& reader,
              std::vector<std::string>& warnings)
{
    Tool tool;
    tool.id = memberText(entry, "guid");
    tool.description = memberText(entry, "description");
    if (const std::optional<ToolType> type = toolTypeFromName(typeText)) {
        tool.type = *type;
    } else {
        tool.type = ToolType::Other;
        warnings.push_back(inQuotes(tool.description) + ": tool type '" + typeText + "' came in as 'other'.");
    }
    tool.vendor = memberText(entry, "vendor");
    tool.productId = memberText(entry, "product-id");
    const bool inches = memberText(entry, "unit") == "inches";
    tool.unit = inches ? "in" : "mm";
    const double scale = inches ? kMillimetresPerInch : 1.0;
    readToolFields(entry, tool, scale, reader);

    const Json& start = objectOrEmpty(reader.object(entry, "start-values"));
    const MemberReader::Scope startScope(reader, "start-values");
    tool.presets = readObjects<ToolPreset>(reader, start, "presets", [&](const Json& object) {
        ToolPreset preset = readPreset(object, scale, reader);
        if (textLooksMisencoded(preset.name)) {
            warnings.push_back(inQuotes(tool.description) + ": preset name " + inQuotes(preset.name) +
                               " looks mis-encoded.");
        }
        return preset;
    });
    return tool;
}

}  // namespace

bool textLooksMisencoded(std::string_view text)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const auto isLatinLead = [](unsigned char b) { return b == 0xC2 || b == 0xC3; };
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (isLatinLead(byte(i)) && byte(i + 1) >= 0x80 && byte(i + 1) <= 0xBF && i + 2 < text.size() &&
            isLatinLead(byte(i + 2))) {
            return true;
        }
        if (byte(i) == 0xEF && byte(i + 1) == 0xBF) {
            return true;
        }
    }
    return false;
}

Result<ToolLibrary> importFusionToolLibrary(const Json& value, std::string name, MemberReader& reader)
{
    const Json* data = findMember(value, "data");
    if (data == nullptr || !data->is_array()) {
        return Error{"That isn't a Fusion tool library (no \"data\" list of tools)."};
    }
    ToolLibrary library;
    library.name = std::move(name);
    library.tools.reserve(data->size());
    std::map<std::int32_t, std::vector<std::string>> labelsByNumber;
    const MemberReader::Scope scope(reader, "data");
    for (std::size_t i = 0; i < data->size(); ++i) {
        const MemberReader::Scope element(reader, i);
        const Json& entry = (*data)[i];
        if (!reader.isObject(entry)) {
            return Error{reader.faultText()};
        }
        const std::string type = memberText(entry, "type");
        const std::string description = memberText(entry, "description");
        if (textLooksMisencoded(description)) {
            library.warnings.push_back(inQuotes(description) + ": the text looks mis-encoded.");
        }
        if (type == "holder") {
            library.holders.push_back(readHolder(entry, reader));
        } else {
            Tool tool = readTool(entry, type, reader, library.warnings);
            labelsByNumber[tool.number].push_back(
                tool.description.empty() ? std::string(toolTypeName(tool.type)) : tool.description);
            library.tools.push_back(std::move(tool));
        }
        if (!reader.ok()) {
            return Error{reader.faultText()};
        }
    }
    for (const auto& [number, labels] : labelsByNumber) {
        if (labels.size() < 2) {
            continue;
        }
        std::string joined;
        for (const std::string& label : labels) {
            joined += (joined.empty() ? "" : "; ") + label;
        }
        library.warnings.push_back("T" + std::to_string(number) + " is used by " +
                                   std::to_string(labels.size()) + " tools: " + joined + ".");
    }
    return library;
}

Result<ToolLibrary> importFusionToolLibrary(std::string_view text, std::string name)
{
    const Result<Json> parsed = parseJsonText(text, {kMaxLibraryFileBytes, kMaxLibraryDepth});
    if (!parsed.ok()) {
        return Error{"That isn't a tool library (JSON): " + parsed.error()};
    }
    MemberReader reader;
    return importFusionToolLibrary(*parsed, std::move(name), reader);
}

}  // namespace cad::cam
