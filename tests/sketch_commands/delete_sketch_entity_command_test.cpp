// delete_sketch_entity through the registry and the stack: the entity and every constraint on it
// go in one step, and undo puts them back in their old places.
#include "core/sketch_commands/delete_sketch_entity_command.h"

#include <gtest/gtest.h>

#include "tests/sketch_commands/constraint_command_fixture.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using test::rec;
using test::storedConstraint;

CommandRecord deleting(const char* entity, const char* sketchName = "Sketch1")
{
    return rec("delete_sketch_entity", {{"sketch", sketchName}, {"entity", entity}});
}

class DeleteSketchEntityTest : public test::ConstraintCommandTest {
protected:
    DeleteSketchEntityTest()
    {
        sketch1().setEntities(
            {test::lineEntity("Line1", 0, 0, 10, 0), test::lineEntity("Line2", 10, 0, 10, 10),
             test::circleEntity("Circle2", 5, 5, 2), test::lineEntity("Line3", 0, 5, 10, 5)});
        sketch1().setConstraints({
            storedConstraint("Horizontal1", ConstraintKind::Horizontal, {{"Line3", ""}}),
            storedConstraint("Coincident1", ConstraintKind::Coincident,
                             {{"Line1", "end"}, {"Line2", "start"}}),
            storedConstraint("Vertical1", ConstraintKind::Vertical, {{"Line2", ""}}),
            storedConstraint("Length1", ConstraintKind::Length, {{"Line1", ""}}, 10.0),
            storedConstraint("Radius1", ConstraintKind::Radius, {{"Circle2", ""}}, 2.0),
        });
    }

    std::vector<std::string> ids()
    {
        std::vector<std::string> out;
        for (const sketch::Constraint& constraint : sketch1().constraints()) {
            out.push_back(constraint.id);
        }
        return out;
    }

    std::vector<std::string> names()
    {
        std::vector<std::string> out;
        for (const sketch::Entity& entity : sketch1().entities()) {
            out.push_back(entity.name);
        }
        return out;
    }
};

TEST_F(DeleteSketchEntityTest, TheEntityGoesWithItsConstraintsAndUndoRestoresTheirPlaces)
{
    ASSERT_TRUE(test::runUndoRedo(stack, deleting("Line1")));
    EXPECT_EQ(names(), (std::vector<std::string>{"Line2", "Circle2", "Line3"}));
    EXPECT_EQ(ids(), (std::vector<std::string>{"Horizontal1", "Vertical1", "Radius1"}));
    ASSERT_TRUE(stack.undo());
    EXPECT_EQ(names(), (std::vector<std::string>{"Line1", "Line2", "Circle2", "Line3"}));
    EXPECT_EQ(ids(),
              (std::vector<std::string>{"Horizontal1", "Coincident1", "Vertical1", "Length1", "Radius1"}));
    EXPECT_EQ(run(deleting("Line1")), "Deleted Line1 from Sketch1 and 2 constraint(s) on it.");
    EXPECT_EQ(stack.undoSteps().back().records.front(), deleting("Line1"));
}

TEST_F(DeleteSketchEntityTest, AnEntityWithoutConstraints)
{
    sketch1().setConstraints({});
    EXPECT_EQ(run(deleting("Circle2")), "Deleted Circle2 from Sketch1.");
}

TEST_F(DeleteSketchEntityTest, AProjectedEntityIsDeletedLikeAnyOther)
{
    sketch::Entity projected = test::lineEntity("Line4", 0, 9, 10, 9);
    projected.source = "Body1/Extrude1.end";
    sketch1().addEntity(projected);
    ASSERT_TRUE(test::runUndoRedo(stack, deleting("Line4")));
    EXPECT_EQ(sketch1().findEntity("Line4"), nullptr);
}

TEST_F(DeleteSketchEntityTest, Refusals)
{
    const test::Refusal refusals[] = {
        {"other case", deleting("line1"), "Sketch1 has no entity named 'line1'."},
        {"a part", deleting("Line1.end"), "Sketch1 has no entity named 'Line1.end'."},
        {"no sketch", deleting("Line1", "Sketch9"), "No sketch named 'Sketch9' exists."},
        {"no entity", rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", ""}}),
         "delete_sketch_entity: missing string argument 'entity'."},
        {"no sketch argument", rec("delete_sketch_entity", {{"entity", "Line1"}}),
         "delete_sketch_entity: missing string argument 'sketch'."},
        {"extra argument",
         rec("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"constraint", "Length1"}}),
         "delete_sketch_entity: unknown argument 'constraint'. Expected one of: sketch, entity."},
    };
    test::expectRefusals(stack, refusals);
}

TEST(SketchEntityRemoval, RemovesEveryMatchAndKeepsTheOrder)
{
    std::vector<sketch::Entity> entities = {test::lineEntity("Line1", 0, 0, 1, 0),
                                            test::pointEntity("Point1", 0, 0),
                                            test::lineEntity("Line1", 0, 0, 0, 1)};
    EXPECT_EQ(sketch::removeEntity(entities, "Line1"), 2u);
    ASSERT_EQ(entities.size(), 1u);
    EXPECT_EQ(sketch::removeEntity(entities, "point1"), 0u);

    std::vector<sketch::Constraint> constraints = {
        storedConstraint("Coincident1", ConstraintKind::Coincident, {{"Point1", ""}, {"Line1", "start"}}),
        storedConstraint("Fix1", ConstraintKind::Fix, {{"Line2", ""}}),
        storedConstraint("Distance1", ConstraintKind::Distance, {{"Origin", ""}, {"Line1", "end"}}, 3.0),
    };
    EXPECT_EQ(sketch::removeConstraintsUsing(constraints, "Line1"), 2u);
    ASSERT_EQ(constraints.size(), 1u);
    EXPECT_EQ(constraints[0].id, "Fix1");
}

}  // namespace
}  // namespace cad
