// The generic feature tools run through the command stack: creating revolves, sweeps and lofts
// as new bodies or into a body, editing only the given parameters, their refusals (which change
// nothing) and undo and redo with the very same objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/param_feature.h"
#include "core/features/box.h"
#include "core/features/param_feature_kinds.h"
#include "core/modelling_commands/feature_command.h"
#include "core/modelling_commands/feature_tools.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

/// The rectangle (10,0)-(14,6) on XZ turned once about Z.
const double kRing = 576.0 * std::numbers::pi;

::testing::AssertionResult nearFeatureVolume(double expected, double actual)
{
    if (std::abs(actual - expected) <= 1e-6 * std::abs(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "volume " << actual << ", expected " << expected;
}

/// Sketch1 on XZ holding the rectangle (10,0)-(14,6).
class FeatureCommandTest : public ModellingCommandTest {
protected:
    FeatureCommandTest()
    {
        run(rec("create_sketch", {{"plane", "XZ"}}));
        run(rec("add_rectangle",
                {{"sketch", "Sketch1"}, {"x1", 10.0}, {"y1", 0.0}, {"x2", 14.0}, {"y2", 6.0}}));
    }

    static CommandRecord revolve(Arguments arguments = {})
    {
        Arguments all{{"sketch", "Sketch1"}, {"axis", "Z"}};
        all.insert(all.end(), arguments.begin(), arguments.end());
        return rec("revolve", std::move(all));
    }

    const ParamFeature* feature(const std::string& name) { return document.findAs<ParamFeature>(name); }
};

TEST_F(FeatureCommandTest, RevolveCreatedEditedUndoneAndRedone)
{
    EXPECT_EQ(run(revolve()), "Created Body1 with Revolve1.");
    ASSERT_NE(body("Body1"), nullptr);
    EXPECT_EQ(body("Body1")->features(), std::vector<std::string>{"Revolve1"});
    EXPECT_TRUE(nearFeatureVolume(kRing, volume("Body1")));
    EXPECT_TRUE(body("Body1")->shape().names.element("Revolve1.start").IsNull());
    EXPECT_FALSE(body("Body1")->shape().names.element("Revolve1.side.Rectangle1.right").IsNull());
    EXPECT_EQ(feature("Revolve1")->params(), (Json{{"sketch", {"Sketch1"}}, {"axis", "Z"}}));
    EXPECT_EQ(
        stack.undoSteps().back().records.front(),
        rec("revolve", {{"sketch", "Sketch1"}, {"axis", "Z"}, {"name", "Revolve1"}, {"body", "Body1"}}));

    // Undo takes both objects out; redo brings back the very same ones with their ids.
    const GeometryObject* created = body("Body1");
    const ObjectId bodyId = created->id();
    const ObjectId featureId = feature("Revolve1")->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Body1"), nullptr);
    EXPECT_EQ(feature("Revolve1"), nullptr);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(body("Body1"), created);
    EXPECT_EQ(body("Body1")->id(), bodyId);
    EXPECT_EQ(feature("Revolve1")->id(), featureId);
    EXPECT_TRUE(nearFeatureVolume(kRing, volume("Body1")));

    // An edit changes only what it is given.
    const CommandRecord quarter = rec("edit_revolve", {{"feature", "revolve1"}, {"angle", 90.0}});
    EXPECT_EQ(stack.run(quarter).message, "Changed Revolve1.");
    EXPECT_TRUE(nearFeatureVolume(kRing / 4, volume("Body1")));
    EXPECT_EQ(feature("Revolve1")->params(), (Json{{"sketch", {"Sketch1"}}, {"axis", "Z"}, {"angle", 90.0}}));
    EXPECT_FALSE(body("Body1")->shape().names.element("Revolve1.start").IsNull());
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(nearFeatureVolume(kRing, volume("Body1")));
    ASSERT_TRUE(runUndoRedo(stack, quarter));
    ASSERT_TRUE(runUndoRedo(stack, rec("edit_revolve", {{"feature", "Revolve1"}, {"symmetric", true}})));
    EXPECT_EQ(feature("Revolve1")->params(),
              (Json{{"sketch", {"Sketch1"}}, {"axis", "Z"}, {"angle", 90.0}, {"symmetric", true}}));

    // The body follows its sketch: a circle added to it is one more region, turned as well.
    run(rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 30.0}, {"cy", 3.0}, {"diameter", 2.0}}));
    EXPECT_TRUE(
        nearFeatureVolume(kRing / 4 + 2 * std::numbers::pi * std::numbers::pi * 30 / 4, volume("Body1")));
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(nearFeatureVolume(kRing / 4, volume("Body1")));

    // A second revolve as a new body of a given name, run as one undo step.
    ASSERT_TRUE(runUndoRedo(stack, revolve({{"name", "Ring"}, {"body", "Part"}})));
    EXPECT_EQ(body("Part")->features(), std::vector<std::string>{"Ring"});
}

TEST_F(FeatureCommandTest, RefusalsChangeNothing)
{
    run(revolve());
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        {revolve({{"operation", "cut"}}), "Give the target body (it isn't clear which body this changes)."},
        {revolve({{"operation", "join"}, {"target", "Body9"}}), "No body named 'Body9'."},
        {revolve({{"symmetric", std::int64_t{1}}}), "revolve: 'symmetric' must be true or false."},
        {rec("revolve", {{"sketch", "Sketch1"}}), "revolve: missing 'axis'."},
        {rec("revolve", {{"axis", "Z"}}), "revolve: missing 'sketch'."},
        {revolve({{"angel", 5.0}}),
         "revolve: unknown argument 'angel'. Expected one of: sketch, axis, angle, symmetric, operation, "
         "target, "
         "name, body."},
        {revolve({{"name", "revolve1"}}), "An object named 'revolve1' already exists."},
        {revolve({{"name", "Part"}, {"body", "body1"}}), "An object named 'body1' already exists."},
        // A body may not take the feature's name, given or made up.
        {revolve({{"name", "Part"}, {"body", "PART"}}), "An object named 'PART' already exists."},
        {revolve({{"body", "revolve2"}}), "An object named 'revolve2' already exists."},
        {revolve({{"name", "A/B"}}),
         "revolve: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {revolve({{"body", "Part@2"}}),
         "revolve: 'body' can't contain '/', '@', ';' or control characters: references use the name."},
        {revolve({{"name", "a;b"}}),
         "revolve: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {revolve({{"body", "Part\n"}}),
         "revolve: 'body' can't contain '/', '@', ';' or control characters: references use the name."},
        {revolve({{"name", "xy"}}), "revolve: 'xy' is the name of a datum; pick another name."},
        {revolve({{"angle", 0.0}}), "Revolve2: The angle must not be zero."},
        {rec("edit_revolve", {{"feature", "Revolve1"}, {"angle", 0.0}}),
         "Revolve1: The angle must not be zero."},
        {rec("edit_revolve", {{"feature", "Revolve1"}, {"target", "Body1"}}),
         "edit_revolve: unknown argument 'target'. Expected one of: feature, sketch, axis, angle, symmetric, "
         "operation."},
        {rec("edit_revolve", {{"feature", ""}, {"angle", 90.0}}), "edit_revolve: missing 'feature'."},
        {rec("edit_revolve", {{"angle", 90.0}}), "edit_revolve: missing 'feature'."},
        {rec("edit_revolve", {{"feature", "Nope"}}), "No Revolve feature named 'Nope'."},
        {rec("edit_sweep", {{"feature", "Revolve1"}}), "No Sweep feature named 'Revolve1'."},
        {rec("loft", {{"sections", "Sketch1"}}),
         "Loft1: Pick at least two sections (sketches, faces, or a point at an end)."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
    // Nothing was used up: the next revolve is the second.
    EXPECT_EQ(run(revolve()), "Created Body2 with Revolve2.");
    // A name or body that isn't text counts as none given.
    EXPECT_EQ(run(revolve({{"name", std::int64_t{5}}, {"body", false}})), "Created Body3 with Revolve3.");
}

// Joined to the body the sketch sits on, which is stored as the target; undo gives back the exact
// feature list, and redo puts the feature before a rollback marker set meanwhile.
TEST_F(FeatureCommandTest, JoinsTheBodyTheSketchSitsOn)
{
    run(rec("create_box", {{"width", 30.0}, {"depth", 30.0}, {"height", 6.0}}));
    run(rec("create_sketch", {{"origin_x", 0.0},
                              {"origin_y", 0.0},
                              {"origin_z", 0.0},
                              {"normal_x", 0.0},
                              {"normal_y", -1.0},
                              {"normal_z", 0.0},
                              {"x_dir_x", 1.0},
                              {"x_dir_y", 0.0},
                              {"x_dir_z", 0.0},
                              {"support", "Box1"}}));
    run(rec("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 10.0}, {"y1", 0.0}, {"x2", 14.0}, {"y2", 6.0}}));
    const CommandRecord join = rec("revolve", {{"sketch", "Sketch2"}, {"axis", "Z"}, {"operation", "join"}});
    ASSERT_TRUE(runUndoRedo(stack, join));
    EXPECT_EQ(feature("Revolve1")->params()["target"], "Box1");
    EXPECT_EQ(body("Box1")->features(), std::vector<std::string>{"Revolve1"});
    EXPECT_TRUE(nearFeatureVolume(5400 + kRing * 3 / 4, volume("Box1")));
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("revolve", {{"sketch", "Sketch2"},
                                                                        {"axis", "Z"},
                                                                        {"operation", "join"},
                                                                        {"name", "Revolve1"},
                                                                        {"target", "Box1"}}));

    const CommandResult cut = stack.run(rec(
        "revolve",
        {{"sketch", "Sketch2"}, {"axis", "Z"}, {"angle", 90.0}, {"operation", "cut"}, {"target", "box1"}}));
    EXPECT_EQ(cut.message, "Added Revolve2 to Box1.");
    EXPECT_TRUE(nearFeatureVolume(5400 + kRing / 2, volume("Box1")));  // the quarter in the box is cut away
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Box1")->features(), std::vector<std::string>{"Revolve1"});
    document.setRollback("Revolve1", true);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(body("Box1")->features(), (std::vector<std::string>{"Revolve2", "Revolve1"}));
}

// A new body joins nothing: a target given with it is kept nowhere, whatever it names.
TEST_F(FeatureCommandTest, NewBodyKeepsNoGivenTarget)
{
    EXPECT_EQ(run(revolve({{"operation", "new_body"}, {"target", "Nowhere"}, {"body", "Wheel"}})),
              "Created Wheel with Revolve1.");
    EXPECT_FALSE(feature("Revolve1")->params().contains("target"));
}

// An angle given by a parameter follows it; an edit with a plain number lets go of it.
TEST_F(FeatureCommandTest, ParametersDriveAngles)
{
    run(rec("set_parameter", {{"name", "turn"}, {"expression", "90"}}));
    run(revolve({{"angle", "turn"}}));
    EXPECT_TRUE(nearFeatureVolume(kRing / 4, volume("Body1")));
    EXPECT_EQ(feature("Revolve1")->params()["expressions"]["angle"]["text"], "turn");
    run(rec("set_parameter", {{"name", "turn"}, {"expression", "180"}}));
    EXPECT_EQ(feature("Revolve1")->params()["angle"], 180.0);
    EXPECT_TRUE(nearFeatureVolume(kRing / 2, volume("Body1")));
    ASSERT_TRUE(runUndoRedo(stack, rec("edit_revolve", {{"feature", "Revolve1"}, {"angle", 45.0}})));
    EXPECT_FALSE(feature("Revolve1")->params().contains("expressions"));
    EXPECT_TRUE(nearFeatureVolume(kRing / 8, volume("Body1")));
}

TEST_F(FeatureCommandTest, SweepAndLoftBodies)
{
    run(rec("create_sketch", {{"plane", "XY"}}));
    run(rec("add_circle", {{"sketch", "Sketch2"}, {"cx", 0.0}, {"cy", 0.0}, {"diameter", 4.0}}));
    run(rec("create_sketch", {{"plane", "XZ"}}));
    run(rec("add_line", {{"sketch", "Sketch3"}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 0.0}, {"y2", 50.0}}));
    ASSERT_TRUE(runUndoRedo(stack, rec("sweep", {{"sketch", "Sketch2"}, {"path", "sketch3/Line1"}})));
    EXPECT_TRUE(nearFeatureVolume(200 * std::numbers::pi, volume("Body1")));
    std::vector<std::string> faces;
    for (const auto& [name, face] : body("Body1")->shape().names.ofKind(TopAbs_FACE)) {
        faces.push_back(name);
    }
    std::sort(faces.begin(), faces.end());
    EXPECT_EQ(faces, (std::vector<std::string>{"Sweep1.end", "Sweep1.side.Circle1", "Sweep1.start"}));
    EXPECT_EQ(document.findAs<ParamFeature>("Sweep1")->params()["path"], Json::array({"Sketch3/Line1"}));

    run(rec("create_sketch", {{"plane", "XY"}}));
    run(rec("add_rectangle", {{"sketch", "Sketch4"}, {"x1", -5.0}, {"y1", -5.0}, {"x2", 5.0}, {"y2", 5.0}}));
    run(rec("create_sketch", {{"origin_x", 0.0},
                              {"origin_y", 0.0},
                              {"origin_z", 10.0},
                              {"normal_x", 0.0},
                              {"normal_y", 0.0},
                              {"normal_z", 1.0}}));
    run(rec("add_rectangle", {{"sketch", "Sketch5"}, {"x1", -2.5}, {"y1", -2.5}, {"x2", 2.5}, {"y2", 2.5}}));
    ASSERT_TRUE(runUndoRedo(stack, rec("loft", {{"sections", "Sketch4; Sketch5"}, {"ruled", true}})));
    EXPECT_TRUE(nearFeatureVolume(1750.0 / 3.0, volume("Body2")));
    ASSERT_TRUE(runUndoRedo(stack, rec("edit_loft", {{"feature", "Loft1"}, {"ruled", false}})));
}

// ---- A kind declared by a test: one row and a builder -----------------------------------------

// The rows name only the fields they need; GCC 12 would warn about each member left out.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

/// A cube of side "size" (mm) standing on the origin, lifted by "lift"; a tool that "operation"
/// combines with the body.
Result<geometry::NamedShape> buildTestCube(const Document&, const Json& params, const geometry::NamedShape&,
                                           const std::string& featureName, const geometry::NameMemorySource&)
{
    const double size = params.value("size", 10.0);
    const double lift = params.value("lift", 0.0);
    if (!(size > 0.0)) {
        return Error{"The cube's size must be greater than zero."};
    }
    Result<TopoDS_Shape> box = geometry::makeBox({size, size, size, gp_Pnt(0.0, 0.0, lift)});
    if (!box) {
        return Error{featureName + ": " + box.error()};
    }
    TopoDS_Shape shape = std::move(box).value();
    return geometry::NamedShape{shape, geometry::nameFacesBySide(featureName, shape)};
}

/// Declares the test kind "TestCube" (tools test_cube and edit_test_cube) once per process.
void declareTestCube()
{
    static const bool declared = declareFeatureKind(
        FeatureSpec{.command = "test_cube",
                    .type = "TestCube",
                    .description = "A cube for tests.",
                    .params = {{.name = "size", .kind = ParamKind::Length, .required = true},
                               {.name = "lift", .kind = ParamKind::Length}},
                    .makesBody = true},
        ParamFeatureKind{.label = "Cube", .build = buildTestCube, .combineByOperation = true});
    ASSERT_TRUE(declared);
}

TEST_F(FeatureCommandTest, KindDeclaredByOneRowAndABuilderGetsTheGenericTools)
{
    declareTestCube();
    // A second declaration of the same type or command is refused.
    EXPECT_FALSE(declareFeatureKind(FeatureSpec{.command = "other_cube", .type = "TestCube"},
                                    ParamFeatureKind{.build = buildTestCube}));
    EXPECT_FALSE(declareFeatureKind(FeatureSpec{.command = "test_cube", .type = "OtherCube"},
                                    ParamFeatureKind{.build = buildTestCube}));
    EXPECT_FALSE(declareFeatureKind(FeatureSpec{.command = "revolve_again", .type = "Revolve"},
                                    ParamFeatureKind{.build = buildTestCube}));
    EXPECT_EQ(findFeatureSpec("edit_test_cube")->type, "TestCube");

    // The tools of a registry filled afterwards, after the table's own.
    const CommandRegistry withCube = registerCoreCommands();
    ASSERT_NE(withCube.find("test_cube"), nullptr);
    EXPECT_EQ(paramSpecNames(withCube.find("test_cube")->params),
              (std::vector<std::string>{"size", "lift", "operation", "target", "name", "body"}));
    EXPECT_EQ(paramSpecNames(withCube.find("edit_test_cube")->params),
              (std::vector<std::string>{"feature", "size", "lift", "operation"}));
    CommandStack cubes{document, withCube};

    const DocumentSnapshot before = takeSnapshot(document);
    const CommandRecord cube = rec("test_cube", {{"size", "2 cm"}});
    const CommandResult created = cubes.run(cube);
    EXPECT_EQ(created.message, "Created Body1 with Cube1.");
    EXPECT_TRUE(nearFeatureVolume(8000.0, volume("Body1")));
    EXPECT_EQ(feature("Cube1")->params(), (Json{{"size", 20.0}}));
    EXPECT_FALSE(body("Body1")->shape().names.element("Cube1.top").IsNull());

    const CommandRecord grown = rec("edit_test_cube", {{"feature", "cube1"}, {"size", 30.0}});
    EXPECT_EQ(cubes.run(grown).message, "Changed Cube1.");
    EXPECT_TRUE(nearFeatureVolume(27000.0, volume("Body1")));
    ASSERT_TRUE(cubes.undo());
    EXPECT_TRUE(nearFeatureVolume(8000.0, volume("Body1")));
    ASSERT_TRUE(runUndoRedo(cubes, grown));
    ASSERT_TRUE(cubes.undo());
    EXPECT_TRUE(nearFeatureVolume(8000.0, volume("Body1")));

    // A cube joined into the first one, then refusals that change nothing.
    ASSERT_TRUE(runUndoRedo(
        cubes,
        rec("test_cube", {{"size", 10.0}, {"lift", 20.0}, {"operation", "join"}, {"target", "Body1"}})));
    EXPECT_TRUE(nearFeatureVolume(9000.0, volume("Body1")));
    EXPECT_EQ(body("Body1")->features(), (std::vector<std::string>{"Cube1", "Cube2"}));
    EXPECT_TRUE(failsWithoutChange(cubes, rec("test_cube", {{"lift", 1.0}}), "test_cube: missing 'size'."));
    EXPECT_TRUE(failsWithoutChange(cubes, rec("edit_test_cube", {{"feature", "Cube1"}, {"size", 0.0}}),
                                   "Cube1: The cube's size must be greater than zero."));
    EXPECT_TRUE(failsWithoutChange(cubes, rec("edit_test_cube", {{"feature", "Revolve1"}, {"size", 3.0}}),
                                   "No TestCube feature named 'Revolve1'."));

    // Undo all the way gives back the document as it was.
    while (!cubes.undoSteps().empty()) {
        ASSERT_TRUE(cubes.undo());
    }
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
}

#pragma GCC diagnostic pop

}  // namespace
}  // namespace cad::test
