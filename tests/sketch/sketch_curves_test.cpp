// The 2D curve toolkit of trim and extend: each kind's curves and parts, crossings (unsorted,
// repeated at corners, the same with and without the box prefilter), distances, angles and which
// curves an end may be tied to.
#include <gtest/gtest.h>

#include <Geom2dAPI_InterCurveCurve.hxx>

#include <cmath>
#include <limits>

#include "core/sketch/sketch_curves.h"
#include "tests/sketch/edit_fixtures.h"

namespace cad::sketch {
namespace {

using testing::arc;
using testing::circle;
using testing::line;
using testing::near2d;
using testing::point;
using testing::polygon;
using testing::rectangle;
using testing::slot;
using testing::spline;

std::vector<SketchCurve> curvesOf(const Entity& entity)
{
    std::vector<SketchCurve> out;
    sketchCurves(entity, out);
    return out;
}

gp_Pnt2d startOf(const SketchCurve& c)
{
    return c.curve->Value(c.curve->FirstParameter());
}

gp_Pnt2d endOf(const SketchCurve& c)
{
    return c.curve->Value(c.curve->LastParameter());
}

TEST(SketchCurves, RectangleSidesAndPolygonEdgesCarryTheirParts)
{
    const std::vector<SketchCurve> sides = curvesOf(rectangle("Rectangle1", 0, 0, 4, 2));
    ASSERT_EQ(sides.size(), 4u);
    const char* parts[] = {"bottom", "right", "top", "left"};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(sides[i].entity, "Rectangle1");
        EXPECT_EQ(sides[i].part, parts[i]);
    }
    EXPECT_TRUE(near2d(startOf(sides[2]), 0, 2));  // top: top-left to top-right
    EXPECT_TRUE(near2d(endOf(sides[2]), 4, 2));
    EXPECT_TRUE(near2d(startOf(sides[3]), 0, 0));  // left: bottom-left to top-left
    EXPECT_TRUE(near2d(endOf(sides[3]), 0, 2));

    const std::vector<SketchCurve> edges = curvesOf(polygon("Polygon1", 0, 0, 10, 6));
    ASSERT_EQ(edges.size(), 6u);
    EXPECT_EQ(edges[0].part, "edge0");
    EXPECT_EQ(edges[5].part, "edge5");
    EXPECT_TRUE(
        near2d(startOf(edges[5]), 10 * std::cos(kPi * 300 / 180), 10 * std::sin(kPi * 300 / 180), 1e-9));
    EXPECT_TRUE(near2d(endOf(edges[5]), 10, 0, 1e-9));
}

TEST(SketchCurves, CurveCountsByKind)
{
    Text text;
    text.text = "A";
    struct Case {
        Entity entity;
        std::size_t count;  // 0: none; SIZE_MAX: many
    };
    const Case cases[] = {
        {line("L", 0, 0, 1, 0), 1},
        {line("Tiny", 0, 0, 1e-7, 0), 0},
        {line("Bad", 0, 0, std::numeric_limits<double>::quiet_NaN(), 0), 0},
        {circle("C", 0, 0, 3), 1},
        {circle("Flat", 0, 0, 0), 0},
        {arc("A", 0, 0, 3, 10, -40), 1},
        {arc("NoSweep", 0, 0, 3, 10, 0), 0},
        {point("P", 1, 1), 0},
        {Entity{"T", text}, 0},
        {spline("S", {gp_Pnt2d(0, 0), gp_Pnt2d(10, 5), gp_Pnt2d(20, 0)}), SIZE_MAX},
        {slot("Slot1", 0, 0, 10, 0, 4), SIZE_MAX},
    };
    for (const Case& c : cases) {
        const std::vector<SketchCurve> curves = curvesOf(c.entity);
        if (c.count == SIZE_MAX) {
            EXPECT_GT(curves.size(), 8u) << c.entity.name;
            for (const SketchCurve& piece : curves) {
                EXPECT_EQ(piece.part, "") << c.entity.name;
            }
        } else {
            EXPECT_EQ(curves.size(), c.count) << c.entity.name;
        }
    }
}

TEST(SketchCurves, CrossingsAreReportedPerCurveUnsortedAndUnmerged)
{
    const std::vector<Entity> entities = {
        rectangle("Rectangle1", 0, 0, 10, 10), point("Point1", 5, 5), line("Along", 0, 5, 3, 5),
        line("Cross", 20, -1, 20, 12),  // beyond the line's end
        line("Self", -5, -5, 15, 15),   // skipped by name
    };
    // The diagonal passes through two corners: each is reported once per side meeting there.
    const std::vector<Crossing> found =
        crossings(segmentCurve(gp_Pnt2d(-5, -5), gp_Pnt2d(15, 15)), entities, "Self");
    ASSERT_EQ(found.size(), 4u);
    std::vector<std::string> parts;
    for (const Crossing& c : found) {
        EXPECT_EQ(c.entity, "Rectangle1");
        parts.push_back(c.part);
    }
    // Sides in curve order (bottom, right, top, left): the corner (0, 0) comes from the bottom
    // and the left, (10, 10) from the right and the top.
    EXPECT_EQ(parts, (std::vector<std::string>{"bottom", "right", "top", "left"}));
    EXPECT_TRUE(near2d(found[0].point, 0, 0, 1e-7));
    EXPECT_TRUE(near2d(found[1].point, 10, 10, 1e-7));

    // A horizontal line at y = 5 meets the overlapping line nowhere and the point not at all.
    const std::vector<Crossing> across =
        crossings(segmentCurve(gp_Pnt2d(-5, 5), gp_Pnt2d(15, 5)), entities, "");
    std::vector<std::string> met;
    for (const Crossing& c : across) {
        met.push_back(c.entity + "." + c.part);
    }
    EXPECT_EQ(met, (std::vector<std::string>{"Rectangle1.right", "Rectangle1.left", "Self."}));
}

TEST(SketchCurves, AnArcIsOneCurveAcrossZeroDegrees)
{
    const std::vector<Entity> entities = {arc("Arc1", 0, 0, 5, 350, 20)};
    const std::vector<Crossing> found =
        crossings(segmentCurve(gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)), entities, "");
    ASSERT_EQ(found.size(), 1u);
    EXPECT_TRUE(near2d(found[0].point, 5, 0, 1e-7));
    // Clockwise: the same points as its counter-clockwise twin.
    const std::vector<Entity> clockwise = {arc("Arc1", 0, 0, 5, 10, -20)};
    EXPECT_EQ(crossings(segmentCurve(gp_Pnt2d(0, 0), gp_Pnt2d(10, 0)), clockwise, "").size(), 1u);
    EXPECT_EQ(crossings(segmentCurve(gp_Pnt2d(0, 0), gp_Pnt2d(0, 10)), clockwise, "").size(), 0u);
}

TEST(SketchCurves, ThePrefilterKeepsEveryCrossingInOrder)
{
    // A crowd of every kind around and across a long diagonal; the result must be what the kernel
    // gives for every curve of every entity in turn.
    std::vector<Entity> entities;
    for (int i = 0; i < 12; ++i) {
        const double o = i * 7.0;
        entities.push_back(line("L" + std::to_string(i), o, -20, o + 3, 90));
        entities.push_back(circle("C" + std::to_string(i), o, o * 0.5, 4 + i % 3));
        entities.push_back(arc("A" + std::to_string(i), o, 40 - o, 6, i * 30.0, -200));
        entities.push_back(rectangle("R" + std::to_string(i), o - 2, o - 30, 5, 3));
        entities.push_back(polygon("P" + std::to_string(i), 80 - o, o, 5, 5, i * 11.0));
        entities.push_back(slot("S" + std::to_string(i), o, 60, o + 4, 64, 3));
        entities.push_back(
            spline("B" + std::to_string(i), {gp_Pnt2d(o, 70), gp_Pnt2d(o + 9, 95), gp_Pnt2d(o - 8, 20)}));
    }
    for (const auto& [a, b] :
         {std::pair{gp_Pnt2d(-10, -10), gp_Pnt2d(100, 100)}, std::pair{gp_Pnt2d(0, 90), gp_Pnt2d(90, -30)},
          std::pair{gp_Pnt2d(40, 0), gp_Pnt2d(41, 0.5)}}) {
        const Handle(Geom2d_Curve) curve = segmentCurve(a, b);
        std::vector<Crossing> expected;
        for (const Entity& entity : entities) {
            for (const SketchCurve& other : curvesOf(entity)) {
                Geom2dAPI_InterCurveCurve meeting(curve, other.curve, 1e-7);
                for (int i = 1; i <= meeting.NbPoints(); ++i) {
                    expected.push_back({meeting.Point(i), other.entity, other.part});
                }
            }
        }
        const std::vector<Crossing> found = crossings(curve, entities, "");
        ASSERT_EQ(found.size(), expected.size());
        for (std::size_t i = 0; i < found.size(); ++i) {
            EXPECT_EQ(found[i].entity + "." + found[i].part, expected[i].entity + "." + expected[i].part);
            EXPECT_TRUE(near2d(found[i].point, expected[i].point.X(), expected[i].point.Y(), 0.0));
        }
    }
}

TEST(SketchCurves, DistancesCountOnlyProjectionsOntoTheCurves)
{
    EXPECT_NEAR(distanceToEntity(line("L", 0, 0, 10, 0), gp_Pnt2d(4, 3)), 3.0, 1e-9);
    // Beside the end: the bounded segment has no projection of the point.
    EXPECT_EQ(distanceToEntity(line("L", 0, 0, 10, 0), gp_Pnt2d(-4, 3)), std::numeric_limits<double>::max());
    EXPECT_NEAR(distanceToEntity(rectangle("R", 0, 0, 10, 4), gp_Pnt2d(5, 3)), 1.0, 1e-9);
    EXPECT_NEAR(distanceToEntity(circle("C", 0, 0, 5), gp_Pnt2d(0, 8)), 3.0, 1e-9);
    EXPECT_EQ(distanceToEntity(point("P", 0, 0), gp_Pnt2d(0, 0)), std::numeric_limits<double>::max());
}

TEST(SketchCurves, AnglesAlongArcsAndNormalisedDegrees)
{
    const Arc from350{gp_Pnt2d(0, 0), 5, 350, 20};
    EXPECT_NEAR(angleOnArc(from350, gp_Pnt2d(5 * std::cos(kPi / 18), 5 * std::sin(kPi / 18))), 20.0, 1e-9);
    EXPECT_NEAR(angleOnArc(Arc{gp_Pnt2d(1, 1), 2, 90, -45}, gp_Pnt2d(1, -1)), 180.0, 1e-9);
    const std::pair<double, double> table[] = {{-30, 330},     {720, 0},    {360, 0},
                                               {359.5, 359.5}, {-1e-17, 0}, {-720.5, 359.5}};
    for (const auto& [in, out] : table) {
        const double r = normalizeDegrees(in);
        EXPECT_NEAR(r, out, 1e-9) << in;
        EXPECT_TRUE(r >= 0.0 && r < 360.0) << in;
    }
}

TEST(SketchCurves, EndsAttachToWholeCurvesAndNamedSidesOnly)
{
    const std::vector<Entity> entities = {line("Line1", 0, 0, 1, 0),
                                          circle("Circle1", 0, 0, 1),
                                          arc("Arc1", 0, 0, 1, 0, 90),
                                          rectangle("Rectangle1", 0, 0, 1, 1),
                                          polygon("Polygon1", 0, 0, 1, 5),
                                          slot("Slot1", 0, 0, 1, 0, 1),
                                          spline("Spline1", {gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}),
                                          point("Point1", 0, 0)};
    struct Case {
        const char* entity;
        const char* part;
        bool attaches;
    };
    const Case cases[] = {{"Line1", "", true},         {"Circle1", "", true},     {"Arc1", "", true},
                          {"Rectangle1", "top", true}, {"Rectangle1", "", false}, {"Polygon1", "edge2", true},
                          {"Polygon1", "", false},     {"Slot1", "", false},      {"Spline1", "", false},
                          {"Point1", "", false},       {"Line9", "", false},      {"Line1", "start", false}};
    for (const Case& c : cases) {
        EXPECT_EQ(canAttachTo(Cut{0.5, c.entity, c.part}, entities), c.attaches) << c.entity << "." << c.part;
    }
}

}  // namespace
}  // namespace cad::sketch
