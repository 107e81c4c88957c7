// edit_sketch_entity through the registry and the stack: the values each kind takes, the solve
// that makes constrained geometry follow, the refusals that change nothing, and the record.
#include "core/sketch_commands/edit_sketch_entity_command.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using test::rec;
using test::storedConstraint;

CommandRecord editing(const char* entity, std::vector<CommandRecord::Argument> changes)
{
    CommandRecord record = rec("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", entity}});
    record.arguments.insert(record.arguments.end(), changes.begin(), changes.end());
    return record;
}

sketch::Entity textEntity(const char* name, const char* words)
{
    sketch::Text text;
    text.text = words;
    text.font = "DejaVu Sans";
    return {name, text};
}

class EditSketchEntityTest : public test::ConstraintCommandTest {
protected:
    EditSketchEntityTest()
    {
        sketch1().setEntities({
            test::lineEntity("Line1", 0, 0, 10, 0),
            test::circleEntity("Circle1", 20, 0, 3),
            {"Polygon1", sketch::Polygon{{0, 30}, 5, 6, 90}},
            {"Arc1", sketch::Arc{{0, -30}, 4, 0, 90}},
            {"Spline1", sketch::Spline{{{0, 50}, {5, 55}, {10, 50}}, false}},
            {"Rectangle1", sketch::Rectangle{40, 0, 10, 5}},
            {"Slot1", sketch::Slot{{40, 20}, {60, 20}, 4}},
            test::pointEntity("Point1", 70, 0),
            textEntity("Text1", "Hi"),
        });
    }

    const sketch::Geometry& geometry(const std::string& name) { return sketch1().findEntity(name)->geometry; }
};

TEST_F(EditSketchEntityTest, ALineTakesEndsLengthAndAngle)
{
    struct Case {
        std::vector<CommandRecord::Argument> changes;
        gp_Pnt2d start, end;
    };
    const Case cases[] = {
        {{{"length", 25}}, {0, 0}, {25, 0}},
        {{{"angle", 90}}, {0, 0}, {0, 10}},
        {{{"x1", 5}, {"length", 10}}, {5, 0}, {15, 0}},
        {{{"length", "1 in"}, {"angle", 180}}, {0, 0}, {-25.4, 0}},
        {{{"y2", 4}, {"x2", 3}}, {0, 0}, {3, 4}},
    };
    for (const Case& c : cases) {
        const CommandRecord record = editing("Line1", c.changes);
        SCOPED_TRACE(record.toText());
        ASSERT_TRUE(test::runUndoRedo(stack, record));
        const sketch::Line& line = this->line("Line1");
        EXPECT_NEAR(line.start.Distance(c.start), 0.0, 1e-9);
        EXPECT_NEAR(line.end.Distance(c.end), 0.0, 1e-9);
        EXPECT_EQ(stack.undoSteps().back().records.front(), record);
        ASSERT_TRUE(stack.undo());
    }
    EXPECT_EQ(run(editing("Line1", {{"length", 25}})), "Edited Line1.");
}

TEST_F(EditSketchEntityTest, EachKindTakesItsOwnValues)
{
    EXPECT_EQ(run(editing("Circle1", {{"diameter", 10}})), "Edited Circle1.");
    EXPECT_EQ(std::get<sketch::Circle>(geometry("Circle1")).radius, 5.0);

    // A hexagon cut to a square keeps its corners on the same circle, unless given a new size.
    run(editing("Polygon1", {{"sides", 4}}));
    EXPECT_EQ(std::get<sketch::Polygon>(geometry("Polygon1")).radius, 5.0);
    run(editing("Polygon1", {{"sides", 6}, {"across_flats", 10}, {"cx", 1}}));
    run(editing("Polygon1", {{"sides", 4}, {"across_flats", 10}}));
    const auto& square = std::get<sketch::Polygon>(geometry("Polygon1"));
    EXPECT_NEAR(square.radius, 7.0711, 1e-4);
    EXPECT_EQ(square.center.X(), 1.0);

    run(editing("Arc1", {{"diameter", 12}, {"sweep_angle", -45}}));
    const auto& arc = std::get<sketch::Arc>(geometry("Arc1"));
    EXPECT_EQ(arc.radius, 6.0);
    EXPECT_EQ(arc.startAngle, 0.0);
    EXPECT_EQ(arc.sweepAngle, -45.0);

    run(editing("Spline1", {{"points", "0,0; 1,2; 3,1; 4,4"}, {"closed", true}}));
    EXPECT_EQ(std::get<sketch::Spline>(geometry("Spline1")).points.size(), 4u);
    EXPECT_TRUE(std::get<sketch::Spline>(geometry("Spline1")).closed);

    run(editing("Rectangle1", {{"height", 8}}));
    EXPECT_EQ(std::get<sketch::Rectangle>(geometry("Rectangle1")).height, 8.0);
    EXPECT_EQ(std::get<sketch::Rectangle>(geometry("Rectangle1")).width, 10.0);

    run(editing("Slot1", {{"width", 6}, {"x2", 70}}));
    EXPECT_EQ(std::get<sketch::Slot>(geometry("Slot1")).end.X(), 70.0);
    EXPECT_EQ(std::get<sketch::Slot>(geometry("Slot1")).width, 6.0);

    run(editing("Point1", {{"y", "2 cm"}}));
    EXPECT_EQ(std::get<sketch::Point>(geometry("Point1")).position.Y(), 20.0);

    ASSERT_TRUE(test::runUndoRedo(
        stack, editing("Text1", {{"text", "Hello"}, {"height", "12pt"}, {"x", 5}, {"align", "right"}})));
    const auto& text = std::get<sketch::Text>(geometry("Text1"));
    EXPECT_EQ(text.text, "Hello");
    EXPECT_NEAR(text.height, 4.2333, 1e-4);
    EXPECT_EQ(text.position.X(), 5.0);
    EXPECT_EQ(text.align, sketch::TextAlign::Right);
    EXPECT_EQ(text.font, "DejaVu Sans");

    // A text may follow any curve of the sketch but itself, texts and points.
    ASSERT_TRUE(test::runUndoRedo(stack, editing("Text1", {{"path", "Arc1"}})));
    EXPECT_FALSE(std::get<sketch::Text>(geometry("Text1")).pathPoints.empty());
}

TEST_F(EditSketchEntityTest, ConstrainedGeometryFollowsTheEditedEntity)
{
    sketch1().addEntity(test::lineEntity("Line2", 10, 0, 10, 10));
    sketch1().setConstraints({
        storedConstraint("Coincident1", ConstraintKind::Coincident, {{"Line1", "end"}, {"Line2", "start"}}),
        storedConstraint("Vertical1", ConstraintKind::Vertical, {{"Line2", ""}}),
    });
    ASSERT_TRUE(test::runUndoRedo(stack, editing("Line1", {{"length", 25}})));
    EXPECT_NEAR(line("Line2").start.Distance(gp_Pnt2d(25, 0)), 0.0, 1e-6);
    EXPECT_NEAR(line("Line2").end.X(), 25.0, 1e-6);
    EXPECT_NEAR(line("Line1").end.Distance(gp_Pnt2d(25, 0)), 0.0, 1e-9);
}

TEST_F(EditSketchEntityTest, RefusalsChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    sketch::Entity projected = test::lineEntity("Line7", 0, 9, 10, 9);
    projected.source = "Body1/Extrude1.end";
    sketch1().addEntity(projected);
    sketch1().addEntity(test::lineEntity("Line8", 0, -9, 10, -9));
    sketch1().setConstraints({
        storedConstraint("Length1", ConstraintKind::Length, {{"Line8", ""}}, 10.0),
        storedConstraint("Coincident1", ConstraintKind::Coincident,
                         {{"Polygon1", "corner5"}, {"Point1", ""}}),
    });
    const test::Refusal refusals[] = {
        {"line radius", editing("Line1", {{"radius", 1}}), "Line1 has no dimension 'radius'."},
        {"angle as text", editing("Line1", {{"angle", "90"}}), "'angle' must be a number of degrees."},
        {"bad coordinate first", editing("Line1", {{"angle", "90"}, {"x1", "far"}}),
         "edit_sketch_entity: 'x1': There's no parameter 'far'."},
        {"zero length", editing("Line1", {{"length", 0}}), "A line needs two distinct end points."},
        {"NaN end", editing("Line1", {{"x2", nan}}), "A line needs finite coordinates."},
        {"radius and diameter", editing("Circle1", {{"radius", 5}, {"diameter", 10}}),
         "Give either 'radius' or 'diameter', not both."},
        {"zero radius", editing("Circle1", {{"radius", 0}}), "A circle's radius must be greater than zero."},
        {"arc radius and diameter", editing("Arc1", {{"radius", 5}, {"diameter", 10}}),
         "edit_sketch_entity: give exactly one of 'radius' or 'diameter'."},
        {"arc across flats", editing("Arc1", {{"across_flats", 5}}), "Arc1 has no dimension 'across_flats'."},
        {"sides before centre", editing("Polygon1", {{"cx", "far"}, {"sides", 2}}),
         "edit_sketch_entity: 'sides' must be a whole number from 3 to 1000."},
        {"corner a constraint uses", editing("Polygon1", {{"sides", 4}}),
         "Coincident1 uses a part of Polygon1 that the change removes; delete Coincident1 first."},
        {"points not text", editing("Spline1", {{"points", 5}}),
         "'points' must be a string like \"x,y; x,y\"."},
        {"points unreadable", editing("Spline1", {{"points", "1,2,3"}}), nullptr},
        {"held by a dimension", editing("Line8", {{"length", 25}}),
         "That change conflicts with the sketch's constraints; edit the dimension that controls it instead."},
        {"projected", editing("Line7", {{"length", 5}}),
         "Line7 is projected from Body1/Extrude1.end; it follows that. Delete it to unlink."},
        {"no such entity", editing("Line9", {{"length", 5}}), "Sketch1 has no entity named 'Line9'."},
        {"entity with a slash", editing("Sketch1/Line1", {{"length", 5}}),
         "Sketch1 has no entity named 'Sketch1/Line1'."},
        {"entity list", editing("Line1; Line2", {{"length", 5}}),
         "Sketch1 has no entity named 'Line1; Line2'."},
        {"entity dots", editing("..", {{"length", 5}}), "Sketch1 has no entity named '..'."},
        {"no sketch", rec("edit_sketch_entity", {{"sketch", "Sketch9"}, {"entity", "Line1"}, {"length", 5}}),
         "No sketch named 'Sketch9' exists."},
        {"nothing to change", editing("Line1", {}), "edit_sketch_entity: nothing to change."},
        {"missing entity", rec("edit_sketch_entity", {{"sketch", "Sketch1"}, {"length", 5}}),
         "edit_sketch_entity: missing string argument 'entity'."},
        {"entity not text", rec("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", 3}, {"length", 5}}),
         "edit_sketch_entity: missing string argument 'entity'."},
        {"missing sketch", rec("edit_sketch_entity", {{"entity", "Line1"}, {"length", 5}}),
         "edit_sketch_entity: missing string argument 'sketch'."},
        {"unknown argument", editing("Line1", {{"construction", true}}), nullptr},
        {"text radius", editing("Text1", {{"radius", 1}}),
         "edit_sketch_entity: unknown argument 'radius'. Expected one of: sketch, entity, x, y, text, font, "
         "height, angle, align, bold, italic, valign, size_is, line_spacing, tracking, kerning, width_scale, "
         "height_scale, baseline_shift, char_rotation, vertical, all_caps, path, path_offset, path_flip, "
         "size_unit."},
        {"text on itself", editing("Text1", {{"path", "Text1"}}),
         "'Text1' isn't a curve of this sketch to put text on."},
        {"text on a point", editing("Text1", {{"path", "Point1"}}),
         "'Point1' isn't a curve of this sketch to put text on."},
        {"text on nothing", editing("Text1", {{"path", "Line9"}}),
         "'Line9' isn't a curve of this sketch to put text on."},
        {"missing font", editing("Text1", {{"font", "NoSuchFont"}}),
         "The font 'NoSuchFont' isn't installed."},
        {"missing font on a path", editing("Text1", {{"font", "NoSuchFont"}, {"path", "Arc1"}}),
         "The font 'NoSuchFont' isn't installed."},
        {"blank text", editing("Text1", {{"text", "  "}}), "The text is empty."},
        {"huge text", editing("Text1", {{"text", std::string(10001, 'x')}}),
         "edit_sketch_entity: 'text' is too long: at most 10000 characters."},
    };
    test::expectRefusals(stack, refusals);
}

TEST_F(EditSketchEntityTest, TheRecordKeepsTheChangesAsGiven)
{
    const CommandRecord record =
        editing("Text1", {{"height", "12pt"}, {"bold", true}, {"tracking", 5}, {"x", std::int64_t{2}}});
    run(record);
    EXPECT_EQ(
        stack.undoSteps().back().records.front().toText(),
        R"(edit_sketch_entity(sketch="Sketch1", entity="Text1", height="12pt", bold=true, tracking=5, x=2))");
    EXPECT_TRUE(std::holds_alternative<std::int64_t>(*stack.undoSteps().back().records.front().find("x")));
}

}  // namespace
}  // namespace cad
