// End to end: an MCP client drills a box at a sketch point, turns the hole into a counterbore and a
// countersink, undoes and redoes each, taps and models threads, and threads shafts and tubes, with
// tools/call lines through the request handler and the test host, checking the document with the
// inspection tool; bad arguments are refused and change nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tests/mcp/modelling_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class HolesAndThreads : public ModellingFixture {
protected:
    double volume(const std::string& body) { return reportOf(body)["volume"].get<double>(); }

    bool hasFace(const std::string& body, const std::string& face)
    {
        const Json report = reportOf(body);
        for (const Json& name : report["faces"]) {
            if (name == face) return true;
        }
        return false;
    }

    /// A call that must be refused with its message, changing nothing.
    struct Refusal {
        const char* tool;
        Json arguments;
        std::string message;
    };

    template <std::size_t N>
    void expectRefusals(const Refusal (&cases)[N])
    {
        for (const Refusal& c : cases) {
            SCOPED_TRACE(c.arguments.dump());
            EXPECT_EQ(refused(c.tool, c.arguments), c.message);
        }
    }

    /// Box1 40 x 40 x 20 under the XY plane, Point1 at its middle on Sketch1 on XY.
    void drawBlock()
    {
        ok("create_box", {{"width", 40}, {"depth", 40}, {"height", 20}, {"z", -20}});
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_point", {{"sketch", "Sketch1"}, {"x", 20}, {"y", 20}});
    }
};

::testing::AssertionResult nearVolume(double expected, double actual)
{
    if (std::abs(actual - expected) <= 1e-6 * expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "volume " << actual << ", expected " << expected;
}

TEST_F(HolesAndThreads, ClearanceHoleBecomesCounterboreAndCountersink)
{
    drawBlock();
    EXPECT_EQ(
        ok("hole",
           {{"sketch", "Sketch1"}, {"target", "Box1"}, {"size", "M6"}, {"fit", "normal"}, {"through", true}}),
        "Made 1 hole in Box1 (Hole1).");
    const double through = 32000 - 217.8 * std::acos(-1.0);
    EXPECT_TRUE(nearVolume(through, volume("Box1")));
    EXPECT_TRUE(hasFace("Box1", "Hole1.wall(Point1)"));
    EXPECT_TRUE(reportOf("Box1")["valid"].get<bool>());
    EXPECT_EQ(refused("edit_hole", {{"feature", "Hole1"}, {"diameter", 200}}),
              "Hole1: The cut removes the entire body.");
    EXPECT_EQ(
        refused("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 200}, {"name", "Big"}}),
        "Big: The cut removes the entire body.");

    const struct {
        const char* kind;
        double volume;
    } kinds[] = {{"counterbore", 30926.505}, {"countersink", 31152.612}};
    double last = through;
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        EXPECT_EQ(ok("edit_hole", {{"feature", "Hole1"}, {"kind", k.kind}}), "Edited Hole1.");
        EXPECT_NEAR(volume("Box1"), k.volume, 1e-3);
        EXPECT_EQ(ok("undo", {}), "Undid edit_hole.");
        EXPECT_TRUE(nearVolume(last, volume("Box1")));
        ok("redo", {});
        EXPECT_NEAR(volume("Box1"), k.volume, 1e-3);
        last = volume("Box1");
    }
    // Undo of the hole itself, then redo: the same feature comes back.
    ok("undo", {});
    ok("undo", {});
    ok("undo", {});
    EXPECT_TRUE(reportOf("Hole1").is_null());
    EXPECT_TRUE(nearVolume(32000, volume("Box1")));
    ok("redo", {});
    EXPECT_TRUE(nearVolume(through, volume("Box1")));
    EXPECT_EQ(reportOf("Hole1")["type"], "Hole");
}

TEST_F(HolesAndThreads, TappedHolesCosmeticAndModelled)
{
    drawBlock();
    EXPECT_EQ(ok("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"size", "M6"}}),
              "Made 1 hole in Box1 (Hole1).");
    EXPECT_NEAR(32000 - volume("Box1"), 206.181, 1e-3);
    const Json markings = reportOf("Hole1")["markings"];
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0]["radius"], 3.0);
    EXPECT_NEAR(markings[0]["length"].get<double>(), 10.0, 1e-9);
    EXPECT_EQ(markings[0]["label"], "M6");

    EXPECT_EQ(ok("edit_hole", {{"feature", "Hole1"}, {"modeled", true}}), "Edited Hole1.");
    const Json body = reportOf("Box1");
    EXPECT_TRUE(body["valid"].get<bool>());
    EXPECT_TRUE(hasFace("Box1", "Hole1.thread(Point1)"));
    const auto removed = [](double diameter) {
        const double r = diameter / 2.0;
        const double pi = std::acos(-1.0);
        return pi * r * r * 10 + pi * r * r * (r / std::tan(59.0 * pi / 180.0)) / 3.0;
    };
    EXPECT_LT(body["volume"].get<double>(), 32000 - removed(4.917468));
    EXPECT_GT(body["volume"].get<double>(), 32000 - removed(6.0));
    EXPECT_TRUE(reportOf("Hole1")["markings"].empty());
}

TEST_F(HolesAndThreads, ThreadsOnShaftsAndTubes)
{
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 6}});
    ok("extrude", {{"sketch", "Sketch1"}, {"distance", 20}});
    EXPECT_EQ(ok("thread", {{"body", "Body1"}, {"face", "Extrude1.side.Circle1"}}),
              "Threaded Extrude1.side.Circle1 of Body1 (Thread1, cosmetic).");
    Json markings = reportOf("Thread1")["markings"];
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_NEAR(markings[0]["radius"].get<double>(), 2.3865655, 1e-7);
    EXPECT_EQ(markings[0]["label"], "M6");

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_circle", {{"sketch", "Sketch2"}, {"cx", 30}, {"cy", 0}, {"diameter", 9}});
    ok("extrude", {{"sketch", "Sketch2"}, {"distance", 20}});
    EXPECT_EQ(refused("thread", {{"body", "Body2"}, {"face", "Extrude2.side.Circle1"}, {"name", "Tap"}}),
              "Tap: No standard thread fits a 9 mm cylinder; give a size.");

    ok("create_sketch", {{"plane", "XY"}});
    ok("add_circle", {{"sketch", "Sketch3"}, {"cx", 60}, {"cy", 0}, {"diameter", 10}});
    ok("add_circle", {{"sketch", "Sketch3"}, {"cx", 60}, {"cy", 0}, {"diameter", 6}});
    ok("extrude", {{"sketch", "Sketch3"}, {"distance", 20}});
    EXPECT_EQ(ok("thread", {{"body", "Body3"}, {"face", "Body3/Extrude3.side.Circle1"}, {"name", "Outside"}}),
              "Threaded Extrude3.side.Circle1 of Body3 (Outside, cosmetic).");
    markings = reportOf("Outside")["markings"];
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0]["label"], "M10");
    EXPECT_NEAR(markings[0]["radius"].get<double>(), (10 - 1.226869 * 1.5) / 2, 1e-9);
}

TEST_F(HolesAndThreads, BadInputIsRefusedAndChangesNothing)
{
    drawBlock();
    ok("create_sketch", {{"plane", "XZ"}});
    ok("add_point", {{"sketch", "Sketch2"}, {"x", 5}, {"y", 5}});
    ok("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}});
    const char* const holeName =
        "hole: 'name' can't contain '/', '@', ';' or control characters: references use the name.";
    const Refusal cases[] = {
        {"hole",
         {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"tip_angle", "118"}},
         "hole: 'tip_angle' must be a number."},
        {"hole",
         {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"through", 1}},
         "hole: 'through' must be true or false."},
        {"edit_hole", {{"feature", "Hole1"}}, "edit_hole: nothing to change."},
        {"thread",
         {{"body", "Box1"}, {"face", "Box1.top"}, {"size", "M6x0.8"}},
         "thread: 'M6x0.8' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC)."},
        {"hole",
         {{"sketch", "Sketch2"}, {"diameter", 5}},
         "Holes need a body: give a target, or sketch on the body's face."},
        {"hole",
         {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"name", "HOLE1"}},
         "An object named 'HOLE1' already exists."},
        {"hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"name", "a/b"}}, holeName},
        {"hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}, {"name", "a;b"}}, holeName},
        {"thread",
         {{"body", "Box1"}, {"face", "Box1.top"}, {"name", "a\nb"}},
         "thread: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
    };
    expectRefusals(cases);
}

TEST_F(HolesAndThreads, RebuildFailuresNameTheFeatureAsEveryOtherFeatureDoes)
{
    drawBlock();
    ok("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 5}});
    ok("thread", {{"body", "Box1"}, {"face", "Hole1.wall(Point1)"}, {"size", "M6"}});
    const Refusal cases[] = {
        {"hole",
         {{"sketch", "Sketch1"},
          {"target", "Box1"},
          {"diameter", 5},
          {"points", "Point7"},
          {"name", "Drill"}},
         "Drill: Sketch1 has no point or circle 'Point7'."},
        {"edit_hole",
         {{"feature", "Hole1"}, {"points", "Point7"}},
         "Hole1: Sketch1 has no point or circle 'Point7'."},
        {"thread",
         {{"body", "Box1"}, {"face", "Box1.top"}, {"size", "M6"}, {"name", "Tap"}},
         "Tap: Box1.top isn't cylindrical; threads go on round faces."},
        {"edit_thread",
         {{"feature", "Thread1"}, {"size", "M20"}, {"modeled", true}},
         "Thread1: The thread's profile is too deep for its pitch."},
    };
    expectRefusals(cases);
    // The same rule as the other features' rebuild failures.
    EXPECT_EQ(refused("fillet", {{"body", "Box1"}, {"edges", "Edge99"}, {"radius", 1}, {"name", "Round"}}),
              "Round: Edge99 no longer exists: the geometry it was on has changed.");
}

}  // namespace
}  // namespace cad::test
