// fillet, chamfer and shell on a box: the features they add, the records they write back, their
// refusals, which change nothing, undo and redo of the very same feature, and sizes that follow a
// parameter.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/param_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell_feature.h"
#include "tests/modelling_commands/box_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

class FinishingCommands : public BoxCommandTest {
protected:
    bool hasFace(const std::string& body, const std::string& face)
    {
        const TopoDS_Shape found = this->body(body)->shape().names.element(face);
        return !found.IsNull() && found.ShapeType() == TopAbs_FACE;
    }
};

TEST_F(FinishingCommands, FilletIsOneUndoStepAndRedoBringsBackTheSameFeature)
{
    const CommandRecord fillet =
        rec("fillet", {{"body", "box1"}, {"edges", "Box1/" + kFrontRight}, {"radius", 2.0}});
    ASSERT_TRUE(runUndoRedo(stack, fillet));
    // The record names the body exactly, the edges without the body's prefix, and the chosen name.
    EXPECT_EQ(
        lastRecord(),
        rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 2.0}, {"name", "Fillet1"}}));
    EXPECT_EQ(body("Box1")->features(), std::vector<std::string>{"Fillet1"});
    EXPECT_NEAR(volume("Box1"), 1000.0 - (4.0 - std::numbers::pi) * 10.0, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Fillet1.round(" + kFrontRight + ")"));

    const auto* feature = document.findAs<ParamFeature>("Fillet1");
    ASSERT_NE(feature, nullptr);
    EXPECT_EQ(edgeFeatureParamsOf(feature->params(), "Fillet"),
              (EdgeFeatureParams{{kFrontRight}, 2.0, std::nullopt, true}));
    const ObjectId id = feature->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(document.objectNamed("Fillet1"), nullptr);
    EXPECT_TRUE(body("Box1")->features().empty());
    EXPECT_NEAR(volume("Box1"), 1000.0, 1e-9);
    const CommandResult redone = stack.redo();
    ASSERT_TRUE(redone.ok) << redone.message;
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(document.findAs<ParamFeature>("Fillet1"), feature);
    EXPECT_EQ(feature->id(), id);
}

TEST_F(FinishingCommands, MessagesVolumesAndFaceNamesOfEachKind)
{
    const struct {
        CommandRecord record;
        const char* message;
        double volume;
        const char* face;
    } cases[] = {
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", "2 mm"}}),
         "Rounded 1 edge of Box1 (Fillet1).", 1000.0 - (4.0 - std::numbers::pi) * 10.0,
         "Fillet1.round(Edge(Box1.front, Box1.right))"},
        {rec("chamfer", {{"body", "BOX1"},
                         {"edges", kFrontRight + "; Edge(Box1.back, Box1.left)"},
                         {"distance", 1},
                         {"name", "Bevel"}}),
         "Beveled 2 edges of Box1 (Bevel).", 1000.0 - 0.5 * 20.0, "Bevel.bevel(Edge(Box1.back, Box1.left))"},
        {rec("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1.0}}),
         "Shelled Box1, open at 1 face (Shell1).", 424.0, "Shell1.rim(Box1.top)"},
        {rec("shell", {{"body", "Box1"},
                       {"faces", "Box1.top;Box1.bottom"},
                       {"thickness", 1.0},
                       {"direction", "outside"},
                       {"name", "Hollow"}}),
         "Shelled Box1, open at 2 faces (Hollow).", 12.0 * 12.0 * 10.0 - 1000.0, "Hollow.outer(Box1.left)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const CommandResult result = stack.run(c.record);
        ASSERT_TRUE(result.ok) << result.message;
        EXPECT_EQ(result.message, c.message);
        EXPECT_NEAR(volume("Box1"), c.volume, 1e-6);
        EXPECT_TRUE(hasFace("Box1", c.face));
        ASSERT_TRUE(stack.undo());
    }
}

TEST_F(FinishingCommands, RecordsWriteBackWhatReplaysThem)
{
    // A shell always names its direction; a fillet names tangent_chain only when it is off; a text
    // that is not true or false is refused.
    run(rec("shell", {{"body", "Box1"}, {"faces", " Box1.top ;"}, {"thickness", "1"}}));
    EXPECT_EQ(lastRecord(), rec("shell", {{"body", "Box1"},
                                          {"faces", "Box1.top"},
                                          {"thickness", 1.0},
                                          {"direction", "inside"},
                                          {"name", "Shell1"}}));
    ASSERT_TRUE(stack.undo());
    run(rec("chamfer",
            {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 1.0}, {"tangent_chain", false}}));
    EXPECT_EQ(lastRecord(), rec("chamfer", {{"body", "Box1"},
                                            {"edges", kFrontTop},
                                            {"distance", 1.0},
                                            {"tangent_chain", false},
                                            {"name", "Chamfer1"}}));
    EXPECT_FALSE(
        stack
            .run(rec("fillet",
                     {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 1.0}, {"tangent_chain", "no"}}))
            .ok);
    run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 1.0}}));
    EXPECT_EQ(
        lastRecord(),
        rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 1.0}, {"name", "Fillet1"}}));
    EXPECT_TRUE(
        edgeFeatureParamsOf(document.findAs<ParamFeature>("Fillet1")->params(), "Fillet").tangentChain);
    // Replaying a record in a fresh document gives the same state.
    Document replay;
    CommandStack replayStack{replay, registry};
    for (const auto& step : stack.undoSteps()) {
        ASSERT_TRUE(replayStack.run(step.records.front()).ok);
    }
    EXPECT_NEAR(geometry::shapeSummary(replay.findAs<GeometryObject>("Box1")->shape().shape).volume,
                volume("Box1"), 1e-9);
}

TEST_F(FinishingCommands, RefusalsChangeNothing)
{
    // A refused size uses up no name.
    EXPECT_TRUE(failsWithoutChange(stack,
                                   rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 0}}),
                                   "The fillet radius must be greater than zero."));
    EXPECT_EQ(run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 2.0}})),
              "Rounded 1 edge of Box1 (Fillet1).");
    const char* badName =
        "fillet: 'name' can't contain '/', '@', ';' or control characters: references use the name.";
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        // The factory's checks, in their order.
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 1.0}, {"direction", "inside"}}),
         "fillet: unknown argument 'direction'. Expected one of: body, edges, radius, name, tangent_chain."},
        {rec("shell",
             {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1.0}, {"direction", "Outside"}}),
         "shell: 'direction' must be \"inside\" or \"outside\"."},
        {rec("shell", {{"body", 7}, {"faces", "Box1.top"}, {"thickness", 1.0}, {"direction", true}}),
         "shell: 'direction' must be \"inside\" or \"outside\"."},
        {rec("chamfer", {{"edges", kFrontTop}, {"distance", 1.0}}),
         "chamfer: missing string argument 'body'."},
        {rec("fillet", {{"body", "Box1"}, {"radius", 1.0}}),
         "fillet: missing 'edges' (names separated by ';')."},
        {rec("fillet", {{"body", "Box1"}, {"edges", ";; \t;"}, {"radius", 1.0}}),
         "fillet: missing 'edges' (names separated by ';')."},
        {rec("shell", {{"body", "Box1"}, {"faces", 3}, {"thickness", 1.0}}),
         "shell: missing 'faces' (names separated by ';')."},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}}),
         "fillet: missing length argument 'radius'."},
        {rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", true}}),
         "chamfer: 'distance' must be a length."},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 1.0}, {"name", "Round/1"}}),
         badName},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 1.0}, {"name", "R@1"}}), badName},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 1.0}, {"name", "R;1"}}), badName},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 1.0}, {"name", "R\n1"}}), badName},
        // The first execute's checks.
        {rec("fillet", {{"body", "Nope"}, {"edges", kFrontTop}, {"radius", 1.0}}),
         "No body named 'Nope' exists."},
        {rec("fillet", {{"body", "Box1"}, {"edges", kFrontTop}, {"radius", 0.0}}),
         "The fillet radius must be greater than zero."},
        {rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", -1.0}}),
         "The chamfer distance must be greater than zero."},
        {rec("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1e-7}}),
         "The shell thickness must be greater than zero."},
        {rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 1.0}, {"name", "fillet1"}}),
         "An object named 'fillet1' already exists."},
        // The rebuild's failures name the new feature; the history is as before and it is gone.
        {rec("fillet", {{"body", "Box1"}, {"edges", "Edge99"}, {"radius", 1.0}}),
         "Fillet2: Edge99 no longer exists: the geometry it was on has changed."},
        {rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 20.0}}),
         "Chamfer1: The chamfer couldn't be built: the distance may be too large for the faces around these "
         "edges."},
        {rec("shell", {{"body", "Box1"}, {"faces", kFrontTop}, {"thickness", 1.0}}),
         "Shell1: Edge(Box1.front, Box1.top) no longer exists: the geometry it was on has changed."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
    EXPECT_EQ(body("Box1")->features(), std::vector<std::string>{"Fillet1"});
}

TEST_F(FinishingCommands, AFeatureGoesBeforeTheRollbackMarker)
{
    run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 2.0}}));
    document.setRollback("Fillet1", true);
    ASSERT_TRUE(
        runUndoRedo(stack, rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 1.0}})));
    EXPECT_EQ(body("Box1")->features(), (std::vector<std::string>{"Chamfer1", "Fillet1"}));
    EXPECT_NEAR(volume("Box1"), 1000.0 - 0.5 * 10.0, 1e-6);
}

TEST_F(FinishingCommands, SizesFollowTheirParameter)
{
    run(rec("set_parameter", {{"name", "wall"}, {"expression", "1"}}));
    const CommandRecord shell =
        rec("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", "wall"}});
    ASSERT_TRUE(runUndoRedo(stack, shell));
    EXPECT_EQ(std::get<std::string>(*lastRecord().find("thickness")), "wall");
    EXPECT_NEAR(volume("Box1"), 424.0, 1e-6);

    ASSERT_TRUE(runUndoRedo(stack, rec("set_parameter", {{"name", "wall"}, {"expression", "2"}})));
    EXPECT_NEAR(volume("Box1"), 1000.0 - 6.0 * 6.0 * 8.0, 1e-6);
    EXPECT_EQ(shellParamsOf(document.findAs<ParamFeature>("Shell1")->params()).thickness, 2.0);
    ASSERT_TRUE(runUndoRedo(stack, rec("rename_parameter", {{"name", "wall"}, {"to", "skin"}})));
    EXPECT_EQ(shellParamsOf(document.findAs<ParamFeature>("Shell1")->params()).thicknessExpression->text,
              "skin");
}

}  // namespace
}  // namespace cad::test
