// The repair steps on small meshes that show each rule: the summary's sentences, smoothing that
// keeps borders and area, facing, holes found and filled, cleaning, decimation against Open3D's
// distances, refinement and flat caps with openings.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "core/scan/adjacency.h"
#include "core/scan/repair.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/repair_fixtures.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/plain_number.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

using scan::RepairSummary;

TEST(RepairSummary, SaysTheCountsInWords)
{
    const struct {
        RepairSummary summary;
        const char* sentence;
    } cases[] = {
        {{12, 3, 0, 0, 0}, "12 triangles removed, 3 points removed."},
        {{1, 0, 0, 0, 0}, "1 triangles removed."},
        {{0, 0, 40, 1, 2}, "1 hole filled, 40 triangles added, 2 holes left open."},
        {{0, 0, 0, 0, 1}, "1 hole left open."},
        {{0, 0, 0, 0, 0}, "Nothing to change."},
        {{0, 0, 3, 2, 0}, "2 holes filled, 3 triangles added."},
    };
    for (const auto& c : cases) EXPECT_EQ(c.summary.text(), c.sentence);
}

/// A 20 x 20 grid over a 10 mm square at z = 0 with interior vertices moved by noise in z.
scan::Mesh noisyGrid()
{
    std::mt19937 random(7);
    std::normal_distribution<double> noise(0.0, 0.05);
    scan::Mesh grid = gridMesh(20, 20, [](double u, double v) {
        return scan::Vec3{10.0 * u, 10.0 * v, 0.0};
    });
    for (scan::Point3f& p : grid.vertices) {
        if (p[0] > 0.0f && p[0] < 10.0f && p[1] > 0.0f && p[1] < 10.0f)
            p[2] = static_cast<float>(noise(random));
    }
    grid.computeNormals();
    return grid;
}

double rmsHeight(const scan::Mesh& mesh)
{
    double sum = 0.0;
    for (const scan::Point3f& p : mesh.vertices) sum += double{p[2]} * p[2];
    return std::sqrt(sum / static_cast<double>(mesh.vertices.size()));
}

TEST(Smoothing, FlattensNoiseKeepingBordersAndArea)
{
    // Neighbours average only within 35 degrees of a vertex's normal. The maths library's cosine
    // may be a unit in the last place off (1.1e-16 here) and the angle's rounding moves it by
    // half of one more: two units apart at most.
    EXPECT_EQ(scan::kSmoothingCosine, 0.8191520442889918);
    EXPECT_NEAR(std::cos(35.0 * std::numbers::pi / 180.0), scan::kSmoothingCosine, 2.3e-16);

    const scan::Mesh before = noisyGrid();
    scan::Mesh smoothed = before;
    smoothed.smooth(3, 0.5);
    for (std::size_t v = 0; v < before.vertices.size(); ++v) {
        const scan::Point3f& p = before.vertices[v];
        if (p[0] == 0.0f || p[0] == 10.0f || p[1] == 0.0f || p[1] == 10.0f) {
            EXPECT_EQ(smoothed.vertices[v], p) << v;
        }
    }
    EXPECT_LT(rmsHeight(smoothed), 0.5 * rmsHeight(before));
    EXPECT_NEAR(smoothed.area(), 100.0, 0.5);
    // Iterations of 0 or a point cloud change nothing.
    scan::Mesh untouched = before;
    untouched.smooth(0, 0.5);
    EXPECT_EQ(untouched.vertices, before.vertices);
}

TEST(Smoothing, KeepsACubesEdgesSharp)
{
    // Vertices may slide within a face, but edges and faces stay where they were: each coordinate
    // on a side of the box stays on it.
    scan::Mesh box = boxMesh({0, 0, 0}, {10, 10, 10}, 5);
    const scan::Mesh before = box;
    box.smooth(5, 1.0);
    for (std::size_t v = 0; v < box.vertices.size(); ++v) {
        for (int k = 0; k < 3; ++k) {
            const float c = before.vertices[v][k];
            if (c == 0.0f || c == 10.0f) {
                EXPECT_NEAR(box.vertices[v][k], c, 1e-5) << v;
            }
        }
    }
    EXPECT_NEAR(box.area(), 600.0, 1e-3);
}

TEST(Facing, TurnsPiecesOutAndFlipsExactly)
{
    const scan::Mesh sphere = uvSphere({1, 2, 3}, 10.0, 24, 12);
    ASSERT_GT(signedVolume(sphere), 0.0);

    scan::Mesh inward = sphere;
    inward.flipNormals();
    EXPECT_LT(signedVolume(inward), 0.0);
    inward.flipNormals();
    EXPECT_EQ(inward.triangles, sphere.triangles);
    EXPECT_EQ(inward.normals, sphere.normals);

    inward.flipNormals();
    EXPECT_EQ(scan::fixNormals(inward).text(), "Nothing to change.");
    EXPECT_EQ(inward.triangles.size(), sphere.triangles.size());
    EXPECT_NEAR(signedVolume(inward), signedVolume(sphere), 1e-6 * signedVolume(sphere));

    // Every other triangle wound the wrong way: made consistent, then turned out.
    scan::Mesh mixed = sphere;
    for (std::size_t t = 0; t < mixed.triangles.size(); t += 2)
        std::swap(mixed.triangles[t][1], mixed.triangles[t][2]);
    scan::fixNormals(mixed);
    EXPECT_NEAR(signedVolume(mixed), signedVolume(sphere), 1e-6 * signedVolume(sphere));
    EXPECT_TRUE(scan::boundaryLoops(mixed).empty());

    // A flat square facing down has no volume and is left as it is.
    scan::Mesh square;
    square.vertices = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    square.triangles = {{0, 2, 1}, {0, 3, 2}};
    scan::fixNormals(square);
    EXPECT_EQ(square.triangles, (std::vector<scan::Triangle>{{0, 2, 1}, {0, 3, 2}}));
}

/// The closed 10 mm cube of 12 triangles without its last triangle.
scan::Mesh cubeMissingATriangle()
{
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    cube.triangles.pop_back();
    return cube;
}

TEST(Holes, AreFoundInWindingOrderAndFilledAgainstIt)
{
    EXPECT_TRUE(scan::boundaryLoops(boxMesh({0, 0, 0}, {1, 1, 1}, 2)).empty());
    EXPECT_TRUE(scan::boundaryLoops(sphereCloud(20, 1.0)).empty());

    scan::Mesh single;
    single.vertices = {{0, 0, 0}, {3, 0, 0}, {0, 4, 0}};
    single.triangles = {{0, 1, 2}};
    const auto loops = scan::boundaryLoops(single);
    ASSERT_EQ(loops.size(), 1u);
    EXPECT_EQ(loops[0], (std::vector<std::uint32_t>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(single.loopSpan(loops[0]), 5.0);

    scan::Mesh cube = cubeMissingATriangle();
    const scan::Triangle missing = boxMesh({0, 0, 0}, {10, 10, 10}, 1).triangles.back();
    const RepairSummary filled = scan::fillHolesCurved(cube, 0.0, nullptr);
    EXPECT_EQ(filled.text(), "1 hole filled, 1 triangles added.");
    EXPECT_TRUE(scan::boundaryLoops(cube).empty());
    const scan::Triangle added = cube.triangles.back();
    // The same corners wound the same way as the triangle that was taken out.
    const scan::Triangle turns[3] = {
        missing, {missing[1], missing[2], missing[0]}, {missing[2], missing[0], missing[1]}};
    EXPECT_TRUE(added == turns[0] || added == turns[1] || added == turns[2]);
    EXPECT_NEAR(signedVolume(cube), 1000.0, 1e-3);
    EXPECT_EQ(scan::fillHolesCurved(cube, 0.0, nullptr).text(), "Nothing to change.");
}

/// A sphere with the caps above and below a latitude cut away and a few triangles taken out
/// elsewhere, giving holes of different sizes.
scan::Mesh sphereWithHoles(int around, int rings, std::size_t& holeCount)
{
    scan::Mesh sphere = uvSphere({0, 0, 0}, 20.0, around, rings);
    std::vector<std::uint8_t> flags(sphere.triangles.size(), 0);
    for (std::size_t t = 0; t < sphere.triangles.size(); ++t) {
        const scan::Vec3 c = sphere.triangleCentroid(t);
        if (c[2] > 17.0) flags[t] = 1;
    }
    for (std::size_t t = 0; t < sphere.triangles.size(); ++t) {
        if (std::abs(sphere.triangleCentroid(t)[2]) < 2.0 && sphere.triangleCentroid(t)[0] > 15.0) {
            flags[t] = 1;
            break;
        }
    }
    RepairSummary ignored;
    sphere.removeTriangles(flags, ignored);
    holeCount = scan::boundaryLoops(sphere).size();
    return sphere;
}

TEST(Holes, FillsListedHolesOrThoseUpToASpan)
{
    std::size_t holes = 0;
    const scan::Mesh open = sphereWithHoles(48, 24, holes);
    ASSERT_EQ(holes, 2u);
    const auto loops = scan::boundaryLoops(open);
    const double small = std::min(open.loopSpan(loops[0]), open.loopSpan(loops[1]));
    const double large = std::max(open.loopSpan(loops[0]), open.loopSpan(loops[1]));

    scan::Mesh bySpan = open;
    RepairSummary summary = scan::fillHolesCurved(bySpan, small, nullptr);
    EXPECT_EQ(summary.holesFilled, 1u);
    EXPECT_EQ(summary.holesLeftOpen, 1u);
    const auto left = scan::boundaryLoops(bySpan);
    ASSERT_EQ(left.size(), 1u);
    EXPECT_DOUBLE_EQ(bySpan.loopSpan(left[0]), large);

    // Listed holes are filled whatever their size; numbers past the last and repeats do nothing.
    scan::Mesh listed = open;
    const std::vector<std::uint64_t> numbers{1, 1, 9};
    summary = scan::fillHolesCurved(listed, 0.001, &numbers);
    EXPECT_EQ(summary.holesFilled, 1u);
    EXPECT_EQ(summary.holesLeftOpen, 1u);

    // The big cap: a patch of triangles about the scan's size, faired into a dome, border kept.
    scan::Mesh all = open;
    summary = scan::fillHolesCurved(all, large, nullptr);
    EXPECT_EQ(summary.holesFilled, 2u);
    EXPECT_TRUE(scan::boundaryLoops(all).empty());
    EXPECT_GT(summary.trianglesAdded, loops[0].size() + loops[1].size());
    for (std::size_t v = 0; v < open.vertices.size(); ++v) EXPECT_EQ(all.vertices[v], open.vertices[v]);
    for (std::size_t v = open.vertices.size(); v < all.vertices.size(); ++v) {
        EXPECT_GT(all.vertices[v][2], 16.0f);
    }
    EXPECT_GT(signedVolume(all), 0.9 * signedVolume(uvSphere({0, 0, 0}, 20.0, 48, 24)));
}

TEST(Holes, FansAHoleOfMoreThan300Vertices)
{
    for (const int around : {300, 301}) {
        scan::Mesh tube = gridMesh(around, 2, [](double u, double v) {
            const double a = 2.0 * std::numbers::pi * u;
            return scan::Vec3{50.0 * std::cos(a), 50.0 * std::sin(a), 5.0 * v};
        });
        tube.weldVertices(1e-4);
        ASSERT_EQ(scan::boundaryLoops(tube).size(), 2u);
        const std::size_t vertices = tube.vertices.size();
        const std::vector<std::uint64_t> first{0};
        scan::Mesh filled = tube;
        const RepairSummary summary = scan::fillHolesCurved(filled, 0.0, &first);
        EXPECT_EQ(summary.holesFilled, 1u);
        EXPECT_EQ(scan::boundaryLoops(filled).size(), 1u);
        // Only a fan over 300 vertices starts from a centre vertex; both are split finer after.
        if (around == 301) {
            EXPECT_GT(filled.vertices.size(), vertices);
        }
        EXPECT_GT(summary.trianglesAdded, static_cast<std::uint64_t>(around));
    }
}

TEST(Cleaning, RemovesEmptyRepeatedAndOverloadingTriangles)
{
    scan::Mesh mesh = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    const scan::Triangle first = mesh.triangles[0];
    mesh.triangles.push_back({first[2], first[0], first[1]});  // repeated, other order
    mesh.triangles.push_back({first[0], first[0], first[1]});  // empty
    mesh.vertices.push_back({5, 5, 20});
    mesh.triangles.push_back({first[0], first[1], 8});  // a third triangle on an edge
    EXPECT_EQ(scan::removeDefects(mesh).text(), "3 triangles removed, 1 points removed.");
    EXPECT_EQ(mesh.triangles, boxMesh({0, 0, 0}, {10, 10, 10}, 1).triangles);
    EXPECT_EQ(scan::removeDefects(mesh).text(), "Nothing to change.");

    // Every triangle empty: a point cloud keeps all its vertices.
    scan::Mesh flat;
    flat.vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
    flat.triangles = {{0, 1, 2}};
    EXPECT_EQ(scan::removeDefects(flat).text(), "1 triangles removed.");
    EXPECT_EQ(flat.vertices.size(), 3u);
}

TEST(Cleaning, RemovesPiecesBelowTheShareOfTheLargest)
{
    // One piece of 1000 triangles and one of 40.
    scan::Mesh big = gridMesh(25, 20, [](double u, double v) { return scan::Vec3{25 * u, 20 * v, 0}; });
    const scan::Mesh small = gridMesh(5, 4, [](double u, double v) {
        return scan::Vec3{50 + 5 * u, 4 * v, 0};
    });
    const auto offset = static_cast<std::uint32_t>(big.vertices.size());
    big.vertices.insert(big.vertices.end(), small.vertices.begin(), small.vertices.end());
    for (scan::Triangle t : small.triangles)
        big.triangles.push_back({t[0] + offset, t[1] + offset, t[2] + offset});
    ASSERT_EQ(big.triangles.size(), 1040u);
    scan::Mesh kept = big;
    EXPECT_EQ(scan::removeSmallPieces(kept, 0.04).text(), "Nothing to change.");
    EXPECT_EQ(scan::removeSmallPieces(big, 0.05).text(), "40 triangles removed, 30 points removed.");
    // The whole share (the command's largest) keeps the largest piece.
    EXPECT_EQ(scan::removeSmallPieces(kept, 1.0).trianglesRemoved, 40u);
    EXPECT_EQ(kept.triangles.size(), 1000u);
}

TEST(Cleaning, OutliersLeaveEveryPointATriangleUses)
{
    // A cloud: nine points close together and one far off; a point with exactly 3 others within
    // the radius goes, with 4 it stays.
    scan::Mesh cloud;
    for (int i = 0; i < 9; ++i)
        cloud.vertices.push_back({static_cast<float>(i % 3), static_cast<float>(i / 3), 0});
    cloud.vertices.push_back({100, 100, 100});
    scan::Mesh few = cloud;
    few.vertices.pop_back();
    EXPECT_EQ(scan::removeOutliers(few, 1.0).text(), "Nothing to change.");
    EXPECT_EQ(scan::removeOutliers(cloud, 1.5).text(), "5 points removed.");  // corners and the far one
    EXPECT_EQ(cloud.vertices.size(), 5u);

    // On a mesh, points far from others but used by triangles stay, and the triangles stay whole.
    scan::Mesh mesh = uvSphere({0, 0, 0}, 10.0, 8, 6);
    mesh.vertices.push_back({500, 500, 500});
    const scan::Mesh before = mesh;
    const RepairSummary summary = scan::removeOutliers(mesh, 0.01);
    EXPECT_EQ(summary.pointsRemoved, 1u);
    EXPECT_EQ(mesh.triangles, before.triangles);
    EXPECT_EQ(mesh.vertices.size(), before.vertices.size() - 1);
    EXPECT_EQ(scan::removeOutliers(mesh, 0.01).text(), "Nothing to change.");
}

TEST(Thinning, KeepsOnePointPerCubeWhateverTheCoordinates)
{
    scan::Mesh cloud;
    for (int i = 0; i < 1000; ++i)
        cloud.vertices.push_back({0.001f * static_cast<float>(i % 10), 0.0f, 0.0f});
    EXPECT_EQ(scan::thinPoints(cloud, 0.0).pointsRemoved, 0u);
    EXPECT_EQ(scan::thinPoints(cloud, 1.0).pointsRemoved, 999u);
    // Far-off, huge and not-a-number coordinates saturate into the end cells, never overflow.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    scan::Mesh odd;
    odd.vertices = {
        {3e38f, 3e38f, 3e38f}, {-3e38f, 0, 0}, {nan, nan, nan}, {nan, 0, 0}, {3e38f, 3e38f, 3e38f}};
    // The repeat of the first point goes, and (-3e38, 0, 0) shares the lowest x cell with (NaN, 0, 0).
    EXPECT_EQ(scan::thinPoints(odd, 1e-30).pointsRemoved, 2u);
}

TEST(Refinement, SplitsLongestEdgesOnBothTriangles)
{
    scan::Mesh triangle;
    triangle.vertices = {{0, 0, 0}, {3, 0, 0}, {3, 4, 0}};
    triangle.triangles = {{0, 1, 2}};
    scan::Mesh once = triangle;
    EXPECT_EQ(scan::refine(once, 100.0, 0).trianglesAdded, 0u);
    EXPECT_EQ(once.normals.size(), 3u);
    scan::refine(triangle, 2.0, 0);
    for (std::size_t t = 0; t < triangle.triangles.size(); ++t) {
        const scan::Triangle& tri = triangle.triangles[t];
        for (int e = 0; e < 3; ++e) {
            EXPECT_LE(scan::length(scan::minus(scan::toDouble(triangle.vertices[tri[e]]),
                                               scan::toDouble(triangle.vertices[tri[(e + 1) % 3]]))),
                      2.0 + 1e-6);
        }
    }
    EXPECT_NEAR(triangle.area(), 6.0, 1e-5);
    EXPECT_EQ(scan::boundaryLoops(triangle).size(), 1u);

    // Refining from the last triangle of a closed cube splits its neighbour too: still closed.
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    const RepairSummary summary = scan::refine(cube, 5.0, 11);
    EXPECT_GT(summary.trianglesAdded, 0u);
    EXPECT_TRUE(scan::boundaryLoops(cube).empty());
    EXPECT_NEAR(signedVolume(cube), 1000.0, 1e-3);
}

TEST(Decimation, HalvesAClosedSphereCloseToIt)
{
    const scan::Mesh sphere = uvSphere({0, 0, 0}, 50.0, 100, 101);
    ASSERT_EQ(sphere.triangles.size(), 20000u);
    scan::Mesh reduced = sphere;
    const RepairSummary summary = scan::decimate(reduced, 10000);
    EXPECT_GE(reduced.triangles.size(), 9999u);
    EXPECT_LE(reduced.triangles.size(), 10000u);
    EXPECT_EQ(summary.trianglesRemoved, 20000u - reduced.triangles.size());
    EXPECT_TRUE(scan::boundaryLoops(reduced).empty());
    for (std::size_t t = 0; t < reduced.triangles.size(); ++t) {
        EXPECT_GT(scan::dot(reduced.triangleNormal(t), reduced.triangleCentroid(t)), 0.0) << t;
    }
    ScratchFolder folder;
    const std::string original = folder.write("sphere.stl", stlBytes(sphere));
    const std::string halved = folder.write("halved.stl", stlBytes(reduced));
    const ToolRun open3d = runPython(folder.path(), R"(
import sys
import numpy as np
import open3d as o3d
def far(a, b):
    scene = o3d.t.geometry.RaycastingScene()
    scene.add_triangles(o3d.t.geometry.TriangleMesh.from_legacy(b))
    points = np.concatenate([np.asarray(a.vertices), np.asarray(a.sample_points_uniformly(20000).points)])
    return scene.compute_distance(o3d.core.Tensor(points.astype(np.float32))).numpy().max()
a = o3d.io.read_triangle_mesh(sys.argv[1])
b = o3d.io.read_triangle_mesh(sys.argv[2])
print(max(far(a, b), far(b, a)))
)",
                                     {original, halved});
    ASSERT_EQ(open3d.status, 0) << open3d.output;
    EXPECT_LT(cad::test::plainNumber(open3d.output), 0.005 * 50.0) << open3d.output;

    // Nothing below 4, at or above the count, or on a cloud.
    for (const std::uint64_t target : {3u, 20000u, 30000u}) {
        scan::Mesh same = sphere;
        EXPECT_EQ(scan::decimate(same, target).text(), "Nothing to change.");
        EXPECT_EQ(same.triangles, sphere.triangles);
    }
}

TEST(Decimation, KeepsACubeFromFoldingOrJoiningFaces)
{
    scan::Mesh cube = boxMesh({0, 0, 0}, {10, 10, 10}, 1);
    scan::decimate(cube, 4);
    EXPECT_TRUE(scan::boundaryLoops(cube).empty());
    EXPECT_GE(cube.triangles.size(), 4u);
    EXPECT_GT(signedVolume(cube), 0.0);
}

TEST(FlatCaps, PolygonTools)
{
    const scan::PositionMap square{{0, {0, 0}}, {1, {4, 0}}, {2, {4, 4}}, {3, {0, 4}},
                                   {4, {1, 1}}, {5, {1, 3}}, {6, {3, 3}}, {7, {3, 1}}};
    EXPECT_DOUBLE_EQ(scan::polygonArea({0, 1, 2, 3}, square), 16.0);
    EXPECT_DOUBLE_EQ(scan::polygonArea({4, 5, 6, 7}, square), -4.0);
    EXPECT_TRUE(scan::pointInPolygon(2, 2, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_FALSE(scan::pointInPolygon(5, 2, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}));
    EXPECT_FALSE(scan::pointInPolygon(0, 0, {}));

    const std::vector<scan::Triangle> ring = scan::triangulatePolygon({0, 1, 2, 3}, {{4, 5, 6, 7}}, square);
    double area = 0.0;
    for (const scan::Triangle& t : ring) {
        const auto& a = square.at(t[0]);
        const auto& b = square.at(t[1]);
        const auto& c = square.at(t[2]);
        const double signedArea = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
        EXPECT_GT(signedArea, 0.0);
        area += signedArea;
    }
    EXPECT_DOUBLE_EQ(area, 12.0);
    EXPECT_EQ(ring.size(), 8u);
}

TEST(FlatCaps, ClipsAnOutlineWithOpeningsOnTheRaysLine)
{
    // A 40 x 30 outline with its sides divided, two round openings centred on one line: the
    // triangles cover the outline less the openings once, none turned over.
    scan::PositionMap at;
    std::vector<std::uint32_t> outline;
    std::uint32_t next = 0;
    const auto add = [&](double u, double v) {
        at[next] = {u, v};
        return next++;
    };
    for (int i = 0; i < 8; ++i) outline.push_back(add(5.0 * i, 0));
    for (int i = 0; i < 6; ++i) outline.push_back(add(40, 5.0 * i));
    for (int i = 8; i > 0; --i) outline.push_back(add(5.0 * i, 30));
    for (int i = 6; i > 0; --i) outline.push_back(add(0, 5.0 * i));
    std::vector<std::vector<std::uint32_t>> openings;
    for (const double x : {12.0, 28.0}) {
        std::vector<std::uint32_t> circle;
        for (int k = 0; k < 24; ++k) {
            const double a = -2.0 * std::numbers::pi * k / 24.0;
            circle.push_back(add(x + 4.0 * std::cos(a), 15.0 + 4.0 * std::sin(a)));
        }
        openings.push_back(circle);
    }
    const std::vector<scan::Triangle> cap = scan::triangulatePolygon(outline, openings, at);
    double signedSum = 0.0;
    double absSum = 0.0;
    for (const scan::Triangle& t : cap) {
        const auto& a = at.at(t[0]);
        const auto& b = at.at(t[1]);
        const auto& c = at.at(t[2]);
        const double area = 0.5 * ((b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]));
        signedSum += area;
        absSum += std::abs(area);
    }
    const double expected = 1200.0 + 2.0 * (scan::polygonArea(openings[0], at));
    EXPECT_NEAR(signedSum, expected, 1e-9);
    EXPECT_NEAR(absSum, expected, 1e-9);
}

TEST(FlatCaps, CloseAPlateBottomRoundItsThroughHoles)
{
    scan::Mesh plate = drilledPlateOpenBelow();
    ASSERT_EQ(scan::boundaryLoops(plate).size(), 3u);
    ASSERT_LT(plate.triangles.size(), 2000u);
    const std::size_t vertices = plate.vertices.size();
    const RepairSummary summary = scan::fillHolesFlat(plate, {0, 1, 2, 2});
    EXPECT_EQ(summary.holesFilled, 1u);
    EXPECT_EQ(summary.holesLeftOpen, 2u);
    EXPECT_TRUE(scan::boundaryLoops(plate).empty());
    // The bottom is covered once: no cap triangle turned over onto another (the second bore's
    // bridge meets a corner that the first bridge doubled).
    double signedBottom = 0.0;
    double coveredBottom = 0.0;
    for (std::size_t t = 0; t < plate.triangles.size(); ++t) {
        const scan::Triangle& tri = plate.triangles[t];
        if (plate.vertices[tri[0]][2] != 0.0f || plate.vertices[tri[1]][2] != 0.0f ||
            plate.vertices[tri[2]][2] != 0.0f) {
            continue;
        }
        signedBottom += 0.5 * plate.triangleNormal(t)[2];
        coveredBottom += 0.5 * std::abs(plate.triangleNormal(t)[2]);
    }
    EXPECT_NEAR(signedBottom, -(1200.0 - 2.0 * std::numbers::pi * 16.0), 2.0);
    EXPECT_NEAR(coveredBottom, -signedBottom, 1e-6);
    const double bores = 2.0 * std::numbers::pi * 16.0;
    EXPECT_NEAR(signedVolume(plate), 40.0 * 30.0 * 5.0 - 5.0 * bores, 0.01 * 6000.0);
    // New vertices lie on the cap or, where the cap's refinement split the walls' lower triangles,
    // on the walls.
    for (std::size_t v = vertices; v < plate.vertices.size(); ++v) {
        EXPECT_GE(plate.vertices[v][2], 0.0f);
        EXPECT_LE(plate.vertices[v][2], 5.0f);
    }
    // A triangular hole gets one cap triangle, wound against its neighbour.
    scan::Mesh cube = cubeMissingATriangle();
    EXPECT_EQ(scan::fillHolesFlat(cube, {0}).text(), "1 hole filled, 1 triangles added.");
    EXPECT_NEAR(signedVolume(cube), 1000.0, 1e-3);
}

TEST(FlatCaps, CloseALongStripRoundManyOpeningsOnce)
{
    // A 20 x 2 x 0.5 mm strip with ten bores, its outline 440 vertices: both rims capped flat, the
    // bores' rims openings in both caps. Each cap covers the strip less the bores once (no
    // triangle laid over another) and the strip comes out closed.
    test::BoredStrip strip = test::stripWithBores(200, 5);
    const RepairSummary summary = scan::fillHolesFlat(strip.mesh, {strip.bottom, strip.top});
    EXPECT_EQ(summary.holesFilled, 2u);
    EXPECT_EQ(summary.holesLeftOpen, 20u);
    EXPECT_TRUE(scan::boundaryLoops(strip.mesh).empty());
    double bores = 0.0;
    for (int k = 0; k < 32; ++k) {
        bores += 0.5 * 0.25 * std::sin(2.0 * std::numbers::pi / 32.0);
    }
    const double expected = 20.0 * 2.0 - 10.0 * bores;
    for (const float z : {0.0f, 0.5f}) {
        double signedCap = 0.0;
        double coveredCap = 0.0;
        for (std::size_t t = 0; t < strip.mesh.triangles.size(); ++t) {
            const scan::Triangle& tri = strip.mesh.triangles[t];
            if (strip.mesh.vertices[tri[0]][2] != z || strip.mesh.vertices[tri[1]][2] != z ||
                strip.mesh.vertices[tri[2]][2] != z) {
                continue;
            }
            signedCap += 0.5 * strip.mesh.triangleNormal(t)[2];
            coveredCap += 0.5 * std::abs(strip.mesh.triangleNormal(t)[2]);
        }
        SCOPED_TRACE(z);
        EXPECT_NEAR(std::abs(signedCap), expected, 1e-3);
        EXPECT_NEAR(coveredCap, std::abs(signedCap), 1e-6);
    }
    EXPECT_NEAR(signedVolume(strip.mesh), 0.5 * expected, 1e-3);

    ScratchFolder folder;
    EXPECT_EQ(open3dClosure(folder.path(), strip.mesh), "True True");
}

}  // namespace
}  // namespace cad::test
