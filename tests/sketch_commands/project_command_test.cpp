// project through the registry and the stack: body faces, edges and vertices and other sketches'
// curves projected into a sketch, the references refused, and undo and redo.
#include "core/sketch_commands/project_command.h"

#include <gtest/gtest.h>

#include <variant>

#include "core/document/geometry_object.h"
#include "tests/sketch_commands/constraint_command_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

CommandRecord project(const std::string& references, const std::string& sketch = "Sketch1")
{
    return rec("project", {{"sketch", sketch}, {"references", references}});
}

/// Box1 (40 x 20 x 10 from the origin), Sketch1 on XY, and Sketch2 on a plane 5 mm up holding a
/// rectangle, a circle and a point.
class ProjectCommandTest : public SketchCommandTest {
protected:
    ProjectCommandTest()
    {
        run(rec("create_box", {{"width", 40}, {"depth", 20}, {"height", 10}}));
        run(rec("create_sketch", {{"plane", "XY"}}));
        run(rec("create_sketch", {{"origin_x", 0},
                                  {"origin_y", 0},
                                  {"origin_z", 5},
                                  {"normal_x", 0},
                                  {"normal_y", 0},
                                  {"normal_z", 1}}));
        run(rec("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 1}, {"y1", 1}, {"x2", 5}, {"y2", 3}}));
        run(rec("add_circle", {{"sketch", "Sketch2"}, {"cx", 20}, {"cy", 10}, {"radius", 4}}));
        run(rec("add_point", {{"sketch", "Sketch2"}, {"x", 7}, {"y", 8}}));
        stack.clear();
    }

    /// (name, kind word, source) of each entity of the sketch.
    std::vector<std::vector<std::string>> listing(const std::string& name = "Sketch1")
    {
        std::vector<std::vector<std::string>> out;
        for (const sketch::Entity& entity : sketch(name)->entities()) {
            out.push_back({entity.name, std::string(sketch::entityKindName(entity.geometry)), entity.source});
        }
        return out;
    }
};

TEST_F(ProjectCommandTest, ProjectsTheEdgesOfABoxFace)
{
    EXPECT_EQ(run(project("box1/Box1.top")), "Projected 4 curves into Sketch1.");
    EXPECT_EQ(listing(), (std::vector<std::vector<std::string>>{
                             {"Line1", "Line", "Box1/Edge(Box1.left, Box1.top)"},
                             {"Line2", "Line", "Box1/Edge(Box1.back, Box1.top)"},
                             {"Line3", "Line", "Box1/Edge(Box1.right, Box1.top)"},
                             {"Line4", "Line", "Box1/Edge(Box1.front, Box1.top)"},
                         }));
    // The record names the box as stored.
    EXPECT_EQ(stack.lastUndo()->string("references"), "Box1/Box1.top");
    double perimeter = 0.0;
    for (const sketch::Entity& entity : sketch("Sketch1")->entities()) {
        const auto& line = std::get<sketch::Line>(entity.geometry);
        perimeter += line.start.Distance(line.end);
        EXPECT_FALSE(entity.construction);
    }
    EXPECT_NEAR(perimeter, 120.0, 1e-9);

    EXPECT_TRUE(failsWithoutChange(stack, project("Box1/Box1.top"),
                                   "Nothing new to project (already projected, or seen end-on)."));
}

TEST_F(ProjectCommandTest, ProjectsOtherSketchesWholeOrByCurve)
{
    run(rec("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 1}, {"y2", 1}}));
    EXPECT_EQ(run(project("Sketch2; Sketch2/Circle1")), "Projected 6 curves into Sketch1.");
    EXPECT_EQ(listing(), (std::vector<std::vector<std::string>>{
                             {"Line1", "Line", ""},
                             {"Line2", "Line", "Sketch2/Rectangle1.bottom"},
                             {"Line3", "Line", "Sketch2/Rectangle1.right"},
                             {"Line4", "Line", "Sketch2/Rectangle1.top"},
                             {"Line5", "Line", "Sketch2/Rectangle1.left"},
                             {"Circle1", "Circle", "Sketch2/Circle1"},
                             {"Point1", "Point", "Sketch2/Point1"},
                         }));
    const auto& circle = std::get<sketch::Circle>(sketch("Sketch1")->findEntity("Circle1")->geometry);
    EXPECT_NEAR(circle.radius, 4.0, 1e-12);

    // A vertex and the origin are points, and the message counts them as curves.
    EXPECT_EQ(run(rec("project", {{"sketch", "Sketch1"}, {"references", "Origin"}, {"construction", true}})),
              "Projected 1 curves into Sketch1.");
    EXPECT_TRUE(sketch("Sketch1")->findEntity("Point2")->construction);
    EXPECT_EQ(run(project("Box1/Vertex(Box1.right, Box1.back, Box1.top)")),
              "Projected 1 curves into Sketch1.");
    EXPECT_EQ(sketch("Sketch1")->entities().back().name, "Point3");
}

TEST_F(ProjectCommandTest, Refusals)
{
    run(rec("extrude", {{"sketch", "Sketch2"}, {"distance", 3}}));
    run(project("Sketch2/Circle1"));
    const std::string tooMany = [] {
        // Repeats fold into one reference; 10001 different ones are too many.
        std::string text = "Origin";
        for (int i = 0; i < 10000; ++i) {
            text += "; Sketch2/Point" + std::to_string(i);
        }
        return text;
    }();
    const Refusal refusals[] = {
        {"unknown argument",
         rec("project", {{"sketch", "Sketch1"}, {"references", "Origin"}, {"plane", "XY"}}),
         "project: unknown argument 'plane'. Expected one of: sketch, references, construction."},
        {"no sketch", rec("project", {{"references", "Origin"}}), "project: missing 'sketch'."},
        {"sketch a number", rec("project", {{"sketch", 1}, {"references", "Origin"}}),
         "project: missing 'sketch'."},
        {"no references", project(" ; ;"), "project: give the references to project, separated by ';'."},
        {"references a number", rec("project", {{"sketch", "Sketch1"}, {"references", 4}}),
         "project: give the references to project, separated by ';'."},
        {"too many references", project(tooMany), "project: at most 10000 references at a time."},
        {"construction a number",
         rec("project", {{"sketch", "Sketch1"}, {"references", "Origin"}, {"construction", 1}}),
         "project: 'construction' must be true or false."},
        {"unknown sketch", project("Origin", "Sketch9"), "No sketch named 'Sketch9'."},
        {"datum plane", project("XY"), "'XY': pick edges, faces, points or sketch curves to project."},
        {"datum axis", project("Origin; X"), "'X': pick edges, faces, points or sketch curves to project."},
        {"whole body", project("Box1"), "'Box1': pick edges, faces, points or sketch curves to project."},
        {"own geometry", project("Sketch2/Line1", "Sketch2"), "A sketch can't project its own geometry."},
        {"its extrusion", project("Extrude1/x", "Sketch2"),
         "Extrude1 is built from Sketch2; projecting it would make the sketch depend on itself."},
        {"its body", project("Body1/Extrude1.end", "Sketch2"),
         "Body1 is built from Sketch2; projecting it would make the sketch depend on itself."},
        {"a sketch projected from it", project("Sketch1/Circle1", "Sketch2"),
         "Sketch1 is built from Sketch2; projecting it would make the sketch depend on itself."},
        {"unknown object", project("Nope/Edge1"), "'Nope/Edge1': No object named 'Nope' exists."},
        {"unknown curve", project("Sketch2/Line9"), "'Sketch2/Line9': Sketch2 has no Line9."},
        {"an edge seen end-on", project("Box1/Edge(Box1.front, Box1.left)"),
         "Nothing new to project (already projected, or seen end-on)."},
        {"only what is there already", project("Sketch2/Circle1; sketch2/Circle1"),
         "Nothing new to project (already projected, or seen end-on)."},
        {"a failure after a success adds nothing", project("Origin; Nope/Edge1"),
         "'Nope/Edge1': No object named 'Nope' exists."},
    };
    expectRefusals(stack, refusals);
}

TEST_F(ProjectCommandTest, UndoAndRedoAddTheSameEntitiesAgain)
{
    EXPECT_TRUE(runUndoRedo(stack, project("Box1/Box1.top; Sketch2/Rectangle1.top")));
    EXPECT_EQ(sketch("Sketch1")->entities().size(), 8u);
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(sketch("Sketch1")->entities().empty());

    // Undo with the sketch gone does nothing.
    ASSERT_TRUE(stack.redo().ok);
    TakenObject taken = document.takeObject(sketch("Sketch1")->id());
    EXPECT_TRUE(stack.undo());
    document.addObject(std::move(taken.object), taken.position);
}

TEST_F(ProjectCommandTest, AProjectedLineFollowsItsSourceWhenItIsDragged)
{
    run(rec("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}}));
    run(project("Sketch2/Line1"));
    const auto projectedEnd = [&] {
        return std::get<sketch::Line>(sketch("Sketch1")->findEntity("Line1")->geometry).end;
    };
    EXPECT_EQ(projectedEnd().X(), 10.0);

    EXPECT_TRUE(runUndoRedo(
        stack,
        rec("move_sketch_point", {{"sketch", "Sketch2"}, {"point", "Line1.end"}, {"x", 30}, {"y", 5}})));
    EXPECT_NEAR(projectedEnd().X(), 30.0, 1e-6);
    EXPECT_NEAR(projectedEnd().Y(), 5.0, 1e-6);
    ASSERT_TRUE(stack.undo());
    EXPECT_NEAR(projectedEnd().X(), 10.0, 1e-9);

    // The solver never moves projected geometry: dragging it is refused.
    EXPECT_TRUE(failsWithoutChange(
        stack,
        rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line1.end"}, {"x", 3}, {"y", 3}})));
}

TEST(ProjectHelpers, ObjectsBuiltFromFollowInputsDependenciesAndBodies)
{
    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    const auto run = [&](const CommandRecord& record) {
        ASSERT_TRUE(stack.run(record).ok) << record.toText();
    };
    run(rec("create_sketch", {{"plane", "XY"}}));
    run(rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 5}}));
    run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 3}}));
    run(rec("create_sketch", {{"plane", "XZ"}}));
    run(project("Body1/Extrude1.end", "Sketch2"));
    EXPECT_EQ(objectsBuiltFrom(document, "Sketch1"), (std::set<std::string>{"Extrude1", "Body1", "Sketch2"}));
    EXPECT_EQ(objectsBuiltFrom(document, "Sketch2"), std::set<std::string>{});
    EXPECT_EQ(projectableReferences(document, "Sketch1").value(),
              std::vector<std::string>{"Sketch1/Circle1"});
}

}  // namespace
}  // namespace cad::test
