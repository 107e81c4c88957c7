// The JSON form of a machine (a machine file, and the machine copy in a setup's definition).
#include <string>
#include <string_view>
#include <utility>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/cam/machine.h"
#include "core/cam/operation_limits.h"

namespace cad::cam {
namespace {

constexpr std::string_view kFormat = "kestravacad-machine";

/// The first character of a one-letter member; `fallback` when missing or empty. A first byte
/// outside ASCII is an OutOfRange fault: the letter could not be written back as a text.
char readLetter(const Json& object, std::string_view key, MemberReader& reader)
{
    if (!reader.ok()) {
        return 'X';
    }
    const std::string text = reader.string(object, key, {});
    if (text.empty()) {
        return 'X';
    }
    if (static_cast<unsigned char>(text.front()) >= 0x80) {
        reader.refuse(key,
                      "an axis letter must be an ASCII character, not \"" + text::excerpt(text, 8) + "\"");
        return 'X';
    }
    return text.front();
}

/// The largest travel, feed or rapid an axis may state (mm, degrees, per minute).
constexpr double kMaxAxisValue = 1e6;

std::string numberText(double value)
{
    return Json(value).dump();
}

/// Refuses `value` of member `key` outside [low, high]: no machine has it.
void refuseOutside(MemberReader& reader, std::string_view key, double value, double low, double high,
                   std::string_view what)
{
    if (!(value >= low && value <= high)) {
        reader.refuse(key, numberText(value) + " is not " + std::string(what));
    }
}

MachineAxis readAxis(const Json& object, MemberReader& reader)
{
    MachineAxis axis;
    axis.letter = readLetter(object, "letter", reader);
    axis.min = reader.number(object, "min", 0.0);
    axis.max = reader.number(object, "max", 0.0);
    axis.maxFeed = reader.number(object, "maxFeed", 0.0);
    axis.rapid = reader.number(object, "rapid", axis.maxFeed);
    axis.rotary = reader.boolean(object, "rotary", false);
    axis.continuous = reader.boolean(object, "continuous", false);
    axis.about = readLetter(object, "about", reader);
    axis.onTable = reader.boolean(object, "onTable", true);
    refuseOutside(reader, "min", axis.min, -kMaxAxisValue, kMaxAxisValue,
                  "a travel limit from -1000000 to 1000000");
    refuseOutside(reader, "max", axis.max, axis.min, kMaxAxisValue,
                  "a travel limit from the axis's min (" + numberText(axis.min) + ") to 1000000");
    refuseOutside(reader, "maxFeed", axis.maxFeed, 0.0, kMaxAxisValue, "a feed from 0 to 1000000");
    refuseOutside(reader, "rapid", axis.rapid, 0.0, kMaxAxisValue, "a rapid rate from 0 to 1000000");
    return axis;
}

SpindleRange readRange(const Json& object, MemberReader& reader)
{
    SpindleRange range{reader.string(object, "name", {}), reader.number(object, "minRpm", 0.0),
                       reader.number(object, "maxRpm", 0.0)};
    refuseOutside(reader, "minRpm", range.minRpm, 0.0, kMaxRpm, "a speed from 0 to 500000 rpm");
    refuseOutside(reader, "maxRpm", range.maxRpm, range.minRpm, kMaxRpm,
                  "a speed from the range's minRpm (" + numberText(range.minRpm) + ") to 500000 rpm");
    return range;
}

Json axisToJson(const MachineAxis& axis)
{
    // Members in byte order of their keys.
    Json out = Json::object();
    if (axis.rotary) {
        out["about"] = std::string(1, axis.about);
        out["continuous"] = axis.continuous;
    }
    out["letter"] = std::string(1, axis.letter);
    out["max"] = axis.max;
    out["maxFeed"] = axis.maxFeed;
    out["min"] = axis.min;
    if (axis.rotary) {
        out["onTable"] = axis.onTable;
    }
    out["rapid"] = axis.rapid;
    if (axis.rotary) {
        out["rotary"] = true;
    }
    return out;
}

}  // namespace

Result<Machine> machineFromJson(const Json& value, MemberReader& reader)
{
    if (!value.is_object()) {
        return Error{"Not an KestravaCAD machine."};
    }
    if (reader.string(value, "format", {}) != kFormat) {
        return Error{reader.ok() ? std::string("Not an KestravaCAD machine.") : reader.faultText()};
    }
    Machine machine;
    machine.id = reader.string(value, "id", {});
    machine.name = reader.string(value, "name", machine.id);
    machine.vendor = reader.string(value, "vendor", {});
    machine.kind = reader.string(value, "kind", "mill") == "lathe" ? MachineKind::Lathe : MachineKind::Mill;
    machine.axes = readObjects<MachineAxis>(reader, value, "axes",
                                            [&reader](const Json& axis) { return readAxis(axis, reader); });
    machine.spindleRanges = readObjects<SpindleRange>(
        reader, value, "spindleRanges", [&reader](const Json& range) { return readRange(range, reader); });
    machine.manualRangeChange = reader.boolean(value, "manualRangeChange", true);
    machine.spindlePower = reader.number(value, "spindlePower", 0.0);
    machine.toolPockets = reader.int32(value, "toolPockets", 0);
    machine.toolSetter = reader.boolean(value, "toolSetter", false);
    if (const Json* coolants = reader.array(value, "coolants")) {
        for (const Json& coolant : *coolants) {
            // Elements that are not texts are passed over.
            if (coolant.is_string()) {
                machine.coolants.push_back(coolantFromText(coolant.get_ref<const std::string&>()));
            }
        }
    }
    machine.post = reader.string(value, "post", "pathpilot-mill");
    machine.programUnit = reader.string(value, "programUnit", "mm");
    machine.pathTolerance = reader.number(value, "pathTolerance", 0.01);
    machine.notes = reader.string(value, "notes", {});
    refuseOutside(reader, "spindlePower", machine.spindlePower, 0.0, 10000.0, "a power from 0 to 10000 kW");
    refuseOutside(reader, "toolPockets", machine.toolPockets, 0.0, 10000.0, "a count from 0 to 10000");
    refuseOutside(reader, "pathTolerance", machine.pathTolerance, 0.0, 10.0,
                  "a path tolerance from 0 to 10 mm");
    if (!reader.ok()) {
        return Error{reader.faultText()};
    }
    if (machine.id.empty()) {
        return Error{"A machine needs an id."};
    }
    return machine;
}

Result<Machine> machineFromJson(const Json& value)
{
    MemberReader reader;
    return machineFromJson(value, reader);
}

Json machineToJson(const Machine& machine)
{
    // Members in byte order of their keys.
    Json out = Json::object();
    out["axes"] = jsonArrayOf(machine.axes, axisToJson);
    out["coolants"] = jsonArrayOf(machine.coolants, coolantName);
    out["format"] = kFormat;
    out["id"] = machine.id;
    out["kind"] = machine.kind == MachineKind::Lathe ? "lathe" : "mill";
    out["manualRangeChange"] = machine.manualRangeChange;
    out["name"] = machine.name;
    out["notes"] = machine.notes;
    out["pathTolerance"] = machine.pathTolerance;
    out["post"] = machine.post;
    out["programUnit"] = machine.programUnit;
    out["spindlePower"] = machine.spindlePower;
    out["spindleRanges"] = jsonArrayOf(machine.spindleRanges, [](const SpindleRange& range) {
        Json written = Json::object();
        written["maxRpm"] = range.maxRpm;
        written["minRpm"] = range.minRpm;
        written["name"] = range.name;
        return written;
    });
    out["toolPockets"] = machine.toolPockets;
    out["toolSetter"] = machine.toolSetter;
    out["vendor"] = machine.vendor;
    out["version"] = 1;
    return out;
}

}  // namespace cad::cam
