// Point, line and circle lookups, named points, pick segments and dimension anchors.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/sketch/named_points.h"
#include "tests/sketch/point_matchers.h"
#include "tests/sketch/solver_fixtures.h"

namespace cad::sketch {
namespace {

using testing::near2d;
using testing::ref;

const std::vector<Entity>& sketch()
{
    static const std::vector<Entity> entities = {
        {"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)}},
        {"Line2", Line{gp_Pnt2d(0, 4), gp_Pnt2d(10, 4)}},
        {"Up", Line{gp_Pnt2d(2, 1), gp_Pnt2d(2, 9)}},
        {"Circle1", Circle{gp_Pnt2d(3, 4), 2}},
        {"Arc1", Arc{gp_Pnt2d(-1, 1), 3, 0, 90}},
        {"Hex", Polygon{gp_Pnt2d(0, 0), 2, 6, 0}},
        {"Rect", Rectangle{1, 2, 4, 3}},
        {"P", Point{gp_Pnt2d(20, 3)}},
    };
    return entities;
}

TEST(SketchLookups, PointsLinesAndCircles)
{
    const auto& s = sketch();
    EXPECT_TRUE(near2d(*pointAt(ref("Origin"), s), 0, 0));
    EXPECT_FALSE(pointAt(ref("Circle1"), s).has_value());
    EXPECT_TRUE(near2d(*pointAt(ref("Circle1.center"), s), 3, 4));
    EXPECT_TRUE(near2d(*pointAt(ref("Arc1.end"), s), -1, 4, 1e-12));
    EXPECT_TRUE(near2d(*pointAt(ref("Hex.corner1"), s), 1, std::sqrt(3.0), 1e-12));
    EXPECT_TRUE(near2d(*pointAt(ref("P"), s), 20, 3));
    EXPECT_FALSE(pointAt(ref("Nothing.end"), s).has_value());

    const auto axis = lineAt(ref("XAxis"), s);
    ASSERT_TRUE(axis.has_value());
    EXPECT_TRUE(near2d(axis->first, 0, 0));
    EXPECT_TRUE(near2d(axis->second, 1, 0));
    const auto edge = lineAt(ref("Hex.edge0"), s);
    ASSERT_TRUE(edge.has_value());
    EXPECT_TRUE(near2d(edge->first, 2, 0, 1e-12));
    EXPECT_TRUE(near2d(edge->second, 1, std::sqrt(3.0), 1e-12));
    const auto top = lineAt(ref("Rect.top"), s);
    EXPECT_TRUE(near2d(top->first, 1, 5));
    EXPECT_TRUE(near2d(top->second, 5, 5));
    EXPECT_FALSE(lineAt(ref("Circle1"), s).has_value());
    EXPECT_FALSE(lineAt(ref("Origin"), s).has_value());

    const auto arc = circleAt(ref("Arc1"), s);
    ASSERT_TRUE(arc.has_value());
    EXPECT_TRUE(near2d(arc->center, -1, 1));
    EXPECT_EQ(arc->radius, 3);
    EXPECT_FALSE(circleAt(ref("Arc1.center"), s).has_value());
    EXPECT_FALSE(circleAt(ref("Line1"), s).has_value());
}

TEST(SketchLookups, NamedPointsOfEachKind)
{
    const std::vector<NamedPoint> hex = namedPoints(sketch()[5]);
    ASSERT_EQ(hex.size(), 7u);
    EXPECT_EQ(referenceName(hex[0].reference), "Hex.center");
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(referenceName(hex[static_cast<std::size_t>(i) + 1].reference),
                  "Hex.corner" + std::to_string(i));
        const double a = i * kPi / 3;
        EXPECT_TRUE(
            near2d(hex[static_cast<std::size_t>(i) + 1].position, 2 * std::cos(a), 2 * std::sin(a), 1e-12));
    }
    Spline spline;
    spline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1), gp_Pnt2d(2, 0), gp_Pnt2d(3, 1)};
    const std::vector<NamedPoint> fit = namedPoints({"S", spline});
    ASSERT_EQ(fit.size(), 4u);
    EXPECT_EQ(referenceName(fit[3].reference), "S.point3");
    EXPECT_TRUE(near2d(fit[3].position, 3, 1));
    const std::vector<NamedPoint> point = namedPoints(sketch()[7]);
    ASSERT_EQ(point.size(), 1u);
    EXPECT_EQ(point[0].reference, (Reference{"P", ""}));
    const std::vector<NamedPoint> rect = namedPoints(sketch()[6]);
    ASSERT_EQ(rect.size(), 5u);
    EXPECT_EQ(rect[2].reference.part, "top_right");
    EXPECT_TRUE(near2d(rect[4].position, 3, 3.5));
    const std::vector<NamedPoint> arc = namedPoints(sketch()[4]);
    ASSERT_EQ(arc.size(), 3u);
    EXPECT_TRUE(near2d(arc[1].position, 2, 1, 1e-12));
}

TEST(SketchLookups, PickSegments)
{
    const std::vector<PickSegment> rect = entitySegments(sketch()[6], 0.01);
    ASSERT_EQ(rect.size(), 4u);
    const char* sides[] = {"bottom", "right", "top", "left"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rect[i].reference, (Reference{"Rect", sides[i]}));
        EXPECT_EQ(rect[i].points.size(), 2u);
    }
    EXPECT_TRUE(near2d(rect[3].points[0], 1, 2));
    EXPECT_TRUE(near2d(rect[3].points[1], 1, 5));
    EXPECT_TRUE(entitySegments(sketch()[7], 0.01).empty());
    const std::vector<PickSegment> hex = entitySegments(sketch()[5], 0.01);
    ASSERT_EQ(hex.size(), 6u);
    EXPECT_EQ(hex[5].reference.part, "edge5");
    EXPECT_TRUE(near2d(hex[5].points[1], 2, 0, 1e-12));
    const std::vector<PickSegment> circle = entitySegments(sketch()[3], 0.01);
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0].reference, (Reference{"Circle1", ""}));
    EXPECT_GT(circle[0].points.size(), 8u);
}

TEST(SketchLookups, DimensionAnchors)
{
    const auto& s = sketch();
    const auto dim = [](ConstraintKind kind, std::initializer_list<const char*> texts) {
        Constraint c;
        c.kind = kind;
        for (const char* t : texts) {
            c.refs.push_back(ref(t));
        }
        return c;
    };
    struct Case {
        const char* label;
        Constraint constraint;
        std::optional<gp_Pnt2d> anchor;
    };
    const Case cases[] = {
        {"length", dim(ConstraintKind::Length, {"Line1"}), gp_Pnt2d(5, 0)},
        {"radius", dim(ConstraintKind::Radius, {"Arc1"}), gp_Pnt2d(-1, 1)},
        {"diameter of a line", dim(ConstraintKind::Diameter, {"Line1"}), std::nullopt},
        {"angle of parallel lines", dim(ConstraintKind::Angle, {"Line1", "Line2"}), gp_Pnt2d(5, 0)},
        {"angle", dim(ConstraintKind::Angle, {"Line2", "Up"}), gp_Pnt2d(2, 4)},
        {"two points", dim(ConstraintKind::Distance, {"Line1.start", "P"}), gp_Pnt2d(10, 1.5)},
        {"point and line beyond its end", dim(ConstraintKind::Distance, {"P", "Line2"}), gp_Pnt2d(20, 3.5)},
        {"line and point", dim(ConstraintKind::HorizontalDistance, {"Up", "P"}), gp_Pnt2d(11, 3)},
        {"two lines", dim(ConstraintKind::Distance, {"Line1", "Line2"}), gp_Pnt2d(5, 2)},
        {"circle and point", dim(ConstraintKind::Distance, {"Circle1", "P"}), std::nullopt},
        {"one reference", dim(ConstraintKind::VerticalDistance, {"P"}), std::nullopt},
        {"relation", dim(ConstraintKind::Coincident, {"Line1.start", "P"}), std::nullopt},
        {"missing entity", dim(ConstraintKind::Length, {"Gone"}), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const std::optional<gp_Pnt2d> anchor = dimensionAnchors(c.constraint, s);
        ASSERT_EQ(anchor.has_value(), c.anchor.has_value());
        if (anchor) {
            EXPECT_TRUE(near2d(*anchor, c.anchor->X(), c.anchor->Y(), 1e-12));
        }
    }
}

}  // namespace
}  // namespace cad::sketch
