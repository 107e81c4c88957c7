// Region growing and segmentation: the seed's failures, allowances, merging and leftovers on
// small meshes, and a kernel-tessellated part divided into its faces.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <set>
#include <thread>

#include "core/scan/adjacency.h"
#include "core/scan/segmentation.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::scan {
namespace {

TEST(FitRegion, RefusalsAndTheSeedsOwnFailure)
{
    const Mesh flat = test::gridMesh(10, 10, [](double u, double v) { return Vec3{10 * u, 10 * v, 0}; });
    const Adjacency adjacency = buildAdjacency(flat);
    const auto count = static_cast<std::uint32_t>(flat.triangles.size());
    struct Case {
        std::uint32_t seed;
        std::int32_t kind;
        const char* message;
    };
    for (const Case& c : {Case{count, 0, "That isn't on the scan."},
                          Case{0, 4, "Pick a plane, cylinder, cone or sphere to fit."},
                          Case{0, 7, "Freeform regions aren't fitted."}}) {
        const Result<RegionFit> region = fitRegion(flat, adjacency, c.seed, c.kind, 0.1, 20.0);
        ASSERT_FALSE(region.ok()) << c.kind;
        EXPECT_EQ(region.error(), c.message);
    }
    // A lone triangle: the patch is the seed alone (4 fit points), a plane with RMS 0 or too few
    // points for a cylinder.
    Mesh lone;
    lone.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    lone.triangles = {{0, 1, 2}};
    const Adjacency alone = buildAdjacency(lone);
    const Result<RegionFit> plane = fitRegion(lone, alone, 0, 0, 0.1, 20.0);
    ASSERT_TRUE(plane.ok()) << plane.error();
    EXPECT_EQ(plane->triangles, std::vector<std::uint32_t>{0});
    EXPECT_EQ(plane->fit.rms, 0.0);
    const Result<RegionFit> cylinder = fitRegion(lone, alone, 0, 1, 0.1, 20.0);
    ASSERT_FALSE(cylinder.ok());
    EXPECT_EQ(cylinder.error(), "Too few points to fit a cylinder.");
}

TEST(FitRegion, GrowsOverItsSurfaceOnlyAndWithinTheAllowance)
{
    // A flat strip, 20 quads of 0.5 mm, that bends up into a half cylinder of radius 5 beyond
    // x = 10, 40 quads round.
    const Mesh bent = test::gridMesh(60, 10, [](double u, double v) {
        const double i = std::round(60 * u);
        if (i <= 20) return Vec3{0.5 * i, 10 * v, 0};
        const double a = (i - 20) * std::numbers::pi / 40.0;
        return Vec3{10 + 5 * std::sin(a), 10 * v, 5 - 5 * std::cos(a)};
    });
    const Adjacency adjacency = buildAdjacency(bent);
    const Result<RegionFit> flat = fitRegion(bent, adjacency, 0, 0, 0.01, 10.0);
    ASSERT_TRUE(flat.ok()) << flat.error();
    EXPECT_EQ(flat->triangles.front(), 0u);
    for (const std::uint32_t t : flat->triangles) EXPECT_LE(bent.triangleCentroid(t)[0], 10.0 + 1e-9) << t;
    EXPECT_EQ(flat->triangles.size(), 400u);  // the 20 x 10 quads of the flat part
    EXPECT_EQ(flat->fit.axis, (Vec3{0, 0, 1}));

    // The same from the curved side as a cylinder; the flat part stays out.
    const std::uint32_t curvedSeed = 2 * (50 * 10 + 5);
    const Result<RegionFit> round = fitRegion(bent, adjacency, curvedSeed, 1, 0.01, 10.0);
    ASSERT_TRUE(round.ok()) << round.error();
    EXPECT_NEAR(round->fit.radius, 5.0, 0.01);
    EXPECT_GT(round->triangles.size(), 700u);
    for (const std::uint32_t t : round->triangles) EXPECT_GT(bent.triangleCentroid(t)[2], 0.0) << t;

    // An allowance that forbids every triangle with y above 5 keeps them out, although they fit.
    std::vector<std::uint8_t> allowed(bent.triangles.size(), 1);
    for (std::uint32_t t = 0; t < allowed.size(); ++t) allowed[t] = bent.triangleCentroid(t)[1] < 5.0 ? 1 : 0;
    const Result<RegionFit> half = fitRegion(bent, adjacency, 0, 0, 0.01, 10.0, &allowed);
    ASSERT_TRUE(half.ok()) << half.error();
    EXPECT_EQ(half->triangles.size(), 200u);
    for (const std::uint32_t t : half->triangles) EXPECT_EQ(allowed[t], 1) << t;
}

TEST(FitRegion, MarksArePerThread)
{
    const Mesh flat = test::gridMesh(30, 30, [](double u, double v) { return Vec3{30 * u, 30 * v, 0}; });
    const Adjacency adjacency = buildAdjacency(flat);
    const Result<RegionFit> here = fitRegion(flat, adjacency, 7, 0, 0.01, 10.0);
    ASSERT_TRUE(here.ok());
    // Other threads growing at the same time on another mesh find the same region here.
    const Mesh other = test::gridMesh(5, 5, [](double u, double v) { return Vec3{u, v, u * v}; });
    const Adjacency otherAdjacency = buildAdjacency(other);
    std::vector<std::thread> threads;
    std::vector<std::size_t> sizes(4, 0);
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        threads.emplace_back([&, i] {
            for (int k = 0; k < 20; ++k) {
                const Result<RegionFit> mine = i % 2 == 0 ? fitRegion(flat, adjacency, 7, 0, 0.01, 10.0)
                                                          : fitRegion(other, otherAdjacency, 0, 0, 0.5, 30.0);
                if (mine.ok() && i % 2 == 0) sizes[i] = mine->triangles.size();
            }
        });
    }
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(sizes[0], here->triangles.size());
    EXPECT_EQ(sizes[2], here->triangles.size());
}

TEST(FitsTriangle, CornersNormalsAndZeroArea)
{
    Mesh mesh;
    mesh.vertices = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 0.5f}, {2, 0, 0}};
    mesh.triangles = {{0, 1, 2}, {0, 1, 3}, {0, 1, 4}};
    const Fit plane;  // z = 0
    const fitsTriangle test(mesh, 0.01, std::cos(10.0 * std::numbers::pi / 180.0));
    EXPECT_TRUE(test(0, plane));
    EXPECT_FALSE(test(1, plane));  // a corner 0.5 mm off
    EXPECT_FALSE(test(2, plane));  // no area
    Fit below = plane;
    below.axis = {0, 0, -1};
    EXPECT_TRUE(test(0, below));  // either way round
}

TEST(Segmentation, EmptyMeshAndSensitivityBounds)
{
    const Segmentation none = segmentMesh(Mesh{}, 0.5);
    EXPECT_TRUE(none.regionOf.empty());
    EXPECT_TRUE(none.regions.empty());
    const Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 6);
    const Segmentation boxRegions = segmentMesh(box, 0.0);
    ASSERT_EQ(boxRegions.regions.size(), 6u);
    std::set<std::int32_t> used(boxRegions.regionOf.begin(), boxRegions.regionOf.end());
    EXPECT_EQ(used.size(), 6u);
    EXPECT_EQ(used.count(-1), 0u);
    // Every face a plane, its axis out of the box.
    for (std::uint32_t t = 0; t < box.triangles.size(); ++t) {
        const Fit& fit = boxRegions.regions[static_cast<std::size_t>(boxRegions.regionOf[t])];
        EXPECT_EQ(fit.kind, 0);
        EXPECT_GT(dot(fit.axis, box.triangleNormal(t)), 0.0);
    }
    const auto same = [](const Segmentation& a, const Segmentation& b) {
        if (a.regionOf != b.regionOf || a.regions.size() != b.regions.size()) return false;
        for (std::size_t r = 0; r < a.regions.size(); ++r) {
            if (a.regions[r].kind != b.regions[r].kind || a.regions[r].origin != b.regions[r].origin)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(same(segmentMesh(box, -0.5), boxRegions));
    EXPECT_TRUE(same(segmentMesh(box, 7.0), segmentMesh(box, 1.0)));
    EXPECT_TRUE(same(segmentMesh(box, std::nan("")), boxRegions));
}

TEST(Segmentation, SmallLeftoversJoinTheirNeighbourAndLoneOnesAreFreeform)
{
    // A flat 10 x 10 mm plate plus one small triangle on its own: the plate is one plane, the lone
    // triangle a freeform region of its own.
    Mesh mesh = test::gridMesh(20, 20, [](double u, double v) { return Vec3{10 * u, 10 * v, 0}; });
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({20, 20, 5});
    mesh.vertices.push_back({20.1f, 20, 5});
    mesh.vertices.push_back({20, 20.1f, 5.05f});
    mesh.triangles.push_back({base, base + 1, base + 2});
    const Segmentation regions = segmentMesh(mesh, 0.0);
    ASSERT_EQ(regions.regions.size(), 2u);
    EXPECT_EQ(regions.regions[0].kind, 0);
    const Fit& lone = regions.regions[1];
    EXPECT_EQ(lone.kind, static_cast<std::int32_t>(FitKind::Freeform));
    EXPECT_EQ(regions.regionOf.back(), 1);
    EXPECT_EQ(lone.origin, mesh.triangleCentroid(mesh.triangles.size() - 1));
    EXPECT_NEAR(length(lone.axis), 1.0, 1e-12);
    EXPECT_EQ(lone.rms, 0.0);
}

// The region holding most of each face's triangles, and how many of the face's triangles it holds.
std::vector<std::pair<std::int32_t, double>> regionPerFace(const test::TessellatedPart& part,
                                                           const Segmentation& s)
{
    std::vector<std::map<std::int32_t, std::size_t>> counts(part.faceKind.size());
    for (std::size_t t = 0; t < part.faceOf.size(); ++t)
        ++counts[static_cast<std::size_t>(part.faceOf[t])][s.regionOf[t]];
    std::vector<std::pair<std::int32_t, double>> out;
    for (const auto& byRegion : counts) {
        std::size_t total = 0;
        std::pair<std::int32_t, std::size_t> most{-1, 0};
        for (const auto& [region, n] : byRegion) {
            total += n;
            if (n > most.second) most = {region, n};
        }
        out.emplace_back(most.first,
                         total == 0 ? 0.0 : static_cast<double>(most.second) / static_cast<double>(total));
    }
    return out;
}

TEST(Segmentation, KernelPartDividesIntoItsFaces)
{
    const test::TessellatedPart part = test::drilledBlockWithCap(1.0);
    ASSERT_EQ(part.faceKind.size(), 9u);
    const double total = part.mesh.area();
    std::map<FitKind, int> faces;
    for (std::size_t f = 0; f < part.faceKind.size(); ++f) {
        std::vector<std::uint32_t> list;
        for (std::uint32_t t = 0; t < part.faceOf.size(); ++t) {
            if (part.faceOf[t] == static_cast<int>(f)) list.push_back(t);
        }
        EXPECT_GT(trianglesArea(part.mesh, list), 0.01 * total) << "face " << f << " is over 1 % of the area";
        ++faces[part.faceKind[f]];
    }
    EXPECT_EQ(faces[FitKind::Plane], 6);
    EXPECT_EQ(faces[FitKind::Cylinder], 1);
    EXPECT_EQ(faces[FitKind::Cone], 1);
    EXPECT_EQ(faces[FitKind::Sphere], 1);

    const Segmentation regions = segmentMesh(part.mesh, 0.0);
    ASSERT_EQ(regions.regionOf.size(), part.mesh.triangles.size());
    EXPECT_EQ(std::count(regions.regionOf.begin(), regions.regionOf.end(), -1), 0);
    const auto perFace = regionPerFace(part, regions);
    std::set<std::int32_t> distinct;
    for (std::size_t f = 0; f < perFace.size(); ++f) {
        const auto [region, share] = perFace[f];
        ASSERT_GE(region, 0);
        EXPECT_EQ(regions.regions[static_cast<std::size_t>(region)].kind,
                  static_cast<std::int32_t>(part.faceKind[f]))
            << "face " << f;
        EXPECT_GT(share, 0.99) << "face " << f;
        distinct.insert(region);
    }
    EXPECT_EQ(distinct.size(), perFace.size()) << "every face a region of its own";
    // The fitted sizes: the hole's radius, the chamfer's 45 degrees, the cap's radius.
    for (std::size_t f = 0; f < perFace.size(); ++f) {
        const Fit& fit = regions.regions[static_cast<std::size_t>(perFace[f].first)];
        if (part.faceKind[f] == FitKind::Cylinder) {
            EXPECT_NEAR(fit.radius, 5.0, 0.05);
        } else if (part.faceKind[f] == FitKind::Cone) {
            EXPECT_NEAR(fit.angle * 180.0 / std::numbers::pi, 45.0, 1.0);
        } else if (part.faceKind[f] == FitKind::Sphere) {
            EXPECT_NEAR(fit.radius, 12.0, 0.05);
        }
    }
    const Segmentation negative = segmentMesh(part.mesh, -0.5);
    EXPECT_EQ(negative.regionOf, regions.regionOf);
    EXPECT_EQ(negative.regions.size(), regions.regions.size());
}

}  // namespace
}  // namespace cad::scan
