// Projection of edges and vertices onto sketch planes: exact lines, circles and arcs, sampled
// outlines of everything else, and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <variant>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>

#include "core/features/project_edge.h"
#include "core/sketch/sketch_plane.h"
#include "tests/sketch/point_matchers.h"

namespace cad::geometry {
namespace {

using sketch::testing::near2d;

const gp_Ax3 kXY = *sketch::originPlane("XY");
const gp_Ax3 kYZ = *sketch::originPlane("YZ");

TopoDS_Edge segment(gp_Pnt a, gp_Pnt b)
{
    return BRepBuilderAPI_MakeEdge(a, b).Edge();
}

/// A circle of radius `r` about (cx, cy, cz) whose axis is `axis`; the arc from u0 to u1 when given.
TopoDS_Edge circleEdge(double r, gp_Dir axis, gp_Pnt centre = gp_Pnt(), double u0 = 0.0,
                       double u1 = 2 * std::numbers::pi)
{
    return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(centre, axis), r), u0, u1).Edge();
}

/// A circle tilted 30 degrees against the XY plane (its axis turned about X).
gp_Dir tilted30()
{
    return gp_Dir(0.0, -std::sin(std::numbers::pi / 6), std::cos(std::numbers::pi / 6));
}

TEST(ProjectEdge, StraightEdgesAndVertices)
{
    const Result<sketch::Geometry> line = projectEdge(kXY, segment(gp_Pnt(0, 0, 7), gp_Pnt(30, 0, 7)));
    ASSERT_TRUE(line.ok()) << line.error();
    const auto* l = std::get_if<sketch::Line>(&*line);
    ASSERT_NE(l, nullptr);
    EXPECT_TRUE(near2d(l->start, 0, 0));
    EXPECT_TRUE(near2d(l->end, 30, 0));

    const Result<sketch::Geometry> point =
        projectEdge(kXY, BRepBuilderAPI_MakeVertex(gp_Pnt(4, -2, 9)).Vertex());
    ASSERT_TRUE(point.ok()) << point.error();
    ASSERT_TRUE(std::holds_alternative<sketch::Point>(*point));
    EXPECT_TRUE(near2d(std::get<sketch::Point>(*point).position, 4, -2));
}

TEST(ProjectEdge, CirclesParallelToThePlaneStayCirclesAndArcs)
{
    const Result<sketch::Geometry> full = projectEdge(kXY, circleEdge(5, gp::DZ(), gp_Pnt(2, 3, 40)));
    ASSERT_TRUE(full.ok()) << full.error();
    const auto* circle = std::get_if<sketch::Circle>(&*full);
    ASSERT_NE(circle, nullptr);
    EXPECT_TRUE(near2d(circle->center, 2, 3));
    EXPECT_DOUBLE_EQ(circle->radius, 5.0);

    // A half circle starts at its first parameter's point and runs the way its parameter
    // grows: the sweep's sign follows the circle's axis against the plane's normal. Both halves
    // here pass through (0, 5).
    struct Case {
        gp_Dir axis;
        double startAngle;
        double sweep;
    };
    const Case cases[] = {{gp::DZ(), 0.0, 180.0}, {-gp::DZ(), 180.0, -180.0}};
    for (const Case& c : cases) {
        const Result<sketch::Geometry> half =
            projectEdge(kXY, circleEdge(5, c.axis, gp_Pnt(), 0.0, std::numbers::pi));
        ASSERT_TRUE(half.ok()) << half.error();
        const auto* arc = std::get_if<sketch::Arc>(&*half);
        ASSERT_NE(arc, nullptr);
        EXPECT_NEAR(arc->startAngle, c.startAngle, 1e-9);
        EXPECT_NEAR(arc->sweepAngle, c.sweep, 1e-9);
        EXPECT_NEAR(arc->radius, 5.0, 1e-12);
        EXPECT_TRUE(near2d(arc->pointAt(arc->startAngle + arc->sweepAngle / 2), 0, 5));
    }
}

TEST(ProjectEdge, OtherCurvesBecomeSampledSplines)
{
    // A tilted full circle: a closed outline of 8 + floor(L / 2) samples, the start not repeated.
    const Result<sketch::Geometry> ellipse = projectEdge(kXY, circleEdge(5, tilted30()));
    ASSERT_TRUE(ellipse.ok()) << ellipse.error();
    const auto* outline = std::get_if<sketch::Spline>(&*ellipse);
    ASSERT_NE(outline, nullptr);
    EXPECT_TRUE(outline->closed);
    EXPECT_EQ(outline->points.size(), 8u + 15u);  // L = 10 pi
    EXPECT_GT(outline->points.front().Distance(outline->points.back()), 1.0);
    for (const gp_Pnt2d& p : outline->points) {
        const double x = p.X() / 5.0;
        const double y = p.Y() / (5.0 * std::cos(std::numbers::pi / 6));
        EXPECT_NEAR(x * x + y * y, 1.0, 1e-9);
    }

    // Open arcs of the tilted circle: the count grows with the length and stops at 48, even
    // for a length far beyond any whole number.
    struct Case {
        double radius;
        double sweep;
        std::size_t samples;
    };
    const Case cases[] = {{10.0, 0.3, 9}, {100.0, 2.0, 48}, {1e100, 2.0, 48}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.radius);
        const Result<sketch::Geometry> arc =
            projectEdge(kXY, circleEdge(c.radius, tilted30(), gp_Pnt(), 0, c.sweep));
        ASSERT_TRUE(arc.ok()) << arc.error();
        const auto* spline = std::get_if<sketch::Spline>(&*arc);
        ASSERT_NE(spline, nullptr);
        EXPECT_FALSE(spline->closed);
        EXPECT_EQ(spline->points.size(), c.samples);
    }
}

TEST(ProjectEdge, Refusals)
{
    TopoDS_Shape degenerated;
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(5.0).Shape();
    for (TopExp_Explorer it(sphere, TopAbs_EDGE); it.More(); it.Next()) {
        if (BRep_Tool::Degenerated(TopoDS::Edge(it.Current()))) {
            degenerated = it.Current();
        }
    }
    ASSERT_FALSE(degenerated.IsNull());
    TopoDS_Edge withoutCurve;
    BRep_Builder().MakeEdge(withoutCurve);
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    TopoDS_Shape face = TopExp_Explorer(box, TopAbs_FACE).Current();
    const TopoDS_Wire wire = BRepBuilderAPI_MakeWire(segment(gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0))).Wire();

    const char* const endOn = "The edge is seen end-on: it projects to a point.";
    const char* const oneAtATime = "Only edges and points can be projected one at a time.";
    struct Case {
        const char* what;
        gp_Ax3 plane;
        TopoDS_Shape shape;
        std::string message;
    };
    const Case cases[] = {
        {"null shape", kXY, TopoDS_Shape(), "Nothing to project."},
        {"face", kXY, face, oneAtATime},
        {"wire", kXY, wire, oneAtATime},
        {"solid", kXY, box, oneAtATime},
        {"degenerated edge", kXY, degenerated, "The edge has no length."},
        {"line along the normal", kYZ, segment(gp_Pnt(0, 1, 2), gp_Pnt(30, 1, 2)), endOn},
        {"curve too small to leave two samples", kXY, circleEdge(1e-7, tilted30()), endOn},
        {"edge without a curve", kXY, withoutCurve, "The projection failed: BRepAdaptor_Curve::No geometry"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Result<sketch::Geometry> projected = projectEdge(c.plane, c.shape);
        ASSERT_FALSE(projected.ok());
        EXPECT_EQ(projected.error(), c.message);
    }
}

}  // namespace
}  // namespace cad::geometry
