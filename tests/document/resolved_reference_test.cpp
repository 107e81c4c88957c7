// What kernel shapes carry as references, by surface and curve type, and moved copies.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Line.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>

#include "core/document/references.h"

namespace cad {
namespace {

/// The first face of the shape whose surface is of that type.
TopoDS_Face faceOfType(const TopoDS_Shape& shape, GeomAbs_SurfaceType type)
{
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        if (BRepAdaptor_Surface(TopoDS::Face(it.Current())).GetType() == type) {
            return TopoDS::Face(it.Current());
        }
    }
    return {};
}

struct Carried {
    const char* what;
    TopoDS_Shape shape;
    ReferenceKind kind;
    bool plane;
    bool axis;
    bool point;
    double radius;
};

TEST(ResolvedReferenceOfShape, CarriesWhatItsGeometryHas)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(10, 10, 10).Shape();
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(3, 10).Shape();
    const TopoDS_Shape cone = BRepPrimAPI_MakeCone(4, 2, 5).Shape();
    const TopoDS_Shape sphere = BRepPrimAPI_MakeSphere(gp_Pnt(1, 2, 3), 6).Shape();
    const TopoDS_Shape torus = BRepPrimAPI_MakeTorus(10, 2).Shape();
    TColgp_Array1OfPnt fit(1, 3);
    fit.SetValue(1, gp_Pnt(0, 0, 0));
    fit.SetValue(2, gp_Pnt(5, 3, 0));
    fit.SetValue(3, gp_Pnt(10, 0, 0));
    const TopoDS_Edge spline = BRepBuilderAPI_MakeEdge(GeomAPI_PointsToBSpline(fit).Curve()).Edge();
    const TopoDS_Edge circle =
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(1, 1, 1), gp_Dir(0, 0, 1)), 7)).Edge();
    const TopoDS_Edge ellipse =
        BRepBuilderAPI_MakeEdge(gp_Elips(gp_Ax2(gp_Pnt(), gp_Dir(0, 0, 1)), 5, 2)).Edge();

    const Carried cases[] = {
        {"box", box, ReferenceKind::Body, false, false, false, 0.0},
        {"planar face", faceOfType(box, GeomAbs_Plane), ReferenceKind::Face, true, false, true, 0.0},
        {"cylindrical face", faceOfType(cylinder, GeomAbs_Cylinder), ReferenceKind::Face, false, true, true,
         3.0},
        {"conical face", faceOfType(cone, GeomAbs_Cone), ReferenceKind::Face, false, true, true, 0.0},
        {"spherical face", faceOfType(sphere, GeomAbs_Sphere), ReferenceKind::Face, false, false, true, 6.0},
        {"toroidal face", faceOfType(torus, GeomAbs_Torus), ReferenceKind::Face, false, true, true, 0.0},
        {"straight edge", BRepBuilderAPI_MakeEdge(gp_Pnt(0, 0, 0), gp_Pnt(4, 0, 0)).Edge(),
         ReferenceKind::Edge, false, true, true, 0.0},
        {"full circle", circle, ReferenceKind::Edge, true, true, true, 7.0},
        {"ellipse", ellipse, ReferenceKind::Edge, false, true, true, 0.0},
        {"B-spline edge", spline, ReferenceKind::Edge, false, false, false, 0.0},
        {"vertex", TopoDS_Shape(TopExp_Explorer(box, TopAbs_VERTEX).Current()), ReferenceKind::Vertex, false,
         false, true, 0.0},
    };
    for (const Carried& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_FALSE(c.shape.IsNull());
        const ResolvedReference r(c.shape);
        EXPECT_EQ(r.kind, c.kind);
        EXPECT_TRUE(r.shape.IsSame(c.shape));
        EXPECT_EQ(r.plane.has_value(), c.plane);
        EXPECT_EQ(r.axis.has_value(), c.axis);
        EXPECT_EQ(r.point.has_value(), c.point);
        EXPECT_DOUBLE_EQ(r.radius, c.radius);
    }

    const ResolvedReference sphereFace(faceOfType(sphere, GeomAbs_Sphere));
    EXPECT_TRUE(sphereFace.point->IsEqual(gp_Pnt(1, 2, 3), 1e-9));
    const ResolvedReference circleEdge(circle);
    EXPECT_TRUE(circleEdge.point->IsEqual(gp_Pnt(1, 1, 1), 1e-9));
    EXPECT_TRUE(circleEdge.plane->Location().IsEqual(gp_Pnt(1, 1, 1), 1e-9));
}

TEST(ResolvedReferenceOfShape, PlanarFaceNormalPointsOutOfTheMaterial)
{
    BRepPrimAPI_MakeBox maker(gp_Pnt(0, 0, 0), 10, 20, 30);
    const ResolvedReference bottom(maker.BottomFace());
    const ResolvedReference top(maker.TopFace());
    EXPECT_TRUE(bottom.plane->Direction().IsEqual(gp_Dir(0, 0, -1), 1e-12));
    EXPECT_TRUE(top.plane->Direction().IsEqual(gp_Dir(0, 0, 1), 1e-12));
    EXPECT_TRUE(top.plane->Location().IsEqual(gp_Pnt(5, 10, 30), 1e-9));
    EXPECT_TRUE(top.point->IsEqual(gp_Pnt(5, 10, 30), 1e-9));
    // Y completes a right-handed frame.
    EXPECT_TRUE(bottom.plane->YDirection().IsEqual(
        bottom.plane->Direction().Crossed(bottom.plane->XDirection()), 1e-12));
}

TEST(ResolvedReferenceOfShape, StraightEdgeOfZeroLengthHasNoDirection)
{
    BRep_Builder builder;
    TopoDS_Edge edge;
    builder.MakeEdge(edge, new Geom_Line(gp_Pnt(1, 2, 3), gp_Dir(1, 0, 0)), 1e-7);
    builder.Range(edge, 0.0, 1e-10);
    const ResolvedReference r(edge);
    EXPECT_EQ(r.kind, ReferenceKind::Edge);
    ASSERT_TRUE(r.point.has_value());
    EXPECT_TRUE(r.point->IsEqual(gp_Pnt(1, 2, 3), 1e-9));
    EXPECT_FALSE(r.axis.has_value());
}

TEST(ResolvedReferenceOfShape, TransformedMovesShapeAndGeometry)
{
    const ResolvedReference circle(
        BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), 2)).Edge());
    gp_Trsf placement;
    placement.SetRotation(gp_Ax1(gp_Pnt(), gp_Dir(1, 0, 0)), M_PI / 2);
    placement.SetTranslationPart(gp_Vec(100, 0, 0));
    const ResolvedReference moved = circle.transformed(placement);

    EXPECT_EQ(moved.kind, ReferenceKind::Edge);
    EXPECT_DOUBLE_EQ(moved.radius, 2.0);
    EXPECT_TRUE(moved.point->IsEqual(gp_Pnt(100, 0, 0), 1e-9));
    EXPECT_TRUE(moved.axis->Direction().IsEqual(gp_Dir(0, -1, 0), 1e-9));
    EXPECT_TRUE(moved.plane->Direction().IsEqual(gp_Dir(0, -1, 0), 1e-9));
    EXPECT_FALSE(moved.shape.IsSame(circle.shape));  // a copy of its own
    const ResolvedReference reread(moved.shape);
    EXPECT_TRUE(reread.point->IsEqual(gp_Pnt(100, 0, 0), 1e-9));
}

}  // namespace
}  // namespace cad
