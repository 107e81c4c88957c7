// Discretisation of entities into polylines: point counts, directions, closure and deflection.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Circ.hxx>

#include "core/sketch/discretize.h"
#include "tests/sketch/point_matchers.h"

namespace cad::sketch {
namespace {

using testing::near2d;

/// The number of points of the single polyline of the geometry.
std::size_t pointCount(const Geometry& g, double deflection)
{
    const auto polylines = discretize(g, deflection);
    EXPECT_EQ(polylines.size(), 1u);
    return polylines.empty() ? 0 : polylines[0].size();
}

TEST(SketchDiscretize, PointCountsPerKindAndDeflection)
{
    struct Case {
        const char* label;
        Geometry geometry;
        double deflection;
        std::size_t points;
    };
    const Case cases[] = {
        {"circle r10 d0.02", Circle{gp_Pnt2d(0, 0), 10}, 0.02, 51},
        {"circle r10 d0.05", Circle{gp_Pnt2d(0, 0), 10}, 0.05, 33},
        {"circle r10 floor", Circle{gp_Pnt2d(0, 0), 10}, 1e-9, 721},
        {"circle zero deflection", Circle{gp_Pnt2d(0, 0), 10}, 0, 721},
        {"circle negative deflection", Circle{gp_Pnt2d(0, 0), 10}, -3, 721},
        {"circle nan deflection", Circle{gp_Pnt2d(0, 0), 10}, std::numeric_limits<double>::quiet_NaN(), 721},
        {"small circle square", Circle{gp_Pnt2d(0, 0), 0.5}, 1, 5},
        {"arc 10 degrees", Arc{gp_Pnt2d(0, 0), 10, 30, 10}, 1, 5},
        {"arc half-degree cap", Arc{gp_Pnt2d(0, 0), 1e6, 0, 90}, 1e-6, 181},
        {"rectangle", Rectangle{1, 2, 3, 4}, 0.1, 5},
        {"hexagon", Polygon{gp_Pnt2d(0, 0), 10, 6, 0}, 0.1, 7},
        {"polygon without sides", Polygon{gp_Pnt2d(0, 0), 10, 0, 0}, 0.1, 0},
        {"point", Point{gp_Pnt2d(4, 5)}, 0.1, 1},
        {"line", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, 0.1, 2},
        {"slot with one centre", Slot{gp_Pnt2d(2, 2), gp_Pnt2d(2, 2), 4}, 0.1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(pointCount(c.geometry, c.deflection), c.points);
    }
}

TEST(SketchDiscretize, ClosedShapesRepeatTheirFirstPoint)
{
    for (const Geometry& g : std::initializer_list<Geometry>{Rectangle{1, 2, 3, 4}, Circle{gp_Pnt2d(1, 1), 3},
                                                             Polygon{gp_Pnt2d(0, 0), 10, 6, 15}}) {
        SCOPED_TRACE(entityKindName(g));
        const Polyline p = discretize(g, 0.01)[0];
        EXPECT_TRUE(near2d(p.back(), p.front().X(), p.front().Y(), 1e-9));
    }
}

TEST(SketchDiscretize, ArcRunsInTheSweepDirectionWithinTheDeflection)
{
    const Arc arc{gp_Pnt2d(1, -1), 10, 90, -90};
    const Polyline p = discretize(arc, 0.05)[0];
    EXPECT_TRUE(near2d(p.front(), 1, 9));
    EXPECT_TRUE(near2d(p.back(), 11, -1));
    EXPECT_GT(p[1].X(), p[0].X());  // clockwise from the top
    for (std::size_t i = 0; i + 1 < p.size(); ++i) {
        const gp_Pnt2d mid((p[i].XY() + p[i + 1].XY()) / 2);
        EXPECT_LE(arc.radius - mid.Distance(arc.center), 0.05 + 1e-12);
        EXPECT_NEAR(p[i].Distance(arc.center), 10, 1e-12);
    }
}

TEST(SketchDiscretize, AppendArcPointsKeepsWhatIsThere)
{
    Polyline p{gp_Pnt2d(-7, -7)};
    appendArcPoints(p, gp_Pnt2d(0, 0), 2, 0, 180, 1);
    ASSERT_EQ(p.size(), 1u + 5u);
    EXPECT_TRUE(near2d(p[0], -7, -7));
    EXPECT_TRUE(near2d(p[1], 2, 0));
    EXPECT_TRUE(near2d(p.back(), -2, 0));

    Polyline wild;
    appendArcPoints(wild, gp_Pnt2d(0, 0), 1, 0, std::numeric_limits<double>::infinity(), 0.1);
    EXPECT_EQ(wild.size(), 721u);
    Polyline unknown;
    appendArcPoints(unknown, gp_Pnt2d(0, 0), 1, 0, std::numeric_limits<double>::quiet_NaN(), 0.1);
    EXPECT_EQ(unknown.size(), 5u);
}

TEST(SketchDiscretize, SlotOutlineGoesRoundBothCaps)
{
    const Polyline p = discretize(Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), 4}, 0.01)[0];
    auto passes = [&](double x, double y) {
        for (const gp_Pnt2d& q : p) {
            if (q.Distance(gp_Pnt2d(x, y)) < 1e-9) {
                return true;
            }
        }
        return false;
    };
    EXPECT_TRUE(near2d(p.front(), 0, 2));
    EXPECT_TRUE(passes(10, 2));
    EXPECT_TRUE(passes(12, 0));
    EXPECT_TRUE(passes(10, -2));
    EXPECT_TRUE(passes(0, -2));
    EXPECT_TRUE(passes(-2, 0));
    ASSERT_GE(p.size(), 3u);
    EXPECT_TRUE(near2d(p[p.size() - 2], 0, 2));
    EXPECT_TRUE(near2d(p.back(), 0, 2));
    EXPECT_TRUE(near2d(p[1], 10, 2));  // the top side is one chord
}

TEST(SketchDiscretize, SplineFollowsItsCurveOrFallsBackToItsPoints)
{
    const Spline open{{gp_Pnt2d(0, 0), gp_Pnt2d(5, 3), gp_Pnt2d(10, 0)}, false};
    const Polyline sampled = discretize(open, 0.01)[0];
    ASSERT_GT(sampled.size(), 3u);
    EXPECT_TRUE(near2d(sampled.front(), 0, 0, 1e-7));
    EXPECT_TRUE(near2d(sampled.back(), 10, 0, 1e-7));
    EXPECT_GT(discretize(open, 1e-4)[0].size(), sampled.size());

    const Spline loop{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(5, 8), gp_Pnt2d(0, 0)}, true};
    const Polyline closed = discretize(loop, 0.01)[0];
    EXPECT_TRUE(near2d(closed.back(), closed.front().X(), closed.front().Y(), 1e-7));

    // No curve: the stored points, closing duplicate dropped and no closing point added.
    const Spline twoClosed{{gp_Pnt2d(0, 0), gp_Pnt2d(4, 0)}, true};
    EXPECT_EQ(discretize(twoClosed, 0.01)[0].size(), 2u);
    const Spline bent{{gp_Pnt2d(0, 0), gp_Pnt2d(1e300, 0), gp_Pnt2d(1, 1), gp_Pnt2d(0, 0)}, true};
    EXPECT_EQ(discretize(bent, 0.01)[0].size(), 3u);
}

TEST(SketchDiscretize, TextWithoutFontGivesNoPolylines)
{
    Text text;
    text.text = "Hello";
    text.font = "Surely Not Installed";
    EXPECT_TRUE(discretize(text, 0.02).empty());
}

TEST(SketchDiscretize, EdgePolylinesSampleEdgesAndSkipOtherPieces)
{
    const gp_Circ circle(gp_Ax2(gp_Pnt(1, 2, 0), gp_Dir(0, 0, 1)), 5);
    const std::vector<TopoDS_Shape> pieces{
        TopoDS_Shape(BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)).Edge()),
        TopoDS_Shape(BRepBuilderAPI_MakeVertex(gp_Pnt(9, 9, 0)).Vertex()),
        TopoDS_Shape(),
        TopoDS_Shape(BRepBuilderAPI_MakeEdge(circle, 0, kPi / 2).Edge()),
    };
    const std::vector<Polyline> out = edgePolylines(pieces, 0.01);
    ASSERT_EQ(out.size(), 2u);
    ASSERT_EQ(out[0].size(), 2u);
    EXPECT_TRUE(near2d(out[0][1], 3, 4));
    EXPECT_GT(out[1].size(), 5u);
    EXPECT_TRUE(near2d(out[1].front(), 6, 2));
    EXPECT_TRUE(near2d(out[1].back(), 1, 7));
}

}  // namespace
}  // namespace cad::sketch
