// set_parameter, rename_parameter and delete_parameter through the registry and the stack: the
// values and texts they store, the dimensions that follow, and the refusals that change nothing.
#include "core/sketch_commands/parameter_command.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/sketch_commands/constraint_command_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

CommandRecord setParameter(const std::string& name, CommandValue expression)
{
    return rec("set_parameter", {{"name", name}, {"expression", std::move(expression)}});
}

/// Sketch1 holds Line1 with its start fixed, held horizontal and its length dimensioned
/// "panel_width / 2", panel_width being "6in".
class ParameterCommandTest : public ConstraintCommandTest {
protected:
    void drawDimensionedLine()
    {
        run(setParameter("panel_width", "6in"));
        sketch1().setEntities({lineEntity("Line1", 0, 0, 50, 0)});
        run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "fix"}, {"a", "Line1.start"}}));
        run(rec("add_constraint", {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}}));
        run(rec("add_constraint",
                {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", "panel_width / 2"}}));
    }

    double lineLength() { return line("Line1").start.Distance(line("Line1").end); }

    const Parameter& parameter(const std::string& name)
    {
        const Parameter* found = document.parameterNamed(name);
        EXPECT_NE(found, nullptr) << name;
        return *found;
    }
};

TEST_F(ParameterCommandTest, SetStoresTheTextAndReportsTheValue)
{
    struct Case {
        const char* name;
        CommandValue expression;
        const char* message;
        const char* stored;
        bool isLength;
    };
    const Case cases[] = {
        {"panel_width", "6in", "panel_width = 152.4 mm", "6in", true},
        {"margin", "panel_width / 8 - 1", "margin = 18.05 mm", "panel_width / 8 - 1", true},
        {"count", "3", "count = 3", "3", false},
        {"ratio", "2 / 3", "ratio = 0.667", "2 / 3", false},
        // Numbers are millimetres, stored exactly as given in plain decimals.
        {"depth", 25.0, "depth = 25 mm", "25 mm", true},
        {"depth", std::int64_t{25}, "depth = 25 mm", "25 mm", true},
        {"tiny", 0.0254, "tiny = 0.025 mm", "0.0254 mm", true},
        {"fine", 1e-7, "fine = 0 mm", "0.0000001 mm", true},
        {"big", std::int64_t{9007199254740993}, "big = 9007199254740992 mm", "9007199254740993 mm", true},
        {"negative", -0.0, "negative = 0 mm", "0 mm", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(run(setParameter(c.name, c.expression)), c.message);
        EXPECT_EQ(parameter(c.name).expression,
                  (Expression{c.stored, units::Length::Millimeters, c.isLength}));
    }

    // In an inch document the value is shown in inches and bare numbers are inches.
    document.setLengthUnit(units::Length::Inches);
    EXPECT_EQ(run(setParameter("panel_width", "6in")), "panel_width = 6 in");
    EXPECT_EQ(parameter("panel_width").expression.unit, units::Length::Inches);
    EXPECT_EQ(run(setParameter("margin", "panel_width / 8 - 1")), "margin = -0.25 in");
}

TEST_F(ParameterCommandTest, SetKeepsPlaceAndCommentUnlessGiven)
{
    run(rec("set_parameter", {{"name", "a"}, {"expression", "1"}, {"comment", "first"}}));
    run(rec("set_parameter", {{"name", "b"}, {"expression", "2"}}));
    run(setParameter("a", "5"));
    ASSERT_EQ(document.parameters().size(), 2u);
    EXPECT_EQ(document.parameters()[0].name, "a");
    EXPECT_EQ(document.parameters()[0].comment, "first");
    EXPECT_EQ(document.parameters()[0].expression.text, "5");

    run(rec("set_parameter", {{"name", "a"}, {"expression", "5"}, {"comment", "second"}}));
    EXPECT_EQ(parameter("a").comment, "second");
    run(rec("set_parameter", {{"name", "a"}, {"expression", "5"}, {"comment", 7}}));
    EXPECT_EQ(parameter("a").comment, "");
}

TEST_F(ParameterCommandTest, DimensionsFollowAndABreakingChangeIsRefused)
{
    drawDimensionedLine();
    EXPECT_NEAR(lineLength(), 76.2, 1e-6);
    EXPECT_EQ(run(setParameter("panel_width", "8in")), "panel_width = 203.2 mm");
    EXPECT_NEAR(lineLength(), 101.6, 1e-6);
    EXPECT_EQ(sketch1().findConstraint("Length1")->value, 101.6);

    const CommandResult refused = [&] {
        const DocumentSnapshot before = takeSnapshot(document);
        const CommandResult result = stack.run(setParameter("panel_width", "0in"));
        EXPECT_TRUE(sameState(before, takeSnapshot(document)));
        return result;
    }();
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.rfind("That would break Sketch1: ", 0), 0u) << refused.message;
    EXPECT_EQ(parameter("panel_width").expression.text, "8in");
}

TEST_F(ParameterCommandTest, Refusals)
{
    drawDimensionedLine();
    run(setParameter("margin", "panel_width / 10"));
    run(setParameter("spare", "1"));
    const std::string longNumber(400, '9');
    const Refusal refusals[] = {
        {"unknown argument", rec("set_parameter", {{"name", "a"}, {"expression", "1"}, {"value", 1}}),
         "set_parameter: unknown argument 'value'. Expected one of: name, expression, comment."},
        {"empty name", setParameter("", "1"), "A parameter needs a name."},
        {"name a number", rec("set_parameter", {{"name", 3}, {"expression", "1"}}),
         "set_parameter: give the parameter's name."},
        {"no expression", rec("set_parameter", {{"name", "a"}}),
         "set_parameter: give its expression, e.g. \"6in\" or \"panel_width / 2\"."},
        {"leading digit", setParameter("2x", "1"),
         "A parameter's name starts with a letter or _ (e.g. panel_width)."},
        {"unit name", setParameter("mm", "1"), "'mm' is a unit; pick another name."},
        {"slash", setParameter("a/b", "1"),
         "A parameter's name has only letters, digits and _ (e.g. panel_width)."},
        {"semicolon", setParameter("a;b", "1"),
         "A parameter's name has only letters, digits and _ (e.g. panel_width)."},
        {"empty expression", setParameter("a", ""), "set_parameter: the expression is empty."},
        {"expression a boolean", setParameter("a", true), "set_parameter: the expression is empty."},
        {"unknown name", setParameter("a", "nope + 1"), "a: There's no parameter 'nope'."},
        {"cycle", setParameter("panel_width", "margin * 2"),
         "panel_width: margin: 'panel_width' depends on itself (through the parameters it uses)."},
        {"incomplete", setParameter("a", "2 +"), "a: The value is incomplete."},
        {"huge number", setParameter("a", longNumber), "a: That number is too large."},
        {"rename without 'to'", rec("rename_parameter", {{"name", "spare"}}),
         "rename_parameter: give the name and the new name ('to')."},
        {"rename unknown argument", rec("rename_parameter", {{"name", "spare"}, {"to", "b"}, {"x", 1}}),
         "rename_parameter: unknown argument 'x'. Expected one of: name, to."},
        {"rename missing", rec("rename_parameter", {{"name", "zz"}, {"to", "b"}}),
         "There's no parameter 'zz'."},
        {"rename to a unit", rec("rename_parameter", {{"name", "spare"}, {"to", "in"}}),
         "'in' is a unit; pick another name."},
        {"rename onto another", rec("rename_parameter", {{"name", "spare"}, {"to", "margin"}}),
         "There's a parameter named 'margin' already."},
        {"rename to itself", rec("rename_parameter", {{"name", "spare"}, {"to", "spare"}}),
         "There's a parameter named 'spare' already."},
        {"delete without name", rec("delete_parameter", {{"name", 1.5}}),
         "delete_parameter: give the parameter's name."},
        {"delete missing", rec("delete_parameter", {{"name", "zz"}}), "There's no parameter 'zz'."},
        {"delete used", rec("delete_parameter", {{"name", "panel_width"}}),
         "panel_width is used by margin, Sketch1; change those first."},
    };
    expectRefusals(stack, refusals);
}

TEST_F(ParameterCommandTest, UndoAndRedoAreExact)
{
    drawDimensionedLine();
    const CommandRecord records[] = {
        setParameter("panel_width", "7in"),
        setParameter("margin", "3"),
        rec("rename_parameter", {{"name", "panel_width"}, {"to", "width"}}),
        rec("delete_parameter", {{"name", "margin"}}),
    };
    for (const CommandRecord& record : records) {
        SCOPED_TRACE(record.toText());
        EXPECT_TRUE(runUndoRedo(stack, record));
    }
    EXPECT_EQ(sketch1().findConstraint("Length1")->expression->text, "width / 2");
    EXPECT_NEAR(lineLength(), 88.9, 1e-6);

    // Undo gives back the geometry that was there, not what solving with the old value would
    // give: this line is 80 long although its dimension says 76.2.
    sketch1().setEntities({lineEntity("Line1", 0, 0, 80, 0)});
    EXPECT_TRUE(runUndoRedo(stack, setParameter("width", "6in")));
    EXPECT_NEAR(line("Line1").end.X(), 76.2, 1e-6);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(line("Line1").end.X(), 80.0);
}

TEST_F(ParameterCommandTest, ARefusedRenameLeavesOtherTextsAlone)
{
    drawDimensionedLine();
    // A dimension that already named 'width' before any parameter had that name.
    std::vector<sketch::Constraint> constraints = sketch1().constraints();
    constraints.back().expression->text = "width - panel_width";
    sketch1().setConstraints(constraints);

    const CommandResult refused =
        stack.run(rec("rename_parameter", {{"name", "panel_width"}, {"to", "width"}}));
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.message.rfind("Renaming would break Sketch1: ", 0), 0u) << refused.message;
    EXPECT_EQ(sketch1().findConstraint("Length1")->expression->text, "width - panel_width");
    EXPECT_EQ(document.parameters().front().name, "panel_width");
}

}  // namespace
}  // namespace cad::test
