// Scan fitting, regions and deviations: the deviation of 1,000,000 points from a 100,000-triangle
// sphere on 1, 2, 4 and 8 threads (one thread is the baseline of the scaling) with the grid's
// memory and build time, a far point against a 1,000 m limit; the segmentation of a
// 500,000-triangle tessellated part; the primitive fits at their sample caps; and the noise
// estimate of a 1,000,000-triangle mesh.
#include <benchmark/benchmark.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <random>
#include <stdexcept>

#include "core/scan/adjacency.h"
#include "core/scan/deviation.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/segmentation.h"
#include "tests/scan/fit_fixtures.h"

namespace {

using namespace cad;
using scan::Vec3;

const double kPi = std::acos(-1.0);

// A UV sphere of radius 50 mm with 224 x 224 quads: 100,352 triangles.
const scan::Mesh& sphereBody()
{
    static const scan::Mesh mesh = test::gridMesh(224, 224, [](double u, double v) {
        const double polar = kPi * v;
        const double around = 2.0 * kPi * u;
        return Vec3{50 * std::sin(polar) * std::cos(around), 50 * std::sin(polar) * std::sin(around),
                    50 * std::cos(polar)};
    });
    return mesh;
}

// 1,000,000 points in random directions, within half a millimetre of the sphere.
const scan::Mesh& sphereScan()
{
    static const scan::Mesh cloud = [] {
        scan::Mesh out;
        std::mt19937 random(1);
        std::normal_distribution<double> direction(0.0, 1.0);
        std::uniform_real_distribution<double> off(-0.5, 0.5);
        out.vertices.reserve(1'000'000);
        while (out.vertices.size() < 1'000'000) {
            const Vec3 d{direction(random), direction(random), direction(random)};
            const double l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
            if (l < 1e-9) continue;
            const double r = (50.0 + off(random)) / l;
            out.vertices.push_back(
                {static_cast<float>(d[0] * r), static_cast<float>(d[1] * r), static_cast<float>(d[2] * r)});
        }
        return out;
    }();
    return cloud;
}

void BM_DeviationGridBuild(benchmark::State& state)
{
    const scan::Mesh& body = sphereBody();
    std::size_t bytes = 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        const scan::DeviationGrid grid(body);
        bytes = grid.memoryBytes();
        cells = grid.cellCount();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["grid_MB"] = static_cast<double>(bytes) / 1e6;
    state.counters["cells"] = static_cast<double>(cells);
    state.counters["triangles"] = static_cast<double>(body.triangles.size());
}
BENCHMARK(BM_DeviationGridBuild)->Unit(benchmark::kMillisecond);

// The processor time of the whole process, every thread, in seconds.
double processSeconds()
{
    timespec now{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// Wall time per run; cpu_s is the processor time of all threads together, which shows the work
// apart from how busy the machine is.
void BM_ComputeDeviations(benchmark::State& state)
{
    const scan::Mesh& body = sphereBody();
    const scan::Mesh& points = sphereScan();
    const auto threads = static_cast<unsigned>(state.range(0));
    double cpu = 0.0;
    for (auto _ : state) {
        const double start = processSeconds();
        const std::vector<float> values = scan::computeDeviations(points, {}, body, 5.0, threads);
        cpu += processSeconds() - start;
        if (std::isnan(values[0])) throw std::runtime_error("a point near the sphere was not measured");
        benchmark::DoNotOptimize(values.data());
    }
    state.counters["points"] = static_cast<double>(points.vertices.size());
    state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ComputeDeviations)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

// One point 900 m from a 10 mm box with a 1,000 m limit, diagonally, the worst direction.
void BM_FarPointQuery(benchmark::State& state)
{
    static const scan::Mesh box = test::boxMesh({0, 0, 0}, {10, 10, 10}, 100);
    const scan::DeviationGrid grid(box);
    const double d = 900'000.0 / std::sqrt(3.0);
    for (auto _ : state) benchmark::DoNotOptimize(grid.signedDistance({10 + d, 10 + d, 10 + d}, 1'000'000.0));
    state.counters["box_triangles"] = static_cast<double>(box.triangles.size());
}
BENCHMARK(BM_FarPointQuery)->Unit(benchmark::kMicrosecond);

// The tessellated part with about 500,000 triangles, as the kernel made it (argument 0) and with
// Gaussian noise of 0.01 mm on every corner (argument 1), as a scanner would.
void BM_SegmentMesh(benchmark::State& state)
{
    static const test::TessellatedPart part = test::drilledBlockWithCap(0.5);
    scan::Mesh mesh = part.mesh;
    if (state.range(0) == 1) {
        std::mt19937 random(2);
        std::normal_distribution<float> noise(0.0f, 0.01f);
        for (scan::Point3f& p : mesh.vertices) {
            for (float& c : p) c += noise(random);
        }
        mesh.computeNormals();
    }
    std::size_t regions = 0;
    std::size_t freeform = 0;
    for (auto _ : state) {
        const scan::Segmentation segmentation = scan::segmentMesh(mesh, 0.0);
        regions = segmentation.regions.size();
        freeform = static_cast<std::size_t>(
            std::count_if(segmentation.regions.begin(), segmentation.regions.end(), [](const scan::Fit& fit) {
                return fit.kind == static_cast<std::int32_t>(scan::FitKind::Freeform);
            }));
        benchmark::DoNotOptimize(segmentation.regionOf.data());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
    state.counters["regions"] = static_cast<double>(regions);
    state.counters["freeform"] = static_cast<double>(freeform);
}
BENCHMARK(BM_SegmentMesh)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

// A freeform scan of 500,000 triangles that no primitive describes far: a wavy 100 x 100 mm sheet.
void BM_SegmentFreeform(benchmark::State& state)
{
    static const scan::Mesh wavy = test::gridMesh(500, 500, [](double u, double v) {
        return Vec3{100 * u, 100 * v, 3 * std::sin(20 * u) * std::cos(15 * v)};
    });
    std::size_t regions = 0;
    for (auto _ : state) {
        const scan::Segmentation segmentation = scan::segmentMesh(wavy, 0.0);
        regions = segmentation.regions.size();
        benchmark::DoNotOptimize(segmentation.regionOf.data());
    }
    state.counters["triangles"] = static_cast<double>(wavy.triangles.size());
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_SegmentFreeform)->Unit(benchmark::kMillisecond)->Iterations(1);

// fitPrimitive over 100,000 triangles of a patch of each kind: the plane samples 50,000 of their
// centroids, the others 4,000; the error is measured over all.
void BM_FitPrimitive(benchmark::State& state)
{
    const auto kind = static_cast<std::int32_t>(state.range(0));
    const scan::Mesh patch = test::gridMesh(250, 200, [kind](double u, double v) -> Vec3 {
        const double a = 1.5 * kPi * u;
        switch (kind) {
            case 0:
                return {100 * u, 80 * v, 0.0};
            case 1:
                return {12.7 * std::cos(a), 12.7 * std::sin(a), 40 * v};
            case 2:
                return {(5 + 20 * v) * 0.577 * std::cos(a), (5 + 20 * v) * 0.577 * std::sin(a), 5 + 20 * v};
            default:
                return {20 * std::sin(1.2 * v + 0.1) * std::cos(a),
                        20 * std::sin(1.2 * v + 0.1) * std::sin(a), 20 * std::cos(1.2 * v + 0.1)};
        }
    });
    std::vector<std::uint32_t> all(patch.triangles.size());
    for (std::uint32_t t = 0; t < all.size(); ++t) all[t] = t;
    for (auto _ : state) {
        const Result<scan::Fit> fit = scan::fitPrimitive(patch, all, kind);
        if (!fit.ok()) throw std::runtime_error(fit.error());
        benchmark::DoNotOptimize(fit->rms);
    }
    state.counters["triangles"] = static_cast<double>(all.size());
}
BENCHMARK(BM_FitPrimitive)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void BM_NoiseLevel(benchmark::State& state)
{
    static const scan::Mesh wavy = test::gridMesh(1000, 500, [](double u, double v) {
        return Vec3{100 * u, 50 * v, 2 * std::sin(7 * u) * std::cos(5 * v)};
    });
    static const scan::Adjacency adjacency = scan::buildAdjacency(wavy);
    for (auto _ : state) benchmark::DoNotOptimize(wavy.noiseLevel(adjacency));
    state.counters["triangles"] = static_cast<double>(wavy.triangles.size());
}
BENCHMARK(BM_NoiseLevel)->Unit(benchmark::kMillisecond);

}  // namespace
