// The entity-adding commands run as records through the catalogue and the stack: the entities
// they make, their names, their messages, their records, and undo and redo.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/sketch/overloaded.h"
#include "core/sketch_commands/entity_commands.h"
#include "tests/sketch_commands/sketch_command_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/sketch_description.h"

namespace cad::test {
namespace {

class EntityCommands : public SketchCommandTest {
protected:
    EntityCommands() { run(rec("create_sketch", {{"plane", "XY"}})); }

    const std::vector<sketch::Entity>& entities() { return sketch("Sketch1")->entities(); }
    const sketch::Entity& last() { return entities().back(); }
    /// The record the stack keeps for the newest step.
    const CommandRecord& lastRecord() const { return stack.undoSteps().back().records.front(); }
};

// Every number of a drawn entity's geometry, exactly, in a fixed order.
std::vector<double> numbersOf(const sketch::Geometry& geometry)
{
    std::vector<double> out;
    const auto add = [&out](const gp_Pnt2d& p) {
        out.push_back(p.X());
        out.push_back(p.Y());
    };
    std::visit(sketch::Overloaded{
                   [&](const sketch::Line& g) { add(g.start), add(g.end); },
                   [&](const sketch::Circle& g) { add(g.center), out.push_back(g.radius); },
                   [&](const sketch::Rectangle& g) {
                       out.insert(out.end(), {g.x, g.y, g.width, g.height});
                   },
                   [&](const sketch::Point& g) { add(g.position); },
                   [&](const sketch::Arc& g) {
                       add(g.center);
                       out.insert(out.end(), {g.radius, g.startAngle, g.sweepAngle});
                   },
                   [&](const sketch::Polygon& g) {
                       add(g.center);
                       out.insert(out.end(), {g.radius, double(g.sides), g.rotation});
                   },
                   [&](const sketch::Spline& g) {
                       for (const gp_Pnt2d& p : g.points) {
                           add(p);
                       }
                       out.push_back(g.closed);
                   },
                   [&](const sketch::Slot& g) { add(g.start), add(g.end), out.push_back(g.width); },
                   [&](const sketch::Text&) { ADD_FAILURE() << "no text here"; },
               },
               geometry);
    return out;
}

CommandRecord line(double x1, double y1, double x2, double y2)
{
    return rec("add_line", {{"sketch", "Sketch1"}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}});
}

TEST_F(EntityCommands, EachCommandAddsOneEntityThatUndoAndRedoTakeBackAndForth)
{
    struct Case {
        CommandRecord record;
        const char* message;
        sketch::Geometry geometry;
        bool construction;
    };
    sketch::Arc half{{0, 0}, 10, 0, 180};
    const Case cases[] = {
        {line(0, 0, 40, 12.5), "Added Line1 to Sketch1.", sketch::Line{{0, 0}, {40, 12.5}}, false},
        {rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 5}, {"x2", 0}, {"y2", 0}}),
         "Added Rectangle1 to Sketch1.", sketch::Rectangle{0, 0, 10, 5}, false},
        {rec("add_circle",
             {{"sketch", "Sketch1"}, {"cx", 1}, {"cy", 2}, {"diameter", 10}, {"construction", true}}),
         "Added Circle1 to Sketch1.", sketch::Circle{{1, 2}, 5}, true},
        {rec("add_point", {{"sketch", "Sketch1"}, {"x", "1 in"}, {"y", -2}}), "Added Point1 to Sketch1.",
         sketch::Point{{25.4, -2}}, false},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 0},
                         {"cy", 0},
                         {"radius", 10},
                         {"start_angle", 0},
                         {"sweep_angle", -90}}),
         "Added Arc1 to Sketch1.", sketch::Arc{{0, 0}, 10, 0, -90}, false},
        {rec("add_arc",
             {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 0}, {"y2", 10}, {"x3", -10}, {"y3", 0}}),
         "Added Arc2 to Sketch1.", half, false},
        {rec("add_polygon",
             {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"sides", 6}, {"across_flats", 10}}),
         "Added Polygon1 to Sketch1.", sketch::Polygon{{0, 0}, 10 / (2 * std::cos(M_PI / 6)), 6, 90}, false},
        {rec("add_slot", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}, {"width", 8}}),
         "Added Slot1 to Sketch1.", sketch::Slot{{0, 0}, {30, 0}, 8}, false},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 10,5; 20,0"}}),
         "Added Spline1 to Sketch1.", sketch::Spline{{{0, 0}, {10, 5}, {20, 0}}, false}, false},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 10,5; 20,0"}, {"closed", true}}),
         "Added Spline2 to Sketch1.", sketch::Spline{{{0, 0}, {10, 5}, {20, 0}}, true}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toText());
        const std::size_t before = entities().size();
        EXPECT_EQ(run(c.record), c.message);
        const sketch::Entity first = last();
        stack.undo();
        ASSERT_EQ(entities().size(), before);
        EXPECT_TRUE(stack.redo().ok);
        ASSERT_EQ(entities().size(), before + 1);
        EXPECT_EQ(last().name, first.name);
        EXPECT_EQ(numbersOf(last().geometry), numbersOf(first.geometry));
        stack.undo();
        EXPECT_TRUE(runUndoRedo(stack, c.record));

        const sketch::Entity& made = last();
        EXPECT_EQ(made.construction, c.construction);
        EXPECT_TRUE(made.source.empty());
        EXPECT_TRUE(made.group.empty());
        sketch::Entity expected{made.name, c.geometry, c.construction, "", ""};
        EXPECT_EQ(describeEntity(made), describeEntity(expected));
    }
}

TEST_F(EntityCommands, RecordsHoldTheStoredValuesAndReplayToTheSameEntity)
{
    struct Case {
        CommandRecord record;
        const char* recorded;
    };
    const Case cases[] = {
        {rec("add_line", {{"sketch", "Sketch1"},
                          {"x1", "1in"},
                          {"y1", 0},
                          {"x2", 3},
                          {"y2", 4},
                          {"construction", false}}),
         R"(add_line(sketch="Sketch1", x1=25.4, y1=0, x2=3, y2=4))"},
        {rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 5}, {"x2", 0}, {"y2", 0}}),
         R"(add_rectangle(sketch="Sketch1", x1=10, y1=5, x2=0, y2=0))"},
        {rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"diameter", 10}}),
         R"(add_circle(sketch="Sketch1", cx=0, cy=0, radius=5))"},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 1},
                         {"cy", 2},
                         {"diameter", 8},
                         {"start_angle", 30},
                         {"sweep_angle", 45},
                         {"construction", true}}),
         R"(add_arc(sketch="Sketch1", cx=1, cy=2, radius=4, start_angle=30, sweep_angle=45, construction=true))"},
        {rec("add_arc",
             {{"sketch", "Sketch1"}, {"x1", 10}, {"y1", 0}, {"x2", 0}, {"y2", -10}, {"x3", -10}, {"y3", 0}}),
         R"(add_arc(sketch="Sketch1", cx=0, cy=0, radius=10, start_angle=0, sweep_angle=-180))"},
        {rec("add_polygon", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"sides", 5.0}, {"diameter", 20}}),
         R"(add_polygon(sketch="Sketch1", cx=0, cy=0, sides=5, radius=10, rotation=90))"},
        {rec("add_slot",
             {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}, {"width", "2 cm"}}),
         R"(add_slot(sketch="Sketch1", x1=0, y1=0, x2=30, y2=0, width=20))"},
        {rec("add_spline",
             {{"sketch", "Sketch1"}, {"points", "0,0; 1/3, 0.001 mm; 2in,0.1"}, {"closed", false}}),
         R"(add_spline(sketch="Sketch1", points="0,0; 0.3333333333333333,0.001; 50.8,0.1"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toText());
        run(c.record);
        const CommandRecord recorded = lastRecord();
        EXPECT_EQ(recorded.toText(), c.recorded);
        const sketch::Entity first = last();
        // The replay makes an equal entity and gives back the same record.
        run(recorded);
        EXPECT_EQ(last().geometry.index(), first.geometry.index());
        EXPECT_EQ(numbersOf(last().geometry), numbersOf(first.geometry));
        EXPECT_EQ(last().construction, first.construction);
        EXPECT_EQ(lastRecord(), recorded);
    }
    // Spline points survive the record's text exactly.
    const auto& spline = std::get<sketch::Spline>(last().geometry);
    EXPECT_EQ(spline.points[1].X(), 1.0 / 3.0);
}

TEST_F(EntityCommands, FactoriesReportTheFirstProblemInTheirOrder)
{
    struct Case {
        CommandRecord record;
        std::string message;
    };
    const Case cases[] = {
        {rec("add_line", {{"sketch", "Sketch1"}, {"y1", 0}, {"x2", 1}, {"y2", 1}}),
         "add_line: missing length argument 'x1'."},
        {rec("add_line",
             {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 1}, {"y2", 1}, {"construction", 1}}),
         "add_line: 'construction' must be true or false."},
        {rec("add_line", {{"x1", true}}), "add_line: missing string argument 'sketch'."},
        {rec("add_line", {{"sketch", "Sketch1"}, {"x1", true}, {"colour", 1}}),
         "add_line: unknown argument 'colour'. Expected one of: sketch, x1, y1, x2, y2, construction."},
        {rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", "3 parsecs"}}),
         "add_rectangle: 'y1': " + units::parseLength("3 parsecs", units::Length::Millimeters).error()},
        {rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 5}, {"diameter", 10}}),
         "add_circle: give exactly one of 'radius' or 'diameter'."},
        {rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}}),
         "add_circle: give exactly one of 'radius' or 'diameter'."},
        {rec("add_point", {{"sketch", "Sketch1"}, {"x", 0}, {"y", 0}, {"radius", 1}}),
         "add_point: unknown argument 'radius'. Expected one of: sketch, x, y, construction."},
        {rec("add_point", {{"x", 0}}), "add_point: missing string argument 'sketch'."},
        {rec("add_point", {{"sketch", "Sketch1"}, {"x", 0}, {"y", 0}, {"construction", "yes"}}),
         "add_point: 'construction' must be true or false."},
        {rec("add_arc", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 10}, {"start_angle", 0}}),
         "add_arc: missing numeric argument 'sweep_angle'."},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 0},
                         {"cy", 0},
                         {"radius", 10},
                         {"start_angle", 0},
                         {"sweep_angle", "90"}}),
         "add_arc: 'sweep_angle' must be a number of degrees."},
        {rec("add_arc", {{"x1", 0}, {"cx", 0}}),
         "add_arc: give either the center form or three points, not both."},
        {rec("add_arc",
             {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 1}, {"y2", 1}, {"x3", 2}, {"y3", 2}}),
         "add_arc: the three points are in a line; they don't define an arc."},
        {rec("add_arc", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 1}, {"y2", 1}, {"x3", 2}}),
         "add_arc: missing length argument 'y3'."},
        {rec("add_polygon", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 5}}),
         "add_polygon: 'sides' must be a whole number from 3 to 1000."},
        {rec("add_polygon", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"sides", 6.5}, {"radius", 5}}),
         "add_polygon: 'sides' must be a whole number from 3 to 1000."},
        {rec("add_polygon",
             {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"sides", 6}, {"radius", 5}, {"across_flats", 8}}),
         "add_polygon: give exactly one of 'radius', 'diameter' or 'across_flats'."},
        {rec("add_slot", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}}),
         "add_slot: missing length argument 'width'."},
        {rec("add_spline", {{"sketch", "Sketch1"}}), "add_spline: missing string argument 'points'."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", 3}}),
         "add_spline: missing string argument 'points'."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 10"}}),
         "points: expected \"x,y; x,y; ...\" but found \" 10\"."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0,1; 2,2"}}),
         "points: expected \"x,y; x,y; ...\" but found \"0,0,1\"."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 1,1"}, {"closed", 1}}),
         "add_spline: 'closed' must be true or false."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toText());
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

TEST_F(EntityCommands, ValuesAreCheckedWhenTheCommandRuns)
{
    struct Case {
        CommandRecord record;
        const char* message;
    };
    const Case cases[] = {
        {line(3, 3, 3, 3), "A line needs two distinct end points."},
        {rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}),
         "A rectangle needs a non-zero width and height."},
        {rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 1e-8}}),
         "A circle's radius must be greater than zero."},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 0},
                         {"cy", 0},
                         {"radius", 10},
                         {"start_angle", 0},
                         {"sweep_angle", 0}}),
         "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn)."},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 0},
                         {"cy", 0},
                         {"radius", 10},
                         {"start_angle", 0},
                         {"sweep_angle", 360}}),
         "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn)."},
        {rec("add_arc", {{"sketch", "Sketch1"},
                         {"cx", 0},
                         {"cy", 0},
                         {"radius", -1},
                         {"start_angle", 0},
                         {"sweep_angle", 90}}),
         "An arc's radius must be greater than zero."},
        {rec("add_polygon", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"sides", 6}, {"radius", 0}}),
         "A polygon's size must be greater than zero."},
        {rec("add_slot", {{"sketch", "Sketch1"}, {"x1", 1}, {"y1", 1}, {"x2", 1}, {"y2", 1}, {"width", 4}}),
         "A slot needs distinct center points (use a circle for a round hole)."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "1,1"}}), "A spline needs at least 2 points."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 1,1"}, {"closed", true}}),
         "A closed spline needs at least 3 points."},
        {rec("add_spline", {{"sketch", "Sketch1"}, {"points", "0,0; 0,0; 1,1"}}),
         "A spline's consecutive points must be distinct."},
        {rec("add_point", {{"sketch", "Sketch9"}, {"x", 0}, {"y", 0}}), "No sketch named 'Sketch9' exists."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.record.toText());
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

TEST_F(EntityCommands, NewEntitiesTakeTheLowestFreeNumberOfTheirKind)
{
    EXPECT_EQ(run(line(0, 0, 1, 0)), "Added Line1 to Sketch1.");
    EXPECT_EQ(run(line(0, 0, 0, 1)), "Added Line2 to Sketch1.");
    EXPECT_EQ(run(rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 1}})),
              "Added Circle1 to Sketch1.");

    // Undoing Line2 frees its number.
    stack.undo();
    stack.undo();
    EXPECT_EQ(run(line(0, 0, 0, 2)), "Added Line2 to Sketch1.");

    // Deleting Line1 frees it for the next line.
    SketchObject* drawn = sketch("Sketch1");
    std::vector<sketch::Entity> kept = drawn->entities();
    std::erase_if(kept, [](const sketch::Entity& entity) { return entity.name == "Line1"; });
    drawn->setEntities(kept);
    EXPECT_EQ(run(line(5, 5, 6, 6)), "Added Line1 to Sketch1.");
    EXPECT_EQ(run(line(5, 5, 7, 6)), "Added Line3 to Sketch1.");

    // Names are compared exactly: line1, Line01 and Line are other names.
    for (const char* other : {"line4", "Line04", "Line", "Linear4"}) {
        sketch::Entity entity;
        entity.name = other;
        entity.geometry = sketch::Point{};
        drawn->addEntity(entity);
    }
    EXPECT_EQ(nextEntityName(*drawn, "Line"), "Line4");
    EXPECT_EQ(nextEntityName(*drawn, "Point"), "Point1");
}

/// base + the lowest number from 1 that no entity's name is, found by trying every number.
std::string freeNameByTrying(const SketchObject& sketch, const std::string& base)
{
    for (int n = 1;; ++n) {
        if (sketch.findEntity(base + std::to_string(n)) == nullptr) {
            return base + std::to_string(n);
        }
    }
}

std::vector<std::pair<std::string, std::uint64_t>> namesAndIdentities(const SketchObject& sketch)
{
    std::vector<std::pair<std::string, std::uint64_t>> out;
    for (const sketch::Entity& entity : sketch.entities()) {
        out.emplace_back(entity.name, entity.identity);
    }
    return out;
}

// The sketch keeps the numbers of its names up to date through every way entities come and go:
// adding, deleting, exploding, undo and redo. At each step the next name of each kind is the one
// found by trying every number, and the step's expected new names come out.
TEST_F(EntityCommands, FreedNumbersAreTakenAgainAfterDeleteUndoAndRedo)
{
    const auto remove = [](const char* entity) {
        return rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", entity}});
    };
    struct Step {
        const char* what;  ///< "undo", "redo" or empty to run the record
        CommandRecord record;
        const char* message;  ///< the run's message, when it has one to check
    };
    const CommandRecord none("none");
    const Step steps[] = {
        {"", line(0, 0, 1, 0), "Added Line1 to Sketch1."},
        {"", line(0, 1, 1, 1), "Added Line2 to Sketch1."},
        {"", line(0, 2, 1, 2), "Added Line3 to Sketch1."},
        {"", line(0, 3, 1, 3), "Added Line4 to Sketch1."},
        {"", remove("Line2"), nullptr},
        {"", remove("Line1"), nullptr},
        {"", line(0, 4, 1, 4), "Added Line1 to Sketch1."},
        {"undo", none, nullptr},  // Line1 is free again
        {"undo", none, nullptr},  // Line1 is back
        {"", line(0, 5, 1, 5), "Added Line2 to Sketch1."},
        {"", line(0, 6, 1, 6), "Added Line5 to Sketch1."},
        {"", rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 4}, {"y2", 3}}),
         "Added Rectangle1 to Sketch1."},
        {"", remove("Line3"), nullptr},
        // The rectangle's four sides take the free Line3 and then the numbers after Line5.
        {"", rec("explode", {{"sketch", "Sketch1"}, {"entity", "Rectangle1"}}), nullptr},
        {"", rec("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 5}, {"y1", 0}, {"x2", 9}, {"y2", 3}}),
         "Added Rectangle1 to Sketch1."},
        {"undo", none, nullptr},
        {"undo", none, nullptr},  // Rectangle1 whole again, Line3 free
        {"", line(0, 7, 1, 7), "Added Line3 to Sketch1."},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.what) + " " + step.record.toText());
        if (std::string(step.what) == "undo") {
            stack.undo();
        } else if (std::string(step.what) == "redo") {
            stack.redo();
        } else {
            const std::string message = run(step.record);
            if (step.message != nullptr) {
                EXPECT_EQ(message, step.message);
            }
        }
        const SketchObject& drawn = *sketch("Sketch1");
        for (const std::string base : {"Line", "Rectangle", "Point"}) {
            EXPECT_EQ(nextEntityName(drawn, base), freeNameByTrying(drawn, base)) << base;
        }
    }
    std::vector<std::string> lines;
    for (const sketch::Entity& entity : sketch("Sketch1")->entities()) {
        lines.push_back(entity.name);
    }
    EXPECT_EQ(lines, (std::vector<std::string>{"Line1", "Line4", "Line2", "Line5", "Rectangle1", "Line3"}));

    // Undone and redone, every step gives back the same names with the same identities, and the
    // numbers they free and take again follow.
    const auto after = namesAndIdentities(*sketch("Sketch1"));
    int undone = 0;
    while (stack.undo()) {
        ++undone;
        if (const SketchObject* drawn = sketch("Sketch1")) {
            EXPECT_EQ(nextEntityName(*drawn, "Line"), freeNameByTrying(*drawn, "Line"));
        }
    }
    for (int i = 0; i < undone; ++i) {
        EXPECT_TRUE(stack.redo().ok);
        if (const SketchObject* drawn = sketch("Sketch1")) {
            EXPECT_EQ(nextEntityName(*drawn, "Line"), freeNameByTrying(*drawn, "Line"));
        }
    }
    EXPECT_EQ(namesAndIdentities(*sketch("Sketch1")), after);
    EXPECT_EQ(run(line(0, 8, 1, 8)), "Added Line6 to Sketch1.");
}

TEST_F(EntityCommands, SketchIsFoundForgivinglyAndNamedAsTyped)
{
    AddLineCommand command("sketch1", 0, 0, 1, 1, false);
    const CommandResult result = command.execute(document);
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.message, "Added Line1 to sketch1.");
    command.undo(document);
    EXPECT_TRUE(entities().empty());
    // Executing again (a redo) adds the same entity and reports it again.
    EXPECT_EQ(command.execute(document).message, "Added Line1 to sketch1.");
    command.undo(document);
    // Through the stack the catalogue turns the name into the sketch's own.
    EXPECT_EQ(run(rec("add_line", {{"sketch", "SKETCH1"}, {"x1", 0}, {"y1", 0}, {"x2", 1}, {"y2", 1}})),
              "Added Line1 to Sketch1.");
    EXPECT_EQ(*lastRecord().string("sketch"), "Sketch1");
}

TEST_F(EntityCommands, AddingLeavesConstraintsAndOtherEntitiesAlone)
{
    run(line(0, 0, 10, 0));
    SketchObject* drawn = sketch("Sketch1");
    sketch::Constraint horizontal;
    horizontal.id = "Horizontal1";
    horizontal.kind = sketch::ConstraintKind::Horizontal;
    horizontal.refs = {{"Line1", ""}};
    drawn->setConstraints({horizontal});
    const Json constraints = describeConstraint(horizontal);
    // The new line is not horizontal, and nothing solves it or the first line into shape.
    run(line(0, 5, 10, 8));
    ASSERT_EQ(drawn->constraints().size(), 1u);
    EXPECT_EQ(describeConstraint(drawn->constraints().front()), constraints);
    EXPECT_EQ(numbersOf(drawn->entities().front().geometry), (std::vector<double>{0, 0, 10, 0}));
    EXPECT_EQ(numbersOf(drawn->entities().back().geometry), (std::vector<double>{0, 5, 10, 8}));
}

}  // namespace
}  // namespace cad::test
