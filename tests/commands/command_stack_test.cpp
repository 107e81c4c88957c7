// The command stack: recording, undo steps and groups, undo and redo, events, listeners, the
// expression context and unsaved-change stamps.
#include <gtest/gtest.h>

#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "core/features/deadline.h"
#include "tests/commands/test_commands.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_features.h"

namespace cad::test {
namespace {

using Kind = CommandEvent::Kind;

CommandRecord rec(std::string name, std::vector<CommandRecord::Argument> arguments = {})
{
    CommandRecord record(std::move(name));
    record.arguments = std::move(arguments);
    return record;
}

CommandRecord label(const std::string& object, const std::string& text)
{
    return rec("set_label", {{"object", object}, {"label", text}});
}

// One line per event: kind letter, then the record's text form, then " -> message" if any.
std::string line(const CommandEvent& event)
{
    static const char* const kinds[] = {"executed ", "undone ", "redone ", "failed "};
    std::string out = kinds[static_cast<int>(event.kind)] + event.record.toText();
    if (!event.message.empty()) {
        out += " -> " + event.message;
    }
    return out;
}

class CommandStackTest : public ::testing::Test {
protected:
    CommandStackTest()
    {
        add<TestObject>(document, "A", "Thing");
        add<TestObject>(document, "B", "Thing");
        add<TestObject>(document, "C", "Thing");
        stack.addListener([this](const CommandEvent& event) { events.push_back(line(event)); });
    }

    std::string labelOf(const std::string& name) const { return document.objectNamed(name)->label(); }

    Document document;
    std::vector<CommandRecord> received;
    CommandRegistry registry = testRegistry(&received);
    CommandStack stack{document, registry};
    std::vector<std::string> events;
};

TEST_F(CommandStackTest, NewStackHasNothingToUndoOrRedo)
{
    EXPECT_FALSE(stack.undo());
    EXPECT_EQ(stack.redo().message, "Nothing to redo.");
    EXPECT_FALSE(stack.redo().ok);
    EXPECT_EQ(stack.lastUndo(), nullptr);
    EXPECT_EQ(stack.nextRedo(), nullptr);
    EXPECT_FALSE(stack.hasUnsavedChanges());
    EXPECT_TRUE(events.empty());
}

TEST_F(CommandStackTest, RunRecordsTheCommandAsItRan)
{
    EXPECT_TRUE(runUndoRedo(stack, rec("add_object", {{"kind", "Thing"}})));
    ASSERT_NE(document.objectNamed("Thing1"), nullptr);
    ASSERT_NE(stack.lastUndo(), nullptr);
    // The name chosen during execution is in the recorded record.
    EXPECT_EQ(stack.lastUndo()->toText(), R"(add_object(kind="Thing", name="Thing1"))");
    EXPECT_EQ(events, (std::vector<std::string>{
                          R"(executed add_object(kind="Thing", name="Thing1") -> Added Thing1.)",
                          R"(undone add_object(kind="Thing", name="Thing1"))",
                          R"(redone add_object(kind="Thing", name="Thing1"))",
                          R"(undone add_object(kind="Thing", name="Thing1"))",
                          R"(redone add_object(kind="Thing", name="Thing1"))",
                      }));
    EXPECT_TRUE(runUndoRedo(stack, label("A", "Bracket")));
    EXPECT_EQ(labelOf("A"), "Bracket");
}

TEST_F(CommandStackTest, RefusedRecordsFailWithTheRegistryMessageAndChangeNothing)
{
    struct Case {
        const char* label;
        CommandRecord record;
        const char* message;
    };
    const Case cases[] = {
        {"unknown command", rec("no_such_tool"), "Unknown command 'no_such_tool'."},
        {"unknown argument", rec("set_label", {{"object", "A"}, {"colour", "red"}}),
         "set_label: unknown argument 'colour'. Expected one of: object, label."},
        {"unknown parameter", rec("note_length", {{"object", "A"}, {"value", "depth + 1"}}),
         "note_length: 'value': There's no parameter 'depth'."},
        {"not a length", rec("note_length", {{"object", "A"}, {"value", true}}),
         "note_length: 'value' must be a length."},
        {"execute fails", rec("fail", {{"message", "fail: no."}}), "fail: no."},
        {"object missing", label("Nowhere", "x"), "No object named 'Nowhere' exists."},
    };
    ASSERT_TRUE(stack.run(label("B", "kept")).ok);
    ASSERT_TRUE(stack.run(label("C", "undone")).ok);
    ASSERT_TRUE(stack.undo());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        events.clear();
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
        // The event carries the record as the caller gave it; the redo step survives.
        EXPECT_EQ(events, std::vector<std::string>{"failed " + c.record.toText() + " -> " + c.message});
        EXPECT_EQ(stack.nextRedo()->toText(), label("C", "undone").toText());
    }
}

TEST_F(CommandStackTest, FailingCommandTakesBackItsOwnPartialWork)
{
    add<TestObject>(document, "Taken", "Thing");
    EXPECT_TRUE(failsWithoutChange(stack, rec("add_pair", {{"first", "Fresh"}, {"second", "TAKEN"}}),
                                   "add_pair: the name 'TAKEN' is taken."));
    EXPECT_EQ(document.objectNamed("Fresh"), nullptr);
    EXPECT_TRUE(runUndoRedo(stack, rec("add_pair", {{"first", "Fresh"}, {"second", "Other"}})));
}

/// An observer that, like the view drawing a new body, refuses the running command when an object
/// named `refused` is added; outside a command the refusal has no one to reach.
class RefusingObserver : public DocumentObserver {
public:
    explicit RefusingObserver(std::string refused) : refused_(std::move(refused)) {}
    void objectAdded(const DocumentObject& object) override
    {
        if (object.name() == refused_)
            geometry::CommandDeadline::refuse("Drawing " + object.name() + " took too long.");
    }

private:
    std::string refused_;
};

TEST_F(CommandStackTest, RefusalByAnObserverTakesTheCommandBackOnRunAndRedo)
{
    RefusingObserver observer("Thing1");
    document.addObserver(&observer);
    events.clear();
    EXPECT_TRUE(failsWithoutChange(stack, rec("add_object", {{"kind", "Thing"}}),
                                   "add_object failed: Drawing Thing1 took too long."));
    EXPECT_EQ(document.objectNamed("Thing1"), nullptr);
    EXPECT_EQ(events.size(), 1u);
    // The name it took is free again for the next Thing.
    document.removeObserver(&observer);
    ASSERT_TRUE(stack.run(rec("add_object", {{"kind", "Thing"}})).ok);
    EXPECT_NE(document.objectNamed("Thing1"), nullptr);

    // A redo refused the same way stays to be redone and leaves the document as it was.
    ASSERT_TRUE(stack.undo());
    document.addObserver(&observer);
    const DocumentSnapshot before = takeSnapshot(document);
    const CommandResult redone = stack.redo();
    EXPECT_FALSE(redone.ok);
    EXPECT_EQ(redone.message, "add_object failed: Drawing Thing1 took too long.");
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    EXPECT_EQ(stack.redoSteps().size(), 1u);
    document.removeObserver(&observer);

    // Outside any command nothing is refused and nothing is left over for the next command.
    document.addObserver(&observer);
    add<TestObject>(document, "Thing1", "Thing");
    document.removeObserver(&observer);
    EXPECT_TRUE(runUndoRedo(stack, label("A", "kept")));
}

TEST_F(CommandStackTest, ObjectArgumentsReachTheFactoryByTheirExactNames)
{
    add<TestObject>(document, "Sketch1", "Sketch")->setLabel("Top plate");
    add<GeometryObject>(document, "Body1");
    add<PassFeature>(document, "Extrude1");

    struct Case {
        const char* label;
        CommandRecord given;
        CommandRecord expected;
    };
    const Case cases[] = {
        {"other letter case",
         rec("draw", {{"sketch", "sKETCH1"}, {"body", "body1"}, {"feature", "EXTRUDE1"}}),
         rec("draw", {{"sketch", "Sketch1"}, {"body", "Body1"}, {"feature", "Extrude1"}})},
        {"label, in its position", rec("draw", {{"count", std::int64_t{2}}, {"sketch", "top plate"}}),
         rec("draw", {{"count", std::int64_t{2}}, {"sketch", "Sketch1"}})},
        {"wrong kind stays as given",
         rec("draw", {{"sketch", "body1"}, {"body", "sketch1"}, {"feature", "a"}}),
         rec("draw", {{"sketch", "body1"}, {"body", "sketch1"}, {"feature", "a"}})},
        {"numbers stay", rec("draw", {{"sketch", 1.0}, {"count", std::int64_t{3}}}),
         rec("draw", {{"sketch", 1.0}, {"count", std::int64_t{3}}})},
        {"any object", rec("set_label", {{"object", "b"}, {"label", "x"}}),
         rec("set_label", {{"object", "B"}, {"label", "x"}})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        received.clear();
        EXPECT_EQ(registry.canonicalize(c.given, document), c.expected);
        EXPECT_TRUE(stack.run(c.given).ok);
        ASSERT_EQ(received.size(), 1u);
        EXPECT_EQ(received[0], c.expected);
        EXPECT_EQ(*stack.lastUndo(), c.expected);
    }
    EXPECT_EQ(registry.canonicalize(rec("no_such_tool", {{"sketch", "sketch1"}}), document),
              rec("no_such_tool", {{"sketch", "sketch1"}}));

    // A creation that fails reports the record as given, not the canonical one.
    events.clear();
    EXPECT_FALSE(stack.run(rec("set_label", {{"object", "b"}, {"bad", 1.0}})).ok);
    EXPECT_EQ(events, std::vector<std::string>{
                          R"(failed set_label(object="b", bad=1) -> set_label: unknown argument 'bad'. )"
                          R"(Expected one of: object, label.)"});
}

TEST_F(CommandStackTest, GroupIsOneStepUndoneInReverseOrder)
{
    {
        CommandStack::GroupGuard group(stack);
        ASSERT_TRUE(stack.run(label("A", "1")).ok);
        ASSERT_TRUE(stack.run(label("B", "2")).ok);
    }
    ASSERT_EQ(stack.undoSteps().size(), 1u);
    EXPECT_EQ(*stack.lastUndo(), label("A", "1"));
    events.clear();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(labelOf("A"), "");
    EXPECT_EQ(labelOf("B"), "");
    EXPECT_EQ(events, (std::vector<std::string>{"undone " + label("B", "2").toText(),
                                                "undone " + label("A", "1").toText()}));
    events.clear();
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(events, (std::vector<std::string>{"redone " + label("A", "1").toText(),
                                                "redone " + label("B", "2").toText()}));
    EXPECT_EQ(labelOf("B"), "2");
}

TEST_F(CommandStackTest, CommandsOfOneGroupUndoLastFirst)
{
    // The second command relabels what the first did: undoing in execution order would leave
    // the first label behind.
    {
        CommandStack::GroupGuard group(stack);
        ASSERT_TRUE(stack.run(label("A", "first")).ok);
        ASSERT_TRUE(stack.run(label("A", "second")).ok);
    }
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(labelOf("A"), "");
}

TEST_F(CommandStackTest, NestedGroupsMakeOneStep)
{
    stack.beginGroup();
    stack.beginGroup();
    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    stack.endGroup();
    ASSERT_TRUE(stack.run(label("B", "2")).ok);
    stack.endGroup();
    stack.endGroup();  // unmatched: harmless
    EXPECT_EQ(stack.groupDepth(), 0);
    EXPECT_EQ(stack.undoSteps().size(), 1u);
    ASSERT_TRUE(stack.run(label("C", "3")).ok);
    EXPECT_EQ(stack.undoSteps().size(), 2u);
}

TEST_F(CommandStackTest, FailureInsideAGroupLeavesOneStep)
{
    {
        CommandStack::GroupGuard group(stack);
        ASSERT_TRUE(stack.run(label("A", "1")).ok);
        EXPECT_FALSE(stack.run(rec("fail", {{"message", "fail: no."}})).ok);
        ASSERT_TRUE(stack.run(label("B", "2")).ok);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"executed " + label("A", "1").toText(),
                                                R"(failed fail(message="fail: no.") -> fail: no.)",
                                                "executed " + label("B", "2").toText()}));
    ASSERT_EQ(stack.undoSteps().size(), 1u);
    EXPECT_EQ(stack.undoSteps()[0].records, (std::vector<CommandRecord>{label("A", "1"), label("B", "2")}));
}

TEST_F(CommandStackTest, UndoInsideAGroupEndsTheJoining)
{
    ASSERT_TRUE(stack.run(label("A", "before")).ok);
    CommandStack::GroupGuard group(stack);
    ASSERT_TRUE(stack.run(label("B", "1")).ok);
    ASSERT_TRUE(stack.undo());
    ASSERT_EQ(stack.redoSteps().size(), 1u);
    ASSERT_TRUE(stack.run(label("C", "2")).ok);
    EXPECT_TRUE(stack.redoSteps().empty());
    ASSERT_TRUE(stack.run(label("C", "3")).ok);
    ASSERT_EQ(stack.undoSteps().size(), 2u);
    EXPECT_EQ(stack.undoSteps()[1].records, (std::vector<CommandRecord>{label("C", "2"), label("C", "3")}));
}

TEST_F(CommandStackTest, SuccessEmptiesTheRedoHistoryAndFailureKeepsIt)
{
    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(*stack.nextRedo(), label("A", "1"));
    EXPECT_FALSE(stack.run(rec("fail")).ok);
    EXPECT_EQ(stack.redoSteps().size(), 1u);
    ASSERT_TRUE(stack.run(label("B", "2")).ok);
    EXPECT_TRUE(stack.redoSteps().empty());
    EXPECT_EQ(stack.redo().message, "Nothing to redo.");
}

TEST_F(CommandStackTest, RedoThatFailsPartWayTakesBackTheEarlierCommands)
{
    {
        CommandStack::GroupGuard group(stack);
        ASSERT_TRUE(stack.run(label("A", "1")).ok);
        ASSERT_TRUE(stack.run(label("B", "2")).ok);
        ASSERT_TRUE(stack.run(label("C", "3")).ok);
    }
    ASSERT_TRUE(stack.undo());
    // Take B out of the document behind the stack's back: its command cannot run again.
    TakenObject b = document.takeObject(document.objectNamed("B")->id());
    const DocumentSnapshot before = takeSnapshot(document);
    events.clear();

    const CommandResult failed = stack.redo();
    EXPECT_FALSE(failed.ok);
    EXPECT_EQ(failed.message, "No object named 'B' exists.");
    EXPECT_EQ(events,
              std::vector<std::string>{"failed " + label("B", "2").toText() + " -> " + failed.message});
    EXPECT_TRUE(sameState(before, takeSnapshot(document)));
    EXPECT_TRUE(stack.undoSteps().empty());
    ASSERT_EQ(stack.redoSteps().size(), 1u);

    document.addObject(std::move(b.object), b.position);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "123");
}

TEST_F(CommandStackTest, StampsTellUnsavedChanges)
{
    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    EXPECT_TRUE(stack.hasUnsavedChanges());
    stack.markSaved();  // saved at the step of A
    EXPECT_FALSE(stack.hasUnsavedChanges());

    ASSERT_TRUE(stack.run(label("B", "2")).ok);
    EXPECT_TRUE(stack.hasUnsavedChanges());
    ASSERT_TRUE(stack.undo());
    EXPECT_FALSE(stack.hasUnsavedChanges());
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_TRUE(stack.hasUnsavedChanges());
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(stack.hasUnsavedChanges());  // before the saved step
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_FALSE(stack.hasUnsavedChanges());

    // A command that joins the saved step inside a group changes the document.
    CommandStack::GroupGuard group(stack);
    ASSERT_TRUE(stack.run(label("B", "3")).ok);
    stack.markSaved();
    ASSERT_TRUE(stack.run(label("C", "4")).ok);
    EXPECT_EQ(stack.undoSteps().size(), 2u);
    EXPECT_TRUE(stack.hasUnsavedChanges());

    // A restored autosave counts as changed until saved.
    stack.setSavedSequence(-1);
    EXPECT_TRUE(stack.hasUnsavedChanges());
    stack.clear();
    EXPECT_FALSE(stack.hasUnsavedChanges());
}

/// Runs the record and answers the stamp of the step it made.
std::int64_t runStep(CommandStack& stack, const CommandRecord& record)
{
    EXPECT_TRUE(stack.run(record).ok) << record.toText();
    return stack.undoSteps().empty() ? 0 : stack.undoSteps().back().made;
}

TEST_F(CommandStackTest, OwnStepsJoinIntoOneAboveTheStepsOthersMadeMeanwhile)
{
    // Side by side on top they join as they are, nothing run again.
    ASSERT_TRUE(stack.run(label("C", "0")).ok);
    std::vector<std::int64_t> own{runStep(stack, label("A", "1")), runStep(stack, label("B", "2"))};
    events.clear();
    ASSERT_TRUE(stack.joinSteps(own));
    EXPECT_TRUE(events.empty());
    ASSERT_EQ(stack.undoSteps().size(), 2u);
    EXPECT_EQ(stack.undoSteps()[1].records, (std::vector<CommandRecord>{label("A", "1"), label("B", "2")}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "0");

    // With another step between them, that step goes below the joined one.
    own = {runStep(stack, label("A", "1"))};
    runStep(stack, label("B", "2"));
    own.push_back(runStep(stack, label("C", "3")));
    ASSERT_TRUE(stack.joinSteps(own));
    ASSERT_EQ(stack.undoSteps().size(), 3u);
    EXPECT_EQ(stack.undoSteps()[1].records, (std::vector<CommandRecord>{label("B", "2")}));
    EXPECT_EQ(stack.undoSteps()[2].records, (std::vector<CommandRecord>{label("A", "1"), label("C", "3")}));
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "123");
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "20");
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "123");
}

TEST_F(CommandStackTest, OwnStepsTakenBackLeaveTheStepsOthersMadeMeanwhile)
{
    const std::int64_t a = runStep(stack, label("A", "1"));
    runStep(stack, label("B", "2"));
    const std::int64_t c = runStep(stack, label("C", "3"));
    ASSERT_TRUE(stack.undo());
    // An own step undone by someone else is forgotten too.
    ASSERT_TRUE(stack.takeBackSteps({a, c}));
    EXPECT_EQ(labelOf("A") + labelOf("B") + labelOf("C"), "2");
    ASSERT_EQ(stack.undoSteps().size(), 1u);
    EXPECT_EQ(stack.undoSteps()[0].records, (std::vector<CommandRecord>{label("B", "2")}));
    EXPECT_TRUE(stack.redoSteps().empty());
    // Nothing of its own left: nothing happens.
    events.clear();
    EXPECT_TRUE(stack.takeBackSteps({a, c}));
    EXPECT_TRUE(stack.joinSteps({a, c}));
    EXPECT_TRUE(events.empty());
}

TEST_F(CommandStackTest, AStepOfOthersThatNeedsTheOwnOnesKeepsTheHistoryAsItWas)
{
    // The own step makes Thing1, another labels it, the own one labels A.
    const std::int64_t made = runStep(stack, rec("add_object", {{"kind", "Thing"}}));
    runStep(stack, label("Thing1", "x"));
    const std::int64_t a = runStep(stack, label("A", "1"));
    const DocumentSnapshot before = takeSnapshot(document);
    std::vector<std::vector<CommandRecord>> steps;
    for (const CommandStack::Step& step : stack.undoSteps()) steps.push_back(step.records);

    for (const bool join : {false, true}) {
        SCOPED_TRACE(join ? "join" : "take back");
        EXPECT_FALSE(join ? stack.joinSteps({made, a}) : stack.takeBackSteps({made, a}));
        EXPECT_TRUE(sameState(before, takeSnapshot(document)));
        std::vector<std::vector<CommandRecord>> now;
        for (const CommandStack::Step& step : stack.undoSteps()) now.push_back(step.records);
        EXPECT_EQ(now, steps);
        EXPECT_TRUE(stack.redoSteps().empty());
        EXPECT_EQ(stack.undoSteps().front().made, made);
    }
}

TEST_F(CommandStackTest, ClearInsideAGroupKeepsTheGroupOpen)
{
    stack.beginGroup();
    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    events.clear();
    stack.clear();
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(stack.groupDepth(), 1);
    EXPECT_TRUE(stack.undoSteps().empty());
    ASSERT_TRUE(stack.run(label("B", "2")).ok);
    ASSERT_TRUE(stack.run(label("C", "3")).ok);
    stack.endGroup();
    EXPECT_EQ(stack.undoSteps().size(), 1u);
    EXPECT_EQ(stack.undoSteps()[0].records.size(), 2u);
}

TEST_F(CommandStackTest, RemovedListenersAreNeverCalledAgain)
{
    std::vector<std::string> heard;
    CommandStack::ListenerId second = 0;
    CommandStack::ListenerId self = 0;
    const CommandStack::ListenerId first = stack.addListener([&](const CommandEvent&) {
        heard.push_back("first");
        stack.removeListener(second);  // removed while the event is being sent: not called for it
    });
    second = stack.addListener([&](const CommandEvent&) { heard.push_back("second"); });
    self = stack.addListener([&](const CommandEvent&) {
        heard.push_back("self");
        stack.removeListener(self);
        stack.addListener([&](const CommandEvent&) { heard.push_back("late"); });  // waits for the next
    });

    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "self"}));
    heard.clear();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(heard, (std::vector<std::string>{"first", "late"}));

    heard.clear();
    stack.removeListener(first);
    stack.removeListener(first);  // twice: ignored
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(heard, (std::vector<std::string>{"late"}));
}

TEST_F(CommandStackTest, ListenersSeeTheUpdatedHistory)
{
    std::vector<std::string> seen;
    stack.addListener([&](const CommandEvent&) {
        seen.push_back((stack.lastUndo() ? stack.lastUndo()->name : "-") + "/" +
                       (stack.nextRedo() ? stack.nextRedo()->name : "-"));
    });
    ASSERT_TRUE(stack.run(label("A", "1")).ok);
    ASSERT_TRUE(stack.undo());
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(seen, (std::vector<std::string>{"set_label/-", "-/set_label", "set_label/-"}));
}

TEST_F(CommandStackTest, ArgumentsAreReadWithTheDocumentsParametersAndUnit)
{
    document.setParameters({Parameter{"w", Expression{"10mm", units::Length::Millimeters, true}, ""}});
    document.setLengthUnit(units::Length::Inches);
    // Bare numbers in a text naming a parameter are in the document's unit; other texts and
    // numbers are millimetres.
    ASSERT_TRUE(stack.run(rec("note_length", {{"object", "A"}, {"value", "w + 1"}})).ok);
    EXPECT_EQ(labelOf("A"), "35.4");
    ASSERT_TRUE(stack.run(rec("note_length", {{"object", "B"}, {"value", "1"}})).ok);
    EXPECT_EQ(labelOf("B"), "1");
    EXPECT_EQ(units::currentUnit(), units::Length::Millimeters);  // the context ends with the run
}

}  // namespace
}  // namespace cad::test
