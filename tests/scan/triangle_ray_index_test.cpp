// Tests of the triangle ray index: the cases of the nearest-triangle pick, and random rays through
// random triangle soups checked against trying every triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "core/scan/primitive_fit.h"
#include "core/scan/triangle_ray_index.h"

namespace cad::scan {
namespace {

TEST(TriangleRayIndex, NearestHitInFrontLowerIndexOnTies)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {4, 0, 0}, {0, 4, 0},   // 0: z = 0
                     {0, 0, 2}, {4, 0, 2}, {0, 4, 2}};  // 1 and 2: z = 2, the same corners
    mesh.triangles = {{0, 1, 2}, {3, 4, 5}, {3, 4, 5}};
    const TriangleRayIndex index(mesh);
    const auto hit = index.pick({1, 1, 0}, {0, 0, 1});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first, 1u);
    EXPECT_DOUBLE_EQ(hit->second, 2.0);
    const auto below = index.pick({1, 1, -1}, {0, 0, 2});
    ASSERT_TRUE(below);
    EXPECT_EQ(below->first, 0u);
    EXPECT_DOUBLE_EQ(below->second, 0.5);
    EXPECT_FALSE(index.pick({1, 1, 3}, {0, 0, 1}));   // everything behind
    EXPECT_FALSE(index.pick({1, 1, -1}, {0, 0, 0}));  // no direction
    EXPECT_FALSE(index.pick({-1, 1, 0}, {1, 0, 0}));  // in the plane of triangle 0
    EXPECT_FALSE(TriangleRayIndex(Mesh{}).pick({0, 0, 0}, {0, 0, 1}));
}

/// A soup of triangles of many sizes, with repeated triangles (ties), triangles sharing a plane
/// with the axis-aligned rays, a degenerate one and one with a corner at infinity.
Mesh soup(std::mt19937& random, int count)
{
    std::uniform_real_distribution<float> where(-50.0f, 50.0f);
    std::uniform_real_distribution<float> size(0.01f, 20.0f);
    Mesh mesh;
    for (int i = 0; i < count; ++i) {
        const Point3f a{where(random), where(random), where(random)};
        const float s = size(random);
        const auto corner = [&] {
            return Point3f{a[0] + s * (where(random) / 50.0f), a[1] + s * (where(random) / 50.0f),
                           i % 7 == 0 ? a[2] : a[2] + s * (where(random) / 50.0f)};
        };
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        mesh.vertices.push_back(a);
        mesh.vertices.push_back(corner());
        mesh.vertices.push_back(corner());
        mesh.triangles.push_back({first, first + 1, first + 2});
        if (i % 50 == 0) mesh.triangles.push_back({first, first + 1, first + 2});
    }
    const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({0, 0, 0});
    mesh.vertices.push_back({1, 1, 1});
    mesh.vertices.push_back({std::numeric_limits<float>::infinity(), 0, 0});
    mesh.triangles.push_back({first, first + 1, first + 1});
    mesh.triangles.push_back({first, first + 1, first + 2});
    return mesh;
}

TEST(TriangleRayIndex, AnswersAsTryingEveryTriangle)
{
    std::mt19937 random(84);
    std::uniform_real_distribution<double> where(-70.0, 70.0);
    std::uniform_real_distribution<double> turn(-1.0, 1.0);
    for (const int count : {1, 3, 5, 40, 3000}) {
        const Mesh mesh = soup(random, count);
        const TriangleRayIndex index(mesh);
        EXPECT_EQ(index.size(), mesh.triangles.size() - 1) << "all but the one at infinity";
        int hits = 0;
        for (int ray = 0; ray < 2000; ++ray) {
            const Vec3 origin{where(random), where(random), where(random)};
            Vec3 direction{turn(random), turn(random), turn(random)};
            // Every fourth ray runs along an axis: the boxes' slabs see zero components.
            if (ray % 4 == 0) direction = {0.0, 0.0, ray % 8 == 0 ? 3.0 : -0.5};
            if (ray % 4 == 1) direction[ray % 3] = 0.0;
            const auto expected = pickTriangle(mesh, origin, direction);
            const auto actual = index.pick(origin, direction);
            ASSERT_EQ(actual.has_value(), expected.has_value()) << count << " triangles, ray " << ray;
            if (expected) {
                ++hits;
                EXPECT_EQ(actual->first, expected->first) << count << " triangles, ray " << ray;
                EXPECT_EQ(actual->second, expected->second) << count << " triangles, ray " << ray;
            }
        }
        if (count == 3000) {
            EXPECT_GT(hits, 100) << "the rays meet the soup";
        }
    }
}

}  // namespace
}  // namespace cad::scan
