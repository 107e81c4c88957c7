// meshToSolid against the kernel's own sequence for the same meshes (one face per triangle,
// sewing, healing, merging faces on one surface): the same solids with the same faces, edges and
// vertices; and the cases the kernel sequence leaves to us: slivers, not-a-number corners,
// triangles wound against their neighbours, and the time limit.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <limits>

#include <Poly_Triangulation.hxx>
#include <RWStl.hxx>

#include "core/exchange/mesh_to_solid.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/exchange/kernel_sewing.h"

namespace cad::test {
namespace {

std::vector<MeshTriangle> quad(const gp_Pnt& a, const gp_Pnt& b, const gp_Pnt& c, const gp_Pnt& d)
{
    return {{a, b, c}, {a, c, d}};
}

/// A block of 3 x 1 x 1 unit cells with the middle cell's top raised to 2: flat sides made of
/// several triangles, edges in line split by mesh vertices, and a step.
std::vector<MeshTriangle> steppedBlock()
{
    std::vector<MeshTriangle> mesh;
    const auto add = [&](std::vector<MeshTriangle> more) {
        mesh.insert(mesh.end(), more.begin(), more.end());
    };
    const auto p = [](double x, double y, double z) { return gp_Pnt(x, y, z); };
    // Bottom (z = 0, facing down), in three cells.
    for (int i = 0; i < 3; ++i) add(quad(p(i, 0, 0), p(i, 1, 0), p(i + 1, 1, 0), p(i + 1, 0, 0)));
    // Tops: cells 0 and 2 at z = 1, cell 1 at z = 2.
    add(quad(p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)));
    add(quad(p(2, 0, 1), p(3, 0, 1), p(3, 1, 1), p(2, 1, 1)));
    add(quad(p(1, 0, 2), p(2, 0, 2), p(2, 1, 2), p(1, 1, 2)));
    // Step walls between the cells (x = 1 and x = 2, z from 1 to 2).
    add(quad(p(1, 0, 1), p(1, 0, 2), p(1, 1, 2), p(1, 1, 1)));
    add(quad(p(2, 0, 1), p(2, 1, 1), p(2, 1, 2), p(2, 0, 2)));
    // Ends (x = 0 and x = 3).
    add(quad(p(0, 0, 0), p(0, 0, 1), p(0, 1, 1), p(0, 1, 0)));
    add(quad(p(3, 0, 0), p(3, 1, 0), p(3, 1, 1), p(3, 0, 1)));
    // Front (y = 0): cells 0 and 2 up to z = 1, cell 1 up to z = 2, in unit squares.
    add(quad(p(0, 0, 0), p(1, 0, 0), p(1, 0, 1), p(0, 0, 1)));
    add(quad(p(1, 0, 0), p(2, 0, 0), p(2, 0, 1), p(1, 0, 1)));
    add(quad(p(1, 0, 1), p(2, 0, 1), p(2, 0, 2), p(1, 0, 2)));
    add(quad(p(2, 0, 0), p(3, 0, 0), p(3, 0, 1), p(2, 0, 1)));
    // Back (y = 1), facing +y.
    add(quad(p(0, 1, 0), p(0, 1, 1), p(1, 1, 1), p(1, 1, 0)));
    add(quad(p(1, 1, 0), p(1, 1, 1), p(2, 1, 1), p(2, 1, 0)));
    add(quad(p(1, 1, 1), p(1, 1, 2), p(2, 1, 2), p(2, 1, 1)));
    add(quad(p(2, 1, 0), p(2, 1, 1), p(3, 1, 1), p(3, 1, 0)));
    return mesh;
}

/// A 3 x 3 plate one unit thick with the middle cell cut through: faces with holes.
std::vector<MeshTriangle> plateWithHole()
{
    std::vector<MeshTriangle> mesh;
    const auto add = [&](std::vector<MeshTriangle> more) {
        mesh.insert(mesh.end(), more.begin(), more.end());
    };
    const auto p = [](double x, double y, double z) { return gp_Pnt(x, y, z); };
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            if (i == 1 && j == 1) continue;
            add(quad(p(i, j, 1), p(i + 1, j, 1), p(i + 1, j + 1, 1), p(i, j + 1, 1)));
            add(quad(p(i, j, 0), p(i, j + 1, 0), p(i + 1, j + 1, 0), p(i + 1, j, 0)));
        }
    }
    for (int i = 0; i < 3; ++i) {
        add(quad(p(i, 0, 0), p(i + 1, 0, 0), p(i + 1, 0, 1), p(i, 0, 1)));
        add(quad(p(i, 3, 0), p(i, 3, 1), p(i + 1, 3, 1), p(i + 1, 3, 0)));
        add(quad(p(0, i, 0), p(0, i, 1), p(0, i + 1, 1), p(0, i + 1, 0)));
        add(quad(p(3, i, 0), p(3, i + 1, 0), p(3, i + 1, 1), p(3, i, 1)));
    }
    add(quad(p(1, 1, 0), p(1, 1, 1), p(2, 1, 1), p(2, 1, 0)));
    add(quad(p(1, 2, 0), p(2, 2, 0), p(2, 2, 1), p(1, 2, 1)));
    add(quad(p(1, 1, 0), p(1, 2, 0), p(1, 2, 1), p(1, 1, 1)));
    add(quad(p(2, 1, 0), p(2, 1, 1), p(2, 2, 1), p(2, 2, 0)));
    return mesh;
}

std::vector<MeshTriangle> stlTriangles(const std::string& file)
{
    const Handle(Poly_Triangulation) mesh = RWStl::ReadFile((kSampleData + "/stl/" + file).c_str());
    std::vector<MeshTriangle> triangles;
    for (int i = 1; !mesh.IsNull() && i <= mesh->NbTriangles(); ++i) {
        int a = 0, b = 0, c = 0;
        mesh->Triangle(i).Get(a, b, c);
        triangles.push_back({mesh->Node(a), mesh->Node(b), mesh->Node(c)});
    }
    return triangles;
}

struct MeshCase {
    const char* name;
    std::vector<MeshTriangle> triangles;
};

TEST(MeshToSolid, GivesTheShapeOfTheKernelSequence)
{
    std::vector<MeshTriangle> open = cubeTriangles(10.0);
    open.pop_back();
    std::vector<MeshTriangle> mixed = cubeTriangles(10.0);
    std::swap(mixed[3][1], mixed[3][2]);  // one triangle wound against its neighbours
    std::swap(mixed[8][1], mixed[8][2]);
    const MeshCase cases[] = {
        {"cube", cubeTriangles(10.0)},
        {"cube wound inwards", cubeTriangles(10.0, true)},
        {"cube with a triangle missing", open},
        {"cube with triangles wound the other way", mixed},
        {"stepped block", steppedBlock()},
        {"plate with a hole", plateWithHole()},
        {"occt-misc shape.stl", stlTriangles("shape.stl")},
    };
    for (const MeshCase& mesh : cases) {
        SCOPED_TRACE(mesh.name);
        ASSERT_FALSE(mesh.triangles.empty());
        const Result<TopoDS_Shape> made = meshToSolid(mesh.triangles, 1e-4);
        ASSERT_TRUE(made.ok()) << made.error();
        const ShapeSummary ours = summarize(*made);
        const ShapeSummary kernel = summarize(kernelSewingSequence(mesh.triangles, 1e-4));
        EXPECT_TRUE(ours.valid);
        EXPECT_EQ(ours.solids, kernel.solids);
        EXPECT_EQ(ours.faces, kernel.faces);
        EXPECT_EQ(ours.edges, kernel.edges);
        EXPECT_EQ(ours.vertices, kernel.vertices);
        EXPECT_NEAR(ours.volume, kernel.volume, 1e-6 * std::max(1.0, std::abs(kernel.volume)));
    }
}

TEST(MeshToSolid, FlatSidesBecomeOneFaceAndTheSolidFacesOut)
{
    for (const bool inward : {false, true}) {
        const Result<TopoDS_Shape> cube = meshToSolid(cubeTriangles(10.0, inward), 1e-4);
        ASSERT_TRUE(cube.ok()) << cube.error();
        const ShapeSummary summary = summarize(*cube);
        EXPECT_EQ(summary.solids, 1);
        EXPECT_EQ(summary.faces, 6);
        EXPECT_EQ(summary.edges, 12);
        EXPECT_EQ(summary.vertices, 8);
        EXPECT_NEAR(summary.volume, 1000.0, 1e-9);
    }
}

TEST(MeshToSolid, LeavesOutTrianglesWithoutAPlaneAndFailsWhenNoneIsLeft)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    const MeshTriangle tiny = {gp_Pnt(0, 0, 0), gp_Pnt(1e-10, 0, 0), gp_Pnt(0, 1, 0)};
    const MeshTriangle notANumber = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(nan, 1, 0)};
    const MeshTriangle endless = {gp_Pnt(0, 0, 0), gp_Pnt(infinity, 0, 0), gp_Pnt(0, 1, 0)};
    const MeshTriangle straight = {gp_Pnt(0, 0, 0), gp_Pnt(1, 0, 0), gp_Pnt(2, 0, 0)};
    for (const MeshTriangle& unusable : {tiny, notANumber, endless, straight}) {
        const Result<TopoDS_Shape> none = meshToSolid({unusable, unusable}, 1e-4);
        ASSERT_FALSE(none.ok());
        EXPECT_EQ(none.error(), "There are no usable triangles.");

        std::vector<MeshTriangle> cube = cubeTriangles(10.0);
        cube.push_back(unusable);
        const Result<TopoDS_Shape> solid = meshToSolid(cube, 1e-4);
        ASSERT_TRUE(solid.ok()) << solid.error();
        EXPECT_NEAR(summarize(*solid).volume, 1000.0, 1e-9);
    }
}

TEST(MeshToSolid, CornersWithinTheToleranceAreOneVertex)
{
    std::vector<MeshTriangle> cube = cubeTriangles(10.0);
    cube[5][1].SetX(cube[5][1].X() + 5e-5);  // a crack narrower than the tolerance
    const Result<TopoDS_Shape> welded = meshToSolid(cube, 1e-4);
    ASSERT_TRUE(welded.ok());
    EXPECT_EQ(summarize(*welded).solids, 1);
    const Result<TopoDS_Shape> cracked = meshToSolid(cube, 1e-6);
    ASSERT_TRUE(cracked.ok());
    EXPECT_EQ(summarize(*cracked).solids, 0);
}

TEST(MeshToSolid, TakesTheFirstClosedPartAsTheSolid)
{
    std::vector<MeshTriangle> mesh = {{gp_Pnt(50, 0, 0), gp_Pnt(51, 0, 0), gp_Pnt(50, 1, 0)}};
    const std::vector<MeshTriangle> small = cubeTriangles(2.0);
    mesh.insert(mesh.end(), small.begin(), small.end());
    for (MeshTriangle triangle : cubeTriangles(10.0)) {
        for (gp_Pnt& corner : triangle) corner.SetZ(corner.Z() + 20.0);
        mesh.push_back(triangle);
    }
    const Result<TopoDS_Shape> solid = meshToSolid(mesh, 1e-4);
    ASSERT_TRUE(solid.ok());
    const ShapeSummary summary = summarize(*solid);
    EXPECT_EQ(summary.solids, 1);
    EXPECT_NEAR(summary.volume, 8.0, 1e-9);
}

TEST(MeshToSolid, RepeatedTrianglesAreOneAndCostNoMore)
{
    // Each triangle of a cube 2,000 times over, from each corner in turn (the way a file of copied facets
    // holds them): once every edge was shared by thousands and the import ran past half a minute.
    std::vector<MeshTriangle> repeated;
    for (int copy = 0; copy < 2000; ++copy) {
        for (MeshTriangle triangle : cubeTriangles(10.0)) {
            std::rotate(triangle.begin(), triangle.begin() + copy % 3, triangle.end());
            repeated.push_back(triangle);
        }
    }
    const Result<TopoDS_Shape> cube = meshToSolid(repeated, 1e-4, std::chrono::seconds(5));
    ASSERT_TRUE(cube.ok()) << cube.error();
    const ShapeSummary summary = summarize(*cube);
    EXPECT_EQ(summary.solids, 1);
    EXPECT_EQ(summary.faces, 6);
    EXPECT_NEAR(summary.volume, 1000.0, 1e-9);
}

TEST(MeshToSolid, FailsPastItsTimeLimit)
{
    const Result<TopoDS_Shape> late = meshToSolid(stlTriangles("sh1.stl"), 1e-4, std::chrono::nanoseconds(0));
    ASSERT_FALSE(late.ok());
    EXPECT_EQ(late.error(),
              "Making a solid of the mesh took too long (more than 0 s); reduce the mesh first.");
}

}  // namespace
}  // namespace cad::test
