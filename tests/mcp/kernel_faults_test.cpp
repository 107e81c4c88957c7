// End to end, as a hostile client finds them: a kernel crash under a combine's clearance offset
// is the command's message (and a project holding that combine opens with it in error), angles
// too large for any turn are refused before any work, and a command that throws part-way is
// taken back and reported.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/box.h"
#include "core/features/deadline.h"
#include "core/features/shape_info.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/abandon_poll.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

class KernelFaults : public ModellingFixture {
protected:
    /// A plate with two tapped M6 holes 4 mm apart (their drill points overlapping), and a box
    /// round it: the tool and target of the combine whose clearance offset crashed the kernel.
    void drilledPlateInABox()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
        ok("create_sketch", {{"on", "Body1/Extrude1.end"}});
        ok("add_point", {{"sketch", "Sketch2"}, {"x", 10}, {"y", 10}});
        ok("hole", {{"sketch", "Sketch2"}, {"size", "M6"}, {"depth", 6}});
        ok("pattern_rectangular", {{"features", "Hole1"}, {"direction", "X"}, {"count", 2}, {"spacing", 4}});
        ok("create_box", {{"width", 100}, {"depth", 100}, {"height", 20}, {"x", -30}, {"y", -30}, {"z", -5}});
    }

    ScratchFolder scratch;
    const fs::path& folder = scratch.path();
};

TEST_F(KernelFaults, ACrashInTheClearanceOffsetIsTheCombinesMessage)
{
    drilledPlateInABox();
    const Json cut = {{"target", "Box1"}, {"tools", "Body1"}, {"operation", "cut"}, {"keep", true}};
    Json withClearance = cut;
    withClearance["clearance"] = 0.5;
    const std::string grow = "Combine1: The geometry kernel couldn't grow the tool by the clearance.";
    EXPECT_EQ(refused("combine", withClearance), grow);

    // The same clearance given to an existing combine by an edit.
    ok("combine", cut);
    EXPECT_EQ(refused("edit_combine", {{"feature", "Combine1"}, {"clearance", 0.5}}), grow);
    EXPECT_EQ(
        refused("edit_combine", {{"feature", "Combine1"}, {"clearance", 0.5}, {"axial_clearance", 0.2}}),
        "Combine1: The geometry kernel couldn't grow the tool by the clearances.");
    EXPECT_GT(reportOf("Box1").value("volume", 0.0), 0.0) << "the server still answers";
}

TEST_F(KernelFaults, AProjectWhoseCombineCrashedTheKernelOpensWithTheCombineInError)
{
    drilledPlateInABox();
    ok("combine", {{"target", "Box1"}, {"tools", "Body1"}, {"operation", "cut"}, {"keep", true}});
    const std::string good = (folder / "good.ksd").string();
    ok("save_project", {{"path", good}});

    // The same project with the clearance the kernel crashes on, as a file saved by a build that
    // accepted it.
    const std::string path = (folder / "poison.ksd").string();
    rewriteProjectDocument(good, path, [](Json& document) {
        documentObject(document, "Combine1")["params"]["clearance"] = 0.5;
    });

    ok("new_project", Json::object());
    for (int time = 0; time < 2; ++time) {
        EXPECT_EQ(ok("open_project", {{"path", path}}), "Opened " + path + ".");
        const Json combine = reportOf("Combine1");
        EXPECT_EQ(combine.value("error", std::string()),
                  "The geometry kernel couldn't grow the tool by the clearance.");
        EXPECT_GT(reportOf("Box1").value("volume", 0.0), 0.0);
    }
}

TEST_F(KernelFaults, AnglesBeyondAMillionDegreesAreRefusedBeforeAnyWork)
{
    ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    ok("make_component", {{"bodies", "Box1"}});
    const std::string range = "' must be from -1000000 to 1000000 degrees.";
    for (const double angle : {1e308, -1e308, 1e7, 1000000.5}) {
        SCOPED_TRACE(angle);
        refused("pattern_circular", {{"features", "Box1"}, {"axis", "Z"}, {"count", 3}, {"angle", angle}},
                "pattern_circular: 'angle" + range);
        refused("pattern_bodies",
                {{"bodies", "Box1"}, {"pattern", "circular"}, {"axis", "Z"}, {"angle", angle}},
                "pattern_bodies: 'angle" + range);
        refused("pattern_instances",
                {{"instances", "Component1:1"}, {"pattern", "circular"}, {"axis", "Z"}, {"angle", angle}},
                "pattern_instances: 'angle" + range);
        refused("add_instance", {{"component", "Component1"}, {"axis", "Z"}, {"angle", angle}},
                "add_instance: 'angle" + range);
        refused("move_instance", {{"instance", "Component1:1"}, {"axis", "Z"}, {"angle", angle}},
                "move_instance: 'angle" + range);
        refused("insert_canvas", {{"path", "/nonexistent.png"}, {"angle", angle}},
                "insert_canvas: 'angle" + range);
        for (const char* key : {"tilt", "turn"}) {
            refused("add_section", {{"references", "XY"}, {key, angle}},
                    "add_section: '" + std::string(key) + range);
        }
    }
    // A million degrees is still an angle; the placement it gives can be saved and measured.
    EXPECT_EQ(ok("add_instance", {{"component", "Component1"}, {"axis", "Z"}, {"angle", 1e6}}),
              "Added Component1:2.");
    EXPECT_FALSE(isError(call("measure", {{"first", "Component1:2"}})));
    ok("save_project", {{"path", (folder / "turned.ksd").string()}});
}

// ---- A command that throws part-way ----------------------------------------------------------

/// Adds a box body, then throws (or raises a memory fault inside the kernel guard) before it
/// finishes; its undo takes the box out again.
class HalfDoneCommand : public Command {
public:
    explicit HalfDoneCommand(CommandRecord record) : record_(std::move(record)) {}
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document& document) override
    {
        added_ = document
                     .addObject(std::make_unique<GeometryObject>(
                         document.uniqueName("Body"), geometry::makeBox({1, 2, 3, gp_Pnt()}).value()))
                     ->id();
        if (record_.name == "half_done_fault") std::raise(SIGSEGV);
        throw std::runtime_error("the disk is full");
    }
    void undo(Document& document) override { document.takeObject(added_); }

private:
    CommandRecord record_;
    ObjectId added_ = 0;
};

TEST(CommandThatThrows, IsTakenBackNotRecordedAndReportsTheFailure)
{
    CommandRegistry registry;
    for (const char* name : {"half_done", "half_done_fault"}) {
        registry.add(name, "Adds a box and fails part-way.",
                     [](const CommandRecord& record) -> Result<std::unique_ptr<Command>> {
                         return std::unique_ptr<Command>(std::make_unique<HalfDoneCommand>(record));
                     },
                     {});
    }
    TestMcpHost host(registry);
    mcp::RequestHandler handler(host, "1");
    const DocumentSnapshot before = takeSnapshot(host.document());
    const auto callTool = [&](const std::string& tool) {
        const Json message = {
            {"jsonrpc", "2.0"}, {"id", 1}, {"method", "tools/call"}, {"params", {{"name", tool}}}};
        return parseReplyLine(handler.handleLine(mcp::Line{message.dump()}));
    };
    const Json thrown = callTool("half_done");
    EXPECT_EQ(thrown["result"]["isError"], true) << thrown.dump();
    EXPECT_EQ(thrown["result"]["content"][0]["text"], "half_done failed: the disk is full");
    const Json fault = callTool("half_done_fault");
    EXPECT_EQ(fault["result"]["isError"], true) << fault.dump();
    EXPECT_EQ(fault["result"]["content"][0]["text"],
              "half_done_fault failed: the geometry kernel crashed inside (SIGSEGV)");
    // The command's time limit ended with it, fault or not: later commands get their own.
    EXPECT_FALSE(geometry::CommandDeadline::running().has_value());
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
    EXPECT_TRUE(host.document().nameCounters().empty()) << "the name Body1 is free again";
}

TEST_F(KernelFaults, EveryLongKernelStepStopsAtTheCommandsDeadline)
{
    ok("create_box", {{"width", 20}, {"depth", 20}, {"height", 20}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 40}, {"y1", 0}, {"x2", 60}, {"y2", 20}});
    ok("add_plane", {{"kind", "offset"}, {"references", "XY"}, {"distance", 15}});
    ok("create_sketch", {{"on", "Plane1"}});
    ok("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 42}, {"y1", 2}, {"x2", 58}, {"y2", 18}});
    ok("create_sketch", {{"plane", "XZ"}});
    ok("add_arc", {{"sketch", "Sketch3"},
                   {"cx", 0},
                   {"cy", 0},
                   {"radius", 30},
                   {"start_angle", 0},
                   {"sweep_angle", 90}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch4"}, {"x1", 25}, {"y1", -5}, {"x2", 35}, {"y2", 5}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_point", {{"sketch", "Sketch5"}, {"x", 10}, {"y", 10}});

    const struct {
        const char* tool;
        Json arguments;
    } steps[] = {
        {"fillet", {{"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.top)"}, {"radius", 1}}},
        {"chamfer", {{"body", "Box1"}, {"edges", "Edge(Box1.front, Box1.top)"}, {"distance", 1}}},
        {"shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1}}},
        {"loft", {{"sections", "Sketch1; Sketch2"}}},
        {"sweep", {{"sketch", "Sketch4"}, {"path", "Sketch3/Arc1"}}},
        {"hole", {{"sketch", "Sketch5"}, {"target", "Box1"}, {"diameter", 4}, {"through", true}}},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.tool);
        // A deadline already passed: the command's first long step gives up at once.
        const geometry::CommandDeadline spent(std::chrono::nanoseconds(-1));
        const std::string message = refused(step.tool, step.arguments);
        EXPECT_NE(message.find("took too long"), std::string::npos) << message;
    }
    // Without it, the same calls succeed.
    ok("fillet", steps[0].arguments);
    ok("loft", steps[3].arguments);
    ok("sweep", steps[4].arguments);
}

// Wherever the time runs out in an extruded cut of a grid of holes (the boolean, merging its
// faces, checking the result face by face, naming it), the command fails with the step's message
// and the document is as it was. The kernel runs serially so that every poll is on this thread.
TEST_F(KernelFaults, AnExtrudedCutStoppedAtAnyPollFailsAndChangesNothing)
{
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 40}});
    ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
    ok("create_sketch", {{"plane", "XY"}});
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            ok("add_circle",
               {{"sketch", "Sketch2"}, {"cx", 5 + 10 * i}, {"cy", 5 + 10 * j}, {"diameter", 4}});
        }
    }
    const Json cut = {{"sketch", "Sketch2"},
                      {"distance", 30},
                      {"extent", "symmetric"},
                      {"operation", "cut"},
                      {"target", "Body1"}};
    geometry::setKernelParallel(false);
    int polls = 0;
    {
        const AbandonFrom never(1 << 30);
        ok("extrude", cut);
        polls = never.polls;
    }
    ok("undo", Json::object());
    ASSERT_GT(polls, 40);
    std::vector<int> stops = {1, polls / 4, polls / 2};
    for (int from = polls - 40; from <= polls; ++from) stops.push_back(from);
    for (const int from : stops) {
        SCOPED_TRACE(from);
        const AbandonFrom abandon(from);
        const std::string message = refused("extrude", cut);
        EXPECT_NE(message.find("took too long"), std::string::npos) << message;
    }
    geometry::setKernelParallel(true);
    ok("extrude", cut);
    EXPECT_NEAR(reportOf("Body1")["volume"].get<double>(), 40.0 * 40 * 10 - 16 * 4 * std::acos(-1.0) * 10,
                1e-3);
}

// A point off the body among many is refused before any hole is built: under a deadline already
// passed, which would stop the first tool or boolean, the refusal names the point. A point just
// beside the body whose hole still reaches it is not refused.
TEST_F(KernelFaults, AHoleOffTheBodyAmongManyIsRefusedBeforeAnyHoleIsBuilt)
{
    ok("create_box", {{"width", 200}, {"depth", 200}, {"height", 10}, {"z", -10}});
    ok("create_sketch", {{"plane", "XY"}});
    for (int i = 0; i < 20; ++i) {
        for (int j = 0; j < 20; ++j) {
            ok("add_point", {{"sketch", "Sketch1"}, {"x", 5 + 10 * i}, {"y", 5 + 10 * j}});
        }
    }
    ok("add_point", {{"sketch", "Sketch1"}, {"x", 5}, {"y", 260}});
    const Json holes = {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 3}, {"through", true}};
    {
        const geometry::CommandDeadline spent(std::chrono::nanoseconds(-1));
        EXPECT_EQ(refused("hole", holes), "Point401 of Sketch1 is off the body: its hole would cut nothing.");
    }
    const struct {
        double x;
        double y;
        const char* kind;
        bool cuts;
    } edges[] = {
        {201.4, 100, "simple", true},  // the 1.5 mm radius reaches x = 200
        {201.6, 100, "simple", false},
        {203.0, 100, "counterbore", true},   // the counterbore's radius reaches it
        {-3.5, -3.5, "counterbore", false},  // beside a corner: the boxes overlap, the hole misses
    };
    ok("create_sketch", {{"plane", "XY"}});
    for (const auto& edge : edges) {
        SCOPED_TRACE(std::string(edge.kind) + " at " + std::to_string(edge.x));
        ok("add_point", {{"sketch", "Sketch2"}, {"x", edge.x}, {"y", edge.y}});
        Json hole = {
            {"sketch", "Sketch2"}, {"target", "Box1"}, {"diameter", 3}, {"depth", 5}, {"kind", edge.kind}};
        if (std::string(edge.kind) == "counterbore") {
            hole["counterbore_diameter"] = 8;
            hole["counterbore_depth"] = 2;
        }
        const std::string reply = edge.cuts ? ok("hole", hole) : refused("hole", hole);
        EXPECT_EQ(reply.find("off the body") == std::string::npos, edge.cuts) << reply;
        if (edge.cuts) ok("undo", Json::object());
        ok("delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Point1"}});
    }
}

}  // namespace
}  // namespace cad::test
