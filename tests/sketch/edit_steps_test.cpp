// The constraint surgery of trim and extend, the reversal of clockwise arcs and the final solve.
#include <gtest/gtest.h>

#include "core/sketch/edit_steps.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::constraint;
using testing::describe;
using testing::line;
using testing::point;

std::vector<Constraint> lineConstraints()
{
    return {constraint(ConstraintKind::Length, {"Line1"}, 5),
            constraint(ConstraintKind::Horizontal, {"Line1"}),
            constraint(ConstraintKind::Distance, {"Line1.end", "Point1"}, 3),
            constraint(ConstraintKind::Distance, {"Line1.start", "Point1"}, 3),
            constraint(ConstraintKind::Fix, {"Line1"}),
            constraint(ConstraintKind::Equal, {"Line2", "Line1"}),
            constraint(ConstraintKind::Midpoint, {"Point1", "Line1"}),
            constraint(ConstraintKind::Parallel, {"Line1", "Line2"}),
            constraint(ConstraintKind::Length, {"Line2"}, 5)};
}

TEST(EditSteps, DropConstraintsOnPartsAndWholeEntityTies)
{
    struct Case {
        std::set<std::string> parts;
        bool dropWhole;
        std::vector<std::string> kept;
    };
    const Case cases[] = {
        {{"end"},
         true,
         {"horizontal Line1", "distance Line1.start Point1", "parallel Line1 Line2", "length Line2"}},
        {{},
         true,
         {"horizontal Line1", "distance Line1.end Point1", "distance Line1.start Point1",
          "parallel Line1 Line2", "length Line2"}},
        {{"start", "end"},
         false,
         {"length Line1", "horizontal Line1", "fix Line1", "equal Line2 Line1", "midpoint Point1 Line1",
          "parallel Line1 Line2", "length Line2"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(describe(dropConstraintsOn(lineConstraints(), "Line1", c.parts, c.dropWhole)), c.kept);
    }
}

TEST(EditSteps, RenameReferencesByPartOrAll)
{
    std::vector<Constraint> list = lineConstraints();
    renameReferences(list, "Line1", "Line7", "end");
    EXPECT_EQ(describe(list)[2], "distance Line7.end Point1");
    EXPECT_EQ(describe(list)[3], "distance Line1.start Point1");
    renameReferences(list, "Line1", "Line8", "*");
    EXPECT_EQ(describe(list)[0], "length Line8");
    EXPECT_EQ(describe(list)[3], "distance Line8.start Point1");
    EXPECT_EQ(describe(list)[2], "distance Line7.end Point1");
}

TEST(EditSteps, ReversingAClockwiseArcKeepsConstraintsOnTheSamePoints)
{
    EditResult edit;
    edit.entities = {arc("Arc1", 0, 0, 5, 90, -90), point("Point1", 0, 5), line("Line1", 5, 0, 5, -5)};
    edit.constraints = {constraint(ConstraintKind::Coincident, {"Arc1.start", "Point1"}),
                        constraint(ConstraintKind::Coincident, {"Arc1.end", "Line1.start"}),
                        constraint(ConstraintKind::Radius, {"Arc1"}, 5)};
    // A line tangent at the arc's (physical) end (5, 0): the constraint names that end by number.
    Result<Constraint> tangent = makeConstraint(ConstraintKind::Tangent, testing::refs({"Line1", "Arc1"}),
                                                std::nullopt, edit.entities);
    ASSERT_TRUE(tangent.ok());
    ASSERT_EQ(tangent->data.size(), 2u);
    EXPECT_EQ(tangent->data[1], 2.0);
    edit.constraints.push_back(*tangent);

    reverseArc(edit, "Arc1");
    const Arc& reversed = std::get<Arc>(edit.entities[0].geometry);
    EXPECT_EQ(reversed.startAngle, 0.0);
    EXPECT_EQ(reversed.sweepAngle, 90.0);
    EXPECT_EQ(describe(edit.constraints),
              (std::vector<std::string>{"coincident Arc1.end Point1", "coincident Arc1.start Line1.start",
                                        "radius Arc1", "tangent Line1 Arc1"}));
    EXPECT_EQ(edit.constraints[3].data[1], 1.0);  // (5, 0) is the start now
    // The constraints still hold where they were: the solve moves nothing.
    ASSERT_TRUE(solveEdited(edit).ok());
    EXPECT_TRUE(testing::near2d(std::get<Arc>(edit.entities[0].geometry).startPoint(), 5, 0, 1e-9));

    // Counter-clockwise arcs, other kinds and missing names are left alone.
    const EditResult before = edit;
    reverseArc(edit, "Arc1");
    reverseArc(edit, "Line1");
    reverseArc(edit, "Arc9");
    EXPECT_EQ(edit.constraints, before.constraints);
    EXPECT_TRUE(sameGeometry(edit.entities[0].geometry, before.entities[0].geometry));
}

TEST(EditSteps, AFailedSolveNamesTheSolversReasonAndChangesNothing)
{
    EditResult edit;
    edit.entities = {point("P", 0, 0), point("Q", 10, 1)};
    edit.constraints = {constraint(ConstraintKind::Fix, {"P"}, 0, {0, 0}, "Fix1"),
                        constraint(ConstraintKind::Fix, {"Q"}, 0, {10, 1}, "Fix2"),
                        constraint(ConstraintKind::Distance, {"P", "Q"}, 5)};
    const Result<void> solved = solveEdited(edit);
    EXPECT_EQ(
        solved.error(),
        "That would leave the sketch's constraints unsatisfiable: The constraints conflict: they can't all "
        "hold at once.");
    EXPECT_TRUE(testing::near2d(std::get<Point>(edit.entities[1].geometry).position, 10, 1, 0.0));
}

}  // namespace
}  // namespace cad::sketch
