// The import of tool-library exports: units, angles, offsets, presets, holders and the warnings.
#include <gtest/gtest.h>

#include "core/cam/fusion_import.h"
#include "core/cam/tool_library.h"

namespace cad::cam {
namespace {

/// The library made of an export whose "data" holds these entries.
ToolLibrary import(const std::string& entries)
{
    const Result<ToolLibrary> library = importFusionToolLibrary("{\"data\": [" + entries + "]}", "Lib");
    EXPECT_TRUE(library.ok()) << entries << ": " << library.error();
    return library.ok() ? *library : ToolLibrary();
}

Tool importOne(const std::string& entry)
{
    const ToolLibrary library = import(entry);
    EXPECT_EQ(library.tools.size(), 1u) << entry;
    return library.tools.empty() ? Tool() : library.tools.front();
}

TEST(FusionImport, InchToolsAreConvertedToMillimetres)
{
    const Tool tool = importOne(R"({"type":"flat end mill","unit":"inches","geometry":{"DC":0.25,"LCF":1},
        "start-values":{"presets":[{"v_c":500,"n":8000,"f_z":0.001,"v_f":40,"use-stepover":true,"stepover":0.1}]}})");
    EXPECT_EQ(tool.diameter, 6.35);
    EXPECT_EQ(tool.fluteLength, 25.4);
    EXPECT_EQ(tool.unit, "in");
    ASSERT_EQ(tool.presets.size(), 1u);
    EXPECT_DOUBLE_EQ(tool.presets[0].surfaceSpeed, 152.4);
    EXPECT_EQ(tool.presets[0].rpm, 8000.0);
    EXPECT_DOUBLE_EQ(tool.presets[0].chipLoad, 0.0254);
    EXPECT_DOUBLE_EQ(tool.presets[0].feed, 1016);
    EXPECT_DOUBLE_EQ(tool.presets[0].stepover, 2.54);

    for (const char* unit : {R"("unit":"millimeters",)", R"("unit":"Inches",)", ""}) {
        const Tool metric = importOne(std::string(R"({"type":"drill",)") + unit +
                                      R"("geometry":{"DC":0.25},"start-values":{"presets":[{"v_c":500}]}})");
        EXPECT_EQ(metric.diameter, 0.25) << unit;
        EXPECT_EQ(metric.unit, "mm") << unit;
        EXPECT_EQ(metric.presets[0].surfaceSpeed, 500.0) << unit;
    }
    const ToolLibrary holders = import(R"({"type":"holder","unit":"inches","gaugeLength":2,"guid":"h",
        "segments":[{"height":1,"lower-diameter":2,"upper-diameter":3}]})");
    ASSERT_EQ(holders.holders.size(), 1u);
    EXPECT_EQ(holders.holders[0], (ToolHolder{"h", "", 2, {{1, 2, 3}}}));
    EXPECT_TRUE(holders.tools.empty());
}

TEST(FusionImport, AnglesByToolType)
{
    EXPECT_EQ(importOne(R"({"type":"chamfer mill","geometry":{"TA":45}})").tipAngle, 90.0);
    EXPECT_EQ(importOne(R"({"type":"engrave","geometry":{"TA":15,"SIG":1}})").tipAngle, 30.0);
    const Tool tapered = importOne(R"({"type":"tapered mill","geometry":{"TA":3,"SIG":118}})");
    EXPECT_EQ(tapered.taperAngle, 3.0);
    EXPECT_EQ(tapered.tipAngle, 0.0);
    const Tool drill = importOne(R"({"type":"drill","geometry":{"SIG":118,"TA":5}})");
    EXPECT_EQ(drill.tipAngle, 118.0);
    EXPECT_EQ(drill.taperAngle, 0.0);
}

TEST(FusionImport, NumbersOffsetsAndFlutes)
{
    const Tool bare = importOne(R"({"type":"drill"})");
    EXPECT_EQ(bare.number, 1);
    EXPECT_EQ(bare.lengthOffset, 1);
    EXPECT_EQ(bare.diameterOffset, 1);
    EXPECT_EQ(bare.flutes, 2);
    const Tool compensation =
        importOne(R"({"type":"drill","post-process":{"number":4,"compensation-offset":12}})");
    EXPECT_EQ(compensation.number, 4);
    EXPECT_EQ(compensation.lengthOffset, 12);
    EXPECT_EQ(compensation.diameterOffset, 12);
    const Tool own = importOne(
        R"({"type":"drill","post-process":{"number":4.7,"length-offset":5,"diameter-offset":"x","manual-tool-change":true}})");
    EXPECT_EQ(own.number, 4);
    EXPECT_EQ(own.lengthOffset, 5);
    EXPECT_EQ(own.diameterOffset, 4);
    EXPECT_TRUE(own.manualChange);
    EXPECT_EQ(importOne(R"({"type":"drill","geometry":{"NOF":3.9}})").flutes, 3);

    const Result<ToolLibrary> huge =
        importFusionToolLibrary(R"({"data":[{"type":"drill","post-process":{"number":1e12}}]})", "x");
    EXPECT_EQ(huge.error(),
              "\"/data/0/post-process/number\": 1000000000000.0 is not a whole number from -2147483648 to "
              "2147483647");
}

TEST(FusionImport, Presets)
{
    const Tool tool = importOne(R"({"type":"flat end mill","start-values":{"presets":[
        {"name":"a","use-feed-per-revolution":true,"f_n":0.1,"v_f":500,"stepover":2,"use-stepdown":true,
         "stepdown":1,"tool-coolant":"flood mist","v_f_plunge":1,"v_f_ramp":2,"v_f_leadIn":3,"v_f_leadOut":4,
         "v_f_retract":5,"use-constant-surface-speed":true},
        {"name":"b","v_f":500,"tool-coolant":"disabled"}]}})");
    ASSERT_EQ(tool.presets.size(), 2u);
    const ToolPreset& a = tool.presets[0];
    EXPECT_EQ(a.feed, 0.1);
    EXPECT_TRUE(a.feedPerRevolution);
    EXPECT_TRUE(a.constantSurfaceSpeed);
    EXPECT_EQ(a.stepover, 0.0);
    EXPECT_EQ(a.stepdown, 1.0);
    EXPECT_EQ(a.coolant, Coolant::Flood);
    EXPECT_EQ((std::vector<double>{a.plungeFeed, a.rampFeed, a.leadInFeed, a.leadOutFeed, a.retractFeed}),
              (std::vector<double>{1, 2, 3, 4, 5}));
    EXPECT_EQ(tool.presets[1].feed, 500.0);
    EXPECT_EQ(tool.presets[1].coolant, Coolant::Off);
    EXPECT_TRUE(tool.presets[1].material.empty());
}

TEST(FusionImport, TurningInsertsAndHands)
{
    const Tool left = importOne(R"({"type":"turning grooving","holder":{"HAND":"L"},
        "geometry":{"SC":"N","INSD":9.5,"RE":0.2,"tool_grooveWidth":3}})");
    EXPECT_EQ(left.type, ToolType::Grooving);
    EXPECT_FALSE(left.rightHand);
    EXPECT_EQ(left.insertShape, "N");
    EXPECT_EQ(left.inscribedCircle, 9.5);
    EXPECT_EQ(left.noseRadius, 0.2);
    EXPECT_EQ(left.cornerRadius, 0.2);
    EXPECT_EQ(left.insertWidth, 3.0);
    EXPECT_TRUE(importOne(R"({"type":"turning grooving"})").rightHand);
    EXPECT_TRUE(importOne(R"({"type":"turning grooving","holder":{"HAND":"R"}})").rightHand);
    // A milling tool's insert fields and holder are not read.
    const Tool mill = importOne(R"({"type":"flat end mill","holder":"x","geometry":{"SC":"N","RE":1}})");
    EXPECT_TRUE(mill.insertShape.empty());
    EXPECT_EQ(mill.noseRadius, 0.0);
    EXPECT_EQ(mill.cornerRadius, 1.0);
}

TEST(FusionImport, Warnings)
{
    const ToolLibrary library = import(R"(
        {"type":"flat end mill","description":"A","post-process":{"number":3}},
        {"type":"laser cutter","description":"Laser","geometry":{"SC":"T","RE":0.5},"post-process":{"number":5}},
        {"type":"drill","description":"B","post-process":{"number":3}},
        {"type":"flat end mill","post-process":{"number":3},
         "start-values":{"presets":[{"name":"Caf\u00c3\u00a9"},{"name":"Caf\u00e9"}]}},
        {"type":"holder","description":"\ufffd holder"},
        {"type":"drill","description":"Caf\u00c3\u00a9","post-process":{"number":-2}},
        {"type":"drill","post-process":{"number":-2}})");
    EXPECT_EQ(library.name, "Lib");
    ASSERT_EQ(library.tools.size(), 6u);
    EXPECT_EQ(library.tools[1].type, ToolType::Other);
    EXPECT_EQ(library.tools[1].insertShape, "T");
    EXPECT_EQ(library.tools[1].noseRadius, 0.5);
    EXPECT_EQ(library.warnings, (std::vector<std::string>{
                                    "\"Laser\": tool type 'laser cutter' came in as 'other'.",
                                    "\"\": preset name \"Caf\xC3\x83\xC2\xA9\" looks mis-encoded.",
                                    "\"\xEF\xBF\xBD holder\": the text looks mis-encoded.",
                                    "\"Caf\xC3\x83\xC2\xA9\": the text looks mis-encoded.",
                                    "T-2 is used by 2 tools: Caf\xC3\x83\xC2\xA9; drill.",
                                    "T3 is used by 3 tools: A; B; flat end mill.",
                                }));
}

TEST(FusionImport, MisencodedText)
{
    EXPECT_TRUE(textLooksMisencoded("\xC3\x83\xC2\xA9"));
    EXPECT_FALSE(textLooksMisencoded("\xC3\xA9"));
    EXPECT_FALSE(textLooksMisencoded("\xC3\x83"));
    EXPECT_TRUE(textLooksMisencoded("x\xEF\xBF\xBD"));
    EXPECT_TRUE(textLooksMisencoded("\xEF\xBF"));
    EXPECT_FALSE(textLooksMisencoded("\xEF"));
    EXPECT_FALSE(textLooksMisencoded("plain ascii"));
}

TEST(FusionImport, Refusals)
{
    EXPECT_EQ(importFusionToolLibrary(R"({"data": {}})", "x").error(),
              "That isn't a Fusion tool library (no \"data\" list of tools).");
    EXPECT_EQ(importFusionToolLibrary(R"([1])", "x").error(),
              "That isn't a Fusion tool library (no \"data\" list of tools).");
    EXPECT_EQ(
        importFusionToolLibrary("{\"data\": [", "x").error().rfind("That isn't a tool library (JSON): ", 0),
        0u);
    const Result<ToolLibrary> empty = importFusionToolLibrary(R"({"data": []})", "x");
    ASSERT_TRUE(empty.ok());
    EXPECT_TRUE(empty->tools.empty());
    EXPECT_TRUE(empty->warnings.empty());
    const std::pair<const char*, const char*> faults[] = {
        {R"({"data":[3]})", "\"/data/0\" must be an object, not a number"},
        {R"({"data":[{"type":"drill","geometry":[]}]})",
         "\"/data/0/geometry\" must be an object, not an array"},
        {R"({"data":[{"type":"turning general","holder":"x"}]})",
         "\"/data/0/holder\" must be an object, not a string"},
        {R"({"data":[{"type":"turning general","holder":{"HAND":1}}]})",
         "\"/data/0/holder/HAND\" must be a string, not a number"},
        {R"({"data":[{"type":"drill","start-values":{"presets":[1]}}]})",
         "\"/data/0/start-values/presets/0\" must be an object, not a number"},
        {R"({"data":[{"type":"drill","start-values":{"presets":[{"use-stepover":1}]}}]})",
         "\"/data/0/start-values/presets/0/use-stepover\" must be true or false, not a number"},
    };
    for (const auto& [text, message] : faults) {
        EXPECT_EQ(importFusionToolLibrary(text, "x").error(), message);
    }
}

}  // namespace
}  // namespace cad::cam
