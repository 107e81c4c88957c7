// Areas and centres of flat faces with straight edges, against hand-computed values and the
// kernel's surface integration; and the face names they order, against centres worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Ax1.hxx>
#include <gp_Trsf.hxx>

#include "core/document/face_measure.h"
#include "core/document/named_shape.h"
#include "core/exchange/mesh_to_solid.h"

namespace cad::geometry {
namespace {

TopoDS_Wire polygon(const std::vector<gp_Pnt>& corners)
{
    BRepBuilderAPI_MakePolygon make;
    for (const gp_Pnt& corner : corners) make.Add(corner);
    make.Close();
    return make.Wire();
}

/// An L of 4 x 1 and 1 x 2 at z = 2 with a 1 x 0.5 hole: area 5.5, centre (7.5 / 5.5, 5.75 / 5.5, 2).
TopoDS_Face holedL()
{
    BRepBuilderAPI_MakeFace make(polygon({{0, 0, 2}, {4, 0, 2}, {4, 1, 2}, {1, 1, 2}, {1, 3, 2}, {0, 3, 2}}));
    make.Add(polygon({{2.5, 0.25, 2}, {2.5, 0.75, 2}, {3.5, 0.75, 2}, {3.5, 0.25, 2}}));
    return make.Face();
}

gp_Trsf turnAndShift()
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(gp_Pnt(1, 2, 3), gp_Dir(1, 1, 0.5)), 0.7);
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(-40, 12.5, 300));
    return shift * turn;
}

GProp_GProps kernelMeasure(const TopoDS_Shape& face)
{
    GProp_GProps props;
    BRepGProp::SurfaceProperties(face, props);
    return props;
}

std::vector<TopoDS_Face> facesOf(const TopoDS_Shape& shape)
{
    std::vector<TopoDS_Face> faces;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next())
        faces.push_back(TopoDS::Face(it.Current()));
    return faces;
}

TEST(PolygonFaceMeasure, AHoledFaceHasTheAreaAndCentreWorkedOutByHand)
{
    const std::optional<FaceMeasure> measure = polygonFaceMeasure(holedL());
    ASSERT_TRUE(measure);
    EXPECT_NEAR(measure->area, 5.5, 1e-12);
    EXPECT_NEAR(measure->centre.X(), 7.5 / 5.5, 1e-12);
    EXPECT_NEAR(measure->centre.Y(), 5.75 / 5.5, 1e-12);
    EXPECT_NEAR(measure->centre.Z(), 2.0, 1e-12);
}

TEST(PolygonFaceMeasure, FlatFacesWithStraightEdgesMeasureAsTheKernelIntegratesThem)
{
    std::vector<std::pair<std::string, TopoDS_Face>> cases;
    cases.emplace_back("holed L", holedL());
    cases.emplace_back("holed L reversed", TopoDS::Face(holedL().Reversed()));
    cases.emplace_back("holed L placed", TopoDS::Face(holedL().Moved(TopLoc_Location(turnAndShift()))));
    cases.emplace_back("tilted triangle",
                       BRepBuilderAPI_MakeFace(polygon({{1, 2, 3}, {7.25, -1, 4.5}, {2, 9, -6}})).Face());
    const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-3, 5, 7), 10, 20.5, 0.3).Shape();
    for (const TopoDS_Face& face : facesOf(box)) cases.emplace_back("box side", face);
    for (const TopoDS_Face& face : facesOf(box.Moved(TopLoc_Location(turnAndShift())))) {
        cases.emplace_back("placed box side", face);
    }
    // Faces of a sewn mesh: a square pyramid over a base of two triangles, merged into flat sides.
    const gp_Pnt a(0, 0, 0), b(10, 0, 0), c(10, 10, 0), d(0, 10, 0), top(4, 6, 7);
    const Result<TopoDS_Shape> pyramid =
        meshToSolid({{a, c, b}, {a, d, c}, {a, b, top}, {b, c, top}, {c, d, top}, {d, a, top}}, 1e-4);
    ASSERT_TRUE(pyramid.ok()) << pyramid.error();
    for (const TopoDS_Face& face : facesOf(*pyramid)) cases.emplace_back("sewn pyramid side", face);

    for (const auto& [label, face] : cases) {
        SCOPED_TRACE(label);
        const std::optional<FaceMeasure> measure = polygonFaceMeasure(face);
        ASSERT_TRUE(measure);
        const GProp_GProps kernel = kernelMeasure(face);
        EXPECT_NEAR(measure->area, kernel.Mass(), 1e-9 * kernel.Mass());
        EXPECT_LT(measure->centre.Distance(kernel.CentreOfMass()), 1e-9);
    }
}

TEST(PolygonFaceMeasure, CurvedFacesAndCurvedEdgesAreLeftToTheKernel)
{
    const TopoDS_Shape cylinder = BRepPrimAPI_MakeCylinder(5, 10).Shape();
    const std::vector<TopoDS_Face> faces = facesOf(cylinder);
    ASSERT_EQ(faces.size(), 3u);
    for (const TopoDS_Face& face : faces) EXPECT_FALSE(polygonFaceMeasure(face)) << "a side or a round cap";
    EXPECT_FALSE(polygonFaceMeasure(TopoDS_Face()));
}

/// The names a compound of triangles gets: every face "T.face" (none is square to the axes) and
/// none touching another, so they rank by centre, then area, then their order.
TEST(PolygonFaceMeasure, TrianglesAreNamedInTheOrderOfTheirCentresWorkedOutByHand)
{
    std::mt19937 random(11);
    std::uniform_real_distribution<double> coordinate(-60.0, 60.0);
    std::uniform_real_distribution<double> offset(0.5, 4.0);
    struct Triangle {
        std::array<gp_Pnt, 3> corners;
        std::array<double, 3> centre;
        double area;
    };
    const auto rounded = [](double v) { return std::round(v * 10000.0) / 10000.0; };
    std::vector<Triangle> triangles;
    const auto add = [&](const gp_Pnt& p, const gp_Vec& u, const gp_Vec& v) {
        Triangle t{{p, p.Translated(u), p.Translated(v)}, {}, 0.5 * u.Crossed(v).Magnitude()};
        for (int k = 0; k < 3; ++k) {
            double sum = 0;
            for (const gp_Pnt& corner : t.corners) sum += corner.Coord(k + 1);
            t.centre[static_cast<std::size_t>(k)] = rounded(sum / 3.0);
        }
        t.area = rounded(t.area);
        triangles.push_back(t);
    };
    for (int i = 0; i < 300; ++i) {
        const gp_Pnt p(coordinate(random), coordinate(random), coordinate(random));
        const gp_Vec u(offset(random), offset(random), -offset(random));
        const gp_Vec v(-offset(random), offset(random), offset(random));
        add(p, u, v);
        // Every tenth one gets a twin about the same centre, twice as large: they rank by area.
        if (i % 10 == 0) add(p.Translated(-(u + v) / 3.0), 2.0 * u, 2.0 * v);
    }
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    for (const Triangle& t : triangles) {
        builder.Add(compound,
                    BRepBuilderAPI_MakeFace(polygon({t.corners[0], t.corners[1], t.corners[2]})).Face());
    }

    std::vector<std::size_t> ranked(triangles.size());
    for (std::size_t i = 0; i < ranked.size(); ++i) ranked[i] = i;
    std::sort(ranked.begin(), ranked.end(), [&](std::size_t x, std::size_t y) {
        if (triangles[x].centre != triangles[y].centre) return triangles[x].centre < triangles[y].centre;
        if (triangles[x].area != triangles[y].area) return triangles[x].area < triangles[y].area;
        return x < y;
    });
    const ElementNames names = nameFacesBySide("T", compound);
    const std::vector<TopoDS_Face> faces = facesOf(compound);
    for (std::size_t k = 0; k < ranked.size(); ++k) {
        const std::string expected = k == 0 ? "T.face" : "T.face[" + std::to_string(k + 1) + "]";
        EXPECT_EQ(names.nameOf(faces[ranked[k]]), expected) << "triangle " << ranked[k];
    }
}

}  // namespace
}  // namespace cad::geometry
