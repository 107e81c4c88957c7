// add_constraint through the registry and the stack: adding and solving, refusals that change
// nothing, the factory's messages, values by number, text with units and parameter expression,
// and the record written back.
#include "core/sketch_commands/add_constraint_command.h"

#include <gtest/gtest.h>

#include "tests/sketch/point_matchers.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::testing::near2d;
using test::rec;

class AddConstraintTest : public test::ConstraintCommandTest {
protected:
    AddConstraintTest()
    {
        sketch1().setEntities({test::pointEntity("Point1", 0, 0), test::pointEntity("Point2", 10, 0),
                               test::lineEntity("Line1", 0, 0, 10, 0),
                               test::lineEntity("Line2", 0, 0, 10, 10)});
    }

    static CommandRecord distance(CommandValue value)
    {
        return rec("add_constraint", {{"sketch", "Sketch1"},
                                      {"type", "distance"},
                                      {"a", "Point1"},
                                      {"b", "Point2"},
                                      {"value", std::move(value)}});
    }

    gp_Pnt2d position(const std::string& name)
    {
        return std::get<sketch::Point>(sketch1().findEntity(name)->geometry).position;
    }

    const CommandRecord& lastRecord() { return stack.undoSteps().back().records.front(); }
};

TEST_F(AddConstraintTest, ADistanceIsAddedAndTheSketchSolvedSoItHolds)
{
    ASSERT_TRUE(test::runUndoRedo(stack, distance(50.0)));
    EXPECT_EQ(stack.undoSteps().back().records.size(), 1u);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(run(distance(50.0)), "Added Distance1 to Sketch1.");
    EXPECT_NEAR(position("Point1").Distance(position("Point2")), 50.0, 1e-6);
    const sketch::Constraint* added = sketch1().findConstraint("Distance1");
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->value, 50.0);
    EXPECT_FALSE(added->expression);
}

TEST_F(AddConstraintTest, AConflictingOrRedundantConstraintIsRefusedAndNothingMoves)
{
    run(distance(50.0));
    EXPECT_TRUE(test::failsWithoutChange(stack, distance(60.0),
                                         "That distance conflicts with the sketch's other constraints."));
    EXPECT_TRUE(test::failsWithoutChange(
        stack, distance(50.0),
        "That distance is redundant: the sketch's other constraints already determine it."));
}

TEST_F(AddConstraintTest, IdsTakeTheSmallestFreeNumber)
{
    run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}}));
    EXPECT_EQ(run(distance(20.0)), "Added Distance1 to Sketch1.");
    EXPECT_EQ(run(rec("add_constraint",
                      {{"sketch", "Sketch1"}, {"type", "distance"}, {"a", "Line2.start"}, {"b", "Point2"}})),
              "Added Distance2 to Sketch1.");
    run(rec("delete_constraint", {{"sketch", "Sketch1"}, {"constraint", "Distance1"}}));
    EXPECT_EQ(run(rec("add_constraint", {{"sketch", "sketch1"}, {"type", "length"}, {"a", "Line2"}})),
              "Added Length1 to Sketch1.");
    EXPECT_EQ(run(distance(25.0)), "Added Distance1 to Sketch1.");
}

TEST_F(AddConstraintTest, FactoryMessages)
{
    const CommandRecord base = rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "distance"}});
    const auto with = [&base](std::vector<CommandRecord::Argument> more) {
        CommandRecord record = base;
        for (auto& argument : more) {
            record.set(argument.first, argument.second);
        }
        return record;
    };
    const test::Refusal refusals[] = {
        {"unknown argument", with({{"a", "Point1"}, {"d", "Point2"}}),
         "add_constraint: unknown argument 'd'. Expected one of: sketch, type, a, b, c, value, label_x, "
         "label_y."},
        {"no sketch", rec("add_constraint", {{"type", "distance"}, {"a", "Point1"}}),
         "add_constraint: missing string argument 'sketch'."},
        {"no type", rec("add_constraint", {{"sketch", "Sketch1"}, {"a", "Point1"}}),
         "add_constraint: missing string argument 'type'."},
        {"type in capitals", rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "Distance"}, {"a", "P"}}),
         "add_constraint: unknown constraint type 'Distance'."},
        {"blank reference", with({{"a", "Point1"}, {"b", "  "}}),
         "add_constraint: 'b' must be a reference like \"Line1.end\"."},
        {"number as reference", with({{"a", std::int64_t{1}}}),
         "add_constraint: 'a' must be a reference like \"Line1.end\"."},
        {"no reference", base, "add_constraint: give the geometry to constrain in 'a' (and 'b', 'c')."},
        {"value of a relation",
         rec("add_constraint",
             {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}, {"value", 3.0}}),
         "add_constraint: horizontal takes no value."},
        {"unreadable value", with({{"a", "Point1"}, {"b", "Point2"}, {"value", true}}),
         "add_constraint: 'value' must be a length."},
        {"only label_x", with({{"a", "Point1"}, {"b", "Point2"}, {"label_x", 3.0}}),
         "add_constraint: give both 'label_x' and 'label_y' as lengths."},
        {"unreadable label",
         with({{"a", "Point1"}, {"b", "Point2"}, {"label_x", 3.0}, {"label_y", "3 parsecs"}}),
         "add_constraint: give both 'label_x' and 'label_y' as lengths."},
        {"label of a relation",
         rec("add_constraint", {{"sketch", "Sketch1"},
                                {"type", "horizontal"},
                                {"a", "Line1"},
                                {"label_x", 1.0},
                                {"label_y", 2.0}}),
         "add_constraint: only dimensions have a label position."},
        {"wrong references", with({{"a", "Line1"}, {"b", "Line2"}, {"c", "Point1"}}), nullptr},
        {"unknown entity", with({{"a", "Point1"}, {"b", "Point7"}}), nullptr},
        {"zero distance", with({{"a", "Point1"}, {"b", "Point2"}, {"value", 0.0}}),
         "A dimension must be greater than zero."},
        {"no sketch of that name",
         rec("add_constraint", {{"sketch", "Sketch9"}, {"type", "fix"}, {"a", "P"}}),
         "No sketch named 'Sketch9' exists."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(AddConstraintTest, WithoutAValueADimensionTakesTheCurrentSizeAndRecordsIt)
{
    EXPECT_EQ(run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}})),
              "Added Length1 to Sketch1.");
    EXPECT_EQ(sketch1().findConstraint("Length1")->value, 10.0);
    EXPECT_EQ(
        lastRecord(),
        rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", 10.0}}));
}

TEST_F(AddConstraintTest, TheRecordNamesTheReferencesFromAAndCarriesTheLabel)
{
    run(rec("add_constraint", {{"sketch", "Sketch1"},
                               {"type", "distance"},
                               {"b", " Line2.end "},
                               {"c", "Point2"},
                               {"value", "1in"},
                               {"label_x", std::int64_t{5}},
                               {"label_y", "1in"}}));
    const sketch::Constraint* added = sketch1().findConstraint("Distance1");
    ASSERT_NE(added, nullptr);
    ASSERT_EQ(added->refs.size(), 2u);
    EXPECT_EQ(added->refs[0], (sketch::Reference{"Line2", "end"}));
    EXPECT_DOUBLE_EQ(added->value, 25.4);
    ASSERT_TRUE(added->label);
    EXPECT_TRUE(near2d(*added->label, 5, 25.4));
    EXPECT_EQ(lastRecord(), rec("add_constraint", {{"sketch", "Sketch1"},
                                                   {"type", "distance"},
                                                   {"a", "Line2.end"},
                                                   {"b", "Point2"},
                                                   {"value", 25.4},
                                                   {"label_x", 5.0},
                                                   {"label_y", 25.4}}));
}

TEST_F(AddConstraintTest, ATextWithoutParametersIsMillimetresWhateverTheDocumentUnit)
{
    document.setLengthUnit(units::Length::Inches);
    run(distance("20"));
    const sketch::Constraint* added = sketch1().findConstraint("Distance1");
    EXPECT_DOUBLE_EQ(added->value, 20.0);
    EXPECT_FALSE(added->expression);
    EXPECT_EQ(lastRecord(), distance(20.0));
}

TEST_F(AddConstraintTest, AParameterExpressionIsKeptOnTheDimension)
{
    document.setLengthUnit(units::Length::Inches);
    test::addParameter(document, "panel_width", "100 mm", units::Length::Millimeters, true);
    run(distance("panel_width / 2 + 1"));  // bare numbers in the document's unit
    const sketch::Constraint* added = sketch1().findConstraint("Distance1");
    EXPECT_DOUBLE_EQ(added->value, 75.4);
    ASSERT_TRUE(added->expression);
    EXPECT_EQ(*added->expression, (Expression{"panel_width / 2 + 1", units::Length::Inches, true}));
    EXPECT_EQ(lastRecord(), distance("panel_width / 2 + 1"));
    EXPECT_NEAR(position("Point1").Distance(position("Point2")), 75.4, 1e-6);
}

// An angle is a number of degrees: a parameter holding 30 gives 30° in an inch document (read as
// a length it would be 762), and the stored expression is not a length.
TEST_F(AddConstraintTest, AnAngleExpressionIsAPlainNumberOfDegrees)
{
    document.setLengthUnit(units::Length::Inches);
    test::addParameter(document, "tilt", "30", units::Length::Inches, false);
    ASSERT_TRUE(test::runUndoRedo(
        stack,
        rec("add_constraint",
            {{"sketch", "Sketch1"}, {"type", "angle"}, {"a", "Line1"}, {"b", "Line2"}, {"value", "tilt"}})));
    const sketch::Constraint* added = sketch1().findConstraint("Angle1");
    ASSERT_NE(added, nullptr);
    EXPECT_DOUBLE_EQ(added->value, 30.0);
    ASSERT_TRUE(added->expression);
    EXPECT_EQ(*added->expression, (Expression{"tilt", units::Length::Inches, false}));
    {
        const units::ScopedLookup context(document.parameterLookup(), document.lengthUnit());
        const Result<double> reevaluated = evaluateExpression(*added->expression);
        ASSERT_TRUE(reevaluated.ok()) << reevaluated.error();
        EXPECT_DOUBLE_EQ(*reevaluated, 30.0);
    }

    EXPECT_TRUE(test::failsWithoutChange(
        stack,
        rec("add_constraint",
            {{"sketch", "Sketch1"}, {"type", "angle"}, {"a", "Line1"}, {"b", "Line2"}, {"value", "30 mm"}})));
    EXPECT_TRUE(test::failsWithoutChange(
        stack,
        rec("add_constraint",
            {{"sketch", "Sketch1"}, {"type", "angle"}, {"a", "Line1"}, {"b", "Line2"}, {"value", 180.5}}),
        "An angle must be more than 0\xC2\xB0 and at most 180\xC2\xB0."));
}

TEST_F(AddConstraintTest, ReplayingTheRecordGivesTheSameDimension)
{
    run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line2"}}));
    const CommandRecord recorded = lastRecord();
    const sketch::Constraint first = *sketch1().findConstraint("Length1");
    ASSERT_TRUE(stack.undo());
    stack.clear();
    run(recorded);
    EXPECT_EQ(*sketch1().findConstraint("Length1"), first);
}

}  // namespace
}  // namespace cad
