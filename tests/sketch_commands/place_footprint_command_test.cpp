// place_footprint: its arguments and record, the footprint found in the library ignoring case,
// the message, refusals that change nothing, and one undo step that a later change of the
// library does not touch.
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/project/footprint_library.h"
#include "core/sketch_commands/place_footprint_command.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

/// A document with Sketch1 and a library holding Switch (a horizontal line and a circle) and
/// Plate (a rectangle).
class PlaceFootprintTest : public SketchCommandTest {
protected:
    void SetUp() override
    {
        run(rec("create_sketch", {{"plane", "XY"}}));
        sketch::Footprint switchPart{
            "Switch",
            "",
            {{"Line1", sketch::Line{{-5, 0}, {5, 0}}}, {"Circle1", sketch::Circle{{0, 5}, 1}}},
            {}};
        Result<sketch::Constraint> horizontal = sketch::makeConstraint(
            sketch::ConstraintKind::Horizontal, {{"Line1", ""}}, std::nullopt, switchPart.entities);
        horizontal->id = "Horizontal1";
        switchPart.constraints = {*horizontal};
        ASSERT_TRUE(saveFootprint(folder(), switchPart, false).ok());
        const sketch::Footprint plate{"Plate", "", {{"Rectangle1", sketch::Rectangle{0, 0, 20, 10}}}, {}};
        ASSERT_TRUE(saveFootprint(folder(), plate, false).ok());
        const sketch::Footprint holes{"Holes", "", {{"Circle1", sketch::Circle{{3, 0}, 1}}}, {}};
        ASSERT_TRUE(saveFootprint(folder(), holes, false).ok());
    }

    fs::path folder() const { return data.path() / "footprints"; }

    std::vector<std::string> entityNames() const
    {
        std::vector<std::string> names;
        for (const sketch::Entity& entity : document.findAs<SketchObject>("Sketch1")->entities()) {
            names.push_back(entity.name);
        }
        return names;
    }

    ScratchFolder data;
    ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

TEST_F(PlaceFootprintTest, RefusalsChangeNothing)
{
    struct Case {
        std::vector<CommandRecord::Argument> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{{"sketch", "Sketch1"}}, "place_footprint: give the sketch and the footprint's name."},
        {{{"sketch", ""}, {"footprint", "Switch"}},
         "place_footprint: give the sketch and the footprint's name."},
        {{{"sketch", "Sketch1"}, {"footprint", 3.0}},
         "place_footprint: give the sketch and the footprint's name."},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"angle", "45"}},
         "place_footprint: 'angle' must be a number of degrees."},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"x", "far"}}, ""},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"size", 2.0}}, ""},
        {{{"sketch", "Sketch1"}, {"footprint", "nope"}}, "There's no footprint named 'nope'."},
        {{{"sketch", "Sketch9"}, {"footprint", "Switch"}}, "No sketch named 'Sketch9' exists."},
        {{{"sketch", "Sketch1"}, {"footprint", "Plate"}, {"angle", 45.0}},
         "'Plate' has a rectangle, which stays square to the sketch: turn it in 90\u00B0 steps (or draw the "
         "outline with lines to turn it freely)."},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, rec("place_footprint", c.arguments), c.message));
    }
}

TEST_F(PlaceFootprintTest, RecordHoldsMillimetresAndTheAngleOnlyWhenTurned)
{
    struct Case {
        std::vector<CommandRecord::Argument> arguments;
        CommandRecord record;
    };
    const Case cases[] = {
        {{{"sketch", "Sketch1"}, {"footprint", "switch"}, {"x", "1in"}},
         rec("place_footprint", {{"sketch", "Sketch1"}, {"footprint", "switch"}, {"x", 25.4}, {"y", 0.0}})},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"angle", std::int64_t{360}}},
         rec("place_footprint",
             {{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"x", 0.0}, {"y", 0.0}, {"angle", 360.0}})},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"angle", 0.0}},
         rec("place_footprint", {{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"x", 0.0}, {"y", 0.0}})},
    };
    for (const Case& c : cases) {
        Result<std::unique_ptr<Command>> made =
            makePlaceFootprintCommand(rec("place_footprint", c.arguments));
        ASSERT_TRUE(made.ok()) << made.error();
        EXPECT_EQ((*made)->record(), c.record);
    }
}

TEST_F(PlaceFootprintTest, PlacesAsOneUndoStepThatTheLibraryNoLongerAffects)
{
    const CommandRecord place = rec(
        "place_footprint", {{"sketch", "sketch1"}, {"footprint", "SWITCH"}, {"x", 10.0}, {"angle", 90.0}});
    ASSERT_TRUE(runUndoRedo(stack, place));
    EXPECT_EQ(entityNames(), (std::vector<std::string>{"Point1", "Line1", "Circle1"}));
    EXPECT_EQ(stack.lastUndo()->name, "place_footprint");

    // With the footprint gone from the library, undo and redo still give back the same copy.
    ASSERT_TRUE(deleteFootprint(folder(), "Switch").ok());
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(entityNames().empty());
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(entityNames(), (std::vector<std::string>{"Point1", "Line1", "Circle1"}));
}

TEST_F(PlaceFootprintTest, MessagesNameTheStoredFootprintAndWhatWasLeftOut)
{
    struct Case {
        std::vector<CommandRecord::Argument> arguments;
        std::string message;
    };
    const Case cases[] = {
        {{{"sketch", "Sketch1"}, {"footprint", "switch"}},
         "Placed 'Switch' in Sketch1; its reference point is Point1."},
        {{{"sketch", "Sketch1"}, {"footprint", "Switch"}, {"angle", 45.0}},
         "Placed 'Switch' in Sketch1; its reference point is Point2. 1 horizontal/vertical constraint(s) "
         "couldn't "
         "follow the angle and were left out."},
        {{{"sketch", "Sketch1"}, {"footprint", "holes"}, {"angle", 45.0}},
         "Placed 'Holes' in Sketch1; its reference point is Point3."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(rec("place_footprint", c.arguments)), c.message);
    }
}

}  // namespace
}  // namespace cad::test
