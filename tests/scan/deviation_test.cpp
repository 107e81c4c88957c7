// Deviation of scans from bodies: known offsets from a box, thread counts and threads that cannot
// start, distances against python3-open3d on Debian's sh1.stl sample, far points, one large
// slanted triangle among small ones and long thin triangles, and the statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <system_error>
#include <thread>

#include "core/features/deadline.h"
#include "core/scan/deviation.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/parallel_ranges.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/scan_test_support.h"
#include "tests/support/run_time.h"
#include "tests/support/test_pictures.h"

namespace cad::scan {
namespace {

Mesh cloud(const std::vector<Vec3>& points)
{
    Mesh out;
    for (const Vec3& p : points) {
        out.vertices.push_back(
            {static_cast<float>(p[0]), static_cast<float>(p[1]), static_cast<float>(p[2])});
    }
    return out;
}

// Points inside the six faces of the 10 mm box from 0 to 10, each moved `offset` along its face's
// outward normal, and one point per face 3 mm out.
std::vector<Vec3> aroundBox(double offset, int perFace)
{
    std::mt19937 random(3);
    std::uniform_real_distribution<double> inside(0.5, 9.5);
    std::vector<Vec3> out;
    for (int axis = 0; axis < 3; ++axis) {
        for (const double side : {0.0, 10.0}) {
            const double outward = side == 0.0 ? -1.0 : 1.0;
            for (int k = 0; k < perFace; ++k) {
                Vec3 p{inside(random), inside(random), inside(random)};
                p[axis] = side + outward * offset;
                out.push_back(p);
            }
        }
    }
    return out;
}

TEST(Deviations, KnownOffsetsFromABox)
{
    const Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 10);
    for (const double offset : {0.05, -0.05}) {
        const Mesh scan = cloud(aroundBox(offset, 200));
        const std::vector<float> values = computeDeviations(scan, RigidTransform{}, box, 1.0, 4);
        ASSERT_EQ(values.size(), scan.vertices.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            EXPECT_NEAR(values[i], offset, 1e-6) << i;
        }
        const DeviationStats stats = deviationStats(values, 0.1);
        EXPECT_EQ(stats.count, values.size());
        EXPECT_EQ(stats.tooFar, 0u);
        EXPECT_NEAR(stats.mean, offset, 1e-6);
        EXPECT_NEAR(stats.rms, 0.05, 1e-6);
        EXPECT_DOUBLE_EQ(stats.withinShare, 1.0);
    }
    // The placement moves the scan before it is measured: 2 mm further out along +x.
    RigidTransform shift;
    shift.translation = {2.0, 0.0, 0.0};
    const std::vector<float> moved = computeDeviations(cloud({{10.05, 5, 5}}), shift, box, 5.0, 1);
    EXPECT_NEAR(moved[0], 2.05, 1e-6);
    // Past the limit: NaN, counted as too far, left out of the rest.
    const std::vector<float> far =
        computeDeviations(cloud({{10.05, 5, 5}, {13, 5, 5}, {5, 5, 5}}), {}, box, 1.0, 2);
    EXPECT_NEAR(far[0], 0.05, 1e-6);
    EXPECT_TRUE(std::isnan(far[1]));
    EXPECT_TRUE(std::isnan(far[2])) << "the centre is 5 mm inside, beyond the limit";
    const DeviationStats farStats = deviationStats(far, 0.1);
    EXPECT_EQ(farStats.count, 1u);
    EXPECT_EQ(farStats.tooFar, 2u);
    EXPECT_NEAR(farStats.max, 0.05, 1e-6);
}

TEST(Deviations, SameBitsOnAnyThreadsAndWhenThreadsCannotStart)
{
    const Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 12);
    std::vector<Vec3> points = aroundBox(0.3, 500);
    std::mt19937 random(8);
    std::uniform_real_distribution<double> anywhere(-3.0, 13.0);
    for (int k = 0; k < 3000; ++k) points.push_back({anywhere(random), anywhere(random), anywhere(random)});
    const Mesh scan = cloud(points);
    const std::vector<float> one = computeDeviations(scan, {}, box, 2.0, 1);
    const auto bits = [](const std::vector<float>& values) {
        std::vector<std::uint32_t> out(values.size());
        std::memcpy(out.data(), values.data(), values.size() * sizeof(float));
        return out;
    };
    EXPECT_EQ(bits(computeDeviations(scan, {}, box, 2.0, 16)), bits(one));
    EXPECT_EQ(bits(computeDeviations(scan, {}, box, 2.0, 0)), bits(one));
    // Every other thread fails to start, or throws while starting: the caller works those ranges.
    int calls = 0;
    const ThreadStarter unreliable = [&calls](std::function<void()> task) -> std::optional<std::thread> {
        const int call = calls++;
        if (call % 3 == 1) return std::nullopt;
        if (call % 3 == 2)
            throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
        return std::thread(std::move(task));
    };
    EXPECT_EQ(bits(computeDeviations(scan, {}, box, 2.0, 16, unreliable)), bits(one));
    EXPECT_EQ(calls, 16);
    const ThreadStarter none = [](std::function<void()>) -> std::optional<std::thread> {
        return std::nullopt;
    };
    EXPECT_EQ(bits(computeDeviations(scan, {}, box, 2.0, 8, none)), bits(one));
}

/// Counts the polls of the thread it is installed on, for its lifetime.
class CountingPoll : public geometry::KernelPoll {
public:
    CountingPoll() : previous_(onThisThread()) { onThisThread() = this; }
    ~CountingPoll() override { onThisThread() = previous_; }
    bool poll() override
    {
        ++polls;
        return true;  // asks to abandon: the ranges still run to their end
    }
    int polls = 0;

private:
    geometry::KernelPoll* previous_;
};

TEST(Deviations, AWindowsThreadKeepsPollingWhileTheWorkersMeasure)
{
    // Ranges that take a while: the waiting thread polls its window, and every range still ends.
    std::vector<int> done(4, 0);
    const auto work = [&done](std::size_t begin, std::size_t end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        for (std::size_t i = begin; i < end; ++i) done[i] = 1;
    };
    {
        CountingPoll poll;
        runInRanges(4, 4, work);
        EXPECT_GE(poll.polls, 1);
    }
    EXPECT_EQ(done, std::vector<int>(4, 1));
    // Without a poll on the thread (a worker's, or a program without a window) nothing is asked.
    std::fill(done.begin(), done.end(), 0);
    runInRanges(4, 2, work);
    EXPECT_EQ(done, std::vector<int>(4, 1));
}

TEST(Deviations, EmptyInputsGiveNaN)
{
    const Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 2);
    const std::vector<float> noBody = computeDeviations(cloud({{1, 2, 3}}), {}, Mesh{}, 5.0);
    ASSERT_EQ(noBody.size(), 1u);
    EXPECT_TRUE(std::isnan(noBody[0]));
    EXPECT_TRUE(computeDeviations(Mesh{}, {}, box, 5.0).empty());
    const DeviationGrid grid(box);
    for (const double limit : {-1.0, std::nan(""), -0.0}) {
        EXPECT_TRUE(std::isnan(grid.signedDistance({10.5, 5, 5}, limit))) << limit;
    }
    EXPECT_TRUE(std::isnan(grid.signedDistance({std::nan(""), 5, 5}, 100.0)));
    EXPECT_TRUE(std::isnan(grid.signedDistance({1e300, 5, 5}, 100.0)));
    // A point on the surface is at 0 and within any tolerance.
    EXPECT_EQ(grid.signedDistance({10, 5, 5}, 1.0), 0.0);
}

TEST(Deviations, AgreeWithOpen3dOnTheSh1Sample)
{
    const std::filesystem::path file = test::kOcctStlFolder / "sh1.stl";
    const Result<Mesh> body = readMeshFile(file);
    ASSERT_TRUE(body.ok()) << body.error() << " (occt-misc is installed by scripts/setup.sh)";
    // 100,000 points on the surface, area-weighted, moved 0.01 to 0.1 mm out or in along their
    // face's normal. Near a sharp edge a move inwards may leave the body through the other face,
    // so the sign is held to the move where the face moved from is still the nearest.
    std::vector<double> areas;
    double total = 0.0;
    for (std::size_t t = 0; t < body->triangles.size(); ++t) {
        total += 0.5 * length(body->triangleNormal(t));
        areas.push_back(total);
    }
    std::mt19937 random(21);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    std::vector<Vec3> points;
    std::vector<double> moves;
    for (int k = 0; k < 100000; ++k) {
        const auto t = static_cast<std::size_t>(
            std::lower_bound(areas.begin(), areas.end(), unit(random) * total) - areas.begin());
        double a = unit(random);
        double b = unit(random);
        if (a + b > 1.0) {
            a = 1.0 - a;
            b = 1.0 - b;
        }
        const Triangle& tri = body->triangles[std::min(t, body->triangles.size() - 1)];
        const Vec3 p0 = toDouble(body->vertices[tri[0]]);
        const Vec3 on = plus(p0, plus(scaled(minus(toDouble(body->vertices[tri[1]]), p0), a),
                                      scaled(minus(toDouble(body->vertices[tri[2]]), p0), b)));
        const double move = (k % 2 == 0 ? 1.0 : -1.0) * (0.01 + 0.09 * unit(random));
        points.push_back(plus(
            on, scaled(unitOrZero(body->triangleNormal(std::min(t, body->triangles.size() - 1))), move)));
        moves.push_back(move);
    }
    const Mesh scan = cloud(points);
    const std::vector<float> values = computeDeviations(scan, {}, *body, 1.0);

    const test::ScratchFolder folder;
    const std::string pointsFile = (folder.path() / "points.txt").string();
    std::vector<Vec3> stored;
    for (const Point3f& p : scan.vertices) stored.push_back(toDouble(p));
    std::ofstream(pointsFile) << test::pointLines(stored);
    const std::string distancesFile = (folder.path() / "distances.txt").string();
    const test::ToolRun run = test::runPython(folder.path(), R"(
import sys
import numpy as np
import open3d as o3d
mesh = o3d.t.geometry.TriangleMesh.from_legacy(o3d.io.read_triangle_mesh(sys.argv[1]))
scene = o3d.t.geometry.RaycastingScene()
scene.add_triangles(mesh)
points = o3d.core.Tensor(np.loadtxt(sys.argv[2]).astype(np.float32))
np.savetxt(sys.argv[3], scene.compute_distance(points).numpy(), fmt='%.9g')
print('DONE')
)",
                                              {file.string(), pointsFile, distancesFile});
    ASSERT_NE(run.output.find("DONE"), std::string::npos) << run.output;
    std::ifstream read(distancesFile);
    std::size_t checked = 0;
    std::size_t alongTheMove = 0;
    double worst = 0.0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        double reference = 0.0;
        ASSERT_TRUE(read >> reference) << i;
        worst = std::max(worst, std::abs(std::abs(double{values[i]}) - reference));
        EXPECT_NEAR(std::abs(values[i]), reference, 1e-4) << i;
        if (std::abs(std::abs(values[i]) - std::abs(moves[i])) < 1e-4) {
            EXPECT_EQ(values[i] > 0.0f, moves[i] > 0.0)
                << i << ": moved " << moves[i] << ", got " << values[i];
            ++alongTheMove;
        }
        ++checked;
    }
    EXPECT_EQ(checked, 100000u);
    EXPECT_GT(alongTheMove, 95000u);
    RecordProperty("largest difference from open3d (mm)", std::to_string(worst));
}

// The distance from p to triangle (a, b, c), by another road than the grid's: the projection
// when it falls inside, else the nearest of the three edges.
double bruteDistance(const Vec3& p, const Vec3& a, const Vec3& b, const Vec3& c)
{
    const auto segment = [&p](const Vec3& s, const Vec3& e) {
        const Vec3 d = minus(e, s);
        const double len2 = dot(d, d);
        const double t = len2 > 0.0 ? std::clamp(dot(minus(p, s), d) / len2, 0.0, 1.0) : 0.0;
        return length(minus(p, plus(s, scaled(d, t))));
    };
    const Vec3 n = unitOrZero(cross(minus(b, a), minus(c, a)));
    const double h = dot(minus(p, a), n);
    const Vec3 foot = minus(p, scaled(n, h));
    const auto side = [&](const Vec3& s, const Vec3& e) {
        return dot(cross(minus(e, s), minus(foot, s)), n);
    };
    if (side(a, b) >= 0.0 && side(b, c) >= 0.0 && side(c, a) >= 0.0) return std::abs(h);
    return std::min({segment(a, b), segment(b, c), segment(c, a)});
}

TEST(DeviationGridTest, LargeSlantedTriangleMeetsFewCellsAndDistancesHold)
{
    // About 100,000 small triangles on a 10 mm wavy patch, and one 1,000 mm slanted triangle.
    Mesh mesh = test::gridMesh(224, 224, [](double u, double v) {
        return Vec3{10 * u, 10 * v, 0.5 * std::sin(6 * u) * std::cos(5 * v)};
    });
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.push_back({-200, -300, -100});
    mesh.vertices.push_back({800, 100, 300});
    mesh.vertices.push_back({100, 700, 600});
    mesh.triangles.push_back({base, base + 1, base + 2});
    const auto large = static_cast<std::uint32_t>(mesh.triangles.size() - 1);
    const DeviationGrid grid(mesh);
    const std::size_t cells = grid.cellsListing(large);
    EXPECT_GT(cells, 0u);
    EXPECT_LE(cells, 3u * 150u * 150u);
    RecordProperty("cells listing the large triangle", std::to_string(cells));

    // Nearest distances equal a search of every triangle.
    std::mt19937 random(4);
    std::uniform_real_distribution<double> near(-2.0, 12.0);
    std::uniform_real_distribution<double> wide(-300.0, 800.0);
    for (int k = 0; k < 300; ++k) {
        const Vec3 p = k % 2 == 0 ? Vec3{near(random), near(random), near(random) - 5.0}
                                  : Vec3{wide(random), wide(random), wide(random)};
        double expected = 1e300;
        for (std::size_t t = 0; t < mesh.triangles.size(); ++t) {
            const Triangle& tri = mesh.triangles[t];
            expected = std::min(
                expected, bruteDistance(p, toDouble(mesh.vertices[tri[0]]), toDouble(mesh.vertices[tri[1]]),
                                        toDouble(mesh.vertices[tri[2]])));
        }
        const double got = grid.signedDistance(p, 2000.0);
        EXPECT_NEAR(std::abs(got), expected, 1e-9) << k;
    }
}

// A tube's walls in full-length slivers (80 x 1.3 mm), as a kernel meshes a cylinder: the grid's
// cells follow the triangles' size, not their length, and every distance equals a search of
// every triangle.
TEST(DeviationGridTest, LongThinTrianglesAgreeWithASearchOfEveryTriangle)
{
    const double kPi = std::acos(-1.0);
    Mesh mesh = test::gridMesh(192, 1, [&](double u, double v) {
        return Vec3{40 * std::cos(2 * kPi * u), 40 * std::sin(2 * kPi * u), 80 * v};
    });
    const Mesh bore = test::gridMesh(72, 1, [&](double u, double v) {
        return Vec3{15 * std::cos(-2 * kPi * u), 15 * std::sin(-2 * kPi * u), 80 * v};
    });
    const auto base = static_cast<std::uint32_t>(mesh.vertices.size());
    mesh.vertices.insert(mesh.vertices.end(), bore.vertices.begin(), bore.vertices.end());
    for (const Triangle& t : bore.triangles)
        mesh.triangles.push_back({t[0] + base, t[1] + base, t[2] + base});
    const DeviationGrid grid(mesh);
    EXPECT_LT(grid.cellSize(), 20.0);
    std::mt19937 random(6);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    for (int k = 0; k < 2000; ++k) {
        const double r =
            k % 4 == 0 ? 60.0 * unit(random) : (k % 2 == 0 ? 40.0 : 15.0) + 0.2 * (unit(random) - 0.5);
        const double around = 2 * kPi * unit(random);
        const Vec3 p{r * std::cos(around), r * std::sin(around), -10.0 + 100.0 * unit(random)};
        double expected = 1e300;
        for (const Triangle& tri : mesh.triangles) {
            expected = std::min(
                expected, bruteDistance(p, toDouble(mesh.vertices[tri[0]]), toDouble(mesh.vertices[tri[1]]),
                                        toDouble(mesh.vertices[tri[2]])));
        }
        const double got = grid.signedDistance(p, 100.0);
        ASSERT_NEAR(std::abs(got), expected, 1e-9) << k;
    }
}

TEST(DeviationGridTest, FarPointsAreQuick)
{
    const Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 30);
    const DeviationGrid grid(box);
    const double s = 1.0 / std::sqrt(3.0);
    // What a point 1 mm off a corner takes in this run.
    const Vec3 near{10 + s, 10 + s, 10 + s};
    const double nearSeconds =
        cad::test::shortestSeconds(5, [&] { (void)grid.signedDistance(near, 1'000'000.0); });
    struct Case {
        double metres;
        bool measured;
    };
    for (const Case c : {Case{900.0, true}, Case{2000.0, false}}) {
        const double d = c.metres * 1000.0;
        const Vec3 p{10 + d * s, 10 + d * s, 10 + d * s};
        double got = 0.0;
        const double farSeconds =
            cad::test::shortestSeconds(5, [&] { got = grid.signedDistance(p, 1'000'000.0); });
        if (c.measured) {
            EXPECT_NEAR(got, d, 1e-6 * d) << c.metres;
        } else {
            EXPECT_TRUE(std::isnan(got)) << c.metres;
        }
        std::printf("%.0f m: %.6f ms, near %.6f ms\n", c.metres, farSeconds * 1e3, nearSeconds * 1e3);
        EXPECT_LT(farSeconds, 100 * nearSeconds)
            << c.metres << " m: " << farSeconds << " s against " << nearSeconds << " s near the box";
    }
}

TEST(DeviationStatsTest, CountsAndMeasures)
{
    const float nan = std::nanf("");
    const DeviationStats mixed = deviationStats({0.1f, -0.3f, nan, 0.2f, nan}, 0.25);
    EXPECT_EQ(mixed.count, 3u);
    EXPECT_EQ(mixed.tooFar, 2u);
    EXPECT_DOUBLE_EQ(mixed.min, double{-0.3f});
    EXPECT_DOUBLE_EQ(mixed.max, double{0.2f});
    EXPECT_NEAR(mixed.mean, 0.0, 1e-8);
    EXPECT_NEAR(mixed.rms, std::sqrt((0.01 + 0.09 + 0.04) / 3.0), 1e-7);
    EXPECT_NEAR(mixed.meanAbs, 0.2, 1e-7);
    EXPECT_NEAR(mixed.withinShare, 2.0 / 3.0, 1e-12);
    const DeviationStats allFar = deviationStats({nan, nan}, 0.1);
    EXPECT_EQ(allFar.count, 0u);
    EXPECT_EQ(allFar.tooFar, 2u);
    EXPECT_EQ(allFar.min, 0.0);
    EXPECT_EQ(allFar.max, 0.0);
    EXPECT_EQ(allFar.withinShare, 0.0);
}

}  // namespace
}  // namespace cad::scan
