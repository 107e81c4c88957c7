// Shape information: boxes, element kinds, summaries and the validity test.
#include <gtest/gtest.h>

#include <cmath>

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <GC_MakeEllipse.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "core/features/shape_info.h"
#include "tests/features/feature_fixtures.h"

namespace cad::geometry {
namespace {

using sketch::kPi;

/// The first face of the shape whose surface the kernel reports as `type`.
TopoDS_Shape firstFaceOf(const TopoDS_Shape& shape, const char* type)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (shapeKind(it.Current()).geometry == type) return it.Current();
    }
    return {};
}

TopoDS_Edge splineEdge()
{
    TColgp_Array1OfPnt points(1, 4);
    points(1) = gp_Pnt(0, 0, 0);
    points(2) = gp_Pnt(1, 2, 0);
    points(3) = gp_Pnt(3, 1, 0);
    points(4) = gp_Pnt(4, 3, 0);
    return BRepBuilderAPI_MakeEdge(GeomAPI_PointsToBSpline(points).Curve()).Edge();
}

TEST(ShapeInfo, NullShapeGivesEmptyAnswers)
{
    const TopoDS_Shape none;
    const BoundingBox box = boundingBox(none);
    EXPECT_TRUE(box.empty);
    EXPECT_EQ(box.xmin, 0.0);
    EXPECT_EQ(box.zmax, 0.0);
    const ShapeKindInfo kind = shapeKind(none);
    EXPECT_EQ(kind.kind, "");
    EXPECT_EQ(kind.geometry, "");
    EXPECT_EQ(kind.measure, 0.0);
    const ShapeSummary summary = shapeSummary(none);
    EXPECT_EQ(summary.volume, 0.0);
    EXPECT_EQ(summary.area, 0.0);
    EXPECT_TRUE(summary.box.empty);
    EXPECT_EQ(summary.solids + summary.faces + summary.edges + summary.vertices, 0);
    EXPECT_FALSE(isValidShape(none));
    EXPECT_EQ(countSubShapes(none, TopAbs_FACE), 0);
}

TEST(ShapeInfo, BoxSummary)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(1, 2, 3), 10, 20, 30).Shape();
    const ShapeSummary s = shapeSummary(box);
    EXPECT_NEAR(s.volume, 6000.0, 1e-9);
    EXPECT_NEAR(s.area, 2200.0, 1e-9);
    EXPECT_EQ(s.solids, 1);
    EXPECT_EQ(s.faces, 6);
    EXPECT_EQ(s.edges, 12);
    EXPECT_EQ(s.vertices, 8);
    EXPECT_FALSE(s.box.empty);
    EXPECT_NEAR(s.box.xmin, 1.0, 1e-9);
    EXPECT_NEAR(s.box.ymin, 2.0, 1e-9);
    EXPECT_NEAR(s.box.zmin, 3.0, 1e-9);
    EXPECT_NEAR(s.box.xmax, 11.0, 1e-9);
    EXPECT_NEAR(s.box.ymax, 22.0, 1e-9);
    EXPECT_NEAR(s.box.zmax, 33.0, 1e-9);
    EXPECT_TRUE(isValidShape(box));
    EXPECT_EQ(shapeKind(box).kind, "Shape");
    EXPECT_EQ(shapeKind(box).geometry, "");
}

TEST(ShapeInfo, BoundingBoxIsExactForCurvedShapes)
{
    const BoundingBox box = boundingBox(BRepPrimAPI_MakeSphere(gp_Pnt(5, 0, 0), 2.0).Shape());
    EXPECT_NEAR(box.xmin, 3.0, 1e-6);
    EXPECT_NEAR(box.xmax, 7.0, 1e-6);
    EXPECT_NEAR(box.zmax, 2.0, 1e-6);
}

TEST(ShapeInfo, FaceKinds)
{
    const TopoDS_Shape spline = splineEdge();
    const struct {
        const char* geometry;
        TopoDS_Shape shape;
        double area;  // negative: not checked
    } cases[] = {
        {"Plane", BRepPrimAPI_MakeBox(10, 20, 30).Shape(), -1},
        {"Cylinder", BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape(), 2.0 * kPi * 2.0 * 5.0},
        {"Cone", BRepPrimAPI_MakeCone(2.0, 1.0, 5.0).Shape(), -1},
        {"Sphere", BRepPrimAPI_MakeSphere(3.0).Shape(), 4.0 * kPi * 9.0},
        {"Torus", BRepPrimAPI_MakeTorus(5.0, 1.0).Shape(), 4.0 * kPi * kPi * 5.0 * 1.0},
        {"Surface of extrusion", BRepPrimAPI_MakePrism(spline, gp_Vec(0, 0, 2)).Shape(), -1},
        {"Surface of revolution", BRepPrimAPI_MakeRevol(spline, gp_Ax1(gp_Pnt(-1, 0, 0), gp::DY())).Shape(),
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.geometry);
        const TopoDS_Shape face = firstFaceOf(c.shape, c.geometry);
        ASSERT_FALSE(face.IsNull());
        const ShapeKindInfo info = shapeKind(face);
        EXPECT_EQ(info.kind, "Face");
        EXPECT_GT(info.measure, 0.0);
        if (c.area >= 0) {
            EXPECT_NEAR(info.measure, c.area, 1e-6);
        }
    }
}

TEST(ShapeInfo, EdgeAndVertexKinds)
{
    const gp_Ax2 axis(gp_Pnt(0, 0, 0), gp::DZ());
    const struct {
        const char* geometry;
        TopoDS_Shape shape;
        double length;
    } cases[] = {
        {"Line", BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(3, 4, 0)).Edge(), 5.0},
        {"Circle", BRepBuilderAPI_MakeEdge(gp_Circ(axis, 2.0)).Edge(), 4.0 * kPi},
        {"Ellipse", BRepBuilderAPI_MakeEdge(gp_Elips(axis, 3.0, 2.0)).Edge(), -1},
        {"B-spline curve", splineEdge(), -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.geometry);
        const ShapeKindInfo info = shapeKind(c.shape);
        EXPECT_EQ(info.kind, "Edge");
        EXPECT_EQ(info.geometry, c.geometry);
        if (c.length >= 0) {
            EXPECT_NEAR(info.measure, c.length, 1e-9);
        }
        EXPECT_GT(info.measure, 0.0);
    }
    const ShapeKindInfo vertex = shapeKind(BRepBuilderAPI_MakeVertex(gp_Pnt(1, -2, 3)).Vertex());
    EXPECT_EQ(vertex.kind, "Vertex");
    EXPECT_EQ(vertex.geometry, "");
    EXPECT_EQ(vertex.measure, 0.0);
    EXPECT_TRUE(vertex.point.IsEqual(gp_Pnt(1, -2, 3), 0.0));
}

TEST(ShapeInfo, CountsDistinctSubShapes)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2.0, 5.0).Shape();
    // The seam edge is used twice by the side face but counts once.
    EXPECT_EQ(countSubShapes(cylinder, TopAbs_FACE), 3);
    EXPECT_EQ(countSubShapes(cylinder, TopAbs_EDGE), 3);
    EXPECT_EQ(countSubShapes(cylinder, TopAbs_VERTEX), 2);
}

}  // namespace
}  // namespace cad::geometry
