// Entity records and their geometric helpers: kinds, corners, arc points, polygon sizes, the arc
// through three points, the slot outline, key points and the spline's fit points and curve.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/sketch/entity.h"
#include "core/sketch/spline_curve.h"
#include "tests/sketch/point_matchers.h"

namespace cad::sketch {
namespace {

using testing::near2d;

// Switches over a geometry's kind name the kind: each kind's number is where it sits.
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Line>, Geometry>, Line>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Circle>, Geometry>, Circle>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Rectangle>, Geometry>, Rectangle>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Point>, Geometry>, Point>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Arc>, Geometry>, Arc>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Polygon>, Geometry>, Polygon>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Spline>, Geometry>, Spline>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Slot>, Geometry>, Slot>);
static_assert(std::is_same_v<std::variant_alternative_t<kKindOf<Text>, Geometry>, Text>);

TEST(SketchEntity, KindNamesFollowTheVariantOrder)
{
    const std::pair<Geometry, const char*> kinds[] = {
        {Line{}, "Line"},     {Circle{}, "Circle"}, {Rectangle{}, "Rectangle"},
        {Point{}, "Point"},   {Arc{}, "Arc"},       {Polygon{}, "Polygon"},
        {Spline{}, "Spline"}, {Slot{}, "Slot"},     {Text{}, "Text"},
    };
    for (std::size_t i = 0; i < std::size(kinds); ++i) {
        SCOPED_TRACE(kinds[i].second);
        EXPECT_EQ(kinds[i].first.index(), i);
        EXPECT_EQ(entityKindName(kinds[i].first), kinds[i].second);
    }
}

TEST(SketchEntity, TextDefaults)
{
    const Text t;
    EXPECT_EQ(t.font, "Arial");
    EXPECT_EQ(t.height, 5.0);
    EXPECT_EQ(t.lineSpacing, 1.2);
    EXPECT_TRUE(t.kerning);
    EXPECT_EQ(t.widthScale, 1.0);
    EXPECT_EQ(t.heightScale, 1.0);
    EXPECT_EQ(t.align, TextAlign::Left);
    EXPECT_EQ(t.valign, TextVAlign::Baseline);
    EXPECT_TRUE(t.text.empty() && t.path.empty() && t.sizeUnit.empty() && t.pathPoints.empty());
}

TEST(SketchEntity, CopiesDeeplyAndMovesOutItsTexts)
{
    Entity e{"Spline1", Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, false}, true, "Body1/Edge(A, B)", "G1"};
    Entity copy = e;
    std::get<Spline>(copy.geometry).points.emplace_back(2, 0);
    copy.name += "x";
    EXPECT_EQ(std::get<Spline>(e.geometry).points.size(), 2u);
    EXPECT_EQ(e.name, "Spline1");

    Entity moved = std::move(e);
    EXPECT_EQ(moved.name, "Spline1");
    EXPECT_EQ(moved.source, "Body1/Edge(A, B)");
    EXPECT_TRUE(moved.construction);
    EXPECT_TRUE(e.name.empty() && e.source.empty() && e.group.empty());  // NOLINT: moved-from read
    EXPECT_TRUE(std::get<Spline>(e.geometry).points.empty());
}

TEST(SketchEntity, RectangleFromAnyTwoCorners)
{
    const Rectangle r = rectangleFromCorners(gp_Pnt2d(5, 1), gp_Pnt2d(2, 4));
    EXPECT_EQ(r.x, 2);
    EXPECT_EQ(r.y, 1);
    EXPECT_EQ(r.width, 3);
    EXPECT_EQ(r.height, 3);
    const auto c = r.corners();
    EXPECT_TRUE(near2d(c[0], 2, 1));
    EXPECT_TRUE(near2d(c[1], 5, 1));
    EXPECT_TRUE(near2d(c[2], 5, 4));
    EXPECT_TRUE(near2d(c[3], 2, 4));
}

TEST(SketchEntity, ArcEndPointsFollowTheSweepDirection)
{
    const Arc arc{gp_Pnt2d(0, 0), 10, 90, -90};
    EXPECT_TRUE(near2d(arc.startPoint(), 0, 10));
    EXPECT_TRUE(near2d(arc.endPoint(), 10, 0));
    EXPECT_TRUE(near2d(Arc{gp_Pnt2d(1, 2), 2, 0, 0}.pointAt(180), -1, 2));
}

TEST(SketchEntity, HexagonCornersAndAcrossFlats)
{
    const Polygon hex{gp_Pnt2d(3, 4), 10, 6, 0};
    const auto corners = hex.corners();
    ASSERT_EQ(corners.size(), 6u);
    EXPECT_TRUE(near2d(corners[0], 13, 4));
    EXPECT_TRUE(near2d(corners[1], 3 + 5, 4 + 10 * std::sqrt(3.0) / 2));
    EXPECT_NEAR(hex.acrossFlats(), 17.320508075688775, 1e-12);
    EXPECT_NEAR(polygonRadius(17.320508075688775, 6), 10, 1e-12);

    const Polygon turned{gp_Pnt2d(0, 0), 2, 4, 45};
    EXPECT_TRUE(near2d(turned.corners()[0], std::sqrt(2.0), std::sqrt(2.0)));
    EXPECT_TRUE((Polygon{gp_Pnt2d(0, 0), 1, 0, 0}.corners().empty()));
    EXPECT_TRUE((Polygon{gp_Pnt2d(0, 0), 1, -3, 0}.corners().empty()));
}

TEST(SketchEntity, CircleThroughThreePointsHasASignedSweep)
{
    struct Case {
        const char* label;
        gp_Pnt2d a, b, c;
        double cx, cy, radius, start, sweep;
    };
    const Case cases[] = {
        {"counter-clockwise half", {10, 0}, {0, 10}, {-10, 0}, 0, 0, 10, 0, 180},
        {"clockwise half", {10, 0}, {0, -10}, {-10, 0}, 0, 0, 10, 0, -180},
        {"short clockwise quarter",
         {0, 10},
         {7.0710678118654755, 7.0710678118654755},
         {10, 0},
         0,
         0,
         10,
         90,
         -90},
        {"long way round", {10, 0}, {-10, 0}, {0, 10}, 0, 0, 10, 0, -270},
        {"off-centre", {6, 2}, {1, 7}, {-4, 2}, 1, 2, 5, 0, 180},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto arc = circleThrough(c.a, c.b, c.c);
        ASSERT_TRUE(arc.has_value());
        EXPECT_TRUE(near2d(arc->center, c.cx, c.cy, 1e-9));
        EXPECT_NEAR(arc->radius, c.radius, 1e-9);
        EXPECT_NEAR(arc->startAngle, c.start, 1e-9);
        EXPECT_NEAR(arc->sweepAngle, c.sweep, 1e-9);
        EXPECT_TRUE(near2d(arc->endPoint(), c.c.X(), c.c.Y(), 1e-9));
    }
    EXPECT_FALSE(circleThrough(gp_Pnt2d(0, 0), gp_Pnt2d(5, 5), gp_Pnt2d(10, 10)).has_value());
    EXPECT_FALSE(circleThrough(gp_Pnt2d(0, 0), gp_Pnt2d(5, 1e-12), gp_Pnt2d(10, 0)).has_value());
    EXPECT_FALSE(circleThrough(gp_Pnt2d(1, 1), gp_Pnt2d(1, 1), gp_Pnt2d(1, 1)).has_value());
}

TEST(SketchEntity, SlotOutlineCornersAngleAndHalfWidth)
{
    const SlotOutline o = slotOutline(Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), 4});
    EXPECT_TRUE(near2d(o.corners[0], 0, 2));
    EXPECT_TRUE(near2d(o.corners[1], 10, 2));
    EXPECT_TRUE(near2d(o.corners[2], 10, -2));
    EXPECT_TRUE(near2d(o.corners[3], 0, -2));
    EXPECT_NEAR(o.angle, 90, 1e-12);
    EXPECT_EQ(o.halfWidth, 2);

    const SlotOutline up = slotOutline(Slot{gp_Pnt2d(1, 1), gp_Pnt2d(1, 5), 2});
    EXPECT_NEAR(up.angle, 180, 1e-12);
    EXPECT_TRUE(near2d(up.corners[0], 0, 1));
}

TEST(SketchEntity, KeyPointsPerKind)
{
    EXPECT_EQ(keyPoints(Line{gp_Pnt2d(1, 2), gp_Pnt2d(3, 4)}).size(), 2u);
    EXPECT_EQ(keyPoints(Rectangle{0, 0, 2, 1}).size(), 4u);

    const auto arcPoints = keyPoints(Arc{gp_Pnt2d(0, 0), 10, 90, -90});
    ASSERT_EQ(arcPoints.size(), 3u);
    EXPECT_TRUE(near2d(arcPoints[0], 0, 0));
    EXPECT_TRUE(near2d(arcPoints[1], 0, 10));
    EXPECT_TRUE(near2d(arcPoints[2], 10, 0));

    const auto polygonPoints = keyPoints(Polygon{gp_Pnt2d(7, 8), 3, 5, 0});
    ASSERT_EQ(polygonPoints.size(), 6u);
    EXPECT_TRUE(near2d(polygonPoints.back(), 7, 8));

    const auto closed =
        keyPoints(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), gp_Pnt2d(5, 5), gp_Pnt2d(0, 0)}, true});
    EXPECT_EQ(closed.size(), 3u);
    Text text;
    text.position = gp_Pnt2d(4, 2);
    const auto textPoints = keyPoints(text);
    ASSERT_EQ(textPoints.size(), 1u);
    EXPECT_TRUE(near2d(textPoints[0], 4, 2));
}

TEST(SketchEntity, SplinePointsDropOnlyAClosingDuplicate)
{
    const std::vector<gp_Pnt2d> loop{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(10, 10), gp_Pnt2d(0, 5e-8)};
    EXPECT_EQ(splinePoints(Spline{loop, true}).size(), 3u);
    EXPECT_EQ(splinePoints(Spline{loop, false}).size(), 4u);
    // Two stored points are never shortened, and a last point 1e-6 away is a real point.
    EXPECT_EQ(splinePoints(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(0, 0)}, true}).size(), 2u);
    EXPECT_EQ(splinePoints(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0), gp_Pnt2d(1, 1), gp_Pnt2d(0, 1e-6)}, true})
                  .size(),
              4u);
}

TEST(SketchEntity, SplineCurvePassesThroughItsPoints)
{
    const Spline open{{gp_Pnt2d(0, 0), gp_Pnt2d(5, 3), gp_Pnt2d(10, 0)}, false};
    const Handle(Geom2d_BSplineCurve) curve = splineCurve(open);
    ASSERT_FALSE(curve.IsNull());
    EXPECT_FALSE(curve->IsPeriodic());
    EXPECT_TRUE(near2d(curve->Value(curve->FirstParameter()), 0, 0, 1e-7));
    EXPECT_TRUE(near2d(curve->Value(curve->LastParameter()), 10, 0, 1e-7));

    const Spline closed{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(5, 8), gp_Pnt2d(0, 0)}, true};
    const Handle(Geom2d_BSplineCurve) loop = splineCurve(closed);
    ASSERT_FALSE(loop.IsNull());
    EXPECT_TRUE(loop->IsPeriodic());

    EXPECT_TRUE(splineCurve(Spline{{gp_Pnt2d(0, 0)}, false}).IsNull());
    EXPECT_TRUE(splineCurve(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}, true}).IsNull());
    EXPECT_TRUE(splineCurve(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, false}).IsNull());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_TRUE(splineCurve(Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(nan, 1), gp_Pnt2d(1, 1)}, false}).IsNull());
}

TEST(SketchEntity, Cross2d)
{
    EXPECT_EQ(cross2d(gp_Vec2d(1, 0), gp_Vec2d(0, 1)), 1);
    EXPECT_EQ(cross2d(gp_Vec2d(2, 3), gp_Vec2d(4, 5)), 2 * 5 - 3 * 4);
}

}  // namespace
}  // namespace cad::sketch
