// extrude: profiles drawn with the sketch commands turned into new bodies, joins and cuts; the
// record it writes back; its refusals, which change nothing; and undo and redo of the very same
// objects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/references.h"
#include "core/features/extrude_feature.h"
#include "core/modelling_commands/extrude_command.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Extrude = ModellingCommandTest;
using Arguments = std::vector<CommandRecord::Argument>;

/// The plate sketch's region (40 x 20 less a Ø10 hole) extruded 5 mm.
const double kPlateVolume = 4000.0 - 125.0 * std::numbers::pi;

CommandRecord extrude(Arguments arguments)
{
    return rec("extrude", std::move(arguments));
}

::testing::AssertionResult nearVolume(double expected, double actual)
{
    if (std::abs(actual - expected) <= 1e-6 * std::abs(expected)) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "volume " << actual << ", expected " << expected;
}

/// The extrude feature named exactly `name`, or null.
const ParamFeature* feature(Document& document, const std::string& name)
{
    const auto* found = document.findAs<ParamFeature>(name);
    return found != nullptr && found->kind() == "Extrude" ? found : nullptr;
}

// The whole script: a plate with a hole from a region, undone and redone, its end face referred
// to, and a pocket cut through it from a sketch on that face.
TEST_F(Extrude, PlateWithAHoleAndAPocketCutThroughIt)
{
    drawPlateSketch();
    // The sketch part in other letter case: the command stores the sketch's exact name.
    ASSERT_TRUE(runUndoRedo(stack, extrude({{"sketch", plateRegion("sketch1")}, {"distance", 5.0}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(), extrude({{"sketch", plateRegion()},
                                                                 {"distance", 5.0},
                                                                 {"operation", "new_body"},
                                                                 {"name", "Extrude1"},
                                                                 {"body", "Body1"}}));
    ASSERT_NE(body("Body1"), nullptr);
    EXPECT_EQ(body("Body1")->features(), std::vector<std::string>{"Extrude1"});
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Body1")));
    EXPECT_TRUE(geometry::isValidShape(body("Body1")->shape().shape));

    // Undo takes body and feature out; redo brings back the same objects with the same ids.
    const GeometryObject* plate = body("Body1");
    const ObjectId bodyId = plate->id();
    const ObjectId featureId = feature(document, "Extrude1")->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body("Body1"), nullptr);
    EXPECT_EQ(feature(document, "Extrude1"), nullptr);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(body("Body1"), plate);
    EXPECT_EQ(plate->id(), bodyId);
    EXPECT_EQ(feature(document, "Extrude1")->id(), featureId);
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Body1")));

    // The far cap is a flat face at z = 5 facing up.
    const Result<ResolvedReference> end = resolveReference(document, "body1/Extrude1.end");
    ASSERT_TRUE(end.ok()) << end.error();
    EXPECT_EQ(end->kind, ReferenceKind::Face);
    ASSERT_TRUE(end->plane.has_value());
    EXPECT_NEAR(end->plane->Location().Z(), 5.0, 1e-9);
    EXPECT_TRUE(end->plane->Direction().IsEqual(gp_Dir(0, 0, 1), 1e-9));

    // A 6 x 12 pocket drawn on the top face and cut down through the plate; the target defaults
    // to the body the sketch sits on.
    run(rec("create_sketch", {{"origin_x", 0.0},
                              {"origin_y", 0.0},
                              {"origin_z", 5.0},
                              {"normal_x", 0.0},
                              {"normal_y", 0.0},
                              {"normal_z", 1.0},
                              {"support", "Body1"}}));
    run(rec("add_rectangle", {{"sketch", "Sketch2"}, {"x1", 2.0}, {"y1", 4.0}, {"x2", 8.0}, {"y2", 16.0}}));
    const CommandRecord cut = extrude({{"sketch", "Sketch2"}, {"distance", -8.0}, {"operation", "cut"}});
    ASSERT_TRUE(runUndoRedo(stack, cut));
    EXPECT_EQ(stack.undoSteps().back().records.front(), extrude({{"sketch", "Sketch2"},
                                                                 {"distance", -8.0},
                                                                 {"operation", "cut"},
                                                                 {"target", "Body1"},
                                                                 {"name", "Extrude2"}}));
    EXPECT_EQ(body("Body1")->features(), (std::vector<std::string>{"Extrude1", "Extrude2"}));
    EXPECT_TRUE(nearVolume(kPlateVolume - 6.0 * 12.0 * 5.0, volume("Body1")));
    EXPECT_TRUE(resolveReference(document, "Body1/Extrude1.end").ok());

    // The end face itself as a profile: the target is the body it belongs to.
    const CommandResult boss =
        stack.run(extrude({{"sketch", "Body1/Extrude1.end"}, {"distance", 3.0}, {"operation", "join"}}));
    ASSERT_TRUE(boss.ok) << boss.message;
    EXPECT_EQ(boss.message, "Added Extrude3 to Body1.");
    EXPECT_TRUE(
        nearVolume(kPlateVolume - 360.0 + (800.0 - 25.0 * std::numbers::pi - 72.0) * 3.0, volume("Body1")));
}

TEST_F(Extrude, MessagesOfNewBodiesAndJoins)
{
    drawPlateSketch();
    EXPECT_EQ(
        stack.run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}, {"name", "Plate"}, {"body", "Part"}}))
            .message,
        "Created Part with Plate.");
    // A whole sketch extrudes its material regions: the circle stays a hole.
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Part")));
    drawPlateSketch("Sketch2");
    EXPECT_EQ(stack
                  .run(extrude(
                      {{"sketch", "Sketch2"}, {"distance", -2.0}, {"operation", "join"}, {"target", "Part"}}))
                  .message,
              "Added Extrude1 to Part.");
    EXPECT_TRUE(nearVolume(kPlateVolume * 7.0 / 5.0, volume("Part")));
}

// A new body may take the name the feature would have been given; the feature then takes the
// next one, so no two objects share a name (undo once took the body out for the feature).
TEST_F(Extrude, AGeneratedFeatureNameStepsAroundTheNewBodysName)
{
    drawPlateSketch();
    const CommandRecord record = extrude({{"sketch", "Sketch1"}, {"distance", 5.0}, {"body", "extrude1"}});
    ASSERT_TRUE(runUndoRedo(stack, record));
    EXPECT_EQ(stack.undoSteps().back().records.front().string("name"), "Extrude2");
    EXPECT_NE(body("extrude1"), nullptr);
    EXPECT_NE(feature(document, "Extrude2"), nullptr);
    EXPECT_EQ(stack.run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}})).message,
              "Created Body1 with Extrude3.");
}

TEST_F(Extrude, ReadsExtentsThinWallsAndExpressions)
{
    drawPlateSketch();
    document.setParameters({Parameter{"t", Expression{"4 mm", units::Length::Millimeters, true}, ""}});
    const CommandRecord given = extrude({{"sketch", "Sketch1"},
                                         {"distance", "t + 1"},
                                         {"thickness", 1.0},
                                         {"thin_side", "outside"},
                                         {"extent", "two_sides"},
                                         {"distance2", -2.0}});
    ASSERT_TRUE(runUndoRedo(stack, given));
    EXPECT_EQ(stack.undoSteps().back().records.front(), extrude({{"sketch", "Sketch1"},
                                                                 {"distance", "t + 1"},
                                                                 {"operation", "new_body"},
                                                                 {"thickness", 1.0},
                                                                 {"thin_side", "outside"},
                                                                 {"extent", "two_sides"},
                                                                 {"distance2", 2.0},
                                                                 {"name", "Extrude1"},
                                                                 {"body", "Body1"}}));
    const ExtrudeParams params = extrudeParamsOf(feature(document, "Extrude1")->params());
    EXPECT_EQ(params.distance, 5.0);
    ASSERT_TRUE(params.distanceExpression.has_value());
    EXPECT_EQ(params.distanceExpression->text, "t + 1");
    EXPECT_FALSE(params.thicknessExpression.has_value());
    EXPECT_EQ(params.distance2, 2.0);
    // The walls run from 2 below the sketch to 5 above it.
    const geometry::BoundingBox bounds = geometry::boundingBox(body("Body1")->shape().shape);
    EXPECT_NEAR(bounds.zmin, -2.0, 1e-7);
    EXPECT_NEAR(bounds.zmax, 5.0, 1e-7);
    EXPECT_NEAR(bounds.xmin, -1.0, 1e-7);
}

TEST_F(Extrude, RefusesBadArgumentsWithoutChange)
{
    drawPlateSketch();
    run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}}));
    run(rec("create_sketch", {{"plane", "XZ"}, {"name", "Empty"}}));
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"depth", 1.0}}),
         "extrude: unknown argument 'depth'. Expected one of: sketch, distance, operation, target, name, "
         "body, "
         "thickness, thin_side, extent, distance2."},
        {extrude({{"distance", 1.0}}), "extrude: missing string argument 'sketch'."},
        {extrude({{"sketch", ""}, {"distance", 1.0}}), "extrude: missing string argument 'sketch'."},
        {extrude({{"sketch", "Sketch1"}}), "extrude: missing length argument 'distance'."},
        {extrude({{"sketch", "Sketch1"}, {"distance", true}}), "extrude: 'distance' must be a length."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"operation", "Join"}}),
         "extrude: 'operation' must be \"new_body\", \"join\" or \"cut\"."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"operation", std::int64_t{1}}}),
         "extrude: 'operation' must be \"new_body\", \"join\" or \"cut\"."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"thickness", -0.5}}),
         "extrude: 'thickness' can't be negative."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"thin_side", "middle"}}),
         "extrude: 'thin_side' must be \"inside\", \"outside\" or \"center\"."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"extent", false}}),
         "extrude: 'extent' must be \"one_side\", \"two_sides\" or \"symmetric\"."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"extent", "two_sides"}}),
         "extrude: two sides needs 'distance2', the distance the other way."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"extent", "two_sides"}, {"distance2", 0.0}}),
         "extrude: two sides needs 'distance2', the distance the other way."},
        {extrude({{"sketch", "Nope"}, {"distance", 0.0}}), "No sketch named 'Nope' exists."},
        {extrude({{"sketch", "Body1"}, {"distance", 1.0}}), "No sketch named 'Body1' exists."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1e-8}}), "The extrusion distance must not be zero."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"operation", "join"}}),
         "Join and cut need a target body; this sketch isn't on a body."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"operation", "cut"}, {"target", "Nobody"}}),
         "No body named 'Nobody' exists."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"name", "extrude1"}}),
         "An object named 'extrude1' already exists."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"body", "SKETCH1"}}),
         "An object named 'SKETCH1' already exists."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"name", "Part"}, {"body", "part"}}),
         "An object named 'part' already exists."},
        {extrude({{"sketch", "Sketch1/Region(Line9)"}, {"distance", 1.0}}), nullptr},
        {extrude({{"sketch", "Empty"}, {"distance", 1.0}}), nullptr},
        {extrude({{"sketch", "Sketch1; Nope"}, {"distance", 1.0}}), nullptr},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1e300}}),
         "extrude: 'distance' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 "
         "km), "
         "where the model keeps its precision."},
        {extrude(
             {{"sketch", "Sketch1"}, {"distance", 1.0}, {"extent", "two_sides"}, {"distance2", "-100000 m"}}),
         "extrude: 'distance2' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 "
         "km), "
         "where the model keeps its precision."},
        // The feature's and the new body's names pass the check every new object's name passes.
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"name", "E/x"}}),
         "extrude: 'name' can't contain '/', '@', ';' or control characters: references use the name."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"body", "B;y"}}),
         "extrude: 'body' can't contain '/', '@', ';' or control characters: references use the name."},
        {extrude({{"sketch", "Sketch1"}, {"distance", 1.0}, {"body", "XZ"}}),
         "extrude: 'XZ' is the name of a datum; pick another name."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message ? c.message : ""));
    }
    // Nothing refused took a name: the next extrusion is still the second.
    EXPECT_EQ(stack.run(extrude({{"sketch", "Sketch1"}, {"distance", 1.0}})).message,
              "Created Body2 with Extrude2.");
}

// A join whose solids only touch along an edge, and a cut that leaves nothing, fail in the body's
// rebuild: the body keeps its history and shape, and the feature is gone again (its name stays
// used up, as the document's name counters only grow).
TEST_F(Extrude, FailedRebuildsLeaveTheBodyAsItWas)
{
    drawPlateSketch();
    run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}}));
    run(rec("create_sketch", {{"plane", "XY"}, {"name", "Corner"}}));
    run(rec("add_rectangle", {{"sketch", "Corner"}, {"x1", 40.0}, {"y1", 20.0}, {"x2", 50.0}, {"y2", 30.0}}));
    run(rec("create_sketch", {{"plane", "XY"}, {"name", "Cover"}}));
    run(rec("add_rectangle", {{"sketch", "Cover"}, {"x1", -5.0}, {"y1", -5.0}, {"x2", 45.0}, {"y2", 25.0}}));

    const DocumentSnapshot before = takeSnapshot(document);
    const CommandResult touching = stack.run(
        extrude({{"sketch", "Corner"}, {"distance", 5.0}, {"operation", "join"}, {"target", "Body1"}}));
    EXPECT_FALSE(touching.ok);
    EXPECT_EQ(touching.message,
              "Extrude2: The shapes only touch at an edge or a point, so they can't be joined into one "
              "solid.");
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));

    EXPECT_TRUE(failsWithoutChange(
        stack, extrude({{"sketch", "Cover"}, {"distance", 9.0}, {"operation", "cut"}, {"target", "Body1"}}),
        "Extrude3: The cut removes the entire body."));
    EXPECT_EQ(body("Body1")->features(), std::vector<std::string>{"Extrude1"});
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Body1")));
    EXPECT_EQ(feature(document, "Extrude3"), nullptr);

    // A step that fails only in the rebuild that restores the body (as a kernel run that times
    // out would) leaves no failure behind: the body's shape and errors are put back as they were.
    auto* flaky = add<PassFeature>(document, "Flaky");
    body("Body1")->setFeatures({"Extrude1", "Flaky"});
    ASSERT_TRUE(body("Body1")->rebuild(document).ok());
    flaky->onBuild = [flaky](const Document&) { flaky->failWith("Timed out."); };
    EXPECT_TRUE(failsWithoutChange(
        stack, extrude({{"sketch", "Cover"}, {"distance", 9.0}, {"operation", "cut"}, {"target", "Body1"}}),
        "Extrude4: The cut removes the entire body."));
    EXPECT_GE(flaky->builds(), 2);
    EXPECT_EQ(flaky->error(), "");
    flaky->onBuild = nullptr;
    flaky->failWith({});

    // A body that already fails keeps its errors: the new feature is not computed and goes again.
    auto* broken = add<PassFeature>(document, "Broken");
    broken->failWith("Broken on purpose.");
    body("Body1")->setFeatures({"Extrude1", "Flaky", "Broken"});
    ASSERT_FALSE(body("Body1")->rebuild(document).ok());
    EXPECT_TRUE(failsWithoutChange(
        stack, extrude({{"sketch", "Corner"}, {"distance", 1.0}, {"operation", "cut"}, {"target", "Body1"}}),
        "Broken: Broken on purpose."));
    EXPECT_EQ(broken->error(), "Broken on purpose.");
}

// The command's test build makes the tool its feature's first build takes. Whichever way the
// tool came, the body and the feature's name memories are those of a feature built from nothing:
// built again from empty memories, everything is named the same and the memories agree.
TEST_F(Extrude, TheToolOfTheTestBuildNamesAsTheFeaturesOwnBuild)
{
    drawPlateSketch();
    run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}}));
    run(rec("create_sketch", {{"plane", "XY"}, {"name", "Slots"}}));
    run(rec("add_rectangle", {{"sketch", "Slots"}, {"x1", 2.0}, {"y1", 4.0}, {"x2", 8.0}, {"y2", 16.0}}));
    run(rec("add_rectangle", {{"sketch", "Slots"}, {"x1", 30.0}, {"y1", 4.0}, {"x2", 36.0}, {"y2", 16.0}}));
    for (const char* operation : {"cut", "join"}) {
        SCOPED_TRACE(operation);
        run(extrude({{"sketch", "Slots"},
                     {"distance", 3.0},
                     {"operation", operation},
                     {"target", "Body1"},
                     {"extent", "symmetric"}}));
        const std::string name = body("Body1")->features().back();
        const ParamFeature* added = feature(document, name);
        ASSERT_NE(added, nullptr);
        const auto names = [&] {
            std::vector<std::string> all;
            for (const TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
                for (const auto& [text, shape] : body("Body1")->shape().names.ofKind(kind))
                    all.push_back(text);
            }
            return all;
        };
        const auto memories = [&] {
            std::vector<std::pair<std::uint64_t, std::vector<geometry::NameMemory::Remembered>>> all;
            for (const char* step : {"profile", "combine"}) {
                const geometry::NameMemory& memory = added->nameMemory(step);
                all.emplace_back(memory.runs(), memory.remembered());
            }
            return all;
        };
        const std::vector<std::string> named = names();
        const auto remembered = memories();
        EXPECT_EQ(remembered.front().first, 1u);
        EXPECT_FALSE(remembered.front().second.empty());

        added->restoreNameMemories(nullptr);
        ASSERT_TRUE(body("Body1")->rebuild(document).ok());
        EXPECT_EQ(names(), named);
        EXPECT_EQ(memories(), remembered);
    }
}

// Redo gives back the very result the first run made, names and all, without building again; the
// feature keeps nothing of it for later builds, so an edit after the redo builds afresh.
TEST_F(Extrude, RedoInstallsTheResultOfTheFirstRun)
{
    drawPlateSketch();
    run(rec("create_sketch", {{"plane", "XY"}, {"name", "Slot"}}));
    run(rec("add_rectangle", {{"sketch", "Slot"}, {"x1", 2.0}, {"y1", 4.0}, {"x2", 8.0}, {"y2", 16.0}}));
    const struct {
        const char* what;
        Arguments arguments;
        const char* body;
    } cases[] = {
        {"a new body", {{"sketch", "Sketch1"}, {"distance", 5.0}, {"name", "Plate"}}, "Body1"},
        {"a cut",
         {{"sketch", "Slot"},
          {"distance", 5.0},
          {"operation", "cut"},
          {"target", "Body1"},
          {"name", "Pocket"}},
         "Body1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run(extrude(c.arguments));
        const geometry::NamedShape made = body(c.body)->shape();
        const std::string name = body(c.body)->features().back();
        const std::shared_ptr<NameMemories> memories = feature(document, name)->sharedNameMemories();
        ASSERT_TRUE(stack.undo());
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(body(c.body)->shape().shape.IsSame(made.shape));
        ASSERT_EQ(body(c.body)->shape().names.entries.size(), made.names.entries.size());
        for (std::size_t i = 0; i < made.names.entries.size(); ++i) {
            EXPECT_EQ(body(c.body)->shape().names.entries[i].name, made.names.entries[i].name);
        }
        EXPECT_EQ(feature(document, name)->sharedNameMemories(), memories);
    }
    const double before = volume("Body1");
    run(rec("edit_feature", {{"feature", "Pocket"}, {"distance", 2.0}}));
    EXPECT_TRUE(nearVolume(before + 6.0 * 12.0 * 3.0, volume("Body1")));
}

TEST_F(Extrude, JoinsBeforeTheRollbackMarkerAndUndoesExactly)
{
    drawPlateSketch();
    run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}}));
    drawPlateSketch("Sketch2");
    run(extrude({{"sketch", "Sketch2"}, {"distance", -1.0}, {"operation", "join"}, {"target", "Body1"}}));
    document.setRollback("Extrude2", true);
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Body1")));

    ASSERT_TRUE(runUndoRedo(stack, extrude({{"sketch", "Sketch1"},
                                            {"distance", 2.0},
                                            {"operation", "join"},
                                            {"target", "Body1"},
                                            {"extent", "symmetric"}})));
    EXPECT_EQ(body("Body1")->features(), (std::vector<std::string>{"Extrude1", "Extrude3", "Extrude2"}));
    const auto position = [&](const std::string& name) {
        return document.indexOf(document.objectNamed(name));
    };
    EXPECT_LT(position("Extrude3"), position("Extrude2"));
    // The symmetric join spans z = -1 to 1 over the plate, which starts at z = 0.
    EXPECT_TRUE(nearVolume(kPlateVolume * 6.0 / 5.0, volume("Body1")));
}

// Straight through the factory and execute, without the stack's canonical object names: the
// target keeps the letter case it was given, and a label finds its sketch.
TEST_F(Extrude, KeepsTheGivenTargetTextAndFindsSketchesByLabel)
{
    drawPlateSketch();
    run(extrude({{"sketch", "Sketch1"}, {"distance", 5.0}}));
    sketch("Sketch1")->setLabel("Plate outline");
    Result<std::unique_ptr<Command>> command = makeExtrudeCommand(extrude(
        {{"sketch", "plate OUTLINE"}, {"distance", 1.0}, {"operation", "join"}, {"target", "body1"}}));
    ASSERT_TRUE(command.ok()) << command.error();
    const CommandResult result = (*command)->execute(document);
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.message, "Added Extrude2 to body1.");
    const CommandRecord written = (*command)->record();
    EXPECT_EQ(*written.string("sketch"), "Sketch1");
    EXPECT_EQ(*written.string("target"), "body1");
    (*command)->undo(document);
    EXPECT_EQ(body("Body1")->features(), std::vector<std::string>{"Extrude1"});
    EXPECT_TRUE(nearVolume(kPlateVolume, volume("Body1")));
}

}  // namespace
}  // namespace cad::test
