// The JSON form of a tool: written with its members in byte order of their keys, read leniently
// where a wrong type can fall back to a default and with a fault where it cannot.
#include <utility>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/cam/tool.h"

namespace cad::cam {
namespace {

/// Sets `key` to the number only when it is not 0.
void putNonZero(Json& object, const char* key, double value)
{
    if (value != 0.0) {
        object[key] = value;
    }
}

Json presetToJson(const ToolPreset& preset)
{
    // Members in byte order of their keys.
    Json out = Json::object();
    putNonZero(out, "chipLoad", preset.chipLoad);
    if (preset.constantSurfaceSpeed) {
        out["constantSurfaceSpeed"] = true;
    }
    out["coolant"] = coolantName(preset.coolant);
    putNonZero(out, "feed", preset.feed);
    if (preset.feedPerRevolution) {
        out["feedPerRevolution"] = true;
    }
    putNonZero(out, "leadInFeed", preset.leadInFeed);
    putNonZero(out, "leadOutFeed", preset.leadOutFeed);
    if (!preset.material.empty()) {
        out["material"] = preset.material;
    }
    out["name"] = preset.name;
    putNonZero(out, "plungeFeed", preset.plungeFeed);
    putNonZero(out, "rampFeed", preset.rampFeed);
    putNonZero(out, "retractFeed", preset.retractFeed);
    putNonZero(out, "rpm", preset.rpm);
    putNonZero(out, "stepdown", preset.stepdown);
    putNonZero(out, "stepover", preset.stepover);
    putNonZero(out, "surfaceSpeed", preset.surfaceSpeed);
    return out;
}

Json geometryToJson(const Tool& tool)
{
    Json out = Json::object();
    putNonZero(out, "bodyLength", tool.bodyLength);
    putNonZero(out, "cornerRadius", tool.cornerRadius);
    out["diameter"] = tool.diameter;
    putNonZero(out, "fluteLength", tool.fluteLength);
    out["flutes"] = tool.flutes;
    putNonZero(out, "gaugeLength", tool.gaugeLength);
    putNonZero(out, "overallLength", tool.overallLength);
    putNonZero(out, "shoulderLength", tool.shoulderLength);
    putNonZero(out, "taperAngle", tool.taperAngle);
    putNonZero(out, "threadPitch", tool.threadPitch);
    putNonZero(out, "tipAngle", tool.tipAngle);
    putNonZero(out, "tipDiameter", tool.tipDiameter);
    return out;
}

ToolPreset readPreset(const Json& object, MemberReader& reader)
{
    ToolPreset preset;
    preset.name = memberText(object, "name");
    preset.material = memberText(object, "material");
    preset.surfaceSpeed = reader.lenientNumber(object, "surfaceSpeed", 0.0);
    preset.rpm = reader.lenientNumber(object, "rpm", 0.0);
    preset.chipLoad = reader.lenientNumber(object, "chipLoad", 0.0);
    preset.feed = reader.lenientNumber(object, "feed", 0.0);
    preset.plungeFeed = reader.lenientNumber(object, "plungeFeed", 0.0);
    preset.rampFeed = reader.lenientNumber(object, "rampFeed", 0.0);
    preset.leadInFeed = reader.lenientNumber(object, "leadInFeed", 0.0);
    preset.leadOutFeed = reader.lenientNumber(object, "leadOutFeed", 0.0);
    preset.retractFeed = reader.lenientNumber(object, "retractFeed", 0.0);
    preset.stepover = reader.lenientNumber(object, "stepover", 0.0);
    preset.stepdown = reader.lenientNumber(object, "stepdown", 0.0);
    preset.coolant = coolantFromText(memberText(object, "coolant"));
    preset.feedPerRevolution = reader.boolean(object, "feedPerRevolution", false);
    preset.constantSurfaceSpeed = reader.boolean(object, "constantSurfaceSpeed", false);
    return preset;
}

void readGeometry(const Json& geometry, Tool& tool, MemberReader& reader)
{
    const MemberReader::Scope scope(reader, "geometry");
    tool.diameter = reader.lenientNumber(geometry, "diameter", 0.0);
    tool.cornerRadius = reader.lenientNumber(geometry, "cornerRadius", 0.0);
    tool.flutes = reader.int32(geometry, "flutes", 2);
    tool.fluteLength = reader.lenientNumber(geometry, "fluteLength", 0.0);
    tool.shoulderLength = reader.lenientNumber(geometry, "shoulderLength", 0.0);
    tool.bodyLength = reader.lenientNumber(geometry, "bodyLength", 0.0);
    tool.overallLength = reader.lenientNumber(geometry, "overallLength", 0.0);
    tool.tipAngle = reader.lenientNumber(geometry, "tipAngle", 0.0);
    tool.tipDiameter = reader.lenientNumber(geometry, "tipDiameter", 0.0);
    tool.taperAngle = reader.lenientNumber(geometry, "taperAngle", 0.0);
    tool.threadPitch = reader.lenientNumber(geometry, "threadPitch", 0.0);
    tool.gaugeLength = reader.lenientNumber(geometry, "gaugeLength", 0.0);
}

void readInsert(const Json& insert, Tool& tool, MemberReader& reader)
{
    const MemberReader::Scope scope(reader, "insert");
    tool.insertShape = memberText(insert, "shape");
    tool.inscribedCircle = reader.lenientNumber(insert, "inscribedCircle", 0.0);
    tool.noseRadius = reader.lenientNumber(insert, "noseRadius", 0.0);
    tool.insertWidth = reader.lenientNumber(insert, "width", 0.0);
    tool.rightHand = reader.boolean(insert, "rightHand", true);
}

}  // namespace

Json toolToJson(const Tool& tool)
{
    // Members in byte order of their keys, as a library file keeps them.
    Json out = Json::object();
    out["description"] = tool.description;
    out["diameterOffset"] = tool.diameterOffset;
    out["geometry"] = geometryToJson(tool);
    if (!tool.holder.empty()) {
        out["holder"] = tool.holder;
    }
    out["id"] = tool.id;
    if (!tool.insertShape.empty() || tool.noseRadius > 0.0 || tool.insertWidth > 0.0) {
        Json insert = Json::object();
        insert["inscribedCircle"] = tool.inscribedCircle;
        insert["noseRadius"] = tool.noseRadius;
        insert["rightHand"] = tool.rightHand;
        insert["shape"] = tool.insertShape;
        insert["width"] = tool.insertWidth;
        out["insert"] = std::move(insert);
    }
    out["lengthOffset"] = tool.lengthOffset;
    if (tool.manualChange) {
        out["manualChange"] = true;
    }
    out["number"] = tool.number;
    out["presets"] = jsonArrayOf(tool.presets, presetToJson);
    if (!tool.productId.empty()) {
        out["productId"] = tool.productId;
    }
    out["type"] = toolTypeName(tool.type);
    out["unit"] = tool.unit;
    if (!tool.vendor.empty()) {
        out["vendor"] = tool.vendor;
    }
    return out;
}

Result<Tool> toolFromJson(const Json& value, MemberReader& reader)
{
    if (!value.is_object()) {
        return Error{"A tool must be an object."};
    }
    Tool tool;
    tool.id = memberText(value, "id");
    const std::string typeText = memberText(value, "type");
    const std::optional<ToolType> type = toolTypeFromName(typeText);
    if (!type) {
        return Error{"Unknown tool type '" + text::excerpt(typeText) + "'."};
    }
    tool.type = *type;
    tool.description = memberText(value, "description");
    tool.vendor = memberText(value, "vendor");
    tool.productId = memberText(value, "productId");
    tool.unit = reader.string(value, "unit", "mm");
    tool.number = reader.int32(value, "number", 1);
    tool.lengthOffset = reader.int32(value, "lengthOffset", tool.number);
    tool.diameterOffset = reader.int32(value, "diameterOffset", tool.number);
    tool.manualChange = reader.boolean(value, "manualChange", false);
    if (const Json* geometry = reader.object(value, "geometry")) {
        readGeometry(*geometry, tool, reader);
    }
    tool.holder = memberText(value, "holder");
    if (const Json* insert = reader.object(value, "insert")) {
        readInsert(*insert, tool, reader);
    }
    tool.presets = readObjects<ToolPreset>(
        reader, value, "presets", [&reader](const Json& preset) { return readPreset(preset, reader); });
    if (!reader.ok()) {
        return Error{reader.faultText()};
    }
    return tool;
}

Result<Tool> toolFromJson(const Json& value)
{
    MemberReader reader;
    return toolFromJson(value, reader);
}

}  // namespace cad::cam
