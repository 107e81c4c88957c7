// edit_constraint, delete_constraint and move_dimension through the registry and the stack.
#include "core/sketch_commands/constraint_commands.h"

#include <gtest/gtest.h>

#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::testing::near2d;
using test::rec;

/// Three points held in a triangle by three distances, a horizontal line and an angle.
class ConstraintCommandsTest : public test::ConstraintCommandTest {
protected:
    ConstraintCommandsTest()
    {
        sketch1().setEntities({test::pointEntity("Point1", 0, 0), test::pointEntity("Point2", 10, 0),
                               test::pointEntity("Point3", 5, 8), test::lineEntity("Line1", 20, 0, 30, 0),
                               test::lineEntity("Line2", 20, 0, 30, 10)});
        add("distance", "Point1", "Point2", 10.0);
        add("distance", "Point2", "Point3", 10.0);
        add("distance", "Point1", "Point3", 15.0);
        add("horizontal", "Line1");
        add("angle", "Line1", "Line2", 45.0);
        stack.clear();
    }

    void add(const char* type, const char* a, const char* b = nullptr, std::optional<double> value = {})
    {
        CommandRecord record = rec("add_constraint", {{"sketch", "Sketch1"}, {"type", type}, {"a", a}});
        if (b != nullptr) {
            record.set("b", b);
        }
        if (value) {
            record.set("value", *value);
        }
        run(record);
    }

    static CommandRecord edit(const char* id, CommandValue value)
    {
        return rec("edit_constraint",
                   {{"sketch", "Sketch1"}, {"constraint", id}, {"value", std::move(value)}});
    }

    double gap(const char* a, const char* b)
    {
        const auto at = [this](const char* name) {
            return std::get<sketch::Point>(sketch1().findEntity(name)->geometry).position;
        };
        return at(a).Distance(at(b));
    }

    const sketch::Constraint& constraint(const char* id) { return *sketch1().findConstraint(id); }
};

TEST_F(ConstraintCommandsTest, EditingADimensionResolvesTheSketch)
{
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Distance3", 12.0)));
    EXPECT_NEAR(gap("Point1", "Point3"), 12.0, 1e-6);
    EXPECT_NEAR(gap("Point1", "Point2"), 10.0, 1e-6);
    EXPECT_EQ(stack.undoSteps().back().records.front(), edit("Distance3", 12.0));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(run(edit("Distance3", 12.0)), "Changed Distance3.");
}

TEST_F(ConstraintCommandsTest, EditRefusals)
{
    const test::Refusal refusals[] = {
        {"zero length", edit("Distance1", 0.0), "A dimension must be greater than zero."},
        {"negative text", edit("Distance1", "-2"), "A dimension must be greater than zero."},
        {"angle above 180", edit("Angle1", 180.5),
         "An angle must be more than 0\xC2\xB0 and at most 180\xC2\xB0."},
        {"angle of 0", edit("Angle1", 0.0), "An angle must be more than 0\xC2\xB0 and at most 180\xC2\xB0."},
        {"a flag", edit("Distance1", true), "edit_constraint: missing argument 'value'."},
        {"no value", rec("edit_constraint", {{"sketch", "Sketch1"}, {"constraint", "Distance1"}}),
         "edit_constraint: missing argument 'value'."},
        {"no constraint", rec("edit_constraint", {{"sketch", "Sketch1"}, {"value", 3.0}}),
         "edit_constraint: missing string argument 'constraint'."},
        {"unknown argument", rec("edit_constraint", {{"sketch", "Sketch1"}, {"id", "Distance1"}}),
         "edit_constraint: unknown argument 'id'. Expected one of: sketch, constraint, value."},
        {"id in other case", edit("distance1", 3.0), "Sketch1 has no constraint named 'distance1'."},
        {"a relation", edit("Horizontal1", 3.0),
         "Horizontal1 is not a dimension; it has no value to change."},
        {"units in an angle", edit("Angle1", "30 mm"), nullptr},
        {"unreadable text", edit("Distance1", "3 +"), nullptr},
        {"impossible triangle", edit("Distance3", 25.0),
         "That value doesn't work with the sketch's other constraints. "
         "The constraints conflict: they can't all hold at once."},
    };
    test::expectRefusals(stack, refusals);
    const CommandResult unreadable = stack.run(edit("Distance1", "3 +"));
    EXPECT_EQ(unreadable.message.rfind("edit_constraint: ", 0), 0u) << unreadable.message;
}

TEST_F(ConstraintCommandsTest, AnAngleTakesUpTo180Degrees)
{
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Angle1", 180.0)));
    EXPECT_DOUBLE_EQ(constraint("Angle1").value, 180.0);
}

TEST_F(ConstraintCommandsTest, TextValuesAndTheirExpressions)
{
    document.setLengthUnit(units::Length::Inches);
    test::addParameter(document, "panel_width", "20 mm", units::Length::Millimeters, true);

    // Parameters: bare numbers in the document's unit, the text kept as the expression.
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Distance3", "panel_width / 2 + 0.1")));
    EXPECT_DOUBLE_EQ(constraint("Distance3").value, 12.54);
    EXPECT_EQ(constraint("Distance3").expression,
              (Expression{"panel_width / 2 + 0.1", units::Length::Inches, true}));
    EXPECT_EQ(stack.undoSteps().back().records.front(), edit("Distance3", "panel_width / 2 + 0.1"));

    // A text without parameters is millimetres and drops the expression; so does a number.
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Distance3", "14")));
    EXPECT_DOUBLE_EQ(constraint("Distance3").value, 14.0);
    EXPECT_FALSE(constraint("Distance3").expression);
    run(edit("Distance3", "panel_width / 2 + 0.1"));
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Distance3", 13.0)));
    EXPECT_FALSE(constraint("Distance3").expression);
}

TEST_F(ConstraintCommandsTest, AnAngleExpressionStaysAPlainNumberOfDegrees)
{
    document.setLengthUnit(units::Length::Inches);
    test::addParameter(document, "tilt", "30", units::Length::Millimeters, false);
    ASSERT_TRUE(test::runUndoRedo(stack, edit("Angle1", "tilt")));
    EXPECT_DOUBLE_EQ(constraint("Angle1").value, 30.0);
    EXPECT_EQ(constraint("Angle1").expression, (Expression{"tilt", units::Length::Inches, false}));
}

TEST_F(ConstraintCommandsTest, DeletingAConstraintLeavesTheGeometryWhereItIs)
{
    const std::vector<sketch::Entity> before = sketch1().entities();
    ASSERT_TRUE(test::runUndoRedo(
        stack, rec("delete_constraint", {{"sketch", "Sketch1"}, {"constraint", "Distance2"}})));
    EXPECT_EQ(sketch1().findConstraint("Distance2"), nullptr);
    ASSERT_EQ(sketch1().constraints().size(), 4u);
    EXPECT_EQ(sketch1().constraints()[1].id, "Distance3");
    ASSERT_EQ(sketch1().entities().size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const std::vector<gp_Pnt2d> was = sketch::keyPoints(before[i].geometry);
        const std::vector<gp_Pnt2d> is = sketch::keyPoints(sketch1().entities()[i].geometry);
        ASSERT_EQ(is.size(), was.size());
        for (std::size_t k = 0; k < was.size(); ++k) {
            EXPECT_TRUE(near2d(is[k], was[k].X(), was[k].Y(), 0.0));
        }
    }
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(run(rec("delete_constraint", {{"sketch", "Sketch1"}, {"constraint", "Distance2"}})),
              "Deleted Distance2.");
    EXPECT_TRUE(test::failsWithoutChange(
        stack, rec("delete_constraint", {{"sketch", "Sketch1"}, {"constraint", "Distance2"}}),
        "Sketch1 has no constraint named 'Distance2'."));
    EXPECT_TRUE(test::failsWithoutChange(stack, rec("delete_constraint", {{"sketch", "Sketch1"}}),
                                         "delete_constraint: missing string argument 'constraint'."));
}

TEST_F(ConstraintCommandsTest, MovingADimensionSetsWhereItsValueIsDrawn)
{
    const CommandRecord move =
        rec("move_dimension",
            {{"sketch", "Sketch1"}, {"constraint", "Angle1"}, {"x", std::int64_t{4}}, {"y", "1in"}});
    const std::vector<sketch::Entity> before = sketch1().entities();
    ASSERT_TRUE(test::runUndoRedo(stack, move));
    ASSERT_TRUE(constraint("Angle1").label);
    EXPECT_TRUE(near2d(*constraint("Angle1").label, 4, 25.4));
    EXPECT_EQ(
        stack.undoSteps().back().records.front(),
        rec("move_dimension", {{"sketch", "Sketch1"}, {"constraint", "Angle1"}, {"x", 4.0}, {"y", 25.4}}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(run(move), "Moved Angle1.");

    const auto moveOf = [](const char* id, std::vector<CommandRecord::Argument> xy) {
        CommandRecord record = rec("move_dimension", {{"sketch", "Sketch1"}, {"constraint", id}});
        for (auto& argument : xy) {
            record.set(argument.first, argument.second);
        }
        return record;
    };
    EXPECT_TRUE(test::failsWithoutChange(stack, moveOf("Horizontal1", {{"x", 1.0}, {"y", 1.0}}),
                                         "Horizontal1 is not a dimension."));
    EXPECT_TRUE(test::failsWithoutChange(stack, moveOf("Length9", {{"x", 1.0}, {"y", 1.0}}),
                                         "Sketch1 has no constraint named 'Length9'."));
    EXPECT_TRUE(test::failsWithoutChange(stack, moveOf("Angle1", {{"x", 1.0}}),
                                         "move_dimension: give the offset in 'x' and 'y'."));
    EXPECT_TRUE(test::failsWithoutChange(stack, moveOf("Angle1", {{"x", true}, {"y", "x"}}),
                                         "move_dimension: 'x' must be a length."));
}

}  // namespace
}  // namespace cad
