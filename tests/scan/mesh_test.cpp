// The scan mesh: measures, vertex normals, welding, spacing, placement, adjacency and pieces.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>

#include "core/scan/adjacency.h"
#include "core/scan/mesh.h"

namespace cad::scan {
namespace {

Mesh meshOf(std::vector<Point3f> vertices, std::vector<Triangle> triangles)
{
    Mesh mesh;
    mesh.vertices = std::move(vertices);
    mesh.triangles = std::move(triangles);
    return mesh;
}

void expectNear(const Vec3& actual, const Vec3& expected, double tolerance = 1e-6)
{
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(actual[i], expected[i], tolerance) << "component " << i;
}

// `count` separate triangles along x starting at `x0`, each sharing corners with the one before
// (a strip), appended to `mesh`.
void addStrip(Mesh& mesh, float x0, int count)
{
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.reserve(mesh.vertices.size() + static_cast<std::size_t>(count) + 2);
    mesh.triangles.reserve(mesh.triangles.size() + static_cast<std::size_t>(count));
    for (int i = 0; i < count + 2; ++i) {
        mesh.vertices.push_back({x0 + static_cast<float>(i / 2), static_cast<float>(i % 2), 0.0f});
    }
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(count); ++i) {
        mesh.triangles.push_back({base + i, base + i + 1, base + i + 2});
    }
}

TEST(ScanMesh, MeasuresOfATriangle)
{
    const Mesh mesh = meshOf({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}}, {{0, 1, 2}});
    EXPECT_DOUBLE_EQ(mesh.area(), 2.0);
    expectNear(mesh.triangleNormal(0), {0, 0, 4});
    expectNear(mesh.triangleCentroid(0), {2.0 / 3, 2.0 / 3, 0});
    const Bounds box = mesh.bounds();
    expectNear(box.min, {0, 0, 0});
    expectNear(box.max, {2, 2, 0});
    EXPECT_DOUBLE_EQ(box.diagonal(), std::sqrt(8.0));

    EXPECT_TRUE(Mesh{}.bounds().empty());
    EXPECT_EQ(Mesh{}.bounds().diagonal(), 0.0);
    const Bounds one = meshOf({{1, -2, 3}}, {}).bounds();
    EXPECT_EQ(one.min, one.max);
    EXPECT_EQ(meshOf({{0, 0, 0}, {1, 1, 1}}, {}).area(), 0.0);
}

TEST(ScanMesh, VertexNormalsAreWeightedByTheCornerAngles)
{
    // Vertex 0 has a right angle in z = 0 and a 45-degree angle in x = 0; vertex 5 is unused.
    Mesh mesh =
        meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 1}, {9, 9, 9}}, {{0, 1, 2}, {0, 3, 4}});
    mesh.computeNormals();
    ASSERT_EQ(mesh.normals.size(), 6u);
    // pi/2 (0, 0, 1) + pi/4 (1, 0, 0), normalised.
    expectNear({mesh.normals[0][0], mesh.normals[0][1], mesh.normals[0][2]}, normalized({0.5, 0, 1}));
    expectNear({mesh.normals[5][0], mesh.normals[5][1], mesh.normals[5][2]}, {0, 0, 0});

    // A triangle with a zero-length edge adds nothing; a point cloud keeps its normals.
    Mesh degenerate = meshOf({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {{0, 1, 2}});
    degenerate.computeNormals();
    expectNear({degenerate.normals[2][0], degenerate.normals[2][1], degenerate.normals[2][2]}, {0, 0, 0});
    Mesh cloud = meshOf({{0, 0, 0}}, {});
    cloud.normals = {{0, 1, 0}};
    cloud.computeNormals();
    EXPECT_EQ(cloud.normals, (std::vector<Point3f>{{0, 1, 0}}));
}

TEST(ScanMesh, UnreferencedVerticesGoAndTheRestAreNumberedByFirstUse)
{
    Mesh mesh = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}, {{3, 1, 2}});
    mesh.normals = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}};
    mesh.removeUnreferencedVertices();
    EXPECT_EQ(mesh.vertices, (std::vector<Point3f>{{3, 0, 0}, {1, 0, 0}, {2, 0, 0}}));
    EXPECT_EQ(mesh.normals, (std::vector<Point3f>{{-1, 0, 0}, {0, 1, 0}, {0, 0, 1}}));
    EXPECT_EQ(mesh.triangles, (std::vector<Triangle>{{0, 1, 2}}));

    Mesh mismatched = meshOf({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}}, {{0, 1, 2}});
    mismatched.normals = {{1, 0, 0}};
    mismatched.removeUnreferencedVertices();
    EXPECT_TRUE(mismatched.normals.empty());
}

TEST(ScanMesh, WeldingMergesByTheToleranceInTheGridsOrder)
{
    // Tolerance 0: only identical positions merge.
    Mesh exact = meshOf({{0, 0, 0}, {0, 0, 0}, {1e-7f, 0, 0}}, {});
    exact.normals = {{0, 0, 1}, {0, 0, 1}, {0, 0, 1}};
    exact.weldVertices(0.0);
    EXPECT_EQ(exact.vertices.size(), 2u);
    EXPECT_TRUE(exact.normals.empty());

    // 0.9 apart in neighbouring cells of size 1 merge.
    Mesh near = meshOf({{0.95f, 0, 0}, {1.85f, 0, 0}}, {});
    near.weldVertices(1.0);
    EXPECT_EQ(near.vertices, (std::vector<Point3f>{{0.95f, 0, 0}}));

    // Two kept points within reach: the one in the cell searched first (dx = -1) wins, though
    // the other is nearer.
    Mesh order =
        meshOf({{-0.5f, 0, 0}, {0.6f, 0, 0}, {0.3f, 0, 0}, {5, 5, 0}, {5, 7, 0}}, {{0, 1, 3}, {2, 3, 4}});
    order.weldVertices(1.0);
    EXPECT_EQ(order.vertices.size(), 4u);
    EXPECT_EQ(order.triangles, (std::vector<Triangle>{{0, 1, 2}, {0, 2, 3}}));

    Mesh collapse = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 0, 0}, {1, 1e-12f, 0}, {5, 5, 0}},
                           {{0, 1, 2}, {3, 4, 5}, {0, 3, 2}});
    collapse.weldVertices(1e-9);
    EXPECT_EQ(collapse.triangles, (std::vector<Triangle>{{0, 1, 2}, {0, 1, 2}}));
    EXPECT_EQ(collapse.vertices.size(), 3u);
}

// The weld rule written plainly (an ordered map of cells, no filter, no prefetch): what the fast
// weld must give for every input.
std::vector<Point3f> plainWeld(const std::vector<Point3f>& points, double tol)
{
    const double cell = tol > 0 ? tol : 1e-9;
    using Key = std::array<std::int64_t, 3>;
    const auto keyOf = [&](const Point3f& p) {
        return Key{static_cast<std::int64_t>(std::floor(p[0] / cell)),
                   static_cast<std::int64_t>(std::floor(p[1] / cell)),
                   static_cast<std::int64_t>(std::floor(p[2] / cell))};
    };
    std::map<Key, std::size_t> cells;
    std::vector<Point3f> kept;
    for (const Point3f& p : points) {
        const Key key = keyOf(p);
        bool merged = false;
        for (int dx = -1; dx <= 1 && !merged; ++dx) {
            for (int dy = -1; dy <= 1 && !merged; ++dy) {
                for (int dz = -1; dz <= 1 && !merged; ++dz) {
                    const auto found = cells.find({key[0] + dx, key[1] + dy, key[2] + dz});
                    if (found == cells.end()) continue;
                    const Point3f& q = kept[found->second];
                    double d2 = 0;
                    for (int i = 0; i < 3; ++i)
                        d2 += (double(p[i]) - double(q[i])) * (double(p[i]) - double(q[i]));
                    merged = d2 <= tol * tol;
                }
            }
        }
        if (merged) continue;
        cells.emplace(key, kept.size());  // an earlier entry under the key stays
        kept.push_back(p);
    }
    return kept;
}

TEST(ScanMesh, WeldingKeepsThePlainRuleOnCrowdedClouds)
{
    // Clusters of points a fraction of the tolerance apart, so that cells, their neighbours and
    // chains of near points all come into play; and enough points that the grid's table grows.
    std::mt19937 random(11);
    std::uniform_real_distribution<float> centre(-50.0f, 50.0f);
    std::normal_distribution<float> spread(0.0f, 0.6f);
    for (const double tol : {0.5, 1.0, 0.0}) {
        Mesh cloud;
        for (int cluster = 0; cluster < 4000; ++cluster) {
            const Point3f c{centre(random), centre(random), centre(random)};
            for (int i = 0; i < 8; ++i) {
                cloud.vertices.push_back(
                    {c[0] + spread(random), c[1] + spread(random), c[2] + spread(random)});
                if (i % 3 == 0) cloud.vertices.push_back(cloud.vertices.back());
            }
        }
        const std::vector<Point3f> expected = plainWeld(cloud.vertices, tol);
        cloud.weldVertices(tol);
        EXPECT_EQ(cloud.vertices, expected) << "tolerance " << tol;
    }
}

TEST(ScanMesh, WeldingSurvivesCoordinatesBeyondTheGrid)
{
    // Cells of 1e-9 mm cannot number these coordinates: the cell indices saturate.
    Mesh huge = meshOf({{3e38f, 0, 0}, {-3e38f, 0, 0}, {3e38f, 0, 0}, {1, 1, 1}}, {});
    huge.weldVertices(0.0);
    EXPECT_EQ(huge.vertices, (std::vector<Point3f>{{3e38f, 0, 0}, {-3e38f, 0, 0}, {1, 1, 1}}));
    Mesh notANumber = meshOf({{NAN, 0, 0}, {NAN, 0, 0}, {0, 0, 0}}, {});
    notANumber.weldVertices(1.0);
    EXPECT_EQ(notANumber.vertices.size(), 3u);
}

TEST(ScanMesh, WeldAndNormalsLeavesAPointCloudAlone)
{
    Mesh cloud = meshOf({{0, 0, 0}, {0, 0, 0}}, {});
    cloud.normals = {{0, 0, 1}, {0, 0, 1}};
    cloud.weldAndComputeNormals();
    EXPECT_EQ(cloud.vertices.size(), 2u);
    EXPECT_EQ(cloud.normals.size(), 2u);
}

TEST(ScanMesh, TypicalSpacing)
{
    EXPECT_EQ(Mesh{}.typicalSpacing(), 1.0);
    EXPECT_EQ(meshOf({{4, 4, 4}}, {}).typicalSpacing(), 1.0);
    EXPECT_EQ(meshOf({{0, 0, 0}, {1, 0, 0}, {5, 0, 0}}, {}).typicalSpacing(), 1.0);
    EXPECT_DOUBLE_EQ(meshOf({{0, 0, 0}, {2, 0, 0}, {0, 2, 0}, {2, 2, 0}}, {}).typicalSpacing(),
                     std::sqrt(2.0));

    // Edges from corner 0 to corner 1 alternate between 1 and 5 mm long.
    const auto alternating = [](std::size_t triangles) {
        Mesh mesh;
        for (std::size_t t = 0; t < triangles; ++t) {
            const float length = t % 2 == 0 ? 1.0f : 5.0f;
            const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
            mesh.vertices.insert(mesh.vertices.end(), {{0, 0, 0}, {length, 0, 0}, {0, 1, 0}});
            mesh.triangles.push_back({base, base + 1, base + 2});
        }
        return mesh;
    };
    EXPECT_EQ(alternating(12000).typicalSpacing(), 1.0);  // every second triangle: the 1 mm edges
    EXPECT_EQ(alternating(9999).typicalSpacing(), 1.0);   // every triangle: 5000 of 1, 4999 of 5
    EXPECT_EQ(alternating(9998).typicalSpacing(), 5.0);   // 4999 of each: the upper middle
    EXPECT_EQ(meshOf({{1, 1, 1}, {1, 1, 1}, {0, 0, 0}}, {{0, 1, 2}}).typicalSpacing(), 1.0);
    // Corners that are not numbers (only a damaged blob holds them) give no spacing of their own.
    Mesh damaged = alternating(9999);
    for (std::size_t v = 0; v < damaged.vertices.size(); v += 7) damaged.vertices[v][0] = NAN;
    EXPECT_GT(damaged.typicalSpacing(), 0.0);
}

TEST(ScanMesh, RigidPlacement)
{
    RigidTransform turn;  // 90 degrees about z, then 10 mm along x
    turn.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    turn.translation = {10, 0, 0};
    Mesh mesh = meshOf({{1, 0, 0}}, {});
    mesh.normals = {{1, 0, 0}};
    mesh.transform(turn);
    EXPECT_EQ(mesh.vertices[0], (Point3f{10, 1, 0}));
    EXPECT_EQ(mesh.normals[0], (Point3f{0, 1, 0}));

    const RigidTransform back = turn.inverse();
    expectNear(back.apply(turn.apply({3, 4, 5})), {3, 4, 5}, 1e-12);
    EXPECT_TRUE(turn.then(back).isIdentity());
    expectNear(turn.then(turn).apply({1, 0, 0}), {9, 10, 0}, 1e-12);

    EXPECT_TRUE(RigidTransform{}.isIdentity());
    RigidTransform almost;
    almost.rotation[1] = 1e-13;
    EXPECT_TRUE(almost.isIdentity());
    RigidTransform moved;
    moved.translation = {1e-12, 0, 0};
    EXPECT_FALSE(moved.isIdentity());

    EXPECT_EQ(normalized({0, 0, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ(normalized({1e-13, 0, 0}), (Vec3{0, 0, 1}));
    EXPECT_EQ(normalized({0, 3, 4}), (Vec3{0, 0.6, 0.8}));
}

TEST(ScanAdjacency, NeighboursAcrossManifoldEdgesOnly)
{
    // Triangles 0 and 1 share the edge 1-2 in opposite orientation.
    const Mesh pair = meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 1, 1}}, {{0, 1, 2}, {2, 1, 3}});
    const Adjacency adjacency = buildAdjacency(pair);
    EXPECT_EQ(adjacency.neighbours, (std::vector<Triangle>{{noAdjacentTriangle, 1, noAdjacentTriangle},
                                                           {0, noAdjacentTriangle, noAdjacentTriangle}}));
    EXPECT_EQ(adjacency.vertexOffsets, (std::vector<std::uint32_t>{0, 1, 3, 5, 6, 6}));
    EXPECT_EQ(adjacency.vertexTriangles, (std::vector<std::uint32_t>{0, 0, 1, 0, 1, 1}));

    // A third triangle on that edge: no slot on it has a single neighbour.
    Mesh fan = pair;
    fan.triangles.push_back({1, 2, 4});
    const Adjacency three = buildAdjacency(fan);
    EXPECT_EQ(three.neighbours[0][1], noAdjacentTriangle);
    EXPECT_EQ(three.neighbours[1][0], noAdjacentTriangle);
    EXPECT_EQ(three.neighbours[2][0], noAdjacentTriangle);

    const Mesh cloud = meshOf({{0, 0, 0}, {1, 0, 0}}, {});
    const Adjacency none = buildAdjacency(cloud);
    EXPECT_TRUE(none.neighbours.empty());
    EXPECT_EQ(none.vertexOffsets, (std::vector<std::uint32_t>{0, 0, 0}));
    EXPECT_TRUE(none.vertexTriangles.empty());
}

TEST(ScanAdjacency, CrowdedVerticesGiveTheNeighboursOfTheListWalk)
{
    // Shells welded onto one another put hundreds of triangles at one vertex, where the walk of
    // its list for every edge once cost the square of its length. Random meshes over few vertices
    // (with triangles that touch a vertex twice) against the rule walked out here: an entry of a's
    // list other than t that holds b is a match, and exactly one match is the neighbour.
    std::mt19937 random(7);
    for (int round = 0; round < 20; ++round) {
        const std::uint32_t vertexCount = 4 + round % 5;
        Mesh mesh;
        for (std::uint32_t v = 0; v < vertexCount; ++v)
            mesh.vertices.push_back({static_cast<float>(v), 0, 0});
        const int triangleCount = round < 10 ? 300 : 40 + round;
        for (int t = 0; t < triangleCount; ++t) {
            mesh.triangles.push_back({static_cast<std::uint32_t>(random() % vertexCount),
                                      static_cast<std::uint32_t>(random() % vertexCount),
                                      static_cast<std::uint32_t>(random() % vertexCount)});
        }
        // A pair that is each other's only neighbour across one edge, amid the crowd.
        mesh.vertices.push_back({0, 1, 0});
        mesh.vertices.push_back({0, 2, 0});
        mesh.triangles.push_back({0, vertexCount, vertexCount + 1});
        mesh.triangles.push_back({vertexCount + 1, vertexCount, 1});
        const Adjacency adjacency = buildAdjacency(mesh);
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            for (int e = 0; e < 3; ++e) {
                const std::uint32_t a = mesh.triangles[t][e];
                const std::uint32_t b = mesh.triangles[t][(e + 1) % 3];
                int matches = 0;
                std::uint32_t match = noAdjacentTriangle;
                for (std::size_t u = 0; u < mesh.triangles.size(); ++u) {
                    if (u == t) continue;
                    const Triangle& o = mesh.triangles[u];
                    const int listed = (o[0] == a) + (o[1] == a) + (o[2] == a);
                    if (o[0] == b || o[1] == b || o[2] == b) {
                        matches += listed;
                        if (listed > 0) match = static_cast<std::uint32_t>(u);
                    }
                }
                ASSERT_EQ(adjacency.neighbours[t][e], matches == 1 ? match : noAdjacentTriangle)
                    << "round " << round << " triangle " << t << " edge " << e;
            }
        }
        const std::size_t last = mesh.triangles.size() - 1;
        EXPECT_EQ(adjacency.neighbours[last][0], last - 1);
    }
}

TEST(ScanAdjacency, PiecesAreNumberedLargestFirst)
{
    Mesh mesh;
    addStrip(mesh, 0, 10);
    addStrip(mesh, 100, 30);
    addStrip(mesh, 200, 30);
    std::size_t pieces = 0;
    const std::vector<std::uint32_t> labels = connectedComponents(mesh, buildAdjacency(mesh), &pieces);
    EXPECT_EQ(pieces, 3u);
    EXPECT_EQ(labels[0], 2u);
    EXPECT_EQ(labels[9], 2u);
    EXPECT_EQ(labels[10], 0u);
    EXPECT_EQ(labels[40], 1u);

    // Touching at one corner is enough to be one piece.
    const Mesh bowtie =
        meshOf({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}, {0, -1, 0}}, {{0, 1, 2}, {0, 3, 4}});
    EXPECT_EQ(connectedComponents(bowtie, buildAdjacency(bowtie), &pieces),
              (std::vector<std::uint32_t>{0, 0}));
    EXPECT_EQ(pieces, 1u);

    const Mesh cloud = meshOf({{0, 0, 0}}, {});
    EXPECT_TRUE(connectedComponents(cloud, buildAdjacency(cloud), &pieces).empty());
    EXPECT_EQ(pieces, 0u);
}

TEST(ScanAdjacency, OnePieceOfMillionsOfTrianglesNeedsNoDeepStack)
{
    Mesh strip;
    addStrip(strip, 0, 2'000'000);
    std::size_t pieces = 0;
    const std::vector<std::uint32_t> labels = connectedComponents(strip, buildAdjacency(strip), &pieces);
    EXPECT_EQ(pieces, 1u);
    EXPECT_EQ(labels.back(), 0u);
}

}  // namespace
}  // namespace cad::scan
