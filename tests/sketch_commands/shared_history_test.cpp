// The undo history keeps only what each sketch command changed: random runs of sketch commands,
// undos and redos on a 2,000-entity sketch always give back exactly the lists a full copy kept by
// the test holds, and snapshots share the items a command left alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/project/sketch_json.h"
#include "core/sketch/exact_equal.h"
#include "core/sketch_commands/sketch_snapshot_command.h"
#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using test::rec;

constexpr int kCells = 500;  // four lines each

std::string lineName(int index)
{
    return "Line" + std::to_string(index + 1);
}

/// The sketch's lists written out in full: every number at full precision, so equal texts mean
/// equal lists.
struct FullCopy {
    std::vector<std::string> entities;
    std::vector<std::string> constraints;
    std::vector<sketch::Pattern> patterns;

    bool operator==(const FullCopy&) const = default;
};

FullCopy fullCopy(const SketchObject& sketch)
{
    FullCopy copy;
    for (const sketch::Entity& entity : sketch.entities()) {
        copy.entities.push_back(entityToJson(entity).dump());
    }
    for (const sketch::Constraint& constraint : sketch.constraints()) {
        copy.constraints.push_back(constraintToJson(constraint).dump());
    }
    copy.patterns = sketch.patterns();
    return copy;
}

class SharedHistoryTest : public test::ConstraintCommandTest {
protected:
    /// 500 closed four-line cells, each fixed at one corner, with a length on every bottom side.
    SharedHistoryTest()
    {
        std::vector<sketch::Entity> entities;
        std::vector<sketch::Constraint> constraints;
        const auto add = [&constraints](std::string kind, ConstraintKind type,
                                        std::vector<sketch::Reference> refs, double value = 0.0) {
            constraints.push_back(test::storedConstraint(kind + std::to_string(constraints.size() + 1), type,
                                                         std::move(refs), value));
        };
        for (int cell = 0; cell < kCells; ++cell) {
            const double x = (cell % 25) * 20.0;
            const double y = (cell / 25) * 20.0;
            const gp_Pnt2d corners[4] = {{x, y}, {x + 10, y}, {x + 10, y + 8}, {x, y + 8}};
            for (int side = 0; side < 4; ++side) {
                entities.push_back(test::lineEntity(lineName(cell * 4 + side), corners[side].X(),
                                                    corners[side].Y(), corners[(side + 1) % 4].X(),
                                                    corners[(side + 1) % 4].Y()));
            }
            for (int side = 0; side < 4; ++side) {
                add("Coincident", ConstraintKind::Coincident,
                    {{lineName(cell * 4 + side), "end"}, {lineName(cell * 4 + (side + 1) % 4), "start"}});
            }
            add("Fix", ConstraintKind::Fix, {{lineName(cell * 4), "start"}});
            add("Length", ConstraintKind::Length, {{lineName(cell * 4), ""}}, 10.0);
        }
        sketch1().setEntities(std::move(entities));
        sketch1().setConstraints(std::move(constraints));
    }

    /// Any existing entity or constraint id, picked by `pick`.
    std::string someEntity(std::uint32_t pick)
    {
        const auto& entities = sketch1().entities();
        return entities[pick % entities.size()].name;
    }
    std::string someConstraint(std::uint32_t pick)
    {
        const auto& constraints = sketch1().constraints();
        return constraints.empty() ? "Length1" : constraints[pick % constraints.size()].id;
    }

    /// The change a successful record asked for is in the sketch (a kept copy that lost the change
    /// would still undo and redo consistently).
    void expectApplied(const CommandRecord& record, std::size_t entityCount, std::size_t constraintCount)
    {
        SCOPED_TRACE(record.toText());
        const std::string entity = record.string("entity").value_or("");
        const std::string constraint = record.string("constraint").value_or("");
        if (record.name == "delete_sketch_entity") {
            EXPECT_EQ(sketch1().findEntity(entity), nullptr);
        } else if (record.name == "delete_constraint") {
            EXPECT_EQ(sketch1().findConstraint(constraint), nullptr);
        } else if (record.name == "move_dimension") {
            const sketch::Constraint* moved = sketch1().findConstraint(constraint);
            ASSERT_NE(moved, nullptr);
            ASSERT_TRUE(moved->label.has_value());
            EXPECT_EQ(moved->label->X(), record.number("x"));
            EXPECT_EQ(moved->label->Y(), record.number("y"));
        } else if (record.name == "add_constraint") {
            EXPECT_EQ(sketch1().constraints().size(), constraintCount + 1);
        } else if (record.name == "add_line") {
            EXPECT_EQ(sketch1().entities().size(), entityCount + 1);
        }
    }

    /// A random sketch command; some of them are refused (a dimension on a point, a removed id).
    CommandRecord randomCommand(std::mt19937& random)
    {
        const std::uint32_t pick = random();
        const double a = static_cast<double>(random() % 2000) / 20.0;
        const double b = static_cast<double>(random() % 2000) / 20.0;
        switch (random() % 7) {
            case 0:
                return rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", someEntity(pick)}});
            case 1:
                return rec("delete_constraint",
                           {{"sketch", "Sketch1"}, {"constraint", someConstraint(pick)}});
            case 2:
                return rec("move_dimension",
                           {{"sketch", "Sketch1"}, {"constraint", someConstraint(pick)}, {"x", a}, {"y", b}});
            case 3:
                return rec("add_constraint", {{"sketch", "Sketch1"},
                                              {"type", "length"},
                                              {"a", someEntity(pick)},
                                              {"value", 2.0 + a / 10.0}});
            case 4:
                return rec("move_sketch_point",
                           {{"sketch", "Sketch1"}, {"point", someEntity(pick) + ".end"}, {"x", a}, {"y", b}});
            case 5:
                return rec("add_constraint",
                           {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", someEntity(pick)}});
            default:
                return rec("add_line", {{"sketch", "Sketch1"}, {"x1", a}, {"y1", b}, {"x2", b}, {"y2", a}});
        }
    }
};

TEST_F(SharedHistoryTest, RandomCommandsUndosAndRedosAlwaysGiveBackTheFullCopies)
{
    for (const std::uint32_t seed : {1u, 2u}) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // states[i] is the sketch after i recorded steps; `at` is where the stack stands.
        std::vector<FullCopy> states{fullCopy(sketch1())};
        std::size_t at = 0;
        int ran = 0;
        for (int step = 0; step < 30; ++step) {
            const std::uint32_t action = random() % 10;
            bool recorded = false;
            if (action < 2 && at > 0) {
                ASSERT_TRUE(stack.undo());
                --at;
            } else if (action < 4 && at + 1 < states.size()) {
                ASSERT_TRUE(stack.redo().ok);
                ++at;
            } else {
                const CommandRecord record = randomCommand(random);
                const std::size_t entityCount = sketch1().entities().size();
                const std::size_t constraintCount = sketch1().constraints().size();
                if (stack.run(record).ok) {
                    expectApplied(record, entityCount, constraintCount);
                    recorded = true;
                    ++ran;
                }
            }
            // Written out once per step: a recorded step's copy is the state the stack stands at.
            const FullCopy now = fullCopy(sketch1());
            if (recorded) {
                states.resize(at + 1);
                states.push_back(now);
                ++at;
            }
            ASSERT_TRUE(states[at] == now) << "step " << step;
        }
        EXPECT_GT(ran, 10);
        while (stack.undo()) {
        }
        ASSERT_TRUE(states.front() == fullCopy(sketch1()));
        for (std::size_t i = 1; i < states.size(); ++i) {
            ASSERT_TRUE(stack.redo().ok);
            ASSERT_TRUE(states[i] == fullCopy(sketch1())) << "redo " << i;
        }
        while (stack.undo()) {
        }
        stack.clear();
    }
}

TEST_F(SharedHistoryTest, SnapshotsShareWhatTheCommandLeftAlone)
{
    const std::shared_ptr<const SketchSnapshot> first = takeSketchSnapshot(sketch1());
    installSketchSnapshot(sketch1(), first);
    // Nothing changed since: the very same snapshot comes back.
    EXPECT_EQ(takeSketchSnapshot(sketch1()), first);

    // One item changed, one removed from the middle: the other chunks are the older ones.
    std::vector<sketch::Entity> entities = sketch1().entities();
    std::get<sketch::Line>(entities[7].geometry).end.SetX(-0.0 + 1e-300);
    entities.erase(entities.begin() + 1000);
    const std::shared_ptr<const SketchSnapshot> second =
        makeSketchSnapshot(entities, sketch1().constraints(), sketch1().patterns(), first.get());
    EXPECT_EQ(second->entities.toVector().size(), entities.size());
    EXPECT_TRUE(second->constraints.sharesAllChunksWith(first->constraints));
    EXPECT_EQ(second->patterns, first->patterns);
    EXPECT_FALSE(second->entities.sharesAllChunksWith(first->entities));
    const std::vector<sketch::Entity> back = second->entities.toVector();
    for (std::size_t i = 0; i < entities.size(); ++i) {
        ASSERT_TRUE(sketch::exactlyEqual(back[i], entities[i])) << i;
    }
}

TEST_F(SharedHistoryTest, UndoRightAfterARunAndRedoRightAfterAnUndoMoveTheListsInsteadOfCopying)
{
    const FullCopy before = fullCopy(sketch1());
    const sketch::Entity* beforeEntities = sketch1().entities().data();
    const sketch::Constraint* beforeConstraints = sketch1().constraints().data();
    ASSERT_TRUE(stack.run(rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line7"}})).ok);
    const FullCopy after = fullCopy(sketch1());
    const sketch::Entity* afterEntities = sketch1().entities().data();

    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(before == fullCopy(sketch1()));
        EXPECT_EQ(sketch1().entities().data(), beforeEntities);
        EXPECT_EQ(sketch1().constraints().data(), beforeConstraints);
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(after == fullCopy(sketch1()));
        EXPECT_EQ(sketch1().entities().data(), afterEntities);
    }
    // The lookups came back with the lists: the deleted name is free again after an undo.
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(sketch1().lowestFreeNumber("Line"), 2001u);
    ASSERT_TRUE(stack.redo().ok);
    EXPECT_EQ(sketch1().lowestFreeNumber("Line"), 7u);
}

// Lists changed outside the history (an edit that kept no step, the layout of a text along a
// path) are never taken for the lists a step kept: undo and redo still give back exactly the
// states the command saw.
TEST_F(SharedHistoryTest, ListsChangedOutsideTheHistoryAreNeverTakenForKeptOnes)
{
    struct Case {
        const char* name;
        std::function<void(SketchObject&)> afterRun;
        std::function<void(SketchObject&)> afterUndo;
    };
    const auto moveLine1 = [](SketchObject& sketch) {
        sketch::Entity moved = *sketch.findEntity("Line1");
        std::get<sketch::Line>(moved.geometry).start.SetX(-3.0);
        sketch.replaceEntity(moved);
    };
    const auto dropConstraints = [](SketchObject& sketch) { sketch.setConstraints({}); };
    const std::vector<Case> cases = {
        {"nothing", {}, {}},
        {"an entity moved after the run", moveLine1, {}},
        {"constraints dropped after the run", dropConstraints, {}},
        {"an entity moved after the undo", {}, moveLine1},
        {"constraints dropped after the undo", {}, dropConstraints},
    };
    const CommandRecord record =
        rec("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line2.end"}, {"x", 14.0}, {"y", 3.0}});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FullCopy before = fullCopy(sketch1());
        ASSERT_TRUE(stack.run(record).ok);
        const FullCopy after = fullCopy(sketch1());
        if (c.afterRun) c.afterRun(sketch1());
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(before == fullCopy(sketch1()));
        if (c.afterUndo) c.afterUndo(sketch1());
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(after == fullCopy(sketch1()));
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(before == fullCopy(sketch1()));
        stack.clear();
    }

    // A text along Line2 is laid out again whenever the lists are installed.
    ASSERT_TRUE(stack.run(rec("add_text", {{"sketch", "Sketch1"}, {"text", "Up"}, {"path", "Line2"}})).ok);
    const FullCopy withText = fullCopy(sketch1());
    ASSERT_TRUE(stack
                    .run(rec("move_sketch_point",
                             {{"sketch", "Sketch1"}, {"point", "Line2.end"}, {"x", 14.0}, {"y", 3.0}}))
                    .ok);
    const FullCopy moved = fullCopy(sketch1());
    EXPECT_FALSE(moved == withText);
    for (int round = 0; round < 2; ++round) {
        ASSERT_TRUE(stack.undo());
        EXPECT_TRUE(withText == fullCopy(sketch1()));
        ASSERT_TRUE(stack.redo().ok);
        EXPECT_TRUE(moved == fullCopy(sketch1()));
    }
}

TEST(ExactlyEqual, NumbersCompareBitForBit)
{
    const sketch::Entity zero = test::lineEntity("L", 0.0, 0.0, 1.0, 1.0);
    sketch::Entity negativeZero = zero;
    std::get<sketch::Line>(negativeZero.geometry).start.SetX(-0.0);
    EXPECT_FALSE(sketch::exactlyEqual(zero, negativeZero));
    EXPECT_TRUE(sketch::exactlyEqual(zero, zero));

    sketch::Constraint dimension =
        test::storedConstraint("Length1", ConstraintKind::Length, {{"L", ""}}, 5.0);
    sketch::Constraint labelled = dimension;
    labelled.label = gp_Pnt2d(0.0, 0.0);
    EXPECT_FALSE(sketch::exactlyEqual(dimension, labelled));
    dimension.label = gp_Pnt2d(0.0, -0.0);
    EXPECT_FALSE(sketch::exactlyEqual(dimension, labelled));

    sketch::Entity text{"T", sketch::Text{}};
    sketch::Entity laidOut = text;
    std::get<sketch::Text>(laidOut.geometry).pathPoints.push_back({1.0, 2.0});
    EXPECT_FALSE(sketch::exactlyEqual(text, laidOut));
}

}  // namespace
}  // namespace cad
