// Tools: the type table and its lookups, coolant codes, presets, and the JSON form of one tool
// with its lenient and typed members.
#include <gtest/gtest.h>

#include "core/base/json_members.h"
#include "core/cam/tool.h"

namespace cad::cam {
namespace {

Tool read(const char* text)
{
    const Result<Tool> tool = toolFromJson(Json::parse(text));
    EXPECT_TRUE(tool.ok()) << text << ": " << tool.error();
    return tool.ok() ? *tool : Tool();
}

ToolPreset preset(std::string name, double rpm = 0.0, Coolant coolant = Coolant::Off)
{
    ToolPreset out;
    out.name = std::move(name);
    out.rpm = rpm;
    out.coolant = coolant;
    return out;
}

std::string failure(const char* text)
{
    const Result<Tool> tool = toolFromJson(Json::parse(text));
    EXPECT_FALSE(tool.ok()) << text;
    return tool.error();
}

TEST(ToolTypes, TableNamesAliasesAndKinds)
{
    const std::vector<ToolTypeEntry>& table = toolTypeTable();
    ASSERT_EQ(table.size(), 21u);
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(static_cast<std::size_t>(table[i].code), i);
    }
    EXPECT_EQ(&table, &toolTypeTable());

    EXPECT_EQ(toolTypeFromName("radius mill"), ToolType::BullNoseEndMill);
    EXPECT_EQ(toolTypeFromName("dovetail mill"), ToolType::SlotCutter);
    EXPECT_EQ(toolTypeFromName("tap left hand"), ToolType::Tap);
    EXPECT_EQ(toolTypeFromName("counter sink"), ToolType::Countersink);
    EXPECT_EQ(toolTypeFromName("engrave"), ToolType::Engraver);
    EXPECT_EQ(toolTypeFromName("turning boring"), ToolType::BoringBar);
    EXPECT_EQ(toolTypeFromName("other"), ToolType::Other);
    EXPECT_EQ(toolTypeFromName("Drill"), std::nullopt);
    EXPECT_EQ(toolTypeFromName(""), std::nullopt);
    EXPECT_EQ(toolTypeName(static_cast<ToolType>(25)), "other");
    EXPECT_EQ(toolTypeName(ToolType::SlotCutter), "slot cutter");

    EXPECT_TRUE(isMillingTool(ToolType::Probe));
    EXPECT_FALSE(isMillingTool(ToolType::Turning));
    EXPECT_FALSE(isMillingTool(ToolType::Other));
    EXPECT_FALSE(isHoleTool(ToolType::ThreadMill));
    EXPECT_TRUE(isHoleTool(ToolType::Countersink));
    for (const ToolType hole :
         {ToolType::Drill, ToolType::SpotDrill, ToolType::CenterDrill, ToolType::Reamer, ToolType::Tap}) {
        EXPECT_TRUE(isHoleTool(hole));
    }
}

TEST(Coolants, NamesAndTheOrderOfTheTextSearch)
{
    EXPECT_EQ(coolantName(Coolant::ThroughTool), "through tool");
    EXPECT_EQ(coolantName(static_cast<Coolant>(9)), "off");
    const std::pair<const char*, Coolant> cases[] = {
        {"flood", Coolant::Flood},
        {"Flood", Coolant::Off},
        {"high pressure flood", Coolant::Flood},
        {"through tool air", Coolant::Air},
        {"through tool", Coolant::ThroughTool},
        {"mist", Coolant::Mist},
        {"", Coolant::Off},
        {"suds", Coolant::Off},
    };
    for (const auto& [text, code] : cases) {
        EXPECT_EQ(coolantFromText(text), code) << text;
    }
}

TEST(ToolPresets, FindByName)
{
    Tool tool;
    EXPECT_EQ(findPreset(tool, ""), nullptr);
    tool.presets = {preset("Aluminium"), preset("Steel"), preset("Steel", 2)};
    EXPECT_EQ(findPreset(tool, ""), &tool.presets[0]);
    EXPECT_EQ(findPreset(tool, "Steel"), &tool.presets[1]);
    EXPECT_EQ(findPreset(tool, "steel"), nullptr);
}

TEST(ToolJson, ADefaultToolWritesExactlyTheRequiredMembers)
{
    EXPECT_EQ(toolToJson(Tool()).dump(),
              R"({"description":"","diameterOffset":1,"geometry":{"diameter":0.0,"flutes":2},"id":"",)"
              R"("lengthOffset":1,"number":1,"presets":[],"type":"flat end mill","unit":"mm"})");
}

TEST(ToolJson, AFullToolWritesItsMembersInKeyOrderAndReadsBackEqual)
{
    Tool tool;
    tool.id = "t1";
    tool.type = ToolType::Grooving;
    tool.description = "Groove 3 mm";
    tool.vendor = "Acme";
    tool.productId = "G-3";
    tool.unit = "in";
    tool.diameter = 3;
    tool.cornerRadius = 0.2;
    tool.flutes = 1;
    tool.fluteLength = 4;
    tool.shoulderLength = 5;
    tool.bodyLength = 6;
    tool.overallLength = 70;
    tool.tipAngle = 1;
    tool.tipDiameter = 2;
    tool.taperAngle = 3;
    tool.threadPitch = 0.5;
    tool.insertShape = "N";
    tool.inscribedCircle = 9.5;
    tool.noseRadius = 0.2;
    tool.insertWidth = 3;
    tool.rightHand = false;
    tool.holder = "h1";
    tool.gaugeLength = 80;
    tool.number = 12;
    tool.lengthOffset = 32;
    tool.diameterOffset = 42;
    tool.manualChange = true;
    tool.presets = {{"Steel", "1.0503", 120, 900, 0.05, 45, 10, 11, 12, 13, 14, 1.5, 2.5,
                     Coolant::ThroughTool, true, true}};
    const Json written = toolToJson(tool);
    std::vector<std::string> keys;
    for (const auto& [key, value] : written.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"description", "diameterOffset", "geometry", "holder", "id",
                                              "insert", "lengthOffset", "manualChange", "number", "presets",
                                              "productId", "type", "unit", "vendor"}));
    // Every nested object is in key order too: the sorted copy dumps the same.
    EXPECT_EQ(written.dump(), nlohmann::json(written).dump());
    EXPECT_EQ(written["presets"][0]["coolant"], "through tool");

    const Result<Tool> back = toolFromJson(written);
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(*back, tool);
}

TEST(ToolJson, WhatARoundTripDoesNotKeep)
{
    Tool tool;
    tool.type = static_cast<ToolType>(31);
    tool.presets = {preset("p", 0, static_cast<Coolant>(7))};
    tool.inscribedCircle = 4;  // alone it does not make an insert
    const Tool back = *toolFromJson(toolToJson(tool));
    EXPECT_EQ(back.type, ToolType::Other);
    EXPECT_EQ(back.presets[0].coolant, Coolant::Off);
    EXPECT_EQ(back.inscribedCircle, 0.0);

    // A preset of zeros and no coolant writes only its name and "off".
    EXPECT_EQ(toolToJson(tool)["presets"][0].dump(), R"({"coolant":"off","name":"p"})");
    // A nose radius alone writes the whole insert.
    Tool insert;
    insert.noseRadius = 0.4;
    EXPECT_EQ(toolToJson(insert)["insert"].dump(),
              R"({"inscribedCircle":0.0,"noseRadius":0.4,"rightHand":true,"shape":"","width":0.0})");
}

TEST(ToolJson, ReadingDefaultsAliasesAndOffsets)
{
    const Tool radius = read(R"({"type":"radius mill"})");
    EXPECT_EQ(radius.type, ToolType::BullNoseEndMill);
    EXPECT_EQ(radius.number, 1);
    EXPECT_EQ(radius.lengthOffset, 1);
    EXPECT_EQ(radius.diameterOffset, 1);
    EXPECT_EQ(radius.flutes, 2);
    EXPECT_EQ(radius.unit, "mm");
    EXPECT_TRUE(radius.rightHand);
    EXPECT_EQ(toolToJson(radius)["type"], "bull nose end mill");

    const Tool seven = read(R"({"type":"drill","number":7})");
    EXPECT_EQ(seven.lengthOffset, 7);
    EXPECT_EQ(seven.diameterOffset, 7);
    const Tool offset = read(R"({"type":"drill","number":7,"lengthOffset":27})");
    EXPECT_EQ(offset.lengthOffset, 27);
    EXPECT_EQ(offset.diameterOffset, 7);

    EXPECT_EQ(read(R"({"type":"drill","number":3.9})").number, 3);
    EXPECT_EQ(read(R"({"type":"drill","number":-3.9})").number, -3);
    EXPECT_EQ(read(R"({"type":"drill","geometry":{"diameter":"6"}})").diameter, 0.0);
    EXPECT_EQ(read(R"({"type":"drill","geometry":{"diameter":6}})").diameter, 6.0);
    EXPECT_EQ(read(R"({"type":"drill","description":5,"holder":[1]})").description, "");
}

TEST(ToolJson, RefusalsAndFaultsWithTheirTexts)
{
    EXPECT_EQ(failure(R"({"type":"Drill"})"), "Unknown tool type 'Drill'.");
    EXPECT_EQ(failure(R"({"number":1})"), "Unknown tool type ''.");
    EXPECT_EQ(failure(R"([1])"), "A tool must be an object.");
    const std::pair<const char*, const char*> faults[] = {
        {R"({"type":"drill","number":"7"})", "\"/number\" must be a number, not a string"},
        {R"({"type":"drill","number":true})", "\"/number\" must be a number, not a boolean"},
        {R"({"type":"drill","unit":null})", "\"/unit\" must be a string, not null"},
        {R"({"type":"drill","manualChange":1})", "\"/manualChange\" must be true or false, not a number"},
        {R"({"type":"drill","geometry":[]})", "\"/geometry\" must be an object, not an array"},
        {R"({"type":"drill","geometry":{"flutes":"2"}})",
         "\"/geometry/flutes\" must be a number, not a string"},
        {R"({"type":"drill","presets":[{"name":"a"},3]})", "\"/presets/1\" must be an object, not a number"},
        {R"({"type":"drill","presets":{"a":1}})", "\"/presets\" must be an array, not an object"},
        {R"({"type":"drill","number":1e12})",
         "\"/number\": 1000000000000.0 is not a whole number from -2147483648 to 2147483647"},
        {R"({"type":"drill","diameterOffset":2147483648})",
         "\"/diameterOffset\": 2147483648 is not a whole number from -2147483648 to 2147483647"},
        {R"({"type":"drill","lengthOffset":-2147483649})",
         "\"/lengthOffset\": -2147483649 is not a whole number from -2147483648 to 2147483647"},
    };
    for (const auto& [text, message] : faults) {
        MemberReader reader;
        const Result<Tool> tool = toolFromJson(Json::parse(text), reader);
        ASSERT_FALSE(tool.ok()) << text;
        EXPECT_FALSE(reader.ok()) << text;
        EXPECT_EQ(tool.error(), message);
    }
    // The extremes of 32 bits are kept.
    EXPECT_EQ(read(R"({"type":"drill","number":-2147483648,"lengthOffset":2147483647})").number, -2147483648);
}

TEST(ToolJson, NonFiniteNumbersBuiltInCodeAreFaults)
{
    Json tool = Json::parse(R"({"type":"drill","geometry":{}})");
    tool["geometry"]["diameter"] = std::numeric_limits<double>::infinity();
    const Result<Tool> read = toolFromJson(tool);
    ASSERT_FALSE(read.ok());
    EXPECT_EQ(read.error(), "\"/geometry/diameter\": the number is not finite");
}

}  // namespace
}  // namespace cad::cam
