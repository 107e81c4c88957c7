// CAM setups and operations made, changed, undone and saved as an AI client does it: tool calls
// through the request handler over the test host, with a tool library of the test's own.
#include <array>
#include <cmath>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include <gp_Pnt.hxx>

#include "core/cam/cam_objects.h"
#include "core/cam/cam_params.h"
#include "core/cam/machine.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/tool_library.h"
#include "core/commands/object_names.h"
#include "core/document/entity_pins.h"
#include "tests/mcp/cam_fixture.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/command_checks.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

class CamOperations : public CamFixture {
protected:
    double lowestZ(const std::string& operation)
    {
        return reportOf(operation)["toolpath"]["lowestZ"].get<double>();
    }
    int updates(const std::string& name) { return reportOf(name)["updateCount"].get<int>(); }

    /// A 3 mm hole through the pocket's floor (model z 5), its wall Body1/Extrude3.side.Circle1.
    void cutHoleThroughTheFloor()
    {
        ok("create_sketch", {{"origin_x", 0},
                             {"origin_y", 0},
                             {"origin_z", 5},
                             {"normal_x", 0},
                             {"normal_y", 0},
                             {"normal_z", 1},
                             {"x_dir_x", 1},
                             {"x_dir_y", 0},
                             {"x_dir_z", 0}});
        ok("add_circle", {{"sketch", "Sketch3"}, {"cx", 12}, {"cy", 10}, {"radius", 1.5}});
        ok("extrude", {{"sketch", "Sketch3"}, {"distance", -5}, {"operation", "cut"}, {"target", "Body1"}});
    }
};

TEST_F(CamOperations, SetupAndPocketsRegenerateWithTheSetup)
{
    addSetupAndPocket();
    const Json setup = reportOf("Setup1");
    EXPECT_EQ(setup["error"], "");
    EXPECT_EQ(setup["params"]["bodies"], Json::array({"Body1"}));
    EXPECT_EQ(setup["params"]["stock_side"], 1.0);
    EXPECT_EQ(setup["params"]["stock_top"], 1.0);
    EXPECT_EQ(setup["params"]["origin_box"], "stock");
    EXPECT_EQ(setup["params"]["origin_point"], "top_front_left");
    EXPECT_EQ(setup["params"]["machine"]["id"], "generic-linuxcnc-mill");
    EXPECT_EQ(setup["output"]["stockMin"], Json::array({-1.0, -1.0, 0.0}));
    EXPECT_EQ(setup["output"]["stockMax"], Json::array({41.0, 21.0, 11.0}));
    EXPECT_EQ(setup["output"]["workZero"], Json::array({-1.0, -1.0, 11.0}));
    const auto* setupObject = host.document().findAs<CamSetup>("Setup1");
    EXPECT_EQ(setupObject->stockInWork(), (std::array<double, 6>{0, 0, -11, 42, 22, 0}));
    const gp_Pnt corner = gp_Pnt(42, 22, -11).Transformed(setupObject->workToModel());
    EXPECT_NEAR(corner.Distance(gp_Pnt(41, 21, 0)), 0.0, 1e-12);

    const Json pocket = reportOf("Pocket1");
    EXPECT_EQ(pocket["error"], "");
    EXPECT_EQ(pocket["params"]["setup"], "Setup1");
    EXPECT_EQ(pocket["params"]["geometry"], Json::array({"Body1/Extrude2.end"}));
    EXPECT_EQ(pocket["params"]["preset"], "");
    EXPECT_EQ(pocket["rpm"], 8000.0);
    const Json& path = pocket["toolpath"];
    EXPECT_GE(path["cutMin"][0].get<double>(), 9.0 - 1e-6);
    EXPECT_LE(path["cutMax"][0].get<double>(), 33.0 + 1e-6);
    EXPECT_GE(path["cutMin"][1].get<double>(), 9.0 - 1e-6);
    EXPECT_LE(path["cutMax"][1].get<double>(), 13.0 + 1e-6);
    EXPECT_NEAR(path["cutMin"][0].get<double>(), 9.0, 1e-3);  // the finishing pass follows the wall
    EXPECT_EQ(path["lowestZ"], -6.0);

    EXPECT_EQ(ok("add_operation", pocketArguments()), "Created Pocket2.");
    Json named = pocketArguments();
    named["name"] = "pocket1";
    refused("add_operation", named, "An object named 'pocket1' already exists.");

    const int before1 = updates("Pocket1");
    const int before2 = updates("Pocket2");
    const int setupBefore = updates("Setup1");
    EXPECT_EQ(ok("edit_setup", {{"setup", "Setup1"}, {"stock_top", 2}}), "Changed Setup1.");
    EXPECT_GT(updates("Setup1"), setupBefore);
    EXPECT_GT(updates("Pocket1"), before1);
    EXPECT_GT(updates("Pocket2"), before2);
    EXPECT_EQ(lowestZ("Pocket1"), -7.0);
    EXPECT_EQ(lowestZ("Pocket2"), -7.0);
    EXPECT_EQ(text(call("undo")), "Undid edit_setup.");
    EXPECT_EQ(lowestZ("Pocket1"), -6.0);
    EXPECT_EQ(reportOf("Setup1")["params"]["stock_top"], 1.0);
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(lowestZ("Pocket1"), -7.0);
    EXPECT_EQ(lowestZ("Pocket2"), -7.0);
}

// The operations that follow an edit of their setup pick the same floor once between them; each
// must still come out as it does evaluated alone, whatever it picked and whatever its strategy.
TEST_F(CamOperations, OperationsFollowingTheirSetupComeOutAsEvaluatedAlone)
{
    addSetupAndPocket();
    Json deeper = pocketArguments();
    deeper["stepdown"] = 2;
    EXPECT_EQ(ok("add_operation", deeper), "Created Pocket2.");
    Json top = pocketArguments();
    top["geometry"] = "Body1/Extrude1.end";  // the plate's top round the pocket's opening
    top["tool"] = 7;                         // 3 mm: the ring round the opening is 5 mm wide
    EXPECT_EQ(ok("add_operation", top), "Created Pocket3.");
    Json adaptive = pocketArguments();
    adaptive["strategy"] = "adaptive";
    EXPECT_EQ(ok("add_operation", adaptive), "Created Adaptive1.");
    EXPECT_EQ(ok("edit_setup", {{"setup", "Setup1"}, {"stock_top", 2}}), "Changed Setup1.");
    const Document& document = host.document();
    for (const char* name : {"Pocket1", "Pocket2", "Pocket3", "Adaptive1"}) {
        const auto* operation = document.findAs<CamOperation>(name);
        ASSERT_NE(operation, nullptr) << name;
        EXPECT_EQ(operation->error, "") << name;
        const PinnedResolution pinned(document, operation->entityPins());
        const auto alone = evaluateCamOperation(document, name, operation->params());
        ASSERT_TRUE(alone.ok()) << name << ": " << alone.error();
        EXPECT_FALSE(operation->output.toolpath.empty()) << name;
        EXPECT_TRUE(operation->output.toolpath == alone->output.toolpath) << name;
    }
    EXPECT_NE(document.findAs<CamOperation>("Pocket3")->output.toolpath,
              document.findAs<CamOperation>("Pocket1")->output.toolpath);
}

// An edit of the setup regenerates every operation of it, whatever its strategy: undo and redo
// give back exactly the states before and after (definitions, notes and toolpaths), and an edit
// the setup can't take changes nothing.
TEST_F(CamOperations, AnEditOfTheSetupGoesBackAndForthOverAllItsOperations)
{
    addSetupAndPocket();
    cutHoleThroughTheFloor();
    Json deeper = pocketArguments();
    deeper["stepdown"] = 2;
    EXPECT_EQ(ok("add_operation", deeper), "Created Pocket2.");
    Json adaptive = pocketArguments();
    adaptive["strategy"] = "adaptive";
    EXPECT_EQ(ok("add_operation", adaptive), "Created Adaptive1.");
    EXPECT_EQ(ok("add_operation", {{"strategy", "drilling"},
                                   {"library", "Shop"},
                                   {"tool", 7},
                                   {"geometry", "Body1/Extrude3.side.Circle1"}}),
              "Created Drilling1.");
    EXPECT_EQ(ok("add_operation", {{"setup", "Setup1"}, {"strategy", "stop"}, {"message", "Flip"}}),
              "Created Stop1.");
    CommandStack& stack = host.commandStack();
    EXPECT_TRUE(runUndoRedo(stack, CommandRecord("edit_setup").set("setup", "Setup1").set("stock_top", 2.0)));
    EXPECT_EQ(lowestZ("Pocket1"), -7.0);
    EXPECT_EQ(lowestZ("Adaptive1"), -7.0);
    EXPECT_TRUE(failsWithoutChange(
        stack, CommandRecord("edit_setup").set("setup", "Setup1").set("stock", "fixed_box"),
        "Setup1: A fixed stock box needs stock_x, stock_y and stock_z."));
}

TEST_F(CamOperations, DrillingFollowsTheOperationsBeforeIt)
{
    // A 3 mm hole through the pocket's floor (model z 5), drilled after the pocket: the drill's
    // travel is planned over the stock the pocket leaves, so a change to the pocket plans it again
    // and the pocket can't be deleted from under it.
    addSetupAndPocket();
    cutHoleThroughTheFloor();
    EXPECT_EQ(ok("add_operation", {{"strategy", "drilling"},
                                   {"library", "Shop"},
                                   {"tool", 7},
                                   {"geometry", "Body1/Extrude3.side.Circle1"}}),
              "Created Drilling1.");
    const int before = updates("Drilling1");
    EXPECT_EQ(ok("edit_operation", {{"operation", "Pocket1"}, {"allowance", 0.5}}), "Changed Pocket1.");
    EXPECT_GT(updates("Drilling1"), before);
    refused("delete_object", {{"object", "Pocket1"}},
            "Pocket1 is used by Drilling1; delete that first, or delete with its dependents.");
    EXPECT_EQ(text(call("undo")), "Undid edit_operation.");
    EXPECT_EQ(reportOf("Drilling1")["error"], "");
}

// What the operation form's worker finishes from: everything read of the document is copied when
// the operation is prepared, so that finished after the document has gone (its objects destroyed)
// each operation comes out as the document stores it, notes and planned-around operations too, and
// a failure the generator meets is still the same message.
TEST_F(CamOperations, APreparedOperationFinishesAfterItsDocumentHasGone)
{
    addSetupAndPocket();
    cutHoleThroughTheFloor();
    Json rest = pocketArguments();
    rest["tool"] = 7;
    rest["rest_from"] = "Pocket1";
    EXPECT_EQ(ok("add_operation", rest), "Created Pocket2.");
    Json adaptive = pocketArguments();
    adaptive["strategy"] = "adaptive";
    EXPECT_EQ(ok("add_operation", adaptive), "Created Adaptive1.");
    EXPECT_EQ(ok("add_operation", {{"strategy", "drilling"},
                                   {"library", "Shop"},
                                   {"tool", 7},
                                   {"cycle", "dwell"},
                                   {"geometry", "Body1/Extrude3.side.Circle1"}}),
              "Created Drilling1. No 'dwell' is given: the holes are drilled without a pause at the bottom.");
    EXPECT_EQ(ok("add_operation", {{"setup", "Setup1"}, {"strategy", "stop"}, {"message", "Flip"}}),
              "Created Stop1.");

    struct Kept {
        std::string name;
        cam::OperationOutput stored;
        std::vector<std::string> plannedAround;
        Result<cam::PreparedOperation> prepared;
    };
    std::vector<Kept> kept;
    const Document& document = host.document();
    for (const char* name : {"Pocket1", "Pocket2", "Adaptive1", "Drilling1", "Stop1"}) {
        const auto* operation = document.findAs<CamOperation>(name);
        ASSERT_NE(operation, nullptr) << name;
        ASSERT_EQ(operation->error, "") << name;
        const PinnedResolution pinned(document, operation->entityPins());
        kept.push_back({name, operation->output, operation->plannedAround,
                        prepareCamOperation(document, name, operation->params())});
        ASSERT_TRUE(kept.back().prepared.ok()) << name << ": " << kept.back().prepared.error();
    }
    EXPECT_EQ(kept[3].plannedAround, (std::vector<std::string>{"Pocket1", "Pocket2", "Adaptive1"}));
    // Resting from an operation of no tool fails in the generator, where the message is made.
    Json noTool = document.findAs<CamOperation>("Pocket2")->params();
    noTool["rest_from"] = "Stop1";
    const Result<cam::PreparedOperation> failing = prepareCamOperation(document, "Pocket3", noTool);
    ASSERT_TRUE(failing.ok()) << failing.error();

    ok("save_project", {{"path", savePath("prepared")}});
    ok("new_project", Json::object());
    ASSERT_EQ(host.document().findAs<CamOperation>("Pocket1"), nullptr);
    for (const Kept& k : kept) {
        const Result<cam::EvaluatedOperation> finished = finishCamOperation(k.prepared.value());
        ASSERT_TRUE(finished.ok()) << k.name << ": " << finished.error();
        EXPECT_FALSE(k.stored.toolpath.empty() && !k.stored.stop) << k.name;
        EXPECT_TRUE(finished->output.toolpath == k.stored.toolpath) << k.name;
        EXPECT_EQ(finished->output.warnings, k.stored.warnings) << k.name;
        EXPECT_EQ(finished->output.stop, k.stored.stop) << k.name;
        EXPECT_EQ(finished->output.clearance, k.stored.clearance) << k.name;
        EXPECT_EQ(finished->plannedAround, k.plannedAround) << k.name;
    }
    const Result<cam::EvaluatedOperation> withoutTool = finishCamOperation(failing.value());
    ASSERT_FALSE(withoutTool.ok());
    EXPECT_EQ(withoutTool.error(), "rest_from: Stop1 has no tool yet.");
}

TEST_F(CamOperations, ADwellCycleWithoutADwellDrillsAsThePlainCycleAndSaysSo)
{
    addSetupAndPocket();
    cutHoleThroughTheFloor();
    const Json hole = {{"strategy", "drilling"},
                       {"library", "Shop"},
                       {"tool", 7},
                       {"geometry", "Body1/Extrude3.side.Circle1"}};
    Json dwelling = hole;
    dwelling["cycle"] = "dwell";
    EXPECT_EQ(ok("add_operation", dwelling),
              "Created Drilling1. No 'dwell' is given: the holes are drilled without a pause at the bottom.");
    dwelling["cycle"] = "bore_dwell";
    EXPECT_EQ(ok("add_operation", dwelling),
              "Created Drilling2. No 'dwell' is given: the holes are bored without a pause at the bottom.");
    dwelling["cycle"] = "dwell";
    dwelling["dwell"] = 0.5;
    EXPECT_EQ(ok("add_operation", dwelling), "Created Drilling3.");
    const Json program = call("post_setup", {{"setup", "Setup1"}});
    const std::string code = Json::parse(text(program))["program"].get<std::string>();
    EXPECT_NE(code.find("G82 X"), std::string::npos);
    EXPECT_NE(code.find(" P0.5 "), std::string::npos);
    for (const char* word : {"G82", "G89"}) {
        std::size_t at = 0;
        while ((at = code.find(word, at)) != std::string::npos) {
            const std::size_t end = code.find('\n', at);
            EXPECT_NE(code.substr(at, end - at).find(" P"), std::string::npos) << code.substr(at, end - at);
            at = end;
        }
    }
    EXPECT_NE(code.find("G85 X"), std::string::npos);
}

TEST_F(CamOperations, UndoAndRedoOfAnAddKeepTheVeryObject)
{
    addSetupAndPocket();
    const Json pocket = reportOf("Pocket1");
    const DocumentSnapshot withPocket = takeSnapshot(host.document());
    EXPECT_FALSE(isError(call("undo")));
    EXPECT_EQ(reportOf("Pocket1"), nullptr);
    EXPECT_FALSE(isError(call("redo")));
    const Json back = reportOf("Pocket1");
    EXPECT_EQ(back["id"], pocket["id"]);
    EXPECT_EQ(back["updateCount"], pocket["updateCount"]);
    EXPECT_EQ(back["toolpath"], pocket["toolpath"]);
    EXPECT_TRUE(sameState(withPocket, takeSnapshot(host.document())));

    // An edit of the operation by its name in other letter case, undone and redone.
    EXPECT_EQ(ok("edit_operation", {{"operation", "POCKET1"}, {"bottom_offset", -1}}), "Changed Pocket1.");
    EXPECT_EQ(lowestZ("Pocket1"), -7.0);
    EXPECT_FALSE(isError(call("undo")));
    EXPECT_TRUE(sameState(withPocket, takeSnapshot(host.document())));
    EXPECT_FALSE(isError(call("redo")));
    EXPECT_EQ(lowestZ("Pocket1"), -7.0);
}

TEST_F(CamOperations, BadArgumentsAreRefusedWithoutChange)
{
    std::string machines;
    for (const cam::Machine& machine : cam::builtInMachines()) {
        machines += (machines.empty() ? "" : ", ") + machine.id;
    }
    refused("add_setup", {{"machine", "nope"}, {"bodies", "Body1"}},
            "add_setup: no machine 'nope' (there are: " + machines + ").");
    refused("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body9"}},
            "No body named 'Body9'.");
    refused("add_operation", {{"strategy", "pocket"}, {"library", "Shop"}, {"tool", 5}},
            "Add a setup first (add_setup).");
    for (const char* name : {"a/b", "a;b"}) {
        const Result<void> check = checkNewObjectName("add_setup", "name", name);
        ASSERT_FALSE(check.ok());
        refused("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}, {"name", name}},
                check.error());
    }
    addSetupAndPocket();
    const auto withPocket = [](Json extra) {
        Json arguments = pocketArguments();
        arguments.update(extra);
        return arguments;
    };
    struct Case {
        Json arguments;
        std::string message;
    };
    const Case cases[] = {
        {{{"strategy", "pocket"}}, "add_operation: give the 'library' and 'tool'."},
        {withPocket({{"finish_passes", 2.5}}), "add_operation: 'finish_passes' must be a whole number."},
        {withPocket({{"finish_passes", 4294967301.0}}),
         "add_operation: 'finish_passes' must be a whole number."},
        {withPocket({{"side", "Outside"}}), "add_operation: 'side' must be one of outside, inside, on."},
        {withPocket({{"top_from", "Stock_top"}}),
         "add_operation: 'top_from' must be one of stock_top, stock_bottom, model_top, model_bottom, "
         "selection, "
         "work."},
        {withPocket({{"tool", 1e12}}), "add_operation: Shop has no tool T1000000000000."},
        {withPocket({{"tool", 4294967301LL}}), "add_operation: Shop has no tool T4294967301."},
        {withPocket({{"tool", "99999999999999999999"}}),
         "add_operation: Shop has no tool T99999999999999999999."},
        {withPocket({{"library", "Nowhere"}}), "add_operation: no tool library 'Nowhere' (there are: Shop)."},
        {withPocket({{"library", "/etc/passwd"}}),
         "add_operation: no tool library '/etc/passwd' (there are: Shop)."},
        {withPocket({{"rest_from", "Pocket2"}, {"name", "Pocket2"}}),
         "rest_from: Pocket2 would depend on itself."},
        {withPocket({{"name", "Rest"}, {"rest_from", "Nothing"}}),
         "rest_from: no operation named 'Nothing'."},
        {withPocket({{"rpm", "NaN"}}), ""},
        {withPocket({{"strategy", "facing"}, {"stepover", 7}}), "The stepover is wider than the tool."},
        {withPocket({{"geometry", "Body1/Extrude1.end; Body1/Extrude2.end"}}),
         "Pocket: pick floors at one depth (one operation each)."},
        {withPocket({{"geometry", ""}}), "Pick the pocket's floor, a closed region, or its outline."},
    };
    for (const Case& c : cases) {
        if (c.message.empty()) {
            refused("add_operation", c.arguments);
        } else {
            refused("add_operation", c.arguments, c.message);
        }
    }
    // A chain of rest_from back to the operation edited is a cycle too.
    ok("add_operation", withPocket({{"name", "Second"}, {"tool", 7}, {"rest_from", "Pocket1"}}));
    refused("edit_operation", {{"operation", "Pocket1"}, {"rest_from", "Second"}},
            "Pocket1: rest_from: Pocket1 would depend on itself.");
    refused("edit_setup", {{"setup", "Setup1"}, {"stock_top", -1}},
            "Setup1: Stock allowances can't be negative.");
    refused(
        "edit_operation", {{"operation", "Nothing"}, {"stock_top", 1}},
        "edit_operation: unknown argument 'stock_top'. Expected one of: " +
            [] {
                std::string names;
                for (const ParamSpec& param : camOperationParams(true)) {
                    names += (names.empty() ? "" : ", ") + param.name;
                }
                return names;
            }() +
            ".");

    // A program stop needs no tool.
    EXPECT_EQ(
        ok("add_operation", {{"strategy", "stop"}, {"message", "Flip the part"}, {"optional_stop", true}}),
        "Created Stop1.");
    EXPECT_EQ(reportOf("Stop1")["error"], "");

    ok("add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}});
    Json noSetup = pocketArguments();
    refused("add_operation", noSetup, "Say which setup the operation belongs to ('setup').");
}

TEST_F(CamOperations, FacingAndOutlineStrategiesMakeTheirToolpaths)
{
    addSetupAndPocket();
    const auto tool = [](Json arguments) {
        arguments.update({{"library", "Shop"}, {"tool", 5}});
        return arguments;
    };
    // Facing takes the stock's outline (42 x 22) and goes down to the model's top, 1 below the stock's.
    EXPECT_EQ(ok("add_operation", tool({{"strategy", "facing"}})), "Created Facing1.");
    EXPECT_EQ(lowestZ("Facing1"), -1.0);
    const Json faced = reportOf("Facing1")["toolpath"];
    // The tool's centre goes up to its radius (3) past the stock's edge.
    EXPECT_GE(faced["cutMin"][0].get<double>(), -3.0 - 1e-6);
    EXPECT_LE(faced["cutMin"][0].get<double>(), 0.0);
    EXPECT_LE(faced["cutMax"][1].get<double>(), 25.0 + 1e-6);
    EXPECT_GE(faced["cutMax"][1].get<double>(), 22.0);
    // A contour of the plate's top outline with the control offsetting the tool: the note comes back.
    EXPECT_EQ(
        ok("add_operation",
           tool({{"strategy", "contour"}, {"geometry", "Body1/Extrude1.end"}, {"compensation", "control"}})),
        "Created Contour1. Compensation in the control: the path shown is the wall itself; the machine "
        "offsets it by the tool table's radius.");
    const Json walled = reportOf("Contour1")["toolpath"];
    // The wall itself (work x 1 to 41, y 1 to 21: the stock's side is 1), with leads 3.3 mm long
    // square to it.
    EXPECT_NEAR(walled["cutMax"][0].get<double>(), 41.0, 1e-6);
    EXPECT_NEAR(walled["cutMin"][1].get<double>(), 1.0 - 3.3, 1e-6);  // in and out at the corner (1, 1)
    EXPECT_NEAR(walled["cutMax"][1].get<double>(), 21.0, 1e-6);
    EXPECT_NEAR(walled["cutMin"][0].get<double>(), 1.0 - 3.3, 1e-6);
    EXPECT_EQ(walled["lowestZ"], -11.0);
    // A flat end mill can't chamfer; a trace follows the pocket's rim down to the selection's bottom.
    refused("add_operation", tool({{"strategy", "chamfer"}, {"geometry", "Body1/Extrude1.end"}}),
            "6 mm flat end mill has no point angle: chamfer with a chamfer mill, spot drill or V-bit.");
    EXPECT_EQ(ok("add_operation",
                 tool({{"strategy", "trace"}, {"geometry", "Body1/Extrude2.end"}, {"depth", 0.5}})),
              "Created Trace1.");
    EXPECT_EQ(lowestZ("Trace1"), -6.5);
    // Adaptive on the pocket's floor with chip thinning: 800 × 1/√0.51.
    const std::string adaptive =
        ok("add_operation",
           tool({{"strategy", "adaptive"}, {"geometry", "Body1/Extrude2.end"}, {"chip_thinning", true}}));
    EXPECT_EQ(adaptive, "Created Adaptive1. Feed raised from 800 to 1120 mm/min for chip thinning.");
    EXPECT_EQ(lowestZ("Adaptive1"), -6.0);
}

TEST_F(CamOperations, SavedAndReopenedTheSame)
{
    addSetupAndPocket();
    ok("add_operation", {{"strategy", "pocket"},
                         {"library", "Shop"},
                         {"tool", "3 mm"},
                         {"geometry", "Body1/Extrude2.end"},
                         {"stepover", "0.05in"},
                         {"rest_from", "Pocket1"}});
    const auto params = [this](const std::string& name) {
        return dynamic_cast<const DefinitionObject*>(host.document().objectNamed(name))->params().dump();
    };
    const auto toolpath = [this](const std::string& name) {
        return dynamic_cast<const CamOperation*>(host.document().objectNamed(name))->output.toolpath;
    };
    const std::string setup = params("Setup1");
    const std::string pocket = params("Pocket1");
    const std::string rest = params("Pocket2");
    EXPECT_NEAR(Json::parse(rest)["stepover"].get<double>(), 1.27, 1e-12);
    const cam::Toolpath pocketPath = toolpath("Pocket1");
    const cam::Toolpath restPath = toolpath("Pocket2");
    ASSERT_FALSE(restPath.empty());
    ok("save_project", {{"path", savePath("plate")}});
    ok("new_project", Json::object());
    ok("open_project", {{"path", savePath("plate")}});
    EXPECT_EQ(params("Setup1"), setup);
    EXPECT_EQ(params("Pocket1"), pocket);
    EXPECT_EQ(params("Pocket2"), rest);
    EXPECT_EQ(toolpath("Pocket1"), pocketPath);
    EXPECT_EQ(toolpath("Pocket2"), restPath);
}

TEST_F(CamOperations, DamagedCopiesInAProjectOpenAsErrors)
{
    addSetupAndPocket();
    ok("add_operation", pocketArguments());
    ok("add_operation", pocketArguments());
    ok("save_project", {{"path", savePath("plate")}});
    rewriteProjectDocument(savePath("plate"), savePath("damaged"), [](Json& document) {
        documentObject(document, "Pocket1")["params"]["tool"]["number"] = "3";
        // A stored cycle of rest machining, and a height name only a file can hold.
        documentObject(document, "Pocket2")["params"]["rest_from"] = "Pocket2";
        documentObject(document, "Pocket3")["params"]["top_from"] = "Stock_top";
    });
    ok("open_project", {{"path", savePath("damaged")}});
    const Json first = reportOf("Pocket1");
    EXPECT_EQ(first["error"].get<std::string>().rfind("The operation's tool can't be read: ", 0), 0u)
        << first["error"];
    EXPECT_EQ(first["toolpath"]["steps"], 0);
    EXPECT_EQ(reportOf("Pocket2")["error"], "rest_from: Pocket2 would depend on itself.");
    EXPECT_EQ(reportOf("Pocket3")["error"], "Top: unknown height 'Stock_top'.");
    EXPECT_EQ(reportOf("Pocket3")["notes"], Json::array());

    rewriteProjectDocument(savePath("plate"), savePath("machine"), [](Json& document) {
        documentObject(document, "Setup1")["params"]["machine"]["spindleRanges"] = "fast";
    });
    ok("open_project", {{"path", savePath("machine")}});
    EXPECT_EQ(reportOf("Setup1")["error"].get<std::string>().rfind("The setup's machine can't be read: ", 0),
              0u);
    EXPECT_EQ(reportOf("Pocket1")["error"].get<std::string>().rfind("Setup1: The setup's machine", 0), 0u);
}

}  // namespace
}  // namespace cad::test
