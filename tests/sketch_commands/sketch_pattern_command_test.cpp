// The sketch pattern commands: the factories' checks in order and their defaults, each kind's
// copies, the stored pattern records (ids, arguments as given, copies), remaking a pattern with
// changed arguments, and a pattern's record kept tidy when its copies are deleted.
#include "core/sketch_commands/sketch_pattern_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/sketch_commands/run_pattern.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using sketch::testing::near2d;
using test::circleEntity;
using test::lineEntity;
using test::rec;
using test::Refusal;
using test::storedConstraint;
using Names = std::vector<std::string>;

class SketchPatternCommandTest : public test::ConstraintCommandTest {
protected:
    SketchPatternCommandTest()
    {
        sketch1().setEntities({circleEntity("Circle1", 10, 0, 1), lineEntity("Line1", 0, 0, 20, 0),
                               lineEntity("Line2", 20, 0, 20, 20)});
    }

    Names names()
    {
        Names out;
        for (const sketch::Entity& entity : sketch1().entities()) {
            out.push_back(entity.name);
        }
        return out;
    }

    const sketch::Circle& circle(const std::string& name)
    {
        return std::get<sketch::Circle>(sketch1().findEntity(name)->geometry);
    }
};

TEST_F(SketchPatternCommandTest, TheFactoriesCheckArgumentsInOrder)
{
    std::string many;
    for (int i = 0; i <= 10000; ++i) {
        many += "Circle1;";
    }
    const char* counts = "sketch_pattern_rectangular: counts must be whole numbers from 1 to 1000.";
    const auto rectangular = [](std::vector<CommandRecord::Argument> arguments) {
        arguments.insert(arguments.begin(), {"sketch", "Sketch1"});
        return rec("sketch_pattern_rectangular", std::move(arguments));
    };
    const Refusal refusals[] = {
        {"unknown first", rec("sketch_pattern_circular", {{"spacing", 1.0}}),
         "sketch_pattern_circular: unknown argument 'spacing'. Expected one of: sketch, entities, count, "
         "angle, "
         "center."},
        {"no sketch", rec("sketch_pattern_path", {{"entities", "Circle1"}}),
         "sketch_pattern_path: missing 'sketch'."},
        {"sketch empty", rec("sketch_pattern_path", {{"sketch", ""}}),
         "sketch_pattern_path: missing 'sketch'."},
        {"no entities", rectangular({{"count", 0.0}}),
         "sketch_pattern_rectangular: say which entities, separated by ';'."},
        {"entities a number", rectangular({{"entities", 3.0}}),
         "sketch_pattern_rectangular: say which entities, separated by ';'."},
        {"too many", rectangular({{"entities", many}}),
         "sketch_pattern_rectangular: too many entities: give at most 10000."},
        {"count 0", rectangular({{"entities", "Circle1"}, {"count", std::int64_t{0}}}), counts},
        {"count 2.5", rectangular({{"entities", "Circle1"}, {"count", 2.5}}), counts},
        {"count 1001", rectangular({{"entities", "Circle1"}, {"count", std::int64_t{1001}}}), counts},
        {"count 2^40", rectangular({{"entities", "Circle1"}, {"count", std::int64_t{1} << 40}}), counts},
        {"count a text", rectangular({{"entities", "Circle1"}, {"count", "3"}}), counts},
        {"count a flag", rectangular({{"entities", "Circle1"}, {"count", true}}), counts},
        {"count NaN",
         rectangular({{"entities", "Circle1"}, {"count", std::numeric_limits<double>::quiet_NaN()}}), counts},
        {"count2 after count", rectangular({{"entities", "Circle1"}, {"count2", 0.5}, {"spacing", "x y"}}),
         counts},
        {"spacing", rectangular({{"entities", "Circle1"}, {"spacing", "abc"}, {"angle", "east"}}),
         "sketch_pattern_rectangular: 'spacing': There's no parameter 'abc'."},
        {"angle2", rectangular({{"entities", "Circle1"}, {"angle2", false}}),
         "sketch_pattern_rectangular: 'angle2' must be a number of degrees."},
        {"follow",
         rec("sketch_pattern_path", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"follow", "yes"}}),
         "sketch_pattern_path: 'follow' must be true or false."},
        {"no path",
         rec("sketch_pattern_path", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"path", " ;; "}}),
         "sketch_pattern_path: give the path's curves, separated by ';'."},
        {"edit without a pattern", rec("edit_sketch_pattern", {{"sketch", "Sketch1"}, {"count", 3.0}}),
         "edit_sketch_pattern: give the sketch and the pattern (e.g. \"Pattern1\")."},
        {"edit with an empty sketch", rec("edit_sketch_pattern", {{"sketch", ""}, {"pattern", "Pattern1"}}),
         "edit_sketch_pattern: give the sketch and the pattern (e.g. \"Pattern1\")."},
        {"edit with a stray argument",
         rec("edit_sketch_pattern", {{"sketch", "Sketch1"}, {"pattern", "P"}, {"x", 1.0}}),
         "edit_sketch_pattern: unknown argument 'x'. Expected one of: sketch, pattern, entities, count, "
         "spacing, "
         "angle, count2, spacing2, angle2, center, path, follow."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(SketchPatternCommandTest, SettingsTakeTheirDefaults)
{
    struct Case {
        const char* name;
        CommandRecord record;
        SketchPatternType type;
        SketchPatternSettings expected;
    };
    SketchPatternSettings rectangular;
    rectangular.entities = {"Circle1", "Line2"};
    SketchPatternSettings grid = rectangular;
    grid.count = 3;
    grid.count2 = 2;
    grid.spacing = 25.4;
    grid.angle = 45;
    SketchPatternSettings circular;
    circular.type = SketchPatternType::Circular;
    circular.entities = {"Circle1"};
    circular.angle = 360;
    SketchPatternSettings centred = circular;
    centred.center = "Circle1.center";
    centred.angle = -90;
    SketchPatternSettings path;
    path.type = SketchPatternType::Path;
    path.entities = {"Circle1"};
    path.path = {"Line1", "Line2"};
    path.spacing = 0;
    SketchPatternSettings spaced = path;
    spaced.spacing = 5;
    spaced.follow = false;
    const Case cases[] = {
        {"rectangular", rec("r", {{"sketch", "S"}, {"entities", " Sketch1/Circle1; ;Line2 "}}),
         SketchPatternType::Rectangular, rectangular},
        {"grid",
         rec("r", {{"sketch", "S"},
                   {"entities", "Circle1;Line2"},
                   {"count", 3.0},
                   {"count2", std::int64_t{2}},
                   {"spacing", "1in"},
                   {"angle", std::int64_t{45}}}),
         SketchPatternType::Rectangular, grid},
        {"circular", rec("c", {{"sketch", "S"}, {"entities", "Circle1"}, {"center", 3.0}}),
         SketchPatternType::Circular, circular},
        {"centred",
         rec("c", {{"sketch", "S"}, {"entities", "Circle1"}, {"center", "Circle1.center"}, {"angle", -90.0}}),
         SketchPatternType::Circular, centred},
        {"path", rec("p", {{"sketch", "S"}, {"entities", "Circle1"}, {"path", "Line1; Line2"}}),
         SketchPatternType::Path, path},
        {"spaced path",
         rec("p", {{"sketch", "S"},
                   {"entities", "Circle1"},
                   {"path", "Line1; Line2"},
                   {"spacing", 5.0},
                   {"follow", false}}),
         SketchPatternType::Path, spaced},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Result<std::unique_ptr<SketchPatternCommand>> made = makeSketchPatternCommand(c.record, c.type);
        ASSERT_TRUE(made.ok()) << made.error();
        const SketchPatternSettings& s = (*made)->settings();
        const SketchPatternSettings& e = c.expected;
        EXPECT_EQ(s.type, e.type);
        EXPECT_EQ(s.entities, e.entities);
        EXPECT_EQ(s.path, e.path);
        EXPECT_EQ(s.count, e.count);
        EXPECT_EQ(s.count2, e.count2);
        EXPECT_NEAR(s.spacing, e.spacing, 1e-12);
        EXPECT_EQ(s.spacing2, e.spacing2);
        EXPECT_EQ(s.angle, e.angle);
        EXPECT_EQ(s.angle2, e.angle2);
        EXPECT_EQ(s.center, e.center);
        EXPECT_EQ(s.follow, e.follow);
        EXPECT_EQ((*made)->record(), c.record);
    }
}

TEST_F(SketchPatternCommandTest, EachKindPlacesItsCopies)
{
    struct Case {
        const char* name;
        CommandRecord record;
        std::vector<std::pair<double, double>> centres;  ///< of Circle2, Circle3, ...
    };
    const Case cases[] = {
        {"row", rec("sketch_pattern_rectangular", {{"sketch", "S"}, {"entities", "Circle1"}}), {{20, 0}}},
        {"grid",
         rec("sketch_pattern_rectangular", {{"sketch", "S"},
                                            {"entities", "Circle1"},
                                            {"count", 3.0},
                                            {"count2", 2.0},
                                            {"spacing", -5.0},
                                            {"spacing2", 2.0}}),
         {{5, 0}, {0, 0}, {10, 2}, {5, 2}, {0, 2}}},
        {"second direction only",
         rec("sketch_pattern_rectangular",
             {{"sketch", "S"}, {"entities", "Circle1"}, {"count", 1.0}, {"count2", 2.0}, {"angle2", 180.0}}),
         {{0, 0}}},
        {"around the origin",
         rec("sketch_pattern_circular", {{"sketch", "S"}, {"entities", "Circle1"}, {"count", 4.0}}),
         {{0, 10}, {-10, 0}, {0, -10}}},
        {"around a point",
         rec("sketch_pattern_circular", {{"sketch", "S"},
                                         {"entities", "Circle1"},
                                         {"count", 3.0},
                                         {"angle", 180.0},
                                         {"center", "Line1.end"}}),
         {{20, -10}, {30, 0}}},
        {"along a path",
         rec("sketch_pattern_path", {{"sketch", "S"},
                                     {"entities", "Circle1"},
                                     {"path", "Line2; Line1"},
                                     {"count", 3.0},
                                     {"follow", false}}),
         {{30, 0}, {30, 20}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<sketch::EditResult> made =
            sketch::runPatternRecord(c.record, sketch1().entities(), sketch1().constraints());
        ASSERT_TRUE(made.ok()) << made.error();
        ASSERT_EQ(made->added.size(), c.centres.size());
        for (std::size_t i = 0; i < c.centres.size(); ++i) {
            const sketch::Entity* copy = sketch::findEntity(made->entities, "Circle" + std::to_string(i + 2));
            ASSERT_NE(copy, nullptr);
            EXPECT_TRUE(near2d(std::get<sketch::Circle>(copy->geometry).center, c.centres[i].first,
                               c.centres[i].second, 1e-7));
        }
    }
}

TEST_F(SketchPatternCommandTest, RunningRefusalsChangeNothing)
{
    std::vector<sketch::Entity> entities = sketch1().entities();
    entities.push_back(lineEntity("Line3", 50, 0, 60, 0));
    entities.back().construction = true;
    sketch1().setEntities(entities);
    const Refusal refusals[] = {
        {"one copy",
         rec("sketch_pattern_rectangular", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"count", 1.0}}),
         "A pattern needs at least two copies."},
        {"a line as centre",
         rec("sketch_pattern_circular",
             {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"center", "Line1"}}),
         "'Line1' isn't a point in the sketch."},
        {"an unknown centre",
         rec("sketch_pattern_circular", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"center", "."}}),
         "'.' isn't a point in the sketch."},
        {"unknown entity",
         rec("sketch_pattern_circular", {{"sketch", "Sketch1"}, {"entities", "Circle1;circle1"}}),
         "No entity named 'circle1'."},
        {"unknown path curve",
         rec("sketch_pattern_path",
             {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"path", "Line1;Line7"}}),
         "No entity named 'Line7'."},
        {"a gap in the path",
         rec("sketch_pattern_path",
             {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"path", "Line1;Line3"}}),
         "The path's curves don't join end to end in one chain."},
    };
    test::expectRefusals(stack, refusals);
    std::string names;
    for (int i = 0; i < 11; ++i) {
        names += "Circle1;";
    }
    EXPECT_TRUE(test::failsWithoutChange(
        stack,
        rec("sketch_pattern_path",
            {{"sketch", "Sketch1"}, {"entities", names}, {"path", "Line3"}, {"count", 1000.0}}),
        "That pattern would copy 10989 entities; a pattern may copy at most 10000."));
    // A construction line is a path like any other; the copy goes from the path's end nearer the circle.
    ASSERT_TRUE(test::runUndoRedo(
        stack,
        rec("sketch_pattern_path", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"path", "Line3"}})));
    EXPECT_TRUE(near2d(circle("Circle2").center, 20, 0));
}

TEST_F(SketchPatternCommandTest, PatternsAreRecordedUnderTheFirstFreeId)
{
    sketch1().setPatterns({{"Pattern1", "sketch_pattern_circular", {}, {"Line1"}},
                           {"Pattern3", "sketch_pattern_circular", {}, {"Line2"}}});
    const CommandRecord record =
        rec("sketch_pattern_rectangular",
            {{"entities", "Circle1"}, {"sketch", "Sketch1"}, {"spacing", "0.5in"}, {"count", 2.0}});
    ASSERT_TRUE(test::runUndoRedo(stack, record));
    ASSERT_EQ(sketch1().patterns().size(), 3u);
    const sketch::Pattern& made = sketch1().patterns().back();
    EXPECT_EQ(made, (sketch::Pattern{"Pattern2",
                                     "sketch_pattern_rectangular",
                                     {{"entities", "Circle1"}, {"spacing", "0.5in"}, {"count", 2.0}},
                                     {"Circle2"}}));
    EXPECT_TRUE(near2d(circle("Circle2").center, 22.7, 0));
}

TEST_F(SketchPatternCommandTest, EditingRemakesTheCopiesInPlaceOfTheOld)
{
    sketch1().setConstraints({storedConstraint("Horizontal1", ConstraintKind::Horizontal, {{"Line1", ""}})});
    stack.run(rec(
        "sketch_pattern_rectangular",
        {{"sketch", "Sketch1"}, {"entities", "Circle1;Line1"}, {"count", std::int64_t{3}}, {"angle", 90.0}}));
    ASSERT_EQ(names(), (Names{"Circle1", "Line1", "Line2", "Circle2", "Line3", "Circle3", "Line4"}));
    // Constraints on copies go with them; others stay.
    std::vector<sketch::Constraint> constraints = sketch1().constraints();
    constraints.push_back(storedConstraint("Horizontal2", ConstraintKind::Horizontal, {{"Line3", ""}}));
    constraints.push_back(
        storedConstraint("Equal1", ConstraintKind::Equal, {{"Circle1", ""}, {"Circle3", ""}}));
    sketch1().setConstraints(constraints);

    const CommandRecord edit =
        rec("edit_sketch_pattern",
            {{"sketch", "sketch1"}, {"pattern", "Pattern1"}, {"count", 2.0}, {"spacing", 4.0}});
    ASSERT_TRUE(test::runUndoRedo(stack, edit));
    EXPECT_EQ(names(), (Names{"Circle1", "Line1", "Line2", "Circle2", "Line3"}));
    EXPECT_TRUE(near2d(circle("Circle2").center, 10, 4));
    ASSERT_EQ(sketch1().constraints().size(), 1u);
    EXPECT_EQ(sketch1().constraints()[0].id, "Horizontal1");
    EXPECT_EQ(sketch1().patterns(),
              (std::vector<sketch::Pattern>{
                  {"Pattern1",
                   "sketch_pattern_rectangular",
                   {{"entities", "Circle1;Line1"}, {"count", 2.0}, {"angle", 90.0}, {"spacing", 4.0}},
                   {"Circle2", "Line3"}}}));

    // A refused remake changes nothing, nor does an unknown pattern or a stray argument.
    const Refusal refusals[] = {
        {"missing entity",
         rec("edit_sketch_pattern",
             {{"sketch", "Sketch1"}, {"pattern", "Pattern1"}, {"entities", "Circle9"}}),
         "No entity named 'Circle9'."},
        {"unknown pattern", rec("edit_sketch_pattern", {{"sketch", "Sketch1"}, {"pattern", "pattern1"}}),
         "No pattern named 'pattern1' in Sketch1."},
        {"argument of another kind",
         rec("edit_sketch_pattern", {{"sketch", "Sketch1"}, {"pattern", "Pattern1"}, {"center", "Origin"}}),
         "sketch_pattern_rectangular: unknown argument 'center'. Expected one of: sketch, entities, count, "
         "spacing, "
         "angle, count2, spacing2, angle2."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(SketchPatternCommandTest, DeletedCopiesLeaveThePatternAndAnEditCompletesIt)
{
    stack.run(
        rec("sketch_pattern_circular", {{"sketch", "Sketch1"}, {"entities", "Circle1"}, {"count", 3.0}}));
    ASSERT_TRUE(test::runUndoRedo(
        stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle2"}})));
    EXPECT_EQ(sketch1().patterns().front().copies, (Names{"Circle3"}));
    ASSERT_TRUE(test::runUndoRedo(
        stack, rec("edit_sketch_pattern", {{"sketch", "Sketch1"}, {"pattern", "Pattern1"}})));
    EXPECT_EQ(sketch1().patterns().front().copies, (Names{"Circle2", "Circle3"}));
    ASSERT_TRUE(test::runUndoRedo(
        stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle2"}})));
    ASSERT_TRUE(test::runUndoRedo(
        stack, rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle3"}})));
    EXPECT_TRUE(sketch1().patterns().empty());
}

TEST(PatternRecord, StoredArgumentsWithChangesInPlaceAndNewOnesLast)
{
    const sketch::Pattern pattern{"Pattern4",
                                  "sketch_pattern_circular",
                                  {{"entities", "Circle1"}, {"count", std::int64_t{3}}, {"center", "Point1"}},
                                  {"Circle2", "Circle3"}};
    const CommandRecord changes = rec(
        "edit_sketch_pattern", {{"pattern", "Pattern4"}, {"angle", 90.0}, {"sketch", "X"}, {"count", 5.0}});
    const Result<CommandRecord> merged = sketch::patternRecord(pattern, changes, "Sketch2");
    ASSERT_TRUE(merged.ok()) << merged.error();
    EXPECT_EQ(*merged, rec("sketch_pattern_circular", {{"sketch", "Sketch2"},
                                                       {"entities", "Circle1"},
                                                       {"count", 5.0},
                                                       {"center", "Point1"},
                                                       {"angle", 90.0}}));
}

}  // namespace
}  // namespace cad
