// edit_feature on fillets, chamfers, shells and extrudes: the values each kind takes, rebuilds that
// fail and leave everything as it was, undo to the exact values before, lookups by label and case,
// and the refusals of the factory and of each kind.
#include <gtest/gtest.h>

#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/document/param_feature.h"
#include "core/features/extrude_feature.h"
#include "core/features/fillet_feature.h"
#include "core/features/shell_feature.h"
#include "tests/modelling_commands/box_fixture.h"
#include "tests/support/command_checks.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

CommandRecord edit(Arguments arguments)
{
    return rec("edit_feature", std::move(arguments));
}

/// A 10 mm box, Box1, and the features the tests edit.
class EditFeature : public BoxCommandTest {};

TEST_F(EditFeature, FilletRadiusRebuildsAndUndoGivesTheOldValuesBack)
{
    run(rec("set_parameter", {{"name", "r"}, {"expression", "2"}}));
    run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", "r"}}));
    const auto* fillet = document.findAs<ParamFeature>("Fillet1");
    const EdgeFeatureParams before = edgeFeatureParamsOf(fillet->params(), "Fillet");
    ASSERT_TRUE(before.sizeExpression.has_value());

    // Too large for the faces: the rebuild's message, and nothing changes.
    const CommandRecord tooLarge = edit({{"feature", "Fillet1"}, {"radius", 1000.0}});
    const CommandResult refused = stack.run(tooLarge);
    EXPECT_EQ(refused.message.rfind("Fillet1: The fillet couldn't be built", 0), 0u) << refused.message;
    EXPECT_TRUE(failsWithoutChange(stack, tooLarge));
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet"), before);
    EXPECT_NEAR(volume("Box1"), 1000.0 - (4.0 - std::numbers::pi) * 10.0, 1e-6);

    // A plain number drops the expression; undo puts it back exactly.
    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "fillet1"}, {"radius", 1.0}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(), edit({{"feature", "Fillet1"}, {"radius", 1.0}}));
    EXPECT_NEAR(volume("Box1"), 1000.0 - (1.0 - std::numbers::pi / 4.0) * 10.0, 1e-6);
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet"),
              (EdgeFeatureParams{{kFrontRight}, 1.0, std::nullopt, true}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet"), before);
    ASSERT_TRUE(stack.redo().ok);

    // An expression given is kept and written back; the fillet follows its parameter again.
    EXPECT_EQ(run(edit({{"feature", "Fillet1"}, {"radius", "r / 2"}})), "Edited Fillet1.");
    EXPECT_EQ(std::get<std::string>(*lastRecord().find("radius")), "r / 2");
    run(rec("set_parameter", {{"name", "r"}, {"expression", "6"}}));
    EXPECT_EQ(edgeFeatureParamsOf(fillet->params(), "Fillet").size, 3.0);
    EXPECT_NEAR(volume("Box1"), 1000.0 - (9.0 - 9.0 * std::numbers::pi / 4.0) * 10.0, 1e-6);
}

TEST_F(EditFeature, EachKindTakesItsOwnValues)
{
    run(rec("chamfer", {{"body", "Box1"}, {"edges", kFrontRight}, {"distance", 1.0}}));
    run(rec("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1.0}}));
    const auto* chamfer = document.findAs<ParamFeature>("Chamfer1");
    const auto* shell = document.findAs<ParamFeature>("Shell1");

    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Chamfer1"}, {"tangent_chain", false}})));
    EXPECT_EQ(edgeFeatureParamsOf(chamfer->params(), "Chamfer"),
              (EdgeFeatureParams{{kFrontRight}, 1.0, std::nullopt, false}));
    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Chamfer1"}, {"distance", 2.0}})));
    EXPECT_EQ(edgeFeatureParamsOf(chamfer->params(), "Chamfer"),
              (EdgeFeatureParams{{kFrontRight}, 2.0, std::nullopt, false}));

    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Shell1"}, {"direction", "outside"}})));
    EXPECT_TRUE(shellParamsOf(shell->params()).outward);
    ASSERT_TRUE(
        runUndoRedo(stack, edit({{"feature", "Shell1"}, {"thickness", 2.0}, {"thin_side", "center"}})));
    EXPECT_EQ(shellParamsOf(shell->params()), (ShellParams{{"Box1.top"}, 2.0, true, std::nullopt}));
    EXPECT_EQ(lastRecord(), edit({{"feature", "Shell1"}, {"thin_side", "center"}, {"thickness", 2.0}}));
}

TEST_F(EditFeature, ShellDirectionScenario)
{
    run(rec("shell", {{"body", "Box1"}, {"faces", "Box1.top"}, {"thickness", 1.0}}));
    EXPECT_NEAR(volume("Box1"), 424.0, 1e-6);
    EXPECT_EQ(run(edit({{"feature", "Shell1"}, {"direction", "outside"}})), "Edited Shell1.");
    EXPECT_NEAR(volume("Box1"), 584.0, 1e-6);
    ASSERT_TRUE(stack.undo());
    EXPECT_NEAR(volume("Box1"), 424.0, 1e-6);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_NEAR(volume("Box1"), 584.0, 1e-6);
}

TEST_F(EditFeature, RefusalsChangeNothing)
{
    run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 2.0}}));
    run(rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 1.0}}));
    run(rec("shell", {{"body", "Box1"}, {"faces", "Box1.bottom"}, {"thickness", 1.0}}));
    document.addObject(std::make_unique<ParamFeature>(
        "Loose", "Fillet", edgeFeatureParamsJson(EdgeFeatureParams{{kFrontTop}, 1.0, {}, true}, "Fillet")));
    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        // The factory.
        {edit({{"feature", "Fillet1"}}), "edit_feature: nothing to change."},
        {edit({{"feature", "Fillet1"}, {"tangent_chain", "yes"}}),
         "edit_feature: 'tangent_chain' must be true or false."},
        {edit({{"radius", 1.0}}), "edit_feature: missing string argument 'feature'."},
        {edit({{"feature", "Fillet1"}, {"size", 1.0}}),
         "edit_feature: unknown argument 'size'. Expected one of: feature, distance, operation, radius, "
         "thickness, direction, thin_side, extent, distance2, tangent_chain."},
        {edit({{"feature", "Fillet1"}, {"radius", "1 parsec"}}), nullptr},
        {edit({{"feature", "Fillet1"}, {"operation", "sideways"}}),
         "edit_feature: 'operation' must be \"new_body\", \"join\" or \"cut\"."},
        {edit({{"feature", "Shell1"}, {"direction", "Outside"}}),
         "edit_feature: 'direction' must be \"inside\" or \"outside\"."},
        {edit({{"feature", "Fillet1"}, {"thin_side", "middle"}}),
         "edit_feature: 'thin_side' must be \"inside\", \"outside\" or \"center\"."},
        {edit({{"feature", "Fillet1"}, {"extent", "both"}}),
         "edit_feature: 'extent' must be \"one_side\", \"two_sides\" or \"symmetric\"."},
        // The lookups.
        {edit({{"feature", "Fillet1"}, {"extent", "symmetric"}}),
         "Only an extrude goes one side, two sides or symmetric."},
        {edit({{"feature", "Nope"}, {"distance2", 2.0}}),
         "Only an extrude goes one side, two sides or symmetric."},
        {edit({{"feature", "Shell1"}, {"tangent_chain", true}}),
         "Only fillets and chamfers follow tangent chains."},
        {edit({{"feature", "Nope"}, {"radius", 1.0}}), "No extrude, fillet or chamfer named 'Nope' exists."},
        {edit({{"feature", "Box1"}, {"radius", 1.0}}), "No extrude, fillet or chamfer named 'Box1' exists."},
        {edit({{"feature", "loose"}, {"radius", 2.0}}), "Loose doesn't belong to a body."},
        // Each kind's values.
        {edit({{"feature", "Shell1"}, {"radius", 1.0}}), "A shell has a thickness and a direction."},
        {edit({{"feature", "Shell1"}, {"thin_side", "inside"}}), "A shell has a thickness and a direction."},
        {edit({{"feature", "Shell1"}, {"thickness", 0.0}}), "The shell thickness must be greater than zero."},
        {edit({{"feature", "Chamfer1"}, {"radius", 1.0}}),
         "A chamfer has a distance, not a radius or operation."},
        {edit({{"feature", "Chamfer1"}, {"distance", 1.0}, {"direction", "inside"}}),
         "A chamfer has a distance, not a radius or operation."},
        {edit({{"feature", "Chamfer1"}, {"distance", 1e-7}}),
         "The chamfer distance must be greater than zero."},
        {edit({{"feature", "Fillet1"}, {"distance", 1.0}}),
         "A fillet has a radius, not a distance or operation."},
        {edit({{"feature", "Fillet1"}, {"thin_side", "inside"}}),
         "A fillet has a radius, not a distance or operation."},
        {edit({{"feature", "Fillet1"}, {"radius", 1e-7}}), "The fillet radius must be greater than zero."},
        // A feature in the middle that no longer builds: the shell after it is put back as it was.
        {edit({{"feature", "Chamfer1"}, {"distance", 12.0}}),
         "Chamfer1: The chamfer couldn't be built: the distance may be too large for the faces around these "
         "edges."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message != nullptr ? c.message : ""));
    }
}

TEST_F(EditFeature, LabelsOtherCaseAndTheOrderOfKinds)
{
    run(rec("fillet", {{"body", "Box1"}, {"edges", kFrontRight}, {"radius", 2.0}}));
    run(rec("chamfer", {{"body", "Box1"}, {"edges", kFrontTop}, {"distance", 1.0}}));
    document.objectNamed("Fillet1")->setLabel("Rounded corner");
    EXPECT_EQ(run(edit({{"feature", "rounded CORNER"}, {"radius", 1.0}})), "Edited Fillet1.");
    EXPECT_EQ(edgeFeatureParamsOf(document.findAs<ParamFeature>("Fillet1")->params(), "Fillet").size, 1.0);

    // A text that fits a chamfer and a fillet alike edits the chamfer, and the record names it.
    document.objectNamed("Chamfer1")->setLabel("Finish");
    document.objectNamed("Fillet1")->setLabel("Finish");
    EXPECT_EQ(run(edit({{"feature", "finish"}, {"tangent_chain", false}})), "Edited finish.");
    EXPECT_FALSE(
        edgeFeatureParamsOf(document.findAs<ParamFeature>("Chamfer1")->params(), "Chamfer").tangentChain);
    EXPECT_TRUE(
        edgeFeatureParamsOf(document.findAs<ParamFeature>("Fillet1")->params(), "Fillet").tangentChain);
    EXPECT_EQ(lastRecord(), edit({{"feature", "Chamfer1"}, {"tangent_chain", false}}));
}

TEST_F(EditFeature, ExtrudeDistancesOperationsThinWallsAndExtents)
{
    drawPlateSketch();
    run(rec("extrude", {{"sketch", plateRegion()}, {"distance", 5.0}}));
    drawPlateSketch("Sketch2");
    run(rec("extrude",
            {{"sketch", "Sketch2"}, {"distance", 2.0}, {"operation", "join"}, {"target", "Body1"}}));
    const double plate = 4000.0 - 125.0 * std::numbers::pi;
    const auto* join = document.findAs<ParamFeature>("Extrude2");

    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Extrude1"}, {"distance", 8.0}})));
    EXPECT_NEAR(volume("Body1"), plate / 5.0 * 8.0, 1e-6);
    // Join and cut swap; a new-body extrude may be told it is one.
    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Extrude2"}, {"operation", "cut"}})));
    EXPECT_EQ(extrudeParamsOf(join->params()).operation, FeatureOperation::Cut);
    EXPECT_NEAR(volume("Body1"), plate / 5.0 * 8.0 - plate / 5.0 * 2.0, 1e-6);
    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Extrude1"}, {"operation", "new_body"}})));
    // A thin wall and back to solid; two sides with a distance the other way.
    ASSERT_TRUE(
        runUndoRedo(stack, edit({{"feature", "Extrude2"}, {"thickness", 1.0}, {"thin_side", "outside"}})));
    EXPECT_EQ(extrudeParamsOf(join->params()).thinSide, "outside");
    ASSERT_TRUE(runUndoRedo(stack, edit({{"feature", "Extrude2"}, {"thickness", 0.0}})));
    EXPECT_EQ(extrudeParamsOf(join->params()).thickness, 0.0);
    ASSERT_TRUE(
        runUndoRedo(stack, edit({{"feature", "Extrude1"}, {"extent", "two_sides"}, {"distance2", -3.0}})));
    EXPECT_EQ(extrudeParamsOf(document.findAs<ParamFeature>("Extrude1")->params()).distance2, 3.0);
    // Already two-sided: the extent alone is enough.
    ASSERT_TRUE(
        runUndoRedo(stack, edit({{"feature", "Extrude1"}, {"extent", "two_sides"}, {"distance", 6.0}})));
    EXPECT_NEAR(volume("Body1"), plate / 5.0 * 9.0 - plate / 5.0 * 2.0, 1e-6);

    const struct {
        CommandRecord record;
        const char* message;
    } cases[] = {
        {edit({{"feature", "Extrude1"}, {"operation", "join"}}),
         "A new-body extrude can't become a join or cut (or the reverse) yet; only join and cut can be "
         "swapped."},
        {edit({{"feature", "Extrude2"}, {"operation", "new_body"}}),
         "A new-body extrude can't become a join or cut (or the reverse) yet; only join and cut can be "
         "swapped."},
        {edit({{"feature", "Extrude1"}, {"radius", 1.0}}),
         "An extrude has distances, a direction, an operation and a thin wall's thickness and side, not a "
         "radius."},
        {edit({{"feature", "Extrude1"}, {"direction", "inside"}}),
         "An extrude has distances, a direction, an operation and a thin wall's thickness and side, not a "
         "radius."},
        {edit({{"feature", "Extrude1"}, {"tangent_chain", true}}),
         "Only fillets and chamfers follow tangent chains."},
        {edit({{"feature", "Extrude1"}, {"distance", 1e-8}}), "The extrusion distance must not be zero."},
        {edit({{"feature", "Extrude2"}, {"thickness", -1.0}}),
         "A thin wall's thickness can't be negative (0: solid)."},
        {edit({{"feature", "Extrude2"}, {"extent", "two_sides"}}),
         "Two sides needs a distance the other way (distance2)."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }
}

}  // namespace
}  // namespace cad::test
