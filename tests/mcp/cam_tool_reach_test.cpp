// Programs a machinist can trust, as an AI client posts them: a cut deeper than the tool reaches is
// an error of the program naming the operation, measured from the material beside the tool; every
// program ends with the tool raised; a machine whose post the library lacks keeps it.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/cam_objects.h"
#include "core/cam/tool_library.h"
#include "tests/cam/cam_test_support.h"
#include "tests/cam/gcode_support.h"
#include "tests/cam/outside_reader.h"
#include "tests/mcp/cam_fixture.h"

namespace cad::test {
namespace {

/// "Long": tools with their lengths given, as a shop's library gives them.
cam::ToolLibrary longTools()
{
    cam::ToolLibrary library;
    library.name = "Long";
    const auto add = [&library](int number, cam::ToolType type, const char* description, double diameter,
                                double flutes, double rpm, double feed) {
        cam::Tool tool;
        tool.id = "l" + std::to_string(number);
        tool.number = number;
        tool.lengthOffset = number;
        tool.diameterOffset = number;
        tool.type = type;
        tool.description = description;
        tool.diameter = diameter;
        tool.fluteLength = flutes;
        tool.overallLength = 80;
        tool.tipAngle = type == cam::ToolType::Drill ? 118.0 : 0.0;
        cam::ToolPreset preset;
        preset.name = "Aluminium";
        preset.rpm = rpm;
        preset.feed = feed;
        preset.stepdown = type == cam::ToolType::Drill ? 0.0 : 6.0;
        tool.presets = {preset};
        library.tools.push_back(tool);
    };
    add(5, cam::ToolType::FlatEndMill, "6 mm end mill, 18 mm flutes", 6, 18, 8000, 800);
    add(8, cam::ToolType::FlatEndMill, "6 mm end mill, 40 mm flutes", 6, 40, 8000, 800);
    add(3, cam::ToolType::Drill, "6.8 drill, 30 mm flutes", 6.8, 30, 3000, 300);
    add(4, cam::ToolType::Drill, "6.8 drill, 45 mm flutes", 6.8, 45, 3000, 300);
    add(6, cam::ToolType::Drill, "6.8 drill, 26 mm flutes", 6.8, 26, 3000, 300);
    return library;
}

/// The bracket beside the fixture's plate: a 60 x 40 x 31 block (Body2) with a 30 x 30 pocket 8
/// deep, a 6.8 mm hole through it beside the pocket (Body2/Extrude5.side.Circle1), and a circle
/// on the pocket's floor where a hole is to be drilled (Sketch6/Circle1).
class CamToolReach : public CamFixture {
protected:
    CamToolReach()
    {
        EXPECT_TRUE(cam::saveToolLibrary(longTools(), (data.path() / "tools" / "Long.json").string()).ok());
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch3"}, {"x1", 100}, {"y1", 0}, {"x2", 160}, {"y2", 40}});
        ok("extrude", {{"sketch", "Sketch3"}, {"distance", 31}});
        ok("create_sketch", {{"on", "Body2/Extrude3.end"}});
        ok("add_rectangle", {{"sketch", "Sketch4"}, {"x1", -25}, {"y1", -15}, {"x2", 5}, {"y2", 15}});
        ok("extrude", {{"sketch", "Sketch4"}, {"distance", -8}, {"operation", "cut"}});
        ok("create_sketch", {{"on", "Body2/Extrude3.end"}});
        ok("add_circle", {{"sketch", "Sketch5"}, {"cx", 20}, {"cy", 0}, {"diameter", 6.8}});
        ok("extrude", {{"sketch", "Sketch5"}, {"distance", -31}, {"operation", "cut"}});
        ok("create_sketch", {{"on", "Body2/Extrude4.end"}});
        ok("add_circle", {{"sketch", "Sketch6"}, {"cx", 0}, {"cy", 0}, {"diameter", 6.8}});
        ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body2"}});
        ok("add_operation", {{"strategy", "facing"}, {"library", "Long"}, {"tool", 8}});
    }

    static Json contour(int tool)
    {
        return {
            {"strategy", "contour"}, {"library", "Long"}, {"tool", tool}, {"geometry", "Body2/Extrude3.end"}};
    }
    static Json throughHole(int tool)
    {
        return {{"strategy", "drilling"},
                {"library", "Long"},
                {"tool", tool},
                {"geometry", "Body2/Extrude5.side.Circle1"},
                {"full_diameter", true}};
    }
    static Json floorHole(int tool)
    {
        return {{"strategy", "drilling"},
                {"library", "Long"},
                {"tool", tool},
                {"geometry", "Sketch6/Circle1"},
                {"bottom_from", "model_bottom"},
                {"full_diameter", true}};
    }
    static Json pocket()
    {
        return {{"strategy", "pocket"}, {"library", "Long"}, {"tool", 8}, {"geometry", "Body2/Extrude4.end"}};
    }

    /// The post_setup report of Setup1; `clean` is what it must say.
    Json post(bool clean)
    {
        const Json result = call("post_setup", {{"setup", "Setup1"}});
        EXPECT_EQ(isError(result), !clean) << text(result);
        return Json::parse(text(result));
    }
};

std::string tooDeep(const std::string& depth, const std::string& flutes)
{
    return "The tool cuts " + depth + " deep below the material beside it, more than its " + flutes +
           " flute length: above that the tool would rub the material or break.";
}

TEST_F(CamToolReach, ACutDeeperThanTheFlutesIsAnErrorOfTheOperation)
{
    // Faced to the bracket's top, a contour 31 mm down its side with 18 mm flutes, and the hole
    // beside the pocket drilled through with 30 mm flutes, 2.043 mm more for the drill's point.
    ok("add_operation", contour(5));
    ok("add_operation", throughHole(3));
    const Json report = post(false);
    EXPECT_EQ(report["notes"],
              (Json{{{"level", 0}, {"where", "Contour1"}, {"text", tooDeep("31 mm", "18 mm")}},
                    {{"level", 0}, {"where", "Drilling1"}, {"text", tooDeep("33.043 mm", "30 mm")}}}));
    // Such a program is written only when the client asks for it.
    const std::filesystem::path file = data.path() / "bracket.ngc";
    EXPECT_EQ(
        Json::parse(text(call("post_setup", {{"setup", "Setup1"}, {"path", file.string()}})))["written"],
        false);
    EXPECT_FALSE(std::filesystem::exists(file));

    // With tools long enough the program is clean, and LinuxCNC's interpreter reads it.
    ok("edit_operation", {{"operation", "Contour1"}, {"library", "Long"}, {"tool", 8}});
    ok("edit_operation", {{"operation", "Drilling1"}, {"library", "Long"}, {"tool", 4}});
    const Json clean = post(true);
    EXPECT_EQ(clean["notes"], Json::array());
    if (cam::test::haveInterpreter()) {
        const cam::test::Interpretation run =
            cam::test::runInterpreter(data, clean["program"].get<std::string>());
        EXPECT_EQ(run.status, 0) << run.log;
    }
}

TEST_F(CamToolReach, AHoleInAClearedFloorIsMeasuredFromTheFloor)
{
    // The hole in the pocket's floor goes 23 mm below it (25.043 with the point): a drill with 26 mm
    // flutes reaches it once the pocket is cleared, not while the 31 mm block still stands over it.
    ok("add_operation", pocket());
    ok("add_operation", floorHole(6));
    EXPECT_EQ(post(true)["notes"], Json::array());
    ok("undo", Json::object());
    ok("undo", Json::object());
    Json first = floorHole(6);
    first["name"] = "FloorHole";
    ok("add_operation", first);
    ok("add_operation", pocket());
    EXPECT_EQ(post(false)["notes"],
              (Json{{{"level", 0}, {"where", "FloorHole"}, {"text", tooDeep("33.043 mm", "26 mm")}}}));
}

TEST_F(CamToolReach, EveryProgramEndsWithTheToolRaised)
{
    // On a GRBL router with the pocket's clearance 0.01 mm over the stock, the program ends with
    // the spindle at the top of its travel, as on the other built-in posts.
    ok("add_setup", {{"machine", "generic-grbl-router"}, {"bodies", "Body1"}});
    ok("add_operation", {{"setup", "Setup2"},
                         {"strategy", "pocket"},
                         {"library", "Shop"},
                         {"tool", 7},
                         {"geometry", "Body1/Extrude2.end"},
                         {"clearance", 0.01},
                         {"retract", 0.01}});
    for (const char* machine : {"generic-grbl-router", "generic-linuxcnc-mill", "tormach-pcnc770"}) {
        SCOPED_TRACE(machine);
        ok("edit_setup", {{"setup", "Setup2"}, {"machine", machine}});
        const Json report = Json::parse(text(call("post_setup", {{"setup", "Setup2"}})));
        EXPECT_EQ(report["clean"], true) << report["notes"].dump();
        std::vector<std::string> lines = cam::test::linesOf(report["program"].get<std::string>());
        if (lines.back() == "%") {
            lines.pop_back();
        }
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines[lines.size() - 2], "G53 G0 Z0");
    }
}

TEST_F(CamToolReach, AMachineWhosePostTheLibraryLacksKeepsItAndItsSetupsAreNotPosted)
{
    // A machine file of the user's naming a post file not (yet) in the posts folder.
    std::filesystem::create_directories(data.path() / "machines");
    Json machine = cam::machineToJson(cam::test::builtInMachine("generic-linuxcnc-mill"));
    machine["id"] = "shop-mill";
    machine["post"] = "shop-post";
    data.write("machines/shop-mill.json", machine.dump());
    ok("add_setup", {{"machine", "shop-mill"}, {"bodies", "Body1"}});
    ok("add_operation", {{"setup", "Setup2"},
                         {"strategy", "pocket"},
                         {"library", "Shop"},
                         {"tool", 5},
                         {"geometry", "Body1/Extrude2.end"}});
    const auto& setup = dynamic_cast<const CamSetup&>(*host.document().objectNamed("Setup2"));
    EXPECT_EQ(setup.output.post, "shop-post");
    refused("post_setup", {{"setup", "Setup2"}}, "No post named 'shop-post'.");
    // Saved again, it keeps its post; once the post file is there, its setups post with it.
    ok("save_machine", {{"machine", machine}});
    EXPECT_EQ(Json::parse(readBytes(data.path() / "machines" / "shop-mill.json"))["post"], "shop-post");
    std::filesystem::create_directories(data.path() / "posts");
    data.write("posts/shop.json",
               R"({"format": "kestravacad-post", "id": "shop-post", "end": ["G53 G0 Z0", "M2"]})");
    const Json report = Json::parse(text(call("post_setup", {{"setup", "Setup2"}})));
    EXPECT_EQ(report["clean"], true) << report["notes"].dump();
}

}  // namespace
}  // namespace cad::test
