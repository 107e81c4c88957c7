// create_box: its arguments, the body it adds with faces named by side, its record, and undo and
// redo of the same body.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/modelling_commands/create_box_command.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

using CreateBox = ModellingCommandTest;

CommandRecord box(std::vector<CommandRecord::Argument> extra = {})
{
    CommandRecord record = rec("create_box", {{"width", 10.0}, {"depth", 20.0}, {"height", 30.0}});
    for (auto& [key, value] : extra) {
        record.set(key, value);
    }
    return record;
}

TEST_F(CreateBox, AddsABodyWithFacesNamedBySide)
{
    ASSERT_TRUE(runUndoRedo(stack, box({{"x", 5.0}})));
    const GeometryObject* created = body("Box1");
    ASSERT_NE(created, nullptr);
    EXPECT_TRUE(created->features().empty());
    EXPECT_TRUE(created->hasBaseShape());
    const geometry::BoundingBox bounds = geometry::boundingBox(created->shape().shape);
    EXPECT_NEAR(bounds.xmin, 5.0, 1e-9);
    EXPECT_NEAR(bounds.xmax, 15.0, 1e-9);
    EXPECT_NEAR(bounds.ymax, 20.0, 1e-9);
    EXPECT_NEAR(bounds.zmax, 30.0, 1e-9);
    EXPECT_FALSE(created->shape().names.element("Box1.top").IsNull());
    EXPECT_FALSE(created->shape().names.element("Box1.left").IsNull());
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              box({{"x", 5.0}, {"y", 0.0}, {"z", 0.0}, {"name", "Box1"}}));
}

TEST_F(CreateBox, SuccessiveBoxesCountOnAndRedoKeepsTheBody)
{
    EXPECT_EQ(stack.run(box()).message, "Created Box1.");
    EXPECT_EQ(stack.run(box({{"name", "Lid"}})).message, "Created Lid.");
    EXPECT_EQ(stack.run(box()).message, "Created Box2.");
    const ObjectId id = body("Box2")->id();
    const GeometryObject* before = body("Box2");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Box2"), nullptr);
    EXPECT_TRUE(stack.redo().ok);
    EXPECT_EQ(body("Box2"), before);
    EXPECT_EQ(body("Box2")->id(), id);
}

TEST_F(CreateBox, RecordWritesTheCornerOnlyAwayFromTheOrigin)
{
    const struct {
        std::vector<CommandRecord::Argument> given;
        CommandRecord written;
    } cases[] = {
        {{{"x", 0.0}}, box({{"name", "Box1"}})},
        {{{"y", std::int64_t{5}}}, box({{"x", 0.0}, {"y", 5.0}, {"z", 0.0}, {"name", "Box1"}})},
        {{{"width", "1 cm"}, {"name", "B"}}, box({{"name", "B"}})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written.toText());
        Result<std::unique_ptr<Command>> command = registry.create(box(c.given));
        ASSERT_TRUE(command.ok()) << command.error();
        Document fresh;
        ASSERT_TRUE((*command)->execute(fresh).ok);
        EXPECT_EQ((*command)->record(), c.written);
    }
}

TEST_F(CreateBox, RefusesBadArgumentsWithoutChange)
{
    run(box({{"name", "Taken"}}));
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        {box({{"colour", "red"}}),
         "create_box: unknown argument 'colour'. Expected one of: width, depth, height, x, y, z, name."},
        {rec("create_box", {{"depth", 1.0}, {"height", 1.0}}),
         "create_box: missing length argument 'width'."},
        {rec("create_box", {{"width", 1.0}, {"height", 1.0}}),
         "create_box: missing length argument 'depth'."},
        {box({{"height", true}}), "create_box: 'height' must be a length."},
        {box({{"z", true}}), "create_box: 'z' must be a length."},
        {box({{"name", ""}}), "create_box: argument 'name' must be a non-empty string."},
        {box({{"name", std::int64_t{3}}}), "create_box: argument 'name' must be a non-empty string."},
        {box({{"name", "TAKEN"}}), "An object named 'TAKEN' already exists."},
        // The name passes the check every new object's name passes.
        {box({{"name", "Taken/Taken.top"}}),
         "create_box: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {box({{"name", "Origin"}}), "create_box: 'Origin' is the name of a datum; pick another name."},
        // Beyond the model's range a corner swallows the box's extent: at x = 1e16 a 1 mm box has
        // no volume.
        {box({{"x", 1e16}}),
         "create_box: 'x' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 km), "
         "where the model keeps its precision."},
        {box({{"width", "20000 m"}}),
         "create_box: 'width' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 "
         "km), "
         "where the model keeps its precision."},
        {box({{"width", 0.0}}),
         "Box dimensions must all be greater than zero (got width=0.000000, depth=20.000000, "
         "height=30.000000)."},
        {box({{"depth", -5.0}}),
         "Box dimensions must all be greater than zero (got width=10.000000, depth=-5.000000, "
         "height=30.000000)."},
        {box({{"height", 1e-8}}),
         "Box dimensions must all be greater than zero (got width=10.000000, depth=20.000000, "
         "height=0.000000)."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
    // A refused box generates no name: the next one is still Box1.
    EXPECT_EQ(stack.run(box()).message, "Created Box1.");
    // At the edge of the range a box is still a valid solid.
    ASSERT_TRUE(runUndoRedo(stack, box({{"x", -1e7}, {"y", "10000 m"}, {"width", 1e-6}})));
    EXPECT_TRUE(geometry::isValidShape(body("Box2")->shape().shape));
}

}  // namespace
}  // namespace cad::test
