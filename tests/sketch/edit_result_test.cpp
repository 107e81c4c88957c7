// The helpers of the sketch editing operations: exact lookups, free names with reserved ones,
// constraints added only when the sketch accepts them, and the check of touched entities.
#include <gtest/gtest.h>

#include <limits>

#include "core/sketch/edit_result.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::circle;
using testing::line;
using testing::point;

TEST(EditHelpers, FindEntityMatchesWholeNamesExactly)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0), line("line1", 0, 1, 1, 1),
                                          line("Line1", 0, 2, 1, 2)};
    ASSERT_NE(findEntity(entities, "Line1"), nullptr);
    EXPECT_EQ(findEntity(entities, "Line1"), &entities[0]);
    EXPECT_EQ(findEntity(entities, "line1"), &entities[1]);
    for (const char* miss : {"Line1.start", " Line1", "LINE1", "Line", ""}) {
        EXPECT_EQ(findEntity(entities, miss), nullptr) << miss;
    }
}

TEST(EditHelpers, FreeNamesFillGapsAndSkipReservedOnes)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0), line("Line3", 0, 1, 1, 1),
                                          arc("Arc1", 0, 0, 1, 0, 90), line("line2", 0, 2, 1, 2),
                                          line("Line05", 0, 3, 1, 3)};
    struct Case {
        const char* base;
        std::set<std::string> taken;
        const char* expected;
    };
    const Case cases[] = {
        {"Line", {}, "Line2"},  // line2 (lower case) does not block Line2
        {"Line", {"Line2"}, "Line4"}, {"Line", {"Line2", "Line4"}, "Line5"},  // Line05 is not Line5
        {"Arc", {}, "Arc2"},          {"Circle", {}, "Circle1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(freeEntityName(entities, c.base, c.taken), c.expected) << c.base;
    }
}

TEST(EditHelpers, TryAddConstraintAddsWhatFitsAndDropsTheRestQuietly)
{
    EditResult edit;
    edit.entities = {line("Line1", 0, 0, 10, 0.5), line("Line2", 0, 5, 10, 5.5)};
    tryAddConstraint(edit, ConstraintKind::Parallel, {{"Line1", ""}, {"Line2", ""}});
    ASSERT_EQ(edit.constraints.size(), 1u);
    EXPECT_EQ(edit.constraints[0].id, "Parallel1");
    tryAddConstraint(edit, ConstraintKind::Horizontal, {{"Line1", ""}});
    ASSERT_EQ(edit.constraints.size(), 2u);
    // The add solved the edit's entities: Line1 is horizontal now.
    const Line& l1 = std::get<Line>(edit.entities[0].geometry);
    EXPECT_NEAR(l1.start.Y(), l1.end.Y(), 1e-9);

    const std::vector<Constraint> before = edit.constraints;
    const auto unchanged = [&](const char* why) { EXPECT_EQ(edit.constraints, before) << why; };
    tryAddConstraint(edit, ConstraintKind::Parallel, {{"Line1", ""}, {"Line2", ""}});
    unchanged("redundant");
    tryAddConstraint(edit, ConstraintKind::Vertical, {{"Line2", ""}});
    unchanged("conflicting");
    tryAddConstraint(edit, ConstraintKind::Coincident, {{"Line1", "end"}, {"Line9", "start"}});
    unchanged("a missing entity");
    tryAddConstraint(edit, ConstraintKind::Radius, {{"Line1", ""}});
    unchanged("the wrong shape");
    tryAddConstraint(edit, ConstraintKind::Length, {{"Line1", ""}}, -3.0);
    unchanged("a value out of range");
}

TEST(EditHelpers, RequestsAddedTogetherMatchRequestsAddedOneByOne)
{
    // A closed loop of four lines: joins, then shape ties, one of them (the last vertical)
    // redundant, and one that cannot be made.
    EditResult start;
    start.entities = {line("A", 0, 0, 10, 0), line("B", 10, 0, 10, 5), line("C", 10, 5, 0, 5),
                      line("D", 0, 5, 0, 0)};
    start.constraints = {testing::constraint(ConstraintKind::Horizontal, {"A"}, 0, {}, "Horizontal1")};
    const auto request = [](ConstraintKind kind, std::initializer_list<std::string_view> refs) {
        return ConstraintRequest{kind, testing::refs(refs)};
    };
    const std::vector<ConstraintRequest> fitting = {request(ConstraintKind::Coincident, {"A.end", "B.start"}),
                                                    request(ConstraintKind::Coincident, {"B.end", "C.start"}),
                                                    request(ConstraintKind::Coincident, {"C.end", "D.start"}),
                                                    request(ConstraintKind::Coincident, {"D.end", "A.start"}),
                                                    request(ConstraintKind::Vertical, {"B"}),
                                                    request(ConstraintKind::Horizontal, {"C"})};
    std::vector<ConstraintRequest> mixed = fitting;
    mixed.push_back(request(ConstraintKind::Vertical, {"D"}));  // redundant by now
    mixed.push_back(request(ConstraintKind::Radius, {"A"}));    // cannot be made
    mixed.push_back(request(ConstraintKind::Equal, {"A", "C"}));

    for (const std::vector<ConstraintRequest>* requests :
         std::initializer_list<const std::vector<ConstraintRequest>*>{&fitting, &mixed}) {
        EditResult together = start;
        tryAddConstraints(together, *requests);
        EditResult single = start;
        for (const ConstraintRequest& r : *requests) {
            tryAddConstraint(single, r.kind, r.references);
        }
        EXPECT_EQ(together.constraints.size(), requests == &fitting ? 7u : 8u);
        ASSERT_EQ(together.constraints.size(), single.constraints.size());
        for (std::size_t i = 0; i < single.constraints.size(); ++i) {
            EXPECT_EQ(together.constraints[i].id, single.constraints[i].id);
            EXPECT_EQ(together.constraints[i].refs, single.constraints[i].refs);
        }
        for (std::size_t i = 0; i < single.entities.size(); ++i) {
            const Line& a = std::get<Line>(together.entities[i].geometry);
            const Line& b = std::get<Line>(single.entities[i].geometry);
            EXPECT_TRUE(testing::near2d(a.start, b.start.X(), b.start.Y(), 1e-9));
            EXPECT_TRUE(testing::near2d(a.end, b.end.X(), b.end.Y(), 1e-9));
        }
    }
}

TEST(EditHelpers, OnlyEntitiesAnEditTouchedAreJudged)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // A broken entity from a file that the edit leaves alone (NaN and all) does not block it.
    const std::vector<Entity> before = {line("Line1", 0, 0, 10, 0), point("Bad", nan, 0),
                                        circle("Circle1", 0, 0, 5)};
    std::vector<Entity> after = before;
    EXPECT_TRUE(checkChangedEntities(before, after).ok());

    after.push_back(line("Line2", 3, 3, 3, 3 + 5e-8));
    EXPECT_EQ(checkChangedEntities(before, after).error(), "A line needs two distinct end points.");

    after = before;
    std::get<Circle>(after[2].geometry).radius = 0.0;
    EXPECT_EQ(checkChangedEntities(before, after).error(), "A circle's radius must be greater than zero.");

    after = before;
    after[2].geometry = Arc{gp_Pnt2d(0, 0), 5, 0, 359.9999999};  // same name, another kind
    EXPECT_EQ(checkChangedEntities(before, after).error(),
              "An arc's sweep must be between 0 and 360 degrees (use a circle for a full turn).");
}

TEST(EditHelpers, SameGeometryComparesKindAndEveryValue)
{
    Text text;
    text.text = "Hi";
    Text moved = text;
    moved.position.SetX(1.0);
    Text laidOut = text;
    laidOut.pathPoints = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)};
    EXPECT_TRUE(sameGeometry(text, laidOut));
    EXPECT_FALSE(sameGeometry(text, moved));
    EXPECT_FALSE(sameGeometry(Circle{gp_Pnt2d(0, 0), 1}, Arc{gp_Pnt2d(0, 0), 1, 0, 90}));
    EXPECT_TRUE(sameGeometry(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, false},
                             Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, false}));
    EXPECT_FALSE(sameGeometry(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, false},
                              Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, true}));
    EXPECT_FALSE(sameGeometry(Polygon{gp_Pnt2d(0, 0), 1, 6, 0}, Polygon{gp_Pnt2d(0, 0), 1, 5, 0}));
}

}  // namespace
}  // namespace cad::sketch
