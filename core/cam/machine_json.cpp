// The JSON form of a machine (a machine file, and the machine copy in a setup's definition).
#include <string_view>
#include <utility>

#include "core/cam/json_fields.h"
#include "core/cam/machine.h"
#include "core/document/text_utils.h"

namespace cad::cam {
namespace {

constexpr std::string_view kFormat = "kestravacad-machine";

/// The first character of a one-letter member; `fallback` when missing or empty. A first byte
/// outside ASCII is an OutOfRange fault: the letter could not be written back as a text.
char readLetter(const Json& object, std::string_view key, FieldReader& reader)
{
    if (!reader.ok()) {
        return 'X';
    }
    const std::string text = reader.string(object, key, {});
    if (text.empty()) {
        return 'X';
    }
    if (static_cast<unsigned char>(text.front()) >= 0x80) {
        reader.refuse(key, "an axis letter must be an ASCII character, not \"" + text::excerpt(text, 8) + "\"");
        return 'X';
    }
    return text.front();
}

MachineAxis readAxis(const Json& object, FieldReader& reader)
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
    return axis;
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

/// Reads each object of the array member `key` with `read`; a non-object element is a fault.
template <class T, class Read>
std::vector<T> readObjects(const Json& object, std::string_view key, FieldReader& reader, Read read)
{
    std::vector<T> items;
    if (const Json* array = reader.array(object, key)) {
        const FieldReader::Scope scope(reader, key);
        for (std::size_t i = 0; i < array->size() && reader.ok(); ++i) {
            const FieldReader::Scope element(reader, i);
            if (reader.isObject((*array)[i])) {
                items.push_back(read((*array)[i]));
            }
        }
    }
    return items;
}

}  // namespace

Result<Machine> machineFromJson(const Json& value, FieldReader& reader)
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
    machine.axes = readObjects<MachineAxis>(value, "axes", reader,
                                            [&reader](const Json& axis) { return readAxis(axis, reader); });
    machine.spindleRanges = readObjects<SpindleRange>(value, "spindleRanges", reader, [&reader](const Json& range) {
        return SpindleRange{reader.string(range, "name", {}), reader.number(range, "minRpm", 0.0),
                            reader.number(range, "maxRpm", 0.0)};
    });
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
    FieldReader reader;
    return machineFromJson(value, reader);
}

Json machineToJson(const Machine& machine)
{
    Json axes = Json::array();
    for (const MachineAxis& axis : machine.axes) {
        axes.push_back(axisToJson(axis));
    }
    Json coolants = Json::array();
    for (const Coolant coolant : machine.coolants) {
        coolants.push_back(coolantName(coolant));
    }
    Json ranges = Json::array();
    for (const SpindleRange& range : machine.spindleRanges) {
        Json out = Json::object();
        out["maxRpm"] = range.maxRpm;
        out["minRpm"] = range.minRpm;
        out["name"] = range.name;
        ranges.push_back(std::move(out));
    }
    // Members in byte order of their keys.
    Json out = Json::object();
    out["axes"] = std::move(axes);
    out["coolants"] = std::move(coolants);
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
    out["spindleRanges"] = std::move(ranges);
    out["toolPockets"] = machine.toolPockets;
    out["toolSetter"] = machine.toolSetter;
    out["vendor"] = machine.vendor;
    out["version"] = 1;
    return out;
}

}  // namespace cad::cam
