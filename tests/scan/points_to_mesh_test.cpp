// Points to mesh: the grid queries, the spacing and normal estimates, and meshes made from sphere
// clouds: closed, outward, near the points, and the same far from the origin.
#include <gtest/gtest.h>

#include <cmath>

#include "core/scan/points_to_mesh.h"
#include "core/scan/repair.h"
#include "core/scan/vec3.h"
#include "tests/scan/repair_fixtures.h"

namespace cad::test {
namespace {

TEST(PointGrid, FindsNeighboursWithinItsCells)
{
    std::vector<scan::Point3f> points{{0, 0, 0}, {1, 0, 0}, {0, 2, 0}, {0, 0, 0.5f}, {9, 9, 9}};
    const scan::PointGrid grid(points, 2.0);
    EXPECT_EQ(grid.nearest({0, 0, 0}, 2, 0), (std::vector<std::uint32_t>{3, 1}));
    EXPECT_EQ(grid.nearest({0, 0, 0}, 9, 0), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(grid.withinRadius({0, 0, 0}, 0.75, 99).size(), 2u);

    // Points 2^21 cells apart never share a cell; NaN and huge values land in the end cells.
    const float far = 2097152.0f * 2.0f;
    std::vector<scan::Point3f> apart{
        {0, 0, 0}, {far, 0, 0}, {0, far, 0}, {std::nanf(""), 0, 0}, {3e38f, 0, 0}};
    const scan::PointGrid wide(apart, 2.0);
    EXPECT_TRUE(wide.nearest({0, 0, 0}, 5, 0).empty());
    EXPECT_TRUE(wide.nearest({3e38, 0, 0}, 5, 4).empty());
}

TEST(PointsToMesh, EstimatesSpacingAndOutwardNormals)
{
    scan::Mesh cloud = sphereCloud(5000, 10.0);
    const double spacing = scan::pointSpacing(cloud);
    EXPECT_GT(spacing, 0.2);
    EXPECT_LT(spacing, 0.6);
    scan::estimateNormals(cloud, 12);
    ASSERT_EQ(cloud.normals.size(), cloud.vertices.size());
    for (std::size_t i = 0; i < cloud.vertices.size(); ++i) {
        const scan::Vec3 radial = scan::unitOrZero(scan::toDouble(cloud.vertices[i]));
        EXPECT_GT(scan::dot(radial, scan::toDouble(cloud.normals[i])), 0.9) << i;
    }
    // Given normals are kept as they are.
    scan::Mesh given = cloud;
    for (scan::Point3f& n : given.normals) n = {-n[0], -n[1], -n[2]};
    const std::vector<scan::Point3f> reversed = given.normals;
    scan::estimateNormals(given, 12);
    EXPECT_EQ(given.normals, reversed);
}

/// Checks the mesh of `cloud` at lattice spacing h: closed, outward and near the points.
void expectClosedOutwardNear(const scan::Mesh& cloud, const scan::Mesh& mesh, double h)
{
    EXPECT_TRUE(scan::boundaryLoops(mesh).empty());
    EXPECT_GT(signedVolume(mesh), 0.0);
    const scan::PointGrid grid(cloud.vertices, 1.5 * h);
    std::size_t far = 0;
    for (const scan::Point3f& v : mesh.vertices) {
        if (grid.withinRadius(scan::toDouble(v), 1.5 * h, 0xFFFFFFFFu).empty()) ++far;
    }
    EXPECT_EQ(far, 0u);
}

TEST(PointsToMesh, MeshesASphereCloudClosedAndOutward)
{
    const scan::Mesh cloud = sphereCloud(50000, 40.0);
    Result<scan::Mesh> mesh = scan::meshPoints(cloud, 0.0);
    ASSERT_TRUE(mesh.ok()) << mesh.error();
    const double h = 1.5 * scan::pointSpacing(cloud);
    expectClosedOutwardNear(cloud, *mesh, h);
    const double sphere = 4.0 / 3.0 * 3.141592653589793 * 40.0 * 40.0 * 40.0;
    EXPECT_NEAR(signedVolume(*mesh), sphere, 0.03 * sphere);

    // Normals given the other way round make it face in.
    scan::Mesh inward = cloud;
    for (const scan::Point3f& p : cloud.vertices) {
        const scan::Vec3 n = scan::unitOrZero(scan::toDouble(p));
        inward.normals.push_back(
            {static_cast<float>(-n[0]), static_cast<float>(-n[1]), static_cast<float>(-n[2])});
    }
    Result<scan::Mesh> turned = scan::meshPoints(inward, 0.0);
    ASSERT_TRUE(turned.ok());
    EXPECT_LT(signedVolume(*turned), 0.0);
}

TEST(PointsToMesh, GivesTheSameSurfaceFarFromTheOrigin)
{
    // Coordinates on a 1/4 mm grid, so they stay exact in float 2^21 lattice steps away.
    scan::Mesh cloud = sphereCloud(4000, 12.0);
    for (scan::Point3f& p : cloud.vertices) {
        for (float& c : p) c = std::round(c * 4.0f) / 4.0f;
    }
    const double h = 1.0;
    Result<scan::Mesh> near = scan::meshPoints(cloud, h);
    ASSERT_TRUE(near.ok()) << near.error();
    scan::Mesh moved = cloud;
    const float shift = static_cast<float>(2097152.0 * h);
    for (scan::Point3f& p : moved.vertices) {
        p[0] += shift;
        p[2] += shift;
    }
    Result<scan::Mesh> far = scan::meshPoints(moved, h);
    ASSERT_TRUE(far.ok()) << far.error();
    EXPECT_TRUE(scan::boundaryLoops(*near).empty());
    EXPECT_EQ(far->triangles.size(), near->triangles.size());
    EXPECT_TRUE(scan::boundaryLoops(*far).empty());
}

TEST(PointsToMesh, RefusesTooFewPointsAndTooFineADetail)
{
    scan::Mesh nine = sphereCloud(9, 1.0);
    EXPECT_EQ(scan::meshPoints(nine, 0.0).error(), "Too few points to make a mesh from.");
    EXPECT_EQ(scan::meshPoints(sphereCloud(10, 1.0), 0.0).error() == "Too few points to make a mesh from.",
              false);
    EXPECT_EQ(scan::meshPoints(sphereCloud(1000, 1000.0), 0.01).error(),
              "That detail is too fine for a cloud this size; choose a larger size.");
}

}  // namespace
}  // namespace cad::test
