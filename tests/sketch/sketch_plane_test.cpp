// Sketch planes: origin planes, planes of faces and the mappings between sketch and world.
#include <gtest/gtest.h>

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include "core/sketch/sketch_plane.h"
#include "tests/sketch/point_matchers.h"

namespace cad::sketch {
namespace {

using testing::near2d;
using testing::near3d;

::testing::AssertionResult dirIs(const gp_Dir& d, double x, double y, double z)
{
    return near3d(gp_Pnt(d.XYZ()), x, y, z, 1e-12);
}

/// The face of the shape whose every vertex satisfies the test.
template <class Test>
TopoDS_Face faceWhere(const TopoDS_Shape& shape, Test test)
{
    for (TopExp_Explorer faces(shape, TopAbs_FACE); faces.More(); faces.Next()) {
        bool all = true;
        for (TopExp_Explorer v(faces.Current(), TopAbs_VERTEX); v.More(); v.Next()) {
            all = all && test(BRep_Tool::Pnt(TopoDS::Vertex(v.Current())));
        }
        if (all) {
            return TopoDS::Face(faces.Current());
        }
    }
    return {};
}

TEST(SketchPlane, OriginPlanesMapSketchPointsIntoTheWorld)
{
    struct Case {
        const char* name;
        double x, y, z;  // world image of the sketch point (1, 2)
        double nx, ny, nz;
    };
    const Case cases[] = {
        {"XY", 1, 2, 0, 0, 0, 1},
        {"XZ", 1, 0, 2, 0, -1, 0},
        {"YZ", 0, 1, 2, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto plane = originPlane(c.name);
        ASSERT_TRUE(plane.has_value());
        EXPECT_TRUE(plane->Direct());
        EXPECT_TRUE(dirIs(plane->Direction(), c.nx, c.ny, c.nz));
        EXPECT_TRUE(near3d(toWorld(*plane, gp_Pnt2d(1, 2)), c.x, c.y, c.z));
        EXPECT_TRUE(near2d(toSketch(*plane, gp_Pnt(c.x, c.y, c.z)), 1, 2));
        EXPECT_TRUE(near3d(gp_Pnt(1, 2, 0).Transformed(sketchToWorld(*plane)), c.x, c.y, c.z));
    }
    for (const char* other : {"xy", "XYZ", "ZX", "XYPlane", "", "X"}) {
        SCOPED_TRACE(other);
        EXPECT_FALSE(originPlane(other).has_value());
    }
}

TEST(SketchPlane, ToSketchDropsTheNormalComponentAndInvertsToWorld)
{
    EXPECT_TRUE(near2d(toSketch(*originPlane("XY"), gp_Pnt(1, 2, 7)), 1, 2));
    const gp_Ax3 tilted(gp_Pnt(3, -2, 5), gp_Dir(1, 1, 1), gp_Dir(1, -1, 0));
    for (const gp_Pnt2d& p : {gp_Pnt2d(0, 0), gp_Pnt2d(12.5, -3.25), gp_Pnt2d(-1e4, 7e3)}) {
        const gp_Pnt2d back = toSketch(tilted, toWorld(tilted, p));
        EXPECT_TRUE(near2d(back, p.X(), p.Y(), 1e-9));
    }
}

TEST(SketchPlane, BoxTopFaceAndItsReverse)
{
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-4, -6, 0), gp_Pnt(10, 10, 5)).Shape();
    const TopoDS_Face top = faceWhere(box, [](const gp_Pnt& p) { return std::abs(p.Z() - 5) < 1e-9; });
    ASSERT_FALSE(top.IsNull());

    const auto plane = planeOfFace(top);
    ASSERT_TRUE(plane.has_value());
    EXPECT_TRUE(near3d(plane->Location(), 0, 0, 5));
    EXPECT_TRUE(dirIs(plane->Direction(), 0, 0, 1));
    EXPECT_TRUE(dirIs(plane->XDirection(), 1, 0, 0));
    EXPECT_TRUE(dirIs(plane->YDirection(), 0, 1, 0));

    const auto reversed = planeOfFace(TopoDS::Face(top.Reversed()));
    ASSERT_TRUE(reversed.has_value());
    EXPECT_TRUE(near3d(reversed->Location(), 0, 0, 5));
    EXPECT_TRUE(dirIs(reversed->Direction(), 0, 0, -1));
    EXPECT_TRUE(dirIs(reversed->XDirection(), 1, 0, 0));
    EXPECT_TRUE(dirIs(reversed->YDirection(), 0, -1, 0));
    EXPECT_TRUE(reversed->Direct());

    // Whatever the orientation of its surface, the bottom face gives its outward normal, -Z.
    const TopoDS_Face bottom = faceWhere(box, [](const gp_Pnt& p) { return std::abs(p.Z()) < 1e-9; });
    ASSERT_TRUE(planeOfFace(bottom).has_value());
    EXPECT_TRUE(dirIs(planeOfFace(bottom)->Direction(), 0, 0, -1));
}

TEST(SketchPlane, FacePerpendicularToWorldXTakesWorldY)
{
    // The surface is defined from a point far from the origin; the location is still (3, 0, 0).
    const TopoDS_Face face =
        BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(3, 40, -7), gp_Dir(1, 0, 0)), -1, 1, -1, 1).Face();
    const auto plane = planeOfFace(face);
    ASSERT_TRUE(plane.has_value());
    EXPECT_TRUE(near3d(plane->Location(), 3, 0, 0));
    EXPECT_TRUE(dirIs(plane->Direction(), 1, 0, 0));
    EXPECT_TRUE(dirIs(plane->XDirection(), 0, 1, 0));
    EXPECT_TRUE(dirIs(plane->YDirection(), 0, 0, 1));
}

TEST(SketchPlane, InclinedFaceKeepsXInTheWorldXZPlane)
{
    const gp_Dir normal(0, -1, 1);
    const TopoDS_Face face = BRepBuilderAPI_MakeFace(gp_Pln(gp_Pnt(5, 0, 2), normal), -1, 1, -1, 1).Face();
    const auto plane = planeOfFace(face);
    ASSERT_TRUE(plane.has_value());
    EXPECT_TRUE(dirIs(plane->XDirection(), 1, 0, 0));
    EXPECT_NEAR(plane->Location().XYZ().Dot(normal.XYZ()), gp_XYZ(5, 0, 2).Dot(normal.XYZ()), 1e-12);
    EXPECT_NEAR(plane->Location().XYZ().Crossed(normal.XYZ()).Modulus(), 0, 1e-12);
}

TEST(SketchPlane, NoPlaneForCurvedOrMissingFaces)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(2, 5).Shape();
    int curved = 0;
    for (TopExp_Explorer faces(cylinder, TopAbs_FACE); faces.More(); faces.Next()) {
        const TopoDS_Face& face = TopoDS::Face(faces.Current());
        if (BRepAdaptor_Surface(face).GetType() == GeomAbs_Plane) {
            continue;
        }
        ++curved;
        EXPECT_FALSE(planeOfFace(face).has_value());
    }
    EXPECT_EQ(curved, 1);
    EXPECT_FALSE(planeOfFace(TopoDS_Face()).has_value());
}

}  // namespace
}  // namespace cad::sketch
