// Entities as named kernel edges on their sketch plane, and the curve and point compounds.
#include <gtest/gtest.h>

#include <limits>

#include <BRepAdaptor_Curve.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "core/sketch/entity_edges.h"
#include "core/sketch/sketch_plane.h"
#include "tests/sketch/point_matchers.h"

namespace cad::sketch {
namespace {

using testing::near2d;
using testing::near3d;

const gp_Ax3 kXY = *originPlane("XY");

gp_Pnt startOf(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve c(edge);
    return c.Value(edge.Orientation() == TopAbs_REVERSED ? c.LastParameter() : c.FirstParameter());
}

gp_Pnt endOf(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve c(edge);
    return c.Value(edge.Orientation() == TopAbs_REVERSED ? c.FirstParameter() : c.LastParameter());
}

gp_Pnt middleOf(const TopoDS_Edge& edge)
{
    const BRepAdaptor_Curve c(edge);
    return c.Value((c.FirstParameter() + c.LastParameter()) / 2);
}

int subShapeCount(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    int n = 0;
    for (TopExp_Explorer e(shape, kind); e.More(); e.Next()) {
        ++n;
    }
    return n;
}

struct ExpectedEdge {
    const char* name;
    double sx, sy, sz;
    double ex, ey, ez;
};

void expectEdges(const std::vector<EntityEdge>& edges, std::initializer_list<ExpectedEdge> expected)
{
    ASSERT_EQ(edges.size(), expected.size());
    std::size_t i = 0;
    for (const ExpectedEdge& e : expected) {
        SCOPED_TRACE(e.name);
        EXPECT_EQ(edges[i].name, e.name);
        EXPECT_TRUE(near3d(startOf(edges[i].edge), e.sx, e.sy, e.sz, 1e-9));
        EXPECT_TRUE(near3d(endOf(edges[i].edge), e.ex, e.ey, e.ez, 1e-9));
        ++i;
    }
}

TEST(SketchEntityEdges, RectangleSidesAreNamedInOrder)
{
    const std::vector<Entity> entities{{"R", Rectangle{0, 0, 10, 5}}};
    expectEdges(entityEdges(kXY, entities, false), {
                                                       {"R.bottom", 0, 0, 0, 10, 0, 0},
                                                       {"R.right", 10, 0, 0, 10, 5, 0},
                                                       {"R.top", 10, 5, 0, 0, 5, 0},
                                                       {"R.left", 0, 5, 0, 0, 0, 0},
                                                   });
    // On "XZ" the sketch's v runs up world Z.
    expectEdges(entityEdges(*originPlane("XZ"), entities, false), {
                                                                      {"R.bottom", 0, 0, 0, 10, 0, 0},
                                                                      {"R.right", 10, 0, 0, 10, 0, 5},
                                                                      {"R.top", 10, 0, 5, 0, 0, 5},
                                                                      {"R.left", 0, 0, 5, 0, 0, 0},
                                                                  });
    // Sides meet at coincident, not shared, vertices.
    const auto edges = entityEdges(kXY, entities, false);
    EXPECT_FALSE(TopExp_Explorer(edges[0].edge, TopAbs_VERTEX)
                     .Current()
                     .IsSame(TopExp_Explorer(edges[1].edge, TopAbs_VERTEX).Current()));
}

TEST(SketchEntityEdges, SlotSidesAndCaps)
{
    const std::vector<Entity> entities{{"S", Slot{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), 4}}};
    const auto edges = entityEdges(kXY, entities, false);
    expectEdges(edges, {
                           {"S.top", 0, 2, 0, 10, 2, 0},
                           {"S.end", 10, -2, 0, 10, 2, 0},
                           {"S.bottom", 10, -2, 0, 0, -2, 0},
                           {"S.start", 0, 2, 0, 0, -2, 0},
                       });
    EXPECT_TRUE(near3d(middleOf(edges[1].edge), 12, 0, 0, 1e-9));
    EXPECT_TRUE(near3d(middleOf(edges[3].edge), -2, 0, 0, 1e-9));
}

TEST(SketchEntityEdges, ArcsRunCounterClockwise)
{
    const std::vector<Entity> entities{
        {"Arc1", Arc{gp_Pnt2d(0, 0), 10, 90, -90}},
        {"Arc2", Arc{gp_Pnt2d(1, 1), 2, 180, 90}},
    };
    expectEdges(entityEdges(kXY, entities, false), {
                                                       {"Arc1", 10, 0, 0, 0, 10, 0},
                                                       {"Arc2", -1, 1, 0, 1, -1, 0},
                                                   });
}

TEST(SketchEntityEdges, CircleStartsOnThePlaneXDirection)
{
    const std::vector<Entity> entities{{"C", Circle{gp_Pnt2d(1, 2), 3}}};
    const auto edges = entityEdges(*originPlane("XZ"), entities, false);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].name, "C");
    const BRepAdaptor_Curve c(edges[0].edge);
    EXPECT_NEAR(c.FirstParameter(), 0, 1e-12);
    EXPECT_NEAR(c.LastParameter(), 2 * kPi, 1e-12);
    EXPECT_TRUE(near3d(c.Value(0), 4, 0, 2, 1e-12));
    EXPECT_TRUE(near3d(c.Value(kPi / 2), 1, 0, 5, 1e-12));  // counter-clockwise: toward the plane's Y
    EXPECT_TRUE(BRep_Tool::IsClosed(edges[0].edge));
}

TEST(SketchEntityEdges, PolygonEdgesAreNumbered)
{
    const std::vector<Entity> entities{{"P", Polygon{gp_Pnt2d(0, 0), 5, 3, 90}}};
    const auto edges = entityEdges(kXY, entities, false);
    ASSERT_EQ(edges.size(), 3u);
    EXPECT_EQ(edges[0].name, "P.edge0");
    EXPECT_EQ(edges[1].name, "P.edge1");
    EXPECT_EQ(edges[2].name, "P.edge2");
    EXPECT_TRUE(near3d(startOf(edges[0].edge), 0, 5, 0, 1e-9));
    EXPECT_TRUE(near3d(endOf(edges[2].edge), 0, 5, 0, 1e-9));
}

TEST(SketchEntityEdges, SplinesOnALineBecomeOneStraightEdge)
{
    struct Case {
        const char* label;
        std::vector<gp_Pnt2d> points;
        bool straight;
        double x0, x1;
    };
    const Case cases[] = {
        {"collinear", {gp_Pnt2d(0, 0), gp_Pnt2d(2, 0), gp_Pnt2d(5, 0)}, true, 0, 5},
        {"within 1e-6", {gp_Pnt2d(0, 0), gp_Pnt2d(5, 0.0000005), gp_Pnt2d(10, 0)}, true, 0, 10},
        {"doubling back", {gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(-5, 0)}, true, -5, 10},
        {"off the line", {gp_Pnt2d(0, 0), gp_Pnt2d(5, 0.00001), gp_Pnt2d(10, 0)}, false, 0, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Spline spline{c.points, false};
        const auto segment = splineSegment(spline);
        EXPECT_EQ(segment.has_value(), c.straight);
        const auto edges = entityEdges(kXY, {{"Spline1", spline}}, false);
        ASSERT_EQ(edges.size(), 1u);
        const BRepAdaptor_Curve curve(edges[0].edge);
        EXPECT_EQ(curve.GetType() == GeomAbs_Line, c.straight);
        if (c.straight) {
            EXPECT_TRUE(near2d(segment->first, c.x0, 0, 1e-6));
            EXPECT_TRUE(near2d(segment->second, c.x1, 0, 1e-6));
            EXPECT_TRUE(near3d(startOf(edges[0].edge), c.x0, 0, 0, 1e-6));
            EXPECT_TRUE(near3d(endOf(edges[0].edge), c.x1, 0, 0, 1e-6));
        }
    }
    EXPECT_FALSE(splineSegment(Spline{{gp_Pnt2d(1, 1)}, false}).has_value());
    EXPECT_FALSE(splineSegment(Spline{{gp_Pnt2d(1, 1), gp_Pnt2d(1, 1 + 1e-8)}, false}).has_value());
}

TEST(SketchEntityEdges, ClosedSplineIsOneClosedCurveOnThePlane)
{
    const Spline loop{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(5, 8), gp_Pnt2d(0, 0)}, true};
    const auto edges = entityEdges(*originPlane("YZ"), {{"Loop", loop}}, false);
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_TRUE(BRep_Tool::IsClosed(edges[0].edge));
    EXPECT_NEAR(middleOf(edges[0].edge).X(), 0, 1e-9);  // on the plane x = 0
}

TEST(SketchEntityEdges, ConstructionAndInvalidEntitiesAreLeftOut)
{
    std::vector<Entity> entities{
        {"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}, true}, {"Circle1", Circle{gp_Pnt2d(0, 0), 0}},
        {"Line2", Line{gp_Pnt2d(3, 3), gp_Pnt2d(3, 3)}},       {"Point1", Point{gp_Pnt2d(1, 1)}},
        {"Line3", Line{gp_Pnt2d(0, 0), gp_Pnt2d(0, 1)}},
    };
    auto names = [](const std::vector<EntityEdge>& edges) {
        std::vector<std::string> out;
        for (const EntityEdge& e : edges) {
            out.push_back(e.name);
        }
        return out;
    };
    EXPECT_EQ(names(entityEdges(kXY, entities, false)), (std::vector<std::string>{"Line3"}));
    EXPECT_EQ(names(entityEdges(kXY, entities, true)), (std::vector<std::string>{"Line1", "Line3"}));
    EXPECT_EQ(subShapeCount(curvesCompound(kXY, entities, true), TopAbs_EDGE), 2);
}

TEST(SketchEntityEdges, TinyPolygonTheKernelRefusesIsSkippedWhole)
{
    // Valid by the sketch's own rules, but at the edge of the model's range neighbouring corners
    // round to the same world point, and the kernel refuses an edge between them.
    const std::vector<Entity> entities{
        {"Tiny", Polygon{gp_Pnt2d(1e7, 1e7), 2e-7, 1000, 0}},
        {"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}},
    };
    ASSERT_TRUE(checkEntity(entities[0].geometry).ok());
    std::vector<EntityEdge> edges;
    EXPECT_NO_THROW(edges = entityEdges(kXY, entities, false));
    ASSERT_EQ(edges.size(), 1u);
    EXPECT_EQ(edges[0].name, "Line1");
}

TEST(SketchEntityEdges, TextWithoutOutlinesGivesNoEdges)
{
    Text text;
    text.text = "Hello";
    text.font = "Surely Not Installed";
    EXPECT_TRUE(entityEdges(kXY, {{"Text1", text}}, false).empty());
}

TEST(SketchEntityEdges, CompoundsOfCurvesAndPoints)
{
    const double inf = std::numeric_limits<double>::infinity();
    const std::vector<Entity> pointsOnly{
        {"Point1", Point{gp_Pnt2d(1, 2)}},
        {"Point2", Point{gp_Pnt2d(3, 4)}},
        {"Point3", Point{gp_Pnt2d(5, 6)}, true},
        {"Point4", Point{gp_Pnt2d(inf, 6)}},
    };
    EXPECT_TRUE(curvesCompound(kXY, pointsOnly, true).IsNull());
    const TopoDS_Shape points = pointsCompound(*originPlane("XZ"), pointsOnly, false);
    ASSERT_FALSE(points.IsNull());
    EXPECT_EQ(subShapeCount(points, TopAbs_VERTEX), 2);
    TopExp_Explorer first(points, TopAbs_VERTEX);
    EXPECT_TRUE(near3d(BRep_Tool::Pnt(TopoDS::Vertex(first.Current())), 1, 0, 2));
    EXPECT_EQ(subShapeCount(pointsCompound(kXY, pointsOnly, true), TopAbs_VERTEX), 3);
    EXPECT_TRUE(pointsCompound(kXY, {{"Line1", Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 0)}}}, true).IsNull());

    const std::vector<Entity> mixed{
        {"R", Rectangle{0, 0, 2, 1}},
        {"Point1", Point{gp_Pnt2d(1, 2)}},
        {"Arc1", Arc{gp_Pnt2d(0, 0), 1, 0, 45}},
    };
    const TopoDS_Shape curves = curvesCompound(kXY, mixed, false);
    ASSERT_EQ(curves.ShapeType(), TopAbs_COMPOUND);
    EXPECT_EQ(subShapeCount(curves, TopAbs_EDGE), 5);
}

}  // namespace
}  // namespace cad::sketch
