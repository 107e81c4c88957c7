// The cutting tool that tool libraries hold and operations copy: its record with cutting presets,
// the table of tool types with the words they are known by, the coolant codes, and the JSON form
// of one tool (the same in a library file and in an operation's definition).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/json_members.h"
#include "core/base/result.h"

namespace cad::cam {

/// Coolant codes, shared by tool presets, machines and the G-code writer.
enum class Coolant : std::int32_t {
    Off = 0,
    Flood = 1,
    Mist = 2,
    Air = 3,
    ThroughTool = 4,
};

/// Tool type codes, in the order of the type table. Codes 0 to 15 are milling and hole-making
/// tools, 16 to 19 turning tools, 20 anything not recognised.
enum class ToolType : std::int32_t {
    FlatEndMill = 0,
    BallEndMill = 1,
    BullNoseEndMill = 2,
    ChamferMill = 3,
    TaperedMill = 4,
    FaceMill = 5,
    SlotCutter = 6,
    Drill = 7,
    SpotDrill = 8,
    CenterDrill = 9,
    Reamer = 10,
    Tap = 11,
    ThreadMill = 12,
    Countersink = 13,
    Engraver = 14,
    Probe = 15,
    Turning = 16,
    Grooving = 17,
    Threading = 18,
    BoringBar = 19,
    Other = 20,
};

/// One set of cutting data for one material or situation; numbers of 0 are not given.
struct ToolPreset {
    std::string name;  ///< need not be unique or non-empty; a lookup takes the first match
    std::string material;
    double surfaceSpeed = 0.0;  ///< metres per minute
    double rpm = 0.0;           ///< revolutions per minute
    double chipLoad = 0.0;      ///< feed per tooth, mm
    double feed = 0.0;          ///< mm/min; mm per revolution when feedPerRevolution is set
    double plungeFeed = 0.0;    ///< mm/min
    double rampFeed = 0.0;      ///< mm/min
    double leadInFeed = 0.0;    ///< mm/min
    double leadOutFeed = 0.0;   ///< mm/min
    double retractFeed = 0.0;   ///< mm/min
    double stepover = 0.0;      ///< mm
    double stepdown = 0.0;      ///< mm
    Coolant coolant = Coolant::Off;
    bool feedPerRevolution = false;
    bool constantSurfaceSpeed = false;

    bool operator==(const ToolPreset&) const = default;
};

/// A cutting tool. Lengths are millimetres whatever `unit` says; angles are degrees.
struct Tool {
    std::string id;  ///< within its library (for imported tools the exporter's GUID)
    ToolType type = ToolType::FlatEndMill;
    std::string description;
    std::string vendor;
    std::string productId;
    std::string unit = "mm";  ///< "mm" or "in": what the tool was specified in; informational
    // Geometry.
    double diameter = 0.0;      ///< cutting diameter, mm
    double cornerRadius = 0.0;  ///< mm (a bull nose's corner; a turning insert's nose)
    std::int32_t flutes = 2;
    double fluteLength = 0.0;     ///< length of cut, mm
    double shoulderLength = 0.0;  ///< mm
    double bodyLength = 0.0;      ///< mm
    double overallLength = 0.0;   ///< mm
    double tipAngle = 0.0;        ///< included angle of the tip, degrees; 0 = none
    double tipDiameter = 0.0;     ///< diameter of the flat at the tip, mm
    double taperAngle = 0.0;      ///< a tapered mill's side against its axis, degrees
    double threadPitch = 0.0;     ///< mm
    // Insert (turning tools).
    std::string insertShape;
    double inscribedCircle = 0.0;  ///< mm
    double noseRadius = 0.0;       ///< mm
    double insertWidth = 0.0;      ///< width of a grooving insert, mm
    bool rightHand = true;
    std::string holder;        ///< id of a holder of the same library; empty when none
    double gaugeLength = 0.0;  ///< gauge length of the tool assembly, mm
    std::int32_t number = 1;
    std::int32_t lengthOffset = 1;    ///< tool-length offset register
    std::int32_t diameterOffset = 1;  ///< cutter-compensation offset register
    bool manualChange = false;
    std::vector<ToolPreset> presets;  ///< in the order read or added

    bool operator==(const Tool&) const = default;
};

/// One row of the type table: the code, its name, and the words it is recognised by on reading.
struct ToolTypeEntry {
    ToolType code;
    std::string_view name;
    std::vector<std::string_view> aliases;
};

/// The 21 rows in code order; built once and kept for the life of the process.
const std::vector<ToolTypeEntry>& toolTypeTable();
/// The name of the row with that code; "other" when no row has it.
std::string_view toolTypeName(ToolType type);
/// The first row, in code order, whose name or one of whose aliases equals `text` byte for byte.
std::optional<ToolType> toolTypeFromName(std::string_view text);

/// "flood", "mist", "air", "through tool"; "off" for every other code.
std::string_view coolantName(Coolant coolant);
/// Flood if `text` contains "flood", else mist for "mist", air for "air", through tool for
/// "through", else off (case-sensitive substring tests in that order).
Coolant coolantFromText(std::string_view text);

/// Drill, spot drill, center drill, reamer, tap and countersink.
bool isHoleTool(ToolType type);
/// Every code below 16 (turning tools and "other" are not).
bool isMillingTool(ToolType type);

/// How deep below the material beside it a tool may cut, mm, and the length of the tool that
/// sets it ("flute length", "shoulder length", "length below the holder", "overall length").
struct ToolReach {
    double length = 0.0;
    std::string_view what;
};

/// The tool's reach: its flute length, or its shoulder length when that is longer (a tool necked
/// down above its flutes reaches that far without its shank meeting the walls); without a flute
/// length, its length below the holder, else its overall length (the most it could ever reach).
/// None when the tool gives none of these lengths.
std::optional<ToolReach> toolReach(const Tool& tool);

/// None when the tool has no presets; the first when `name` is empty; otherwise the first whose
/// name equals `name` exactly, or none. Points into `tool`.
const ToolPreset* findPreset(const Tool& tool, std::string_view name);

/// The JSON form of the tool (members in the order a library file keeps them).
Json toolToJson(const Tool& tool);

/// Reads the JSON form of a tool. Fails with "A tool must be an object.", with "Unknown tool
/// type '<type>'." (a missing type counts as empty), or with the fault of `reader` (a member of
/// the wrong JSON type or out of range; `reader.ok()` tells it apart).
Result<Tool> toolFromJson(const Json& value, MemberReader& reader);
/// As above with a reader of its own: a fault's text is the error.
Result<Tool> toolFromJson(const Json& value);

}  // namespace cad::cam
