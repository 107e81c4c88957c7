// set_appearance and set_material: painting faces, bodies, components and instances, taking looks
// and materials off, the messages and counts, the records, the observers told, and refusals
// that leave everything as it was, including the items already done.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include <gp_Trsf.hxx>

#include "core/document/assembly_objects.h"
#include "core/modelling_commands/look_commands.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using FaceLooks = std::map<std::string, std::string>;

CommandRecord paint(const std::string& targets, const std::string& appearance)
{
    return rec("set_appearance", {{"targets", targets}, {"appearance", appearance}});
}

CommandRecord makeOf(const std::string& objects, const std::string& material)
{
    return rec("set_material", {{"objects", objects}, {"material", material}});
}

// Two boxes at the top level and a component of two boxes placed once, plus a sketch.
class LookCommands : public ModellingCommandTest {
protected:
    void SetUp() override
    {
        run(rec("create_box", {{"width", 10.0}, {"depth", 10.0}, {"height", 10.0}}));
        run(rec("create_box", {{"width", 5.0}, {"depth", 5.0}, {"height", 5.0}}));
        run(rec("create_box", {{"width", 1.0}, {"depth", 1.0}, {"height", 1.0}, {"name", "Part1"}}));
        run(rec("create_box", {{"width", 2.0}, {"depth", 2.0}, {"height", 2.0}, {"name", "Part2"}}));
        run(rec("create_sketch", {{"plane", "XY"}}));
        auto* component = add<ComponentObject>(document, "Component1");
        component->setLabel("Bracket");
        body("Part1")->setComponent("Component1");
        body("Part2")->setComponent("Component1");
        add<InstanceObject>(document, "Component1:1", "Component1", gp_Trsf());
    }

    // An edge name of Box1, for an element that is not a face.
    std::string boxEdge() { return body("Box1")->shape().names.ofKind(TopAbs_EDGE).front().first; }
};

TEST_F(LookCommands, PaintsFacesWithACustomColour)
{
    EXPECT_TRUE(runUndoRedo(stack, paint("Box1/Box1.top; Box1/Box1.front", "#3A7BD5")));
    EXPECT_EQ(stack.undoSteps().back().records.front(), paint("Box1/Box1.top; Box1/Box1.front", "#3a7bd5"));
    EXPECT_EQ(body("Box1")->faceAppearances(),
              (FaceLooks{{"Box1.front", "#3a7bd5"}, {"Box1.top", "#3a7bd5"}}));
    EXPECT_EQ(body("Box1")->appearance(), "");
    EXPECT_EQ(body("Box1")->faceAppearance("Box1.top"), "#3a7bd5");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(stack.run(paint("Box1/Box1.top;Box1/Box1.front", "#3A7BD5")).message,
              "Painted 2 faces Custom #3a7bd5.");
}

TEST_F(LookCommands, MessagesCountItemsNotObjects)
{
    const struct {
        const char* targets;
        const char* appearance;
        const char* message;
    } cases[] = {
        {"Box1/Box1.top", "anodized_red", "Painted 1 face Anodized Red."},
        {"Box1/Box1.top; Box2; Box1/Box1.front", "#ff6600/glossy",
         "Painted 2 faces and 1 body or component Custom #ff6600."},
        {"Box1/Box1.top; Box2; Box1/Box1.top", "#ff6600/glossy",
         "Painted 1 face and 1 body or component Custom #ff6600."},
        {"Box1; Box2; Component1", "chrome", "Painted 3 bodies or components Chrome."},
        {"Box1; box1", "", "Took the appearance off 1 body or component."},
        {"Box2/Box2.left", "", "Took the appearance off 1 face."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run(paint(c.targets, c.appearance)), c.message);
    }
}

TEST_F(LookCommands, WholeBodiesLoseTheirFaceLooks)
{
    run(paint("Box1/Box1.top; Box1/Box1.left", "anodized_red"));
    run(paint("Box1", "glass_smoked"));
    EXPECT_EQ(body("Box1")->appearance(), "glass_smoked");
    EXPECT_TRUE(body("Box1")->faceAppearances().empty());

    // Taking a face's look off keeps the body's look and the other faces'.
    run(paint("Box2/Box2.top; Box2/Box2.left", "anodized_red"));
    run(paint("Box2", "chrome"));
    run(paint("Box2/Box2.top; Box2/Box2.left", "paint_blue"));
    ASSERT_TRUE(runUndoRedo(stack, paint("Box2/Box2.top", "")));
    EXPECT_EQ(body("Box2")->faceAppearances(), (FaceLooks{{"Box2.left", "paint_blue"}}));
    EXPECT_EQ(body("Box2")->appearance(), "chrome");

    ASSERT_TRUE(runUndoRedo(stack, paint("Box2", "")));
    EXPECT_EQ(body("Box2")->appearance(), "");
    EXPECT_TRUE(body("Box2")->faceAppearances().empty());
}

TEST_F(LookCommands, ComponentsAndInstancesPaintTheComponent)
{
    run(paint("Part1", "chrome"));
    run(paint("Part2/Part2.top", "anodized_red"));
    ASSERT_TRUE(runUndoRedo(stack, paint("Component1", "paint_yellow")));
    EXPECT_EQ(document.objectNamed("Component1")->appearance(), "paint_yellow");
    for (const char* part : {"Part1", "Part2"}) {
        EXPECT_EQ(body(part)->appearance(), "") << part;
        EXPECT_TRUE(body(part)->faceAppearances().empty()) << part;
        EXPECT_EQ(document.appearanceOf(*body(part))->key, "paint_yellow") << part;
    }
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Part1")->appearance(), "chrome");
    EXPECT_EQ(body("Part2")->faceAppearances(), (FaceLooks{{"Part2.top", "anodized_red"}}));

    // An instance stands for its component; a path through it reaches the component's body.
    EXPECT_EQ(run(paint("Component1:1", "gold")), "Painted 1 body or component Gold.");
    EXPECT_EQ(document.objectNamed("Component1")->appearance(), "gold");
    EXPECT_EQ(run(paint("Component1:1/Part1/Part1.top; bracket:1", "#102030")),
              "Painted 1 face and 1 body or component Custom #102030.");
    // The component was painted after its face, so the face look was cleared.
    EXPECT_TRUE(body("Part1")->faceAppearances().empty());
    EXPECT_EQ(run(paint("Component1:1/Part2/Part2.front", "gold")), "Painted 1 face Gold.");
    EXPECT_EQ(body("Part2")->faceAppearances(), (FaceLooks{{"Part2.front", "gold"}}));
}

TEST_F(LookCommands, TypedNamesFindTheObjectAndUndoRestoresIt)
{
    body("Box2")->setLabel("Lid");
    run(paint("Box2", "chrome"));
    ASSERT_TRUE(runUndoRedo(stack, paint("lid; BOX1/Box1.top", "gold")));
    EXPECT_EQ(body("Box2")->appearance(), "gold");
    EXPECT_EQ(body("Box1")->faceAppearances(), (FaceLooks{{"Box1.top", "gold"}}));
    // The record keeps the items as typed; running it again gives the same result.
    EXPECT_EQ(stack.undoSteps().back().records.front(), paint("lid; BOX1/Box1.top", "gold"));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Box2")->appearance(), "chrome");
    EXPECT_TRUE(body("Box1")->faceAppearances().empty());
}

TEST_F(LookCommands, ObserversHearOfEachChangedObjectOnce)
{
    RecordingObserver observer;
    document.addObserver(&observer);
    run(paint("Box2/Box2.top; Box1; Box2/Box2.left; Component1", "chrome"));
    EXPECT_EQ(observer.changed(), (std::vector<std::string>{"Box2", "Box1", "Component1", "Part1", "Part2"}));
    observer.events.clear();
    run(makeOf("Box1; Box1", "abs"));
    EXPECT_EQ(observer.changed(), (std::vector<std::string>{"Box1"}));
    observer.events.clear();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(observer.changed(), (std::vector<std::string>{"Box1"}));
    document.removeObserver(&observer);
}

// Looks and materials are presentation: the body is not rebuilt and what depends on it is not
// updated.
TEST_F(LookCommands, NothingIsRecomputed)
{
    auto* feature = add<BoxFeature>(document, "Boxy1", 4.0);
    GeometryObject* built = addBody(document, "Built", {"Boxy1"});
    ASSERT_TRUE(built->rebuild(document).ok());
    auto* dependent = add<TestObject>(document, "Follower", "Plane", std::vector<std::string>{"Built"});
    const int builds = feature->builds();
    const int updates = dependent->updates();
    run(paint("Built/Boxy1.top; Built", "chrome"));
    run(makeOf("Built", "abs"));
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(feature->builds(), builds);
    EXPECT_EQ(dependent->updates(), updates);
}

TEST_F(LookCommands, RefusalsChangeNothing)
{
    // Looks already there must survive a refusal, including on items before the failing one.
    run(paint("Box1/Box1.top", "anodized_red"));
    run(paint("Box2", "chrome"));
    run(paint("Component1", "gold"));
    const std::string edge = boxEdge();
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {rec("set_appearance", {{"targets", "Box1"}, {"appearance", "gold"}, {"color", "red"}}),
         "set_appearance: unknown argument 'color'. Expected one of: targets, appearance."},
        {rec("set_appearance", {{"appearance", "gold"}}),
         "set_appearance: give the faces, bodies or components ('targets')."},
        {rec("set_appearance", {{"targets", std::int64_t{3}}, {"appearance", "gold"}}),
         "set_appearance: give the faces, bodies or components ('targets')."},
        {paint(" ; ;", "gold"), "set_appearance: give the faces, bodies or components ('targets')."},
        {rec("set_appearance", {{"targets", "Box1"}}),
         "set_appearance: missing string argument 'appearance' (empty takes it off)."},
        {rec("set_appearance", {{"targets", "Box1"}, {"appearance", true}}),
         "set_appearance: missing string argument 'appearance' (empty takes it off)."},
        {paint("Box1", "#3a7bd5/Glossy"),
         "No appearance '#3a7bd5/Glossy': use one list_materials shows, or a color such as \"#3a7bd5\"."},
        {paint("Box1", "#3a7bd5/"),
         "No appearance '#3a7bd5/': use one list_materials shows, or a color such as \"#3a7bd5\"."},
        {paint("Box1", "#3a7bd"),
         "No appearance '#3a7bd': use one list_materials shows, or a color such as \"#3a7bd5\"."},
        {paint("Box1", "Anodized_Blue"),
         "No appearance 'Anodized_Blue': use one list_materials shows, or a color such as \"#3a7bd5\"."},
        {paint("Box1; Box9", "#3a7bd5"), "No object named 'Box9' exists."},
        {paint("Box1/Box1.left; Box2; Component1; Box9", ""), "No object named 'Box9' exists."},
        {paint("Box1/Box1.top; Sketch1/Line1", "gold"),
         "'Sketch1' is not a body (a linked part's faces take its component's appearance)."},
        {paint("Box2; Component1/Part1/Part1.top", "gold"),
         "'Component1' is not a body (a linked part's faces take its component's appearance)."},
        {paint("Box1/" + edge, "gold"), "'" + edge + "' is not a face of Box1 (get_body lists its faces)."},
        {paint("box1/Box1.nowhere", "gold"),
         "'Box1.nowhere' is not a face of Box1 (get_body lists its faces)."},
        {paint("Box2; Sketch1", "gold"), "'Sketch1' is not a body or component."},
        {paint("Box1/", "gold"), "'' is not a face of Box1 (get_body lists its faces)."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

TEST_F(LookCommands, UndoSkipsObjectsThatAreGone)
{
    Result<std::unique_ptr<Command>> command = registry.create(paint("Box1; Box2", "chrome"));
    ASSERT_TRUE(command.ok());
    ASSERT_TRUE((*command)->execute(document).ok);
    TakenObject taken = document.takeObject(body("Box2")->id());
    (*command)->undo(document);
    EXPECT_EQ(body("Box1")->appearance(), "");
    EXPECT_EQ(taken.object->appearance(), "chrome");
}

TEST_F(LookCommands, MaterialsOfBodiesAndComponents)
{
    ASSERT_TRUE(runUndoRedo(stack, makeOf("Box1", "steel_1018")));
    EXPECT_EQ(stack.undoSteps().back().records.front(), makeOf("Box1", "steel_1018"));
    EXPECT_EQ(body("Box1")->material(), "steel_1018");
    EXPECT_NEAR(document.massProperties(*body("Box1")).mass, 0.00787, 1e-12);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(stack.run(makeOf("Box1", "steel_1018")).message, "Made of Steel 1018 (Mild).");

    run(makeOf("Part1", "brass_360"));
    ASSERT_TRUE(runUndoRedo(stack, makeOf("Component1:1; Box2", "abs")));
    EXPECT_EQ(document.objectNamed("Component1")->material(), "abs");
    EXPECT_EQ(body("Part1")->material(), "");
    EXPECT_EQ(body("Box2")->material(), "abs");
    EXPECT_EQ(document.materialOf(*body("Part1")), findMaterial("abs"));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Part1")->material(), "brass_360");

    EXPECT_EQ(run(makeOf("bracket; box1", "")), "Material taken off.");
    EXPECT_EQ(body("Box1")->material(), "");
    EXPECT_EQ(stack.undoSteps().back().records.front(), makeOf("bracket; box1", ""));
}

TEST_F(LookCommands, MaterialRefusalsChangeNothing)
{
    run(makeOf("Box1", "pla"));
    run(makeOf("Component1", "abs"));
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {rec("set_material", {{"objects", "Box1"}, {"material", "abs"}, {"density", 3.0}}),
         "set_material: unknown argument 'density'. Expected one of: objects, material."},
        {rec("set_material", {{"material", "abs"}}),
         "set_material: give the bodies or components ('objects')."},
        {makeOf("", "abs"), "set_material: give the bodies or components ('objects')."},
        {rec("set_material", {{"objects", "Box1"}}),
         "set_material: missing string argument 'material' (empty takes it off)."},
        {rec("set_material", {{"objects", "Box1"}, {"material", 4.5}}),
         "set_material: missing string argument 'material' (empty takes it off)."},
        {makeOf("Box1", "unobtainium"), "No physical material 'unobtainium'. list_materials shows them."},
        {makeOf("Box1", "Steel_1018"), "No physical material 'Steel_1018'. list_materials shows them."},
        {makeOf("Box1; Component1; Box9", "steel_1018"), "No object named 'Box9' exists."},
        {makeOf("Box2; Sketch1", "steel_1018"), "'Sketch1' is not a body or component."},
        {makeOf("Box1/Box1.top", "steel_1018"), "No object named 'Box1/Box1.top' exists."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

}  // namespace
}  // namespace cad::test
