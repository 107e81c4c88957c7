// thread and edit_thread: threading extruded shafts and tubes, the markings, edits, the record
// they write back, undo and redo of the very same feature, and their refusals, which change
// nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/features/thread_feature.h"
#include "core/modelling_commands/thread_command.h"
#include "tests/modelling_commands/modelling_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using Arguments = std::vector<CommandRecord::Argument>;

class Threads : public ModellingCommandTest {
protected:
    /// Body1: circles of these diameters on XY extruded 20 mm (two make a tube).
    void extrudeCircles(std::vector<double> diameters)
    {
        run(rec("create_sketch", {{"plane", "XY"}}));
        for (const double diameter : diameters) {
            run(rec("add_circle", {{"sketch", "Sketch1"}, {"cx", 0.0}, {"cy", 0.0}, {"diameter", diameter}}));
        }
        run(rec("extrude", {{"sketch", "Sketch1"}, {"distance", 20.0}}));
    }

    static CommandRecord thread(Arguments extra = {})
    {
        CommandRecord record = rec("thread", {{"body", "Body1"}, {"face", "Extrude1.side.Circle1"}});
        for (auto& [key, value] : extra) record.set(key, value);
        return record;
    }

    const ParamFeature* feature(const std::string& name = "Thread1")
    {
        return asThreadFeature(document.objectNamed(name));
    }

    ThreadSpec spec() { return threadSpecOf(feature()->params()); }

    std::vector<CosmeticThread> markings(const std::string& name = "Thread1")
    {
        return threadCosmeticThreads(document, *feature(name));
    }
};

TEST_F(Threads, CosmeticThreadOnAShaft)
{
    extrudeCircles({6.0});
    const CommandRecord record = thread({{"face", "body1/Extrude1.side.Circle1"}});
    ASSERT_TRUE(runUndoRedo(stack, record));
    EXPECT_EQ(
        stack.undoSteps().back().records.front(),
        rec("thread", {{"body", "Body1"}, {"face", "body1/Extrude1.side.Circle1"}, {"name", "Thread1"}}));
    EXPECT_EQ(spec().face, "Extrude1.side.Circle1");
    EXPECT_EQ(body("Body1")->features(), (std::vector<std::string>{"Extrude1", "Thread1"}));
    ASSERT_EQ(markings().size(), 1u);
    EXPECT_NEAR(markings()[0].radius, 2.3865655, 1e-7);
    EXPECT_NEAR(markings()[0].length, 20.0, 1e-7);
    EXPECT_EQ(markings()[0].label, "M6");

    // Undo keeps the very feature; redo brings it back under its name and ID.
    const ParamFeature* made = feature();
    const ObjectId id = made->id();
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(feature(), nullptr);
    const CommandResult redone = stack.redo();
    EXPECT_TRUE(redone.ok);
    EXPECT_EQ(redone.message, "");
    EXPECT_EQ(feature(), made);
    EXPECT_EQ(made->id(), id);

    // A size given is used as it is; a length from the free end.
    ASSERT_TRUE(
        runUndoRedo(stack, rec("edit_thread", {{"feature", "thread1"}, {"size", "M8"}, {"length", "5 mm"}})));
    EXPECT_EQ(spec(), (ThreadSpec{"Extrude1.side.Circle1", "M8", 5.0, false}));
    ASSERT_EQ(markings().size(), 1u);
    EXPECT_EQ(markings()[0].label, "M8");
    EXPECT_NEAR(markings()[0].length, 5.0, 1e-9);
}

TEST_F(Threads, ModelledThreadAndBack)
{
    extrudeCircles({6.0});
    ASSERT_TRUE(stack.run(thread({{"length", 4.0}})).ok);
    const double plain = volume("Body1");
    const DocumentSnapshot cosmetic = takeSnapshot(document);
    EXPECT_EQ(stack.run(rec("edit_thread", {{"feature", "Thread1"}, {"modeled", true}})).message,
              "Edited Thread1.");
    EXPECT_LT(volume("Body1"), plain);
    EXPECT_TRUE(geometry::isValidShape(body("Body1")->shape().shape));
    EXPECT_TRUE(markings().empty());
    ASSERT_TRUE(stack.undo());
    EXPECT_TRUE(sameState(cosmetic, takeSnapshot(document)));
}

TEST_F(Threads, ATubesOuterFaceIsThreadedOutside)
{
    extrudeCircles({10.0, 6.0});
    EXPECT_EQ(run(thread()), "Threaded Extrude1.side.Circle1 of Body1 (Thread1, cosmetic).");
    ASSERT_EQ(markings().size(), 1u);
    EXPECT_EQ(markings()[0].label, "M10");
    EXPECT_NEAR(markings()[0].radius, (10.0 - 1.226869 * 1.5) / 2.0, 1e-9);
    EXPECT_EQ(run(thread({{"face", "Extrude1.side.Circle2"}, {"name", "Inner"}})),
              "Threaded Extrude1.side.Circle2 of Body1 (Inner, cosmetic).");
    const std::vector<CosmeticThread> inner = markings("Inner");
    ASSERT_EQ(inner.size(), 1u);
    EXPECT_EQ(inner[0].label, "M7");  // tap drill 6
    EXPECT_EQ(inner[0].radius, 3.5);
}

TEST_F(Threads, RefusalsChangeNothing)
{
    extrudeCircles({9.0});
    run(rec("create_box", {{"width", 5.0}, {"depth", 5.0}, {"height", 5.0}, {"x", 20.0}}));
    const char* const nameRule =
        "thread: 'name' can't contain '/', '@', ';' or control characters: references use the name.";
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {thread(), "Thread1: No standard thread fits a 9 mm cylinder; give a size."},
        {thread({{"size", "M6x0.8"}}),
         "thread: 'M6x0.8' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC)."},
        {thread({{"size", "M10"}, {"modeled", 1}}), "thread: 'modeled' must be true or false."},
        {thread({{"size", "M10"}, {"length", "long"}}), "thread: 'length': There's no parameter 'long'."},
        {thread({{"size", "M10"}, {"name", "a/b"}}), nameRule},
        {thread({{"size", "M10"}, {"name", "a;b"}}), nameRule},
        {thread({{"size", "M10"}, {"name", "sketch1"}}), "An object named 'sketch1' already exists."},
        {thread({{"size", "M10"}, {"face", "Extrude1.end"}}),
         "Thread2: Extrude1.end isn't cylindrical; threads go on round faces."},
        {thread({{"size", "M10"}, {"face", "Fillet1.round"}}),
         "Thread3: Fillet1.round no longer exists: the geometry it was on has changed."},
        {thread({{"size", "M10"}, {"body", "Nope"}}), "No body named 'Nope' exists."},
        {rec("thread", {{"body", "Body1"}}), "thread: give the body and the cylindrical face."},
        {rec("thread", {{"face", "Extrude1.side.Circle1"}}),
         "thread: give the body and the cylindrical face."},
        {thread({{"pitch", 1.0}}),
         "thread: unknown argument 'pitch'. Expected one of: body, face, size, length, modeled, name."},
        {rec("edit_thread", {{"feature", "Extrude1"}, {"size", "M10"}}),
         "No thread named 'Extrude1' exists."},
        {rec("edit_thread", {{"feature", "Thread1"}}), "edit_thread: nothing to change."},
        {rec("edit_thread", {{"size", "M10"}}), "edit_thread: missing string argument 'feature'."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.record.toText());
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message));
    }

    // An edit that fails its rebuild keeps the settings it had. (The failed runs above used up
    // the first free names, as every creation that fails does.)
    ASSERT_TRUE(stack.run(thread({{"size", "M10"}, {"name", "Thread1"}})).ok);
    const struct {
        CommandRecord record;
        std::string message;
    } edits[] = {
        {rec("edit_thread", {{"feature", "Thread1"}, {"size", ""}}),
         "Thread1: No standard thread fits a 9 mm cylinder; give a size."},
        {rec("edit_thread", {{"feature", "Thread1"}, {"size", "M12"}, {"modeled", true}}),
         "Thread1: A M12 thread doesn't fit this cylinder's size."},
        {rec("edit_thread", {{"feature", "Thread1"}, {"size", "M6"}, {"modeled", true}}),
         "Thread1: The thread's profile is too deep for its pitch."},
        {rec("edit_thread", {{"feature", "Thread1"}, {"size", "M7x9"}}),
         "'M7x9' isn't a thread size I know (e.g. M6, M10x1.25, 1/4-20 UNC)."},
        // Threads have their own edit tool; edit_feature does not take them.
        {rec("edit_feature", {{"feature", "Thread1"}, {"distance", 3.0}}),
         "No extrude, fillet or chamfer named 'Thread1' exists."},
    };
    for (const auto& e : edits) {
        SCOPED_TRACE(e.record.toText());
        EXPECT_TRUE(failsWithoutChange(stack, e.record, e.message));
    }
    EXPECT_EQ(spec(), (ThreadSpec{"Extrude1.side.Circle1", "M10", 0.0, false}));
}

}  // namespace
}  // namespace cad::test
