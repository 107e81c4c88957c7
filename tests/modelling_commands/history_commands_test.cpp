// roll_back, suppress_feature and move_step: their factories and refusals, the rebuilds they
// cause, the whole-order check of a move, and undo back to exactly the state before.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/modelling_commands/history_commands.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Names = std::vector<std::string>;

/// Hands the state through, but only onto a body that has a shape already.
class JoinFeature : public FeatureObject {
public:
    using FeatureObject::FeatureObject;
    std::string_view typeName() const override { return "TestJoin"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<geometry::NamedShape> build(const Document& document,
                                       const geometry::NamedShape& before) const override
    {
        if (before.shape.IsNull()) {
            return Error{"nothing to join to."};
        }
        return before;
    }
};

Names historyOrder(const Document& document)
{
    Names names;
    for (const auto& object : document.objects()) {
        names.push_back(object->name());
    }
    return names;
}

// Sketch1 -> Box1 (a 10 mm box), Join1, Box2 (a 5 mm box reading Sketch2) in Body1; Sketch2
// between Box1 and Join1; a section, a canvas and a component that are no steps.
class HistoryCommands : public ModellingCommandTest {
protected:
    HistoryCommands()
    {
        add<TestObject>(document, "Sketch1");
        add<BoxFeature>(document, "Box1", 10.0, 0.0, Names{"Sketch1"});
        add<TestObject>(document, "Sketch2");
        add<JoinFeature>(document, "Join1");
        add<BoxFeature>(document, "Box2", 5.0, 20.0, Names{"Sketch2"});
        addBody(document, "Body1", {"Box1", "Join1", "Box2"});
        add<TestObject>(document, "Section1", "Section");
        add<TestObject>(document, "Canvas1", "Canvas");
        add<TestObject>(document, "Component1", "Component");
        document.recomputeAll();
    }

    GeometryObject& body1() { return *body("Body1"); }
};

TEST_F(HistoryCommands, FactoryRefusals)
{
    const std::vector<std::pair<CommandRecord, std::string>> cases = {
        {rec("roll_back", {{"to", "Box1"}, {"at", "Box2"}}),
         "roll_back: unknown argument 'at'. Expected one of: to."},
        {rec("suppress_feature"), "suppress_feature: missing 'feature'."},
        {rec("suppress_feature", {{"feature", ""}}), "suppress_feature: missing 'feature'."},
        {rec("suppress_feature", {{"feature", true}}), "suppress_feature: missing 'feature'."},
        {rec("suppress_feature", {{"feature", "Box1"}, {"suppressed", "no"}}),
         "suppress_feature: 'suppressed' must be true or false."},
        {rec("suppress_feature", {{"feature", "Box1"}, {"suppressed", std::int64_t{0}}}),
         "suppress_feature: 'suppressed' must be true or false."},
        {rec("suppress_feature", {{"name", "Box1"}}),
         "suppress_feature: unknown argument 'name'. Expected one of: feature, suppressed."},
        {rec("move_step"), "move_step: missing 'step'."},
        {rec("move_step", {{"step", 2.0}}), "move_step: missing 'step'."},
        {rec("move_step", {{"step", "Box2"}, {"after", "Box1"}}),
         "move_step: unknown argument 'after'. Expected one of: step, before."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
}

TEST_F(HistoryCommands, RollBackMovesTheMarkerAndUndoPutsItBack)
{
    // Without a marker, an empty or missing "to" changes nothing, yet is one step.
    const DocumentSnapshot start = takeSnapshot(document);
    for (const CommandRecord& record :
         {rec("roll_back"), rec("roll_back", {{"to", ""}}), rec("roll_back", {{"to", std::int64_t{4}}})}) {
        EXPECT_EQ(run(record), "The whole history is built.");
        EXPECT_TRUE(untouched(start, takeSnapshot(document)));
        EXPECT_EQ(stack.undoSteps().back().records.front(), rec("roll_back", {{"to", ""}}));
    }

    document.objectNamed("Join1")->setLabel("Weld");
    EXPECT_TRUE(runUndoRedo(stack, rec("roll_back", {{"to", "weld"}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(), rec("roll_back", {{"to", "weld"}}));
    EXPECT_EQ(document.rollback(), "Join1");
    EXPECT_EQ(body1().features(), (Names{"Box1", "Join1", "Box2"}));
    // Box2 comes after the marker too: only the first box is built.
    EXPECT_NEAR(geometry::shapeSummary(body1().shape().shape).volume, 1000.0, 1e-6);

    // From one marker to another, and back with undo.
    EXPECT_TRUE(runUndoRedo(stack, rec("roll_back", {{"to", "Sketch2"}})));
    EXPECT_EQ(stack.run(rec("roll_back", {{"to", "Box1"}})).message, "Rolled back to before Box1.");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(document.rollback(), "Sketch2");

    for (const char* notAStep : {"Section1", "Canvas1", "Component1", "Body1"}) {
        EXPECT_TRUE(failsWithoutChange(stack, rec("roll_back", {{"to", notAStep}}),
                                       std::string(notAStep) + " isn't a step of the history."));
    }
    EXPECT_TRUE(
        failsWithoutChange(stack, rec("roll_back", {{"to", "Box9"}}), "No object named 'Box9' exists."));
}

TEST_F(HistoryCommands, SuppressRebuildsTheBodyAndReportsWhatFails)
{
    EXPECT_TRUE(runUndoRedo(stack, rec("suppress_feature", {{"feature", "box2"}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("suppress_feature", {{"feature", "box2"}, {"suppressed", true}}));
    EXPECT_TRUE(static_cast<FeatureObject*>(document.objectNamed("Box2"))->suppressed());
    EXPECT_NEAR(geometry::shapeSummary(body1().shape().shape).volume, 1000.0, 1e-6);

    // Suppressing what a later feature needs stands; the failure is reported, not refused.
    EXPECT_TRUE(runUndoRedo(stack, rec("suppress_feature", {{"feature", "Box1"}})));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(stack.run(rec("suppress_feature", {{"feature", "Box1"}})).message,
              "Suppressed Box1. Now failing: Join1: nothing to join to.");
    EXPECT_EQ(static_cast<FeatureObject*>(document.objectNamed("Join1"))->error(), "nothing to join to.");

    EXPECT_EQ(run(rec("suppress_feature", {{"feature", "Box1"}, {"suppressed", false}})),
              "Brought back Box1.");
    EXPECT_EQ(static_cast<FeatureObject*>(document.objectNamed("Join1"))->error(), "");
    EXPECT_TRUE(failsWithoutChange(stack, rec("suppress_feature", {{"feature", "Sketch1"}}),
                                   "No feature named 'Sketch1'."));

    // Undo of a feature that is suppressed already leaves it suppressed.
    EXPECT_TRUE(runUndoRedo(stack, rec("suppress_feature", {{"feature", "Box2"}})));
    EXPECT_TRUE(static_cast<FeatureObject*>(document.objectNamed("Box2"))->suppressed());
}

TEST_F(HistoryCommands, MovesAreRefusedWhenAStepWouldComeBeforeWhatItUses)
{
    document.objectNamed("Box2")->setLabel("Pin");
    const std::vector<std::pair<CommandRecord, std::string>> cases = {
        {rec("move_step", {{"step", "Sketch2"}}), "Pin uses Sketch2, which would come after it."},
        {rec("move_step", {{"step", "Box2"}, {"before", "Sketch2"}}),
         "Pin uses Sketch2, which would come after it."},
        {rec("move_step", {{"step", "Box1"}, {"before", "Sketch1"}}),
         "Box1 uses Sketch1, which would come after it."},
        {rec("move_step", {{"step", "Body1"}}), "Body1 isn't a step of the history."},
        {rec("move_step", {{"step", "Section1"}, {"before", "Box1"}}),
         "Section1 isn't a step of the history."},
        {rec("move_step", {{"step", "Box9"}}), "No object named 'Box9' exists."},
        {rec("move_step", {{"step", "Box1"}, {"before", "Box9"}}), "No object named 'Box9' exists."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
    EXPECT_EQ(checkStepMove(document, "Sketch1", "Sketch2"), "Box1 uses Sketch1, which would come after it.");
    EXPECT_EQ(checkStepMove(document, "Sketch2", "Box1"), "");
}

TEST_F(HistoryCommands, AFeatureUsesTheStepsWhoseElementsItsParametersName)
{
    // Rounds made on Box2's and Box1's faces, named as clients and the program write them.
    add<TestParamFeature>(document, "Round1", "TestRound",
                          Json{{"edges", Json::array({"Edge(Box2.top, Box2.front)",
                                                      "Body1/Vertex(Box1.top, Box1.left, Box1.front)"})},
                               {"radius", 2.0},
                               {"expressions", {{"radius", "r"}}}});
    add<TestParamFeature>(document, "Round2", "TestRound",
                          Json{{"faces", "Body1@Join1/Face1; Round1.round(Edge(Box2.top, Box2.front))[2]"}});
    addBody(document, "Body2", {"Round1", "Round2"});
    document.recomputeAll();
    EXPECT_EQ(usedSteps(document, *document.objectNamed("Round1")), (Names{"Box2", "Box1"}));
    EXPECT_EQ(usedSteps(document, *document.objectNamed("Round2")), (Names{"Join1", "Round1"}));

    const std::vector<std::pair<CommandRecord, std::string>> cases = {
        {rec("move_step", {{"step", "Round1"}, {"before", "Box2"}}),
         "Round1 uses Box2, which would come after it."},
        {rec("move_step", {{"step", "Box1"}}), "Round1 uses Box1, which would come after it."},
        {rec("move_step", {{"step", "Round2"}, {"before", "Round1"}}),
         "Round2 uses Round1, which would come after it."},
        {rec("move_step", {{"step", "Join1"}, {"before", "Body2"}}),
         "Round2 uses Join1, which would come after it."},
    };
    for (const auto& [record, message] : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, record, message)) << record.toText();
    }
    EXPECT_TRUE(runUndoRedo(stack, rec("move_step", {{"step", "Round1"}, {"before", "Body1"}})))
        << "after everything it uses";
}

TEST_F(HistoryCommands, AStepBeforeItselfStaysAndItsUndoMovesNothing)
{
    const DocumentSnapshot start = takeSnapshot(document);
    EXPECT_TRUE(runUndoRedo(stack, rec("move_step", {{"step", "Box2"}, {"before", "box2"}})));
    EXPECT_TRUE(untouched(start, takeSnapshot(document)));
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(untouched(start, takeSnapshot(document)));
    EXPECT_EQ(stack.run(rec("move_step", {{"step", "Box2"}, {"before", "Box2"}})).message, "");
}

TEST_F(HistoryCommands, MovingAFeatureReordersAndRebuildsItsBody)
{
    // The last object moved to the end stays where it is.
    add<TestObject>(document, "Plane1", "Plane");
    EXPECT_EQ(run(rec("move_step", {{"step", "Plane1"}})), "Moved Plane1 to the end.");

    // Box2 before Join1: the body's list follows and both boxes are built.
    const Names order = historyOrder(document);
    EXPECT_TRUE(runUndoRedo(stack, rec("move_step", {{"step", "Box2"}, {"before", "Join1"}})));
    EXPECT_EQ(stack.undoSteps().back().records.front(),
              rec("move_step", {{"step", "Box2"}, {"before", "Join1"}}));
    EXPECT_EQ(body1().features(), (Names{"Box1", "Box2", "Join1"}));
    EXPECT_EQ(historyOrder(document), (Names{"Sketch1", "Box1", "Sketch2", "Box2", "Join1", "Body1",
                                             "Section1", "Canvas1", "Component1", "Plane1"}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(historyOrder(document), order);
    EXPECT_EQ(body1().features(), (Names{"Box1", "Join1", "Box2"}));

    // The first box moved after the join leaves the join nothing to join to.
    EXPECT_EQ(run(rec("move_step", {{"step", "Box1"}, {"before", "Body1"}})), "Moved Box1 before Body1.");
    EXPECT_EQ(body1().features(), (Names{"Join1", "Box2", "Box1"}));
    EXPECT_EQ(static_cast<FeatureObject*>(document.objectNamed("Join1"))->error(), "nothing to join to.");
}

TEST_F(HistoryCommands, UndoGivesTheBodyBackTheListItHad)
{
    // A list that does not follow the document's order (Join1 listed last).
    body1().setFeatures({"Box1", "Box2", "Join1"});
    document.recomputeAll();
    EXPECT_TRUE(runUndoRedo(stack, rec("move_step", {{"step", "Box1"}, {"before", "Sketch2"}})));
    EXPECT_EQ(body1().features(), (Names{"Box1", "Join1", "Box2"}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(body1().features(), (Names{"Box1", "Box2", "Join1"}));
}

TEST_F(HistoryCommands, UsedStepsAndTheDocumentOrderOfAList)
{
    add<TestObject>(document, "Sketch3", "Sketch",
                    Names{"Sketch3", "Body1", "Section1", "Missing", "Box2", "Sketch1", "Box2"});
    EXPECT_EQ(usedSteps(document, *document.objectNamed("Sketch3")), (Names{"Box2", "Sketch1", "Box2"}));
    EXPECT_EQ(usedSteps(document, *document.objectNamed("Box2")), Names{"Sketch2"});

    body1().setFeatures({"Box2", "Gone", "Join1", "Box1"});
    sortFeaturesByDocumentOrder(document, body1());
    EXPECT_EQ(body1().features(), (Names{"Gone", "Box1", "Join1", "Box2"}));
}

}  // namespace
}  // namespace cad::test
