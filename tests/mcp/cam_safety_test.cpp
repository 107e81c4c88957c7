// Operations no machine can run, as an AI client might ask for them: heights below the stock,
// feeds that would be written as F0, speeds, dwells and counts beyond any machine, cuts far below
// the stock and machines with impossible limits are refused in every strategy and leave the
// document as it was; what is accepted posts a program that LinuxCNC's rs274 reads when clean.
#include <chrono>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/cam_objects.h"
#include "core/cam/tool_library.h"
#include "tests/cam/outside_reader.h"
#include "tests/mcp/cam_fixture.h"
#include "tests/mcp/project_edits.h"

namespace cad::test {
namespace {

/// A library with the pointed and hole tools the strategies need beside the shop's end mills.
cam::ToolLibrary specialTools()
{
    cam::ToolLibrary library;
    library.name = "Special";
    const auto add = [&library](int number, cam::ToolType type, const char* description, double diameter,
                                double tipAngle, double pitch, double rpm, double feed) {
        cam::Tool tool;
        tool.id = "s" + std::to_string(number);
        tool.number = number;
        tool.lengthOffset = number;
        tool.diameterOffset = number;
        tool.type = type;
        tool.description = description;
        tool.diameter = diameter;
        tool.tipAngle = tipAngle;
        tool.threadPitch = pitch;
        cam::ToolPreset preset;
        preset.name = "Aluminium";
        preset.rpm = rpm;
        preset.feed = feed;
        tool.presets = {preset};
        library.tools.push_back(tool);
    };
    add(1, cam::ToolType::Drill, "3 mm drill", 3.0, 118.0, 0.0, 3000, 300);
    add(2, cam::ToolType::ChamferMill, "6 mm chamfer mill", 6.0, 90.0, 0.0, 8000, 600);
    add(3, cam::ToolType::ThreadMill, "3 mm thread mill", 3.0, 0.0, 0.7, 8000, 300);
    add(4, cam::ToolType::Engraver, "6 mm V-bit", 6.0, 60.0, 0.0, 8000, 500);
    return library;
}

class CamSafety : public CamFixture {
protected:
    CamSafety()
    {
        EXPECT_TRUE(
            cam::saveToolLibrary(specialTools(), (data.path() / "tools" / "Special.json").string()).ok());
        // Two 4 mm circles on the plate's top, at (4, 4) and (36, 16), for the hole strategies.
        ok("create_sketch", {{"on", "Body1/Extrude1.end"}});
        ok("add_circle", {{"sketch", "Sketch3"}, {"cx", -16}, {"cy", -6}, {"diameter", 4}});
        ok("add_circle", {{"sketch", "Sketch3"}, {"cx", 16}, {"cy", 6}, {"diameter", 4}});
        ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}});
        // The stock faced down to the plate and the pocket cleared first: the strategies that work
        // on the plate's top or the pocket's floor start from there.
        ok("add_operation", {{"strategy", "facing"}, {"library", "Shop"}, {"tool", 5}});
        ok("add_operation", pocketArguments());
    }

    /// The arguments of one operation of each of the ten cutting strategies on the plate.
    static std::vector<Json> strategies()
    {
        const Json holes = "Sketch3/Circle1; Sketch3/Circle2";
        return {
            {{"strategy", "facing"}, {"library", "Shop"}, {"tool", 5}},
            {{"strategy", "pocket"}, {"library", "Shop"}, {"tool", 5}, {"geometry", "Body1/Extrude2.end"}},
            {{"strategy", "adaptive"}, {"library", "Shop"}, {"tool", 5}, {"geometry", "Body1/Extrude2.end"}},
            {{"strategy", "contour"}, {"library", "Shop"}, {"tool", 5}, {"geometry", "Body1/Extrude1.end"}},
            {{"strategy", "chamfer"},
             {"library", "Special"},
             {"tool", 2},
             {"geometry", "Body1/Extrude1.end"}},
            {{"strategy", "trace"},
             {"library", "Shop"},
             {"tool", 5},
             {"geometry", "Body1/Extrude2.end"},
             {"depth", 0.5}},
            {{"strategy", "drilling"},
             {"library", "Special"},
             {"tool", 1},
             {"geometry", holes},
             {"bottom_from", "model_bottom"}},
            {{"strategy", "bore"},
             {"library", "Shop"},
             {"tool", 7},
             {"geometry", holes},
             {"bottom_from", "model_bottom"}},
            {{"strategy", "thread_mill"},
             {"library", "Special"},
             {"tool", 3},
             {"geometry", holes},
             {"bottom_from", "model_bottom"}},
            {{"strategy", "vcarve"},
             {"library", "Special"},
             {"tool", 4},
             {"geometry", "Body1/Extrude2.end"},
             {"max_depth", 0.5}},
        };
    }

    /// Posts Setup1 (the facing and the pocket, then the operation tested) and has rs274 read it: clean, it
    /// must accept it.
    void expectReadWhenClean(bool clean)
    {
        const Json result = call("post_setup", {{"setup", "Setup1"}});
        ASSERT_TRUE(Json::accept(text(result))) << text(result);
        const Json report = Json::parse(text(result));
        EXPECT_EQ(report["clean"], clean) << report["notes"].dump();
        if (report["clean"] == false) {
            for (const Json& note : report["notes"]) {
                EXPECT_EQ(note["text"].get<std::string>().rfind("A rapid move goes through the ", 0), 0u)
                    << note;
            }
        }
        if (report["clean"] == true && cam::test::haveInterpreter()) {
            const cam::test::Interpretation run =
                cam::test::runInterpreter(scratch, report["program"].get<std::string>());
            EXPECT_EQ(run.status, 0) << run.log;
            EXPECT_FALSE(run.motions.empty());
        }
    }

    ScratchFolder scratch;
};

TEST_F(CamSafety, ValuesNoMachineCanRunAreRefusedInEveryStrategy)
{
    const std::string belowStock =
        "add_operation: 'clearance' must be more than 0 mm: it is measured up from the stock's top, and "
        "rapids "
        "at the clearance height would otherwise run along or through the stock.";
    const std::string belowTop =
        "add_operation: 'retract' must be more than 0 mm: it is measured up from the top of the cut, and "
        "rapids between cuts would otherwise run along or through the material.";
    const auto leftBelowZero = [](const char* key, const char* where) {
        return std::string("add_operation: '") + key + "' must be 0 or more: it is the stock left on the " +
               where + ", and less would cut into the part.";
    };
    const std::string slowFeed =
        "must be 0 (the preset's) or from 1 to 200000 mm/min: no machine runs slower.";
    const struct {
        Json values;
        std::string message;  ///< empty: accepted, its program clean and read by rs274
    } cases[] = {
        {{{"clearance", -50}, {"retract", -30}}, belowStock},
        {{{"clearance", 0}}, belowStock},
        {{{"retract", -5}}, belowTop},
        {{{"retract", 0}}, belowTop},
        {{{"allowance", -2}}, leftBelowZero("allowance", "walls")},
        {{{"floor_allowance", -2}}, leftBelowZero("floor_allowance", "floor")},
        {{{"floor_allowance", -0.001}, {"allowance", 0.5}}, leftBelowZero("floor_allowance", "floor")},
        {{{"feed", 0.001}}, "'feed' " + slowFeed},
        {{{"plunge_feed", 0.001}}, "'plunge_feed' " + slowFeed},
        {{{"feed", -1}}, "'feed' can't be negative."},
        {{{"feed", 1e6}},
         "'feed' must be 0 (the preset's) or from 1 to 200000 mm/min: no machine runs faster."},
        {{{"rpm", 1e308}}, "'rpm' must be 0 (the preset's) or from 1 to 500000 rpm."},
        {{{"dwell", -1e308}}, "'dwell' must be from 0 to 3600 s."},
        {{{"stepdown", -1}}, "'stepdown' can't be negative."},
        {{{"stepover", -1}}, "'stepover' can't be negative."},
        {{{"passes", 1e9}}, "'passes' must be from 0 to 1000."},
        {{{"allowance", 1e7}}, "add_operation: 'allowance' must be at most 10000 mm."},
        {{{"top_offset", -1e7}}, "'top_offset' must be from -10000 to 10000 mm."},
        // 1 mm over the pocket's floor: the tracing and carving tools, centred on the wall or in the
        // corners where the pocket left stock, rapid down only to above the stock and feed below it.
        {{{"clearance", 0.01}, {"retract", 1}}, ""},
        {{{"allowance", 0}, {"floor_allowance", 0}}, ""},
        {{{"feed", 10}, {"plunge_feed", 10}}, ""},
    };
    for (const Json& strategy : strategies()) {
        for (const auto& c : cases) {
            Json arguments = strategy;
            arguments.update(c.values);
            SCOPED_TRACE(arguments.dump());
            if (!c.message.empty()) {
                refused("add_operation", arguments, c.message);
                continue;
            }
            ok("add_operation", arguments);
            expectReadWhenClean(true);
            ok("undo", Json::object());
        }
    }
}

TEST_F(CamSafety, EveryOperationComesDownToItsStartStraightFromItsClearance)
{
    // Each strategy's toolpath opens with a rapid at its clearance over the place where it starts,
    // so that the tool never slants down across the work from where the operation before left it.
    for (const Json& strategy : strategies()) {
        SCOPED_TRACE(strategy.dump());
        const std::string created = ok("add_operation", strategy);
        const std::string name = created.substr(8, created.find('.') - 8);
        const auto& operation = dynamic_cast<const CamOperation&>(*host.document().objectNamed(name));
        const cam::Toolpath& path = operation.output.toolpath;
        ASSERT_GE(path.size(), 2u);
        const auto* opening = std::get_if<cam::Move>(&path.front());
        ASSERT_NE(opening, nullptr);
        EXPECT_EQ(opening->kind, cam::MoveKind::Rapid);
        EXPECT_EQ(opening->z, operation.output.clearance);
        if (const auto* next = std::get_if<cam::Move>(&path[1])) {
            EXPECT_EQ(next->x, opening->x);
            EXPECT_EQ(next->y, opening->y);
            EXPECT_LE(next->z, opening->z);
        } else {
            const cam::DrillCycle& cycle = std::get<cam::DrillCycle>(path[1]);
            EXPECT_EQ(cycle.holes.front().x, opening->x);
            EXPECT_EQ(cycle.holes.front().y, opening->y);
        }
        expectReadWhenClean(true);
        ok("undo", Json::object());
    }
}

TEST_F(CamSafety, HeightsAndStockLeftThatRunIntoMaterialAreRefusedWhenEditedOrOpened)
{
    // An edit is refused in the edit's name and changes nothing.
    const DocumentSnapshot before = takeSnapshot(host.document());
    refused("edit_operation", {{"operation", "Pocket1"}, {"clearance", 0}},
            "edit_operation: 'clearance' must be more than 0 mm: it is measured up from the stock's top, and "
            "rapids at the clearance height would otherwise run along or through the stock.");
    refused(
        "edit_operation", {{"operation", "Pocket1"}, {"allowance", "-0.1 in"}},
        "edit_operation: 'allowance' must be 0 or more: it is the stock left on the walls, and less would "
        "cut into the part.");
    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_EQ(ok("edit_operation", {{"operation", "Pocket1"}, {"clearance", 0.5}, {"retract", 0.5}}),
              "Changed Pocket1.");
    ok("undo", Json::object());
    // A project that holds such values (written by an older build or by hand) opens with the
    // operation in error, and its program has that error.
    ok("save_project", {{"path", savePath("plate")}});
    const struct {
        const char* key;
        double value;
        std::string error;
    } stored[] = {
        {"retract", 0,
         "'retract' must be more than 0 mm: it is measured up from the top of the cut, and rapids between "
         "cuts would otherwise run along or through the material."},
        {"floor_allowance", -2,
         "'floor_allowance' must be 0 or more: it is the stock left on the floor, and less would cut into "
         "the part."},
    };
    for (const auto& c : stored) {
        SCOPED_TRACE(c.key);
        rewriteProjectDocument(savePath("plate"), savePath(c.key), [&](Json& document) {
            documentObject(document, "Pocket1")["params"][c.key] = c.value;
        });
        ok("open_project", {{"path", savePath(c.key)}});
        EXPECT_EQ(reportOf("Pocket1")["error"], c.error);
        const Json report = Json::parse(text(call("post_setup", {{"setup", "Setup1"}})));
        EXPECT_EQ(report["clean"], false);
        EXPECT_EQ(report["notes"][0], (Json{{"level", 0}, {"where", "Pocket1"}, {"text", c.error}}));
    }
}

TEST_F(CamSafety, ACutFarBelowTheStockIsRefusedAndWorkIsBounded)
{
    // A bottom 1000 mm down: every strategy whose bottom it moves refuses it; trace and V-carving
    // cut to their own depth below the top and are not moved by it.
    for (const Json& strategy : strategies()) {
        Json arguments = strategy;
        arguments["bottom_offset"] = -1000;
        SCOPED_TRACE(arguments.dump());
        const std::string name = strategy["strategy"];
        if (name == "trace" || name == "vcarve") {
            ok("add_operation", arguments);
            expectReadWhenClean(true);
            ok("undo", Json::object());
            continue;
        }
        const std::string message = refused("add_operation", arguments);
        EXPECT_EQ(message.rfind("The bottom is ", 0), 0u) << message;
        EXPECT_NE(message.find(" mm below the stock's bottom: the tool would cut what holds the stock"),
                  std::string::npos)
            << message;
    }
    // 5 mm below it (through the part into a spoil board) is still allowed.
    ok("add_operation", {{"strategy", "contour"},
                         {"library", "Shop"},
                         {"tool", 5},
                         {"geometry", "Body1/Extrude1.end"},
                         {"bottom_offset", -5}});
}

TEST_F(CamSafety, AFeedWrittenAsZeroIsAnErrorOfTheProgram)
{
    // An inch machine writes feeds with one decimal: 1 mm/min is 0.04 in/min, written F0.
    ok("add_setup", {{"machine", "tormach-pcnc770"}, {"bodies", "Body1"}});
    ok("add_operation", {{"setup", "Setup2"},
                         {"strategy", "contour"},
                         {"library", "Shop"},
                         {"tool", 5},
                         {"geometry", "Body1/Extrude1.end"},
                         {"feed", 1}});
    const Json report = Json::parse(text(call("post_setup", {{"setup", "Setup2"}})));
    EXPECT_EQ(report["clean"], false);
    bool noted = false;
    for (const Json& note : report["notes"]) {
        noted = noted || (note["level"] == 0 && note["text"] == "A cutting move has no feed.");
    }
    EXPECT_TRUE(noted) << report["notes"].dump();
}

TEST_F(CamSafety, MachinesWithImpossibleLimitsAreRefused)
{
    const auto machine = [](const Json& change) {
        Json value = {{"format", "kestravacad-machine"},
                      {"id", "mine"},
                      {"axes", Json::array({{{"letter", "X"}, {"min", 0}, {"max", 300}, {"maxFeed", 3000}}})},
                      {"spindleRanges", Json::array({{{"name", "s"}, {"minRpm", 100}, {"maxRpm", 10000}}})}};
        value.merge_patch(change);
        return value.dump();
    };
    ok("save_machine", {{"machine", machine(Json::object())}});
    const struct {
        Json change;
        std::string fault;
    } cases[] = {
        {{{"pathTolerance", 1e300}}, "\"/pathTolerance\": 1e+300 is not a path tolerance from 0 to 10 mm"},
        {{{"axes", Json::array({{{"letter", "X"}, {"min", 300}, {"max", 0}}})}},
         "\"/axes/0/max\": 0.0 is not a travel limit from the axis's min (300.0) to 1000000"},
        {{{"axes", Json::array({{{"letter", "X"}, {"min", 0}, {"max", 300}, {"maxFeed", -1}}})}},
         "\"/axes/0/maxFeed\": -1.0 is not a feed from 0 to 1000000"},
        {{{"spindleRanges", Json::array({{{"minRpm", 10000}, {"maxRpm", 100}}})}},
         "\"/spindleRanges/0/maxRpm\": 100.0 is not a speed from the range's minRpm (10000.0) to 500000 rpm"},
        {{{"spindleRanges", Json::array({{{"minRpm", 0}, {"maxRpm", 1e308}}})}},
         "\"/spindleRanges/0/maxRpm\": 1e+308 is not a speed from the range's minRpm (0.0) to 500000 rpm"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change.dump());
        refused("save_machine", {{"machine", machine(c.change)}},
                "save_machine: the machine has a field out of range: " + c.fault);
    }
    // A project holding such a machine in its setup opens with the setup in error.
    ok("save_project", {{"path", savePath("plate")}});
    rewriteProjectDocument(savePath("plate"), savePath("tolerance"), [](Json& document) {
        documentObject(document, "Setup1")["params"]["machine"]["pathTolerance"] = 1e300;
    });
    ok("open_project", {{"path", savePath("tolerance")}});
    EXPECT_EQ(reportOf("Setup1")["error"],
              "The setup's machine can't be read: \"/pathTolerance\": 1e+300 is not a path tolerance from 0 "
              "to 10 mm.");
}

TEST_F(CamSafety, SlowToolpathsEndWithinTheCommandsTimeLimitAndChangeNothing)
{
    // A second plate with a pocket as deep as the parameter d: 0.2 mm, so two dozen fine pockets on
    // its floor are quick to make; 8 mm deep they take many times the one second they are given, even
    // on a fast machine.
    ok("set_parameter", {{"name", "d"}, {"expression", "0.2 mm"}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch4"}, {"x1", 100}, {"y1", 0}, {"x2", 180}, {"y2", 60}});
    ok("extrude", {{"sketch", "Sketch4"}, {"distance", 10}});
    ok("create_sketch", {{"on", "Body2/Extrude3.end"}});
    ok("add_rectangle", {{"sketch", "Sketch5"}, {"x1", -35}, {"y1", -25}, {"x2", 35}, {"y2", 25}});
    ok("extrude", {{"sketch", "Sketch5"}, {"distance", "-d"}, {"operation", "cut"}});
    ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body2"}});
    for (int i = 0; i < 24; ++i) {
        ok("add_operation", {{"setup", "Setup2"},
                             {"strategy", "pocket"},
                             {"library", "Shop"},
                             {"tool", 7},
                             {"geometry", "Body2/Extrude4.end"},
                             {"stepover", 0.2},
                             {"stepdown", 0.025}});
    }
    host.commandStack().setTimeLimit(std::chrono::seconds(1));
    const DocumentSnapshot before = takeSnapshot(host.document());
    const std::size_t steps = host.commandStack().undoSteps().size();
    const auto started = std::chrono::steady_clock::now();
    const Json result = call("set_parameter", {{"name", "d"}, {"expression", "8 mm"}});
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_TRUE(isError(result));
    EXPECT_EQ(text(result), "set_parameter took too long (more than 1 s): nothing was changed.");
    // The time the toolpaths were given, and taking the command back, not 48 toolpaths' worth.
    // (With room for a loaded machine.)
    EXPECT_LT(seconds, 15.0);
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    // With the time it needs the same change is made.
    host.commandStack().setTimeLimit(std::chrono::minutes(10));
    ok("set_parameter", {{"name", "d"}, {"expression", "0.5 mm"}});
}

}  // namespace
}  // namespace cad::test
