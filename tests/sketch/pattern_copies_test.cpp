// Pattern copies: names of each kind taken in turn, the shape constraints among the chosen copied
// onto every set with one growing id number, the rest left behind, rectangles that stop being
// upright, the refusals and the size bound.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "core/sketch/pattern_copies.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using namespace testing;

using Names = std::vector<std::string>;

std::vector<gp_Trsf> shifts(int n, double dx, double dy)
{
    std::vector<gp_Trsf> out;
    for (int i = 1; i <= n; ++i) {
        gp_Trsf t;
        t.SetTranslation(gp_Vec(i * dx, i * dy, 0));
        out.push_back(t);
    }
    return out;
}

std::vector<gp_Trsf> turns(int copies, double stepDegrees)
{
    std::vector<gp_Trsf> out;
    for (int i = 1; i <= copies; ++i) {
        gp_Trsf t;
        t.SetRotation(gp::OZ(), i * stepDegrees * kPi / 180);
        out.push_back(t);
    }
    return out;
}

TEST(PatternCopies, CopiesTheShapeConstraintsAmongTheChosenOnly)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10), circle("Circle1", 30, 0, 2),
                  circle("Circle2", 30, 0, 4), point("Point1", 0, 0)};
    s.add(ConstraintKind::Coincident, {"Line1.end", "Line2.start"});
    s.add(ConstraintKind::Horizontal, {"Line1"});
    s.add(ConstraintKind::Length, {"Line2"}, 10.0);
    s.add(ConstraintKind::Concentric, {"Circle1", "Circle2"});
    s.add(ConstraintKind::Coincident, {"Point1", "Origin"});

    const Result<EditResult> r =
        patternCopies(s.entities, s.constraints, {"Line1", "Line2", "Circle1", "Point1"}, shifts(3, 0, 20));
    ASSERT_TRUE(r.ok()) << r.error();
    EXPECT_EQ(r->message, "Patterned 4 entities into 4 copies.");
    EXPECT_EQ(r->added, (Names{"Line3", "Line4", "Circle3", "Point2", "Line5", "Line6", "Circle4", "Point3",
                               "Line7", "Line8", "Circle5", "Point4"}));
    EXPECT_TRUE(r->removed.empty());
    EXPECT_TRUE(near2d(geometryIn<Line>(*r, "Line8").start, 10, 60));
    EXPECT_TRUE(near2d(geometryIn<Point>(*r, "Point4").position, 0, 60));
    const std::vector<std::string> all = describe(r->constraints);
    ASSERT_EQ(all.size(), 8u);
    EXPECT_EQ(
        std::vector<std::string>(all.begin() + 5, all.end()),
        (std::vector<std::string>{"coincident Line3.end Line4.start", "coincident Line5.end Line6.start",
                                  "coincident Line7.end Line8.start"}));
    EXPECT_EQ(r->constraints[5].id, "Coincident3");
    EXPECT_EQ(r->constraints[7].id, "Coincident5");
    // The inputs are as they were.
    EXPECT_EQ(s.entities.size(), 5u);
    EXPECT_EQ(s.constraints.size(), 5u);
}

TEST(PatternCopies, IdNumbersOnlyGrowDuringARun)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), line("Line2", 10, 0, 10, 10), line("Line3", 0, 5, 10, 5)};
    s.add(ConstraintKind::Coincident, {"Line1.end", "Line2.start"});
    s.add(ConstraintKind::Coincident, {"Line1.start", "Origin"});
    s.add(ConstraintKind::Coincident, {"Line3.start", "YAxis"});
    s.add(ConstraintKind::Parallel, {"Line1", "Line3"});
    const Result<EditResult> r =
        patternCopies(s.entities, s.constraints, {"Line1", "Line2", "Line3"}, shifts(2, 0, 20));
    ASSERT_TRUE(r.ok()) << r.error();
    std::vector<std::string> ids;
    for (std::size_t i = 4; i < r->constraints.size(); ++i) {
        ids.push_back(r->constraints[i].id);
    }
    EXPECT_EQ(ids, (std::vector<std::string>{"Coincident4", "Parallel4", "Coincident5", "Parallel5"}));
    EXPECT_EQ(describe(r->constraints)[5], "parallel Line4 Line6");
}

TEST(PatternCopies, CopiesKeepConstructionAndLeaveGroupsAndSources)
{
    std::vector<Entity> entities = {line("Line1", 0, 0, 10, 0), line("Line2", 0, 5, 10, 5)};
    entities[0].construction = true;
    entities[1].group = "Group1";
    entities[1].source = "Body1.edge3";
    const Result<EditResult> r = patternCopies(entities, {}, {"Line1", "Line2"}, shifts(1, 0, 10));
    ASSERT_TRUE(r.ok()) << r.error();
    const Entity& copy1 = testing::entityIn(*r, "Line3");
    const Entity& copy2 = testing::entityIn(*r, "Line4");
    EXPECT_TRUE(copy1.construction);
    EXPECT_FALSE(copy2.construction);
    EXPECT_TRUE(copy2.group.empty());
    EXPECT_TRUE(copy2.source.empty());
}

TEST(PatternCopies, ARectangleTurnedOffSquareBecomesLinesWithoutItsConstraints)
{
    SketchLists s;
    s.entities = {rectangle("Rectangle1", 10, 0, 4, 2), circle("Circle1", 12, 1, 0.5)};
    s.add(ConstraintKind::Midpoint, {"Circle1.center", "Rectangle1.top"});

    const Result<EditResult> square =
        patternCopies(s.entities, s.constraints, {"Rectangle1", "Circle1"}, turns(3, 90));
    ASSERT_TRUE(square.ok()) << square.error();
    EXPECT_EQ(namesOf(square->entities), (Names{"Rectangle1", "Circle1", "Rectangle2", "Circle2",
                                                "Rectangle3", "Circle3", "Rectangle4", "Circle4"}));
    EXPECT_EQ(square->constraints.size(), 4u);

    const Result<EditResult> third =
        patternCopies(s.entities, s.constraints, {"Rectangle1", "Circle1"}, turns(2, 120));
    ASSERT_TRUE(third.ok()) << third.error();
    EXPECT_EQ(third->added, (Names{"Line1", "Line2", "Line3", "Line4", "Circle2", "Line5", "Line6", "Line7",
                                   "Line8", "Circle3"}));
    EXPECT_EQ(third->constraints.size(), 1u);
}

TEST(PatternCopies, ConstraintsMadeAgainstTheSetMatchTheWholeList)
{
    SketchLists s;
    s.entities = {line("Line1", 0, 0, 10, 0), arc("Arc1", 10, 5, 5, -90, 90)};
    s.add(ConstraintKind::Coincident, {"Line1.end", "Arc1.start"});
    s.add(ConstraintKind::Tangent, {"Line1", "Arc1"});
    const Result<EditResult> r = patternCopies(s.entities, s.constraints, {"Arc1", "Line1"}, turns(3, 45));
    ASSERT_TRUE(r.ok()) << r.error();
    ASSERT_EQ(r->constraints.size(), 8u);
    for (std::size_t i = 2; i < r->constraints.size(); ++i) {
        const Constraint& copied = r->constraints[i];
        const Result<Constraint> whole = makeConstraint(copied.kind, copied.refs, std::nullopt, r->entities);
        ASSERT_TRUE(whole.ok()) << whole.error();
        EXPECT_EQ(copied.data, whole->data) << copied.id;
    }
}

TEST(PatternCopies, Refusals)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 10, 0), circle("Circle1", 0, 0, 1)};
    gp_Trsf far;
    far.SetTranslation(gp_Vec(1e308, 0, 0));
    gp_Trsf farther;
    farther.SetTranslation(gp_Vec(1e308, 0, 0) * 2.0);
    struct Case {
        const char* name;
        Names names;
        std::vector<gp_Trsf> transforms;
        const char* message;
    };
    const Case cases[] = {
        {"nothing chosen", {}, {}, "Choose what to pattern."},
        {"no copies", {"Line1"}, {}, "A pattern needs at least two copies."},
        {"unknown", {"Line1", "line2"}, shifts(1, 1, 0), "No entity named 'line2'."},
        {"too many",
         {"Line1", "Circle1"},
         shifts(5001, 1, 0),
         "That pattern would copy 10002 entities; a pattern may copy at most 10000."},
        {"beyond doubles", {"Circle1"}, {farther}, "A circle needs finite values."},
        {"beyond the model's range",
         {"Circle1", "Line1"},
         {far},
         "A circle is out of range: sketch coordinates and sizes must stay within \u00b11e7 mm (10 km), "
         "angles "
         "within \u00b11e7 degrees."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Result<EditResult> r = patternCopies(entities, {}, c.names, c.transforms);
        ASSERT_FALSE(r.ok());
        EXPECT_EQ(r.error(), c.message);
    }
    EXPECT_TRUE(checkPatternSize(5000, 2).ok());
    EXPECT_TRUE(checkPatternSize(0, 1u << 30).ok());
    EXPECT_EQ(checkPatternSize(std::size_t(1) << 62, 8).error(),
              "That pattern would copy 18446744073709551615 entities; a pattern may copy at most 10000.");
}

}  // namespace
}  // namespace cad::sketch
