// hole and edit_hole: drilling sketch points into a box, editing the kind and sizes, the record
// they write back, undo and redo of the very same feature, and their refusals, which change
// nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/features/hole_feature.h"
#include "core/modelling_commands/hole_command.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

const double kBlock = 32000.0;
/// A through hole of the M6 normal clearance (6.6 mm) through the 20 mm block.
const double kClearanceHole = kBlock - 217.8 * std::numbers::pi;

::testing::AssertionResult nearHoleVolume(double expected, double actual)
{
    if (std::abs(actual - expected) <= 1e-6 * std::abs(expected)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "volume " << actual << ", expected " << expected;
}

/// Box1, 40 x 40 x 20 under the XY plane, and Sketch1 on XY with Point1 at its middle.
class Holes : public ModellingCommandTest {
protected:
    Holes()
    {
        run(rec("create_box", {{"width", 40.0}, {"depth", 40.0}, {"height", 20.0}, {"z", -20.0}}));
        run(rec("create_sketch", {{"plane", "XY"}}));
        run(rec("add_point", {{"sketch", "Sketch1"}, {"x", 20.0}, {"y", 20.0}}));
    }

    static CommandRecord hole(Arguments extra = {})
    {
        CommandRecord record = rec("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}});
        for (auto& [key, value] : extra) record.set(key, value);
        return record;
    }

    static CommandRecord editHole(Arguments extra)
    {
        CommandRecord record = rec("edit_hole", {{"feature", "Hole1"}});
        for (auto& [key, value] : extra) record.set(key, value);
        return record;
    }

    const ParamFeature* feature(const std::string& name = "Hole1")
    {
        return document.findAs<ParamFeature>(name);
    }

    /// The settings of Hole1.
    HoleSpec settings() { return holeSpecOf(feature()->params()); }
};

TEST_F(Holes, ThroughClearanceHoleThenCounterboreAndCountersink)
{
    const CommandRecord drill = hole({{"size", "M6"}, {"fit", "normal"}, {"through", true}});
    ASSERT_TRUE(runUndoRedo(stack, drill));
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("hole", {{"sketch", "Sketch1"},
                                                                     {"target", "Box1"},
                                                                     {"size", "M6"},
                                                                     {"fit", "normal"},
                                                                     {"through", true},
                                                                     {"name", "Hole1"}}));
    EXPECT_TRUE(nearHoleVolume(kClearanceHole, volume("Box1")));
    EXPECT_FALSE(body("Box1")->shape().names.element("Hole1.wall(Point1)").IsNull());
    EXPECT_EQ(body("Box1")->features(), std::vector<std::string>{"Hole1"});

    // Undo keeps the very feature; redo brings it back under its name and ID.
    const ParamFeature* made = feature();
    const ObjectId id = made->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(feature(), nullptr);
    EXPECT_TRUE(nearHoleVolume(kBlock, volume("Box1")));
    const CommandResult redone = stack.redo();
    ASSERT_TRUE(redone.ok);
    EXPECT_EQ(feature(), made);
    EXPECT_EQ(made->id(), id);

    const struct {
        const char* kind;
        double volume;
    } kinds[] = {
        // Counterbore 11 x 6.4 over the 6.6 drill.
        {"counterbore", kBlock - std::numbers::pi * (5.5 * 5.5 * 6.4 + 3.3 * 3.3 * 13.6)},
        // Countersink 13.44 x 90° meeting the drill at 3.42 deep.
        {"countersink",
         kBlock - std::numbers::pi *
                      (3.3 * 3.3 * 20 + (3.42 + 0.0) / 3.0 * (6.72 * 6.72 + 6.72 * 3.3 + 3.3 * 3.3) -
                       3.3 * 3.3 * 3.42)},
    };
    for (const auto& k : kinds) {
        SCOPED_TRACE(k.kind);
        const DocumentSnapshot before = takeSnapshot(document);
        EXPECT_EQ(stack.run(editHole({{"kind", k.kind}})).message, "Edited Hole1.");
        EXPECT_TRUE(nearHoleVolume(k.volume, volume("Box1")));
        EXPECT_EQ(settings().kind, k.kind);
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(sameState(before, takeSnapshot(document)));
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(nearHoleVolume(k.volume, volume("Box1")));
    }
    EXPECT_NEAR(volume("Box1"), 31152.612, 1e-3);
    EXPECT_EQ(feature(), made);
}

TEST_F(Holes, EditsChangeOnlyWhatTheyName)
{
    ASSERT_TRUE(stack.run(hole({{"size", "M6"}})).ok);
    // A diameter without a size replaces the size; with one, the size stays.
    ASSERT_TRUE(runUndoRedo(stack, editHole({{"diameter", 4.0}, {"depth", "12 mm"}})));
    EXPECT_EQ(settings().size, "");
    EXPECT_EQ(settings().diameter, 4.0);
    EXPECT_EQ(settings().depth, 12.0);
    ASSERT_TRUE(stack.run(editHole({{"diameter", 3.0}, {"size", "M8"}, {"tip_angle", 0}})).ok);
    EXPECT_EQ(settings().size, "M8");
    EXPECT_EQ(settings().diameter, 3.0);
    EXPECT_EQ(settings().tipAngle, 0.0);
    EXPECT_EQ(settings().depth, 12.0);
}

TEST_F(Holes, CountsPointsAndFindsTheBodyOfAFaceSketch)
{
    run(rec("create_sketch", {{"on", "Box1/Box1.top"}}));
    run(rec("add_point", {{"sketch", "Sketch2"}, {"x", 10.0}, {"y", 10.0}}));
    run(rec("add_point", {{"sketch", "Sketch2"}, {"x", -10.0}, {"y", 10.0}}));
    EXPECT_EQ(run(rec("hole", {{"sketch", "sketch2"}, {"diameter", 5.0}, {"name", "Holes"}})),
              "Made 2 holes in Box1 (Holes).");
    const ParamFeature* holes = feature("Holes");
    ASSERT_NE(holes, nullptr);
    EXPECT_EQ(holeSpecOf(holes->params()).sketch, "Sketch2");
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("hole", {{"sketch", "Sketch2"}, {"diameter", 5.0}, {"name", "Holes"}, {"target", "Box1"}}));
    // Listed points only.
    EXPECT_EQ(run(hole({{"diameter", 2.0}, {"points", "Sketch1/Point1"}})), "Made 1 hole in Box1 (Hole1).");
    EXPECT_EQ(settings().points, std::vector<std::string>{"Point1"});
}

TEST_F(Holes, HolesFollowTheirSketch)
{
    ASSERT_TRUE(stack.run(hole({{"diameter", 5.0}, {"depth", 4.0}, {"tip_angle", 0}})).ok);
    const double one = std::numbers::pi * 6.25 * 4.0;
    EXPECT_TRUE(nearHoleVolume(kBlock - one, volume("Box1")));
    run(rec("add_point", {{"sketch", "Sketch1"}, {"x", 10.0}, {"y", 10.0}}));
    EXPECT_TRUE(nearHoleVolume(kBlock - 2 * one, volume("Box1")));
    // A point moved off the block drills nothing there.
    run(rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Point2"}, {"x", 100.0}, {"y", 10.0}}));
    EXPECT_TRUE(nearHoleVolume(kBlock - one, volume("Box1")));
    EXPECT_TRUE(feature()->error().empty());
}

TEST_F(Holes, TappedHoleHasAMarking)
{
    ASSERT_TRUE(stack.run(hole({{"size", "M6"}})).ok);
    EXPECT_NEAR(kBlock - volume("Box1"), 206.181, 1e-3);
    const std::vector<CosmeticThread> markings = holeCosmeticThreads(document, *feature());
    ASSERT_EQ(markings.size(), 1u);
    EXPECT_EQ(markings[0].radius, 3.0);
    EXPECT_NEAR(markings[0].length, 10.0, 1e-9);
    EXPECT_EQ(markings[0].label, "M6");
}

TEST_F(Holes, RefusalsChangeNothing)
{
    ASSERT_TRUE(stack.run(hole({{"diameter", 5.0}})).ok);
    run(rec("create_sketch", {{"plane", "XZ"}, {"name", "Loose"}}));
    const char* const nameRule =
        "hole: 'name' can't contain '/', '@', ';' or control characters: references use the name.";
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {hole({{"diameter", 5.0}, {"tip_angle", "118"}}), "hole: 'tip_angle' must be a number."},
        {hole({{"diameter", 5.0}, {"through", 1}}), "hole: 'through' must be true or false."},
        // Every value is read; the first refused in reading order speaks.
        {hole({{"through", 1}, {"depth", "deep"}}), "hole: 'depth': There's no parameter 'deep'."},
        {hole({{"size", "M6x0.8"}}),
         "hole: 'M6x0.8' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC, #10-32 UNF)."},
        {hole({{"kind", "counterbore"}, {"diameter", 5.0}}),
         "hole: Give the counterbore's diameter and depth (or a thread size to take them from)."},
        {hole(), "hole: Give a hole diameter, or a thread size such as M6."},
        {rec("hole", {{"diameter", 5.0}}), "hole: missing string argument 'sketch'."},
        {hole({{"diameter", 5.0}, {"colour", "red"}}),
         "hole: unknown argument 'colour'. Expected one of: sketch, target, name, size, fit, diameter, kind, "
         "depth, "
         "through, tip_angle, counterbore_diameter, counterbore_depth, countersink_diameter, "
         "countersink_angle, "
         "thread_length, modeled, points, flip."},
        {hole({{"diameter", 5.0}, {"name", "a/b"}}), nameRule},
        {hole({{"diameter", 5.0}, {"name", "a;b"}}), nameRule},
        {hole({{"diameter", 5.0}, {"name", "a\nb"}}), nameRule},
        {hole({{"diameter", 5.0}, {"name", "box1"}}), "An object named 'box1' already exists."},
        {rec("hole", {{"sketch", "Loose"}, {"diameter", 5.0}}),
         "Holes need a body: give a target, or sketch on the body's face."},
        {hole({{"diameter", 5.0}, {"target", "Nope"}}), "No body named 'Nope' exists."},
        {rec("hole", {{"sketch", "Nope"}, {"diameter", 5.0}, {"target", "Box1"}}),
         "No sketch named 'Nope' exists."},
        {hole({{"diameter", 200.0}}), "Hole2: The cut removes the entire body."},
        {hole({{"diameter", 5.0}, {"tip_angle", 180}}),
         "Hole3: The drill point angle must be less than 180°."},
        {hole({{"size", "M6"}, {"kind", "counterbore"}, {"depth", 6.0}}),
         "Hole4: The counterbore must be shallower than the hole."},
        {hole({{"size", "M6"}, {"kind", "countersink"}, {"depth", 3.0}}),
         "Hole5: The countersink must be shallower than the hole."},
        {rec("edit_hole", {{"feature", "Hole1"}}), "edit_hole: nothing to change."},
        {rec("edit_hole", {{"depth", 5.0}}), "edit_hole: missing string argument 'feature'."},
        {rec("edit_hole", {{"feature", "Box1"}, {"depth", 5.0}}), "No hole named 'Box1' exists."},
        {editHole({{"tip_angle", "steep"}}), "edit_hole: 'tip_angle' must be a number."},
        {editHole({{"kind", "countersink"}}),
         "Give the countersink's diameter (or a thread size to take it from)."},
        {editHole({{"diameter", 200.0}}), "Hole1: The cut removes the entire body."},
        {editHole({{"tip_angle", 200}}), "Hole1: The drill point angle must be less than 180°."},
        // Holes have their own edit tool; edit_feature does not take them.
        {rec("edit_feature", {{"feature", "Hole1"}, {"distance", 3.0}}),
         "No extrude, fillet or chamfer named 'Hole1' exists."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toText());
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
    EXPECT_EQ(settings().diameter, 5.0);
    EXPECT_EQ(settings().tipAngle, 118.0);
}

}  // namespace
}  // namespace cad::test
