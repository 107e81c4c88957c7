// Plane cuts through scan meshes (closed boxes, planes through vertices, open patches) and the
// outlines scans cast on planes, with the closing of small gaps and holes on the raster.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "core/scan/plane_section.h"
#include "core/scan/scan_object.h"
#include "core/scan/scan_to_sketch.h"
#include "tests/scan/fit_fixtures.h"

namespace cad::test {
namespace {

using scan::PlanePoint;
using scan::Vec3;

/// The mesh's distinct edges with one end below height `z` and the other above it.
std::size_t edgesAcross(const scan::Mesh& mesh, double z)
{
    std::set<std::pair<std::uint32_t, std::uint32_t>> edges;
    for (const scan::Triangle& t : mesh.triangles) {
        for (int e = 0; e < 3; ++e) {
            const std::uint32_t a = t[static_cast<std::size_t>(e)];
            const std::uint32_t b = t[static_cast<std::size_t>((e + 1) % 3)];
            if ((mesh.vertices[a][2] > z) != (mesh.vertices[b][2] > z)) edges.insert(std::minmax(a, b));
        }
    }
    return edges.size();
}

/// Distance from (x, y) to the boundary of the square [lo, hi]².
double toSquareBoundary(const PlanePoint& p, double lo, double hi)
{
    const double inside = std::min({p[0] - lo, hi - p[0], p[1] - lo, hi - p[1]});
    if (inside >= 0.0) return inside;
    const double dx = std::max({lo - p[0], 0.0, p[0] - hi});
    const double dy = std::max({lo - p[1], 0.0, p[1] - hi});
    return std::hypot(dx, dy);
}

/// Flat rectangles (x0, y0, x1, y1) in z = 0, two triangles each.
scan::Mesh rectangles(const std::vector<std::array<double, 4>>& list)
{
    scan::Mesh mesh;
    for (const auto& r : list) {
        const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const auto& [x, y] : {std::pair{r[0], r[1]}, {r[2], r[1]}, {r[2], r[3]}, {r[0], r[3]}}) {
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y), 0.0f});
        }
        mesh.triangles.push_back({base, base + 1, base + 2});
        mesh.triangles.push_back({base, base + 2, base + 3});
    }
    return mesh;
}

std::vector<std::vector<PlanePoint>> outlineOnXY(const scan::Mesh& mesh, double cell)
{
    return scan::outlineOnPlane(mesh, {}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, cell);
}

TEST(PlaneSection, CutsAClosedBoxIntoOneLoopWithAPointPerCutEdge)
{
    const scan::Mesh box = boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 4);
    for (const double z : {0.7, 3.3, 9.9}) {
        SCOPED_TRACE(z);
        const auto cut = scan::sectionByPlane(box, {0.0, 0.0, z}, {0.0, 0.0, 2.0});
        ASSERT_EQ(cut.size(), 1u);
        EXPECT_TRUE(cut[0].closed);
        EXPECT_EQ(cut[0].points.size(), edgesAcross(box, z));
        for (const Vec3& p : cut[0].points) {
            EXPECT_NEAR(p[2], z, 1e-9);
            EXPECT_NEAR(toSquareBoundary({p[0], p[1]}, 0.0, 10.0), 0.0, 1e-9);
        }
        // Consecutive points are neighbours on the square's boundary: no jumps across it.
        for (std::size_t i = 0; i < cut[0].points.size(); ++i) {
            const Vec3& a = cut[0].points[i];
            const Vec3& b = cut[0].points[(i + 1) % cut[0].points.size()];
            EXPECT_LT(std::hypot(a[0] - b[0], a[1] - b[1]), 2.6);
        }
    }
}

TEST(PlaneSection, APlaneThroughVerticesRunsThroughThem)
{
    // The middle row of vertices of every side face lies in z = 5; the top and bottom faces do not
    // reach it. A face lying in the plane adds nothing.
    const scan::Mesh box = boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 2);
    const auto cut = scan::sectionByPlane(box, {3.0, -4.0, 5.0}, {0.0, 0.0, 1.0});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_TRUE(cut[0].closed);
    // Every point of the cut is one of the eight vertices at z = 5, and every one of them is met.
    std::size_t met = 0;
    for (const auto& v : box.vertices) {
        if (v[2] != 5.0f) continue;
        met += std::any_of(
                   cut[0].points.begin(), cut[0].points.end(),
                   [&](const Vec3& p) { return std::hypot(v[0] - p[0], v[1] - p[1], v[2] - p[2]) < 1e-6; })
                   ? 1
                   : 0;
    }
    EXPECT_EQ(met, 8u);
    for (const Vec3& p : cut[0].points) {
        const bool atVertex = std::any_of(box.vertices.begin(), box.vertices.end(), [&](const auto& v) {
            return v[2] == 5.0f && std::hypot(v[0] - p[0], v[1] - p[1], v[2] - p[2]) < 1e-6;
        });
        EXPECT_TRUE(atVertex) << p[0] << " " << p[1] << " " << p[2];
    }
    EXPECT_TRUE(scan::sectionByPlane(box, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}).empty());
}

TEST(PlaneSection, AnOpenPatchCutAcrossItsBorderGivesOneOpenPolyline)
{
    scan::Mesh patch = gridMesh(10, 10, [](double u, double v) { return Vec3{10.0 * u, 10.0 * v, 0.0}; });
    // Start the triangle list in the middle of the cut, so that the first segment found is not
    // at an end of the polyline.
    std::rotate(patch.triangles.begin(), patch.triangles.begin() + 69, patch.triangles.end());
    const auto cut = scan::sectionByPlane(patch, {3.3, 0.0, 0.0}, {1.0, 0.0, 0.0});
    ASSERT_EQ(cut.size(), 1u);
    EXPECT_FALSE(cut[0].closed);
    EXPECT_EQ(cut[0].points.size(), 21u);  // ten rows: 11 level edges and 10 diagonals
    const double ends[2] = {cut[0].points.front()[1], cut[0].points.back()[1]};
    EXPECT_DOUBLE_EQ(std::min(ends[0], ends[1]), 0.0);
    EXPECT_DOUBLE_EQ(std::max(ends[0], ends[1]), 10.0);
    for (const Vec3& p : cut[0].points) EXPECT_NEAR(p[0], 3.3, 1e-6);
}

TEST(PlaneSection, EmptyMeshesMissesAndZeroNormalsGiveNothing)
{
    const scan::Mesh box = boxMesh({0.0, 0.0, 0.0}, {10.0, 10.0, 10.0}, 2);
    scan::Mesh cloud = box;
    cloud.triangles.clear();
    EXPECT_TRUE(scan::sectionByPlane(cloud, {0.0, 0.0, 5.5}, {0.0, 0.0, 1.0}).empty());
    EXPECT_TRUE(outlineOnXY(cloud, 0.5).empty());
    EXPECT_TRUE(scan::sectionByPlane(box, {0.0, 0.0, 20.0}, {0.0, 0.0, 1.0}).empty());
    EXPECT_TRUE(scan::sectionByPlane(box, {0.0, 0.0, 5.5}, {0.0, 0.0, 0.0}).empty());
    // Seen along directions that both lie across the plate, it projects to a single point.
    const scan::Mesh flat = rectangles({{0.0, 0.0, 10.0, 10.0}});
    EXPECT_TRUE(
        scan::outlineOnPlane(flat, {}, {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, {0.0, 0.0, 1.0}, 0.5).empty());
}

/// One small triangle through the origin, its normal turned from +Z by `degrees` about X.
scan::Mesh tiltedTriangle(double degrees)
{
    const double a = degrees * 3.14159265358979323846 / 180.0;
    scan::Mesh mesh;
    const auto y = static_cast<float>(0.01 * std::cos(a));
    const auto z = static_cast<float>(0.01 * std::sin(a));
    mesh.vertices = {{0.0f, -y, -z}, {0.01f, -y, -z}, {0.0f, y, z}};
    mesh.triangles = {{0, 1, 2}};
    return mesh;
}

TEST(SectionNoiseGuard, ATriangleLiesFlatWithinFifteenDegreesOfThePlane)
{
    EXPECT_DOUBLE_EQ(scan::kFlatFaceCosine, std::cos(15.0 * 3.14159265358979323846 / 180.0));
    const struct {
        double tilt;
        bool flat;
    } cases[] = {{0.0, true}, {14.9, true}, {15.1, false}, {60.0, false}, {90.0, false}, {165.1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tilt);
        const scan::Mesh mesh = tiltedTriangle(c.tilt);
        const double area = scan::flatAreaNearPlane(mesh, {0.0, 0.0, 0.0}, {0.0, 0.0, 5.0}, 0.02);
        EXPECT_EQ(area > 0.0, c.flat);
        if (c.flat) {
            EXPECT_NEAR(area, 0.5 * 0.01 * 0.02, 1e-9);
        }
    }
    // A corner outside the band leaves the triangle out.
    EXPECT_EQ(scan::flatAreaNearPlane(tiltedTriangle(10.0), {0.0, 0.0, 0.0}, {0.0, 0.0, 1.0}, 0.001), 0.0);
}

TEST(SectionNoiseGuard, RefusesACutAlongALargeFlatFaceAndSaysHowFarToMove)
{
    // A 20 mm plate in z = 0, moved up 3 mm by its placement.
    auto mesh = std::make_shared<scan::Mesh>(gridMesh(20, 20, [](double u, double v) {
        return Vec3{20.0 * u, 20.0 * v, 0.0};
    }));
    ScanObject plate("Scan1", mesh, "plate.stl");
    plate.setLabel("plate");
    plate.transform.translation = {0.0, 0.0, 3.0};
    const std::string along =
        "The plane lies along a face of plate, so the cut would only follow that face's noise. "
        "Move it a little off the face: an offset of ";
    const struct {
        double z;
        double band;
        std::string message;
    } cases[] = {
        {3.0, 0.02, along + "0.1 mm or -0.1 mm, say."},
        {3.01, 0.05, along + "0.2 mm or -0.2 mm, say."},
        {3.0, 0.34, along + "1.1 mm or -1.1 mm, say."},
        {4.0, 0.05, ""},
        {0.0, 0.05, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.z);
        EXPECT_EQ(sectionNoiseWarning(plate, {5.0, 5.0, c.z}, {0.0, 0.0, 1.0}, c.band), c.message);
    }
    // Across the plate the cut is fine.
    EXPECT_EQ(sectionNoiseWarning(plate, {5.0, 5.0, 3.0}, {1.0, 0.0, 0.0}, 0.05), "");
}

TEST(Outline, APlateGivesOneLoopWithinACellOfItsEdge)
{
    const scan::Mesh plate = rectangles({{0.0, 0.0, 10.0, 10.0}});
    const auto loops = outlineOnXY(plate, 0.5);
    ASSERT_EQ(loops.size(), 1u);
    for (const PlanePoint& p : loops[0]) EXPECT_LE(toSquareBoundary(p, 0.0, 10.0), 0.5 + 1e-9);

    // The placement moves the scan before it is projected: a quarter turn about Z and a shift.
    scan::RigidTransform placement;
    placement.rotation = {0.0, -1.0, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, 1.0};
    placement.translation = {20.0, 5.0, 3.0};
    const auto moved =
        scan::outlineOnPlane(plate, placement, {10.0, 5.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 0.5);
    ASSERT_EQ(moved.size(), 1u);
    for (const PlanePoint& p : moved[0]) EXPECT_LE(toSquareBoundary(p, 0.0, 10.0), 0.5 + 1e-9);
}

TEST(Outline, ClosesGapsAndHolesOneOrTwoCellsWideAndKeepsWiderOnes)
{
    // Cells of 1 mm from x = -2: a rectangle ending at 7.999 covers the cell up to 8, and one
    // starting at 8 + w leaves w cells between them uncovered.
    const struct {
        int width;
        std::size_t loops;
    } cases[] = {{1, 1}, {2, 1}, {3, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        const double w = c.width;
        const scan::Mesh holed = rectangles({{0.0, 0.0, 7.999, 20.0},
                                             {8.0 + w, 0.0, 20.0, 20.0},
                                             {7.999, 0.0, 8.0 + w, 7.999},
                                             {7.999, 8.0 + w, 8.0 + w, 20.0}});
        EXPECT_EQ(outlineOnXY(holed, 1.0).size(), c.loops) << "hole";
        const scan::Mesh apart = rectangles({{0.0, 0.0, 7.999, 20.0}, {8.0 + w, 0.0, 20.0, 20.0}});
        EXPECT_EQ(outlineOnXY(apart, 1.0).size(), c.loops) << "gap";
    }
}

}  // namespace
}  // namespace cad::test
