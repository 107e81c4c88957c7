// Sketches from scans: the plane cut of a 5,000,000-triangle scan against one pass that only
// computes every vertex's signed distance to the plane (same process); the outline of a 2,000,000
// triangle plate with holes on the raster at its 6000-cell cap, with the raster's bytes and the
// peak resident growth; and the curve fitting of noisy closed loops of 5,000 to 20,000 points.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "core/scan/curve_fit.h"
#include "core/scan/plane_section.h"
#include "core/scan/vec3.h"

namespace {

using namespace cad;
using Clock = std::chrono::steady_clock;

constexpr double kPi = 3.14159265358979323846;

/// n x n quads (two triangles each) over a wavy 100 mm square; quads whose centre lies in one of
/// the given round holes (x, y, radius) are left out.
scan::Mesh wavyGrid(int n, const std::vector<std::array<double, 3>>& holes = {})
{
    scan::Mesh mesh;
    mesh.vertices.reserve(static_cast<std::size_t>(n + 1) * (n + 1));
    for (int i = 0; i <= n; ++i) {
        for (int j = 0; j <= n; ++j) {
            const double x = 100.0 * i / n;
            const double y = 100.0 * j / n;
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(2.0 * std::sin(x * 0.37) * std::cos(y * 0.21))});
        }
    }
    const auto at = [n](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
    mesh.triangles.reserve(2u * static_cast<std::size_t>(n) * n);
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const double cx = 100.0 * (i + 0.5) / n;
            const double cy = 100.0 * (j + 0.5) / n;
            bool inHole = false;
            for (const auto& h : holes) inHole = inHole || std::hypot(cx - h[0], cy - h[1]) < h[2];
            if (inHole) continue;
            mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
            mesh.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
        }
    }
    return mesh;
}

double seconds(Clock::time_point from)
{
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The cut of 5,005,448 triangles by an oblique plane, against a bare pass of signed distances.
void BM_SectionByPlane_5M(benchmark::State& state)
{
    static const scan::Mesh mesh = wavyGrid(1582);
    const scan::Vec3 origin{50.3, 41.7, 0.2};
    const scan::Vec3 normal = scan::unitOrZero({1.0, 0.3, 0.1});
    double bare = 0.0;
    double cut = 0.0;
    std::size_t points = 0;
    for (auto _ : state) {
        Clock::time_point start = Clock::now();
        std::vector<double> distances(mesh.vertices.size());
        for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
            distances[v] = scan::dot(scan::minus(scan::toDouble(mesh.vertices[v]), origin), normal);
        }
        benchmark::DoNotOptimize(distances.data());
        bare += seconds(start);
        start = Clock::now();
        const auto polylines = scan::sectionByPlane(mesh, origin, normal);
        cut += seconds(start);
        points = 0;
        for (const auto& p : polylines) points += p.points.size();
        benchmark::DoNotOptimize(polylines.data());
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
    state.counters["section_s"] = cut / n;
    state.counters["distances_s"] = bare / n;
    state.counters["x_distances"] = cut / bare;
    state.counters["cut_points"] = static_cast<double>(points);
}
BENCHMARK(BM_SectionByPlane_5M)->Unit(benchmark::kMillisecond)->Iterations(5);

// The outline of a 2,000,000-triangle plate with three holes, asked for at a cell far below the
// cap: the raster is 6004 cells a side, two byte grids of 36 MB.
void BM_OutlineOnPlane_Cap(benchmark::State& state)
{
    static const scan::Mesh mesh =
        wavyGrid(1000, {{30.0, 30.0, 10.0}, {70.0, 60.0, 15.0}, {40.0, 75.0, 5.0}});
    double peak = 0.0;
    std::size_t loops = 0;
    std::size_t points = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::ofstream("/proc/self/clear_refs") << "5";
        const double before = cad::bench::statusBytes("VmRSS:");
        state.ResumeTiming();
        const auto outline =
            scan::outlineOnPlane(mesh, {}, {0.0, 0.0, 0.0}, {1.0, 0.0, 0.0}, {0.0, 1.0, 0.0}, 1e-6);
        state.PauseTiming();
        peak = cad::bench::statusBytes("VmHWM:") - before;
        loops = outline.size();
        points = 0;
        for (const auto& loop : outline) points += loop.size();
        state.ResumeTiming();
    }
    state.counters["raster_MB"] = 2.0 * 6004.0 * 6004.0 / 1e6;
    state.counters["peak_growth_MB"] = peak / 1e6;
    state.counters["loops"] = static_cast<double>(loops);
    state.counters["outline_points"] = static_cast<double>(points);
}
BENCHMARK(BM_OutlineOnPlane_Cap)->Unit(benchmark::kMillisecond)->Iterations(3);

// A noisy closed outline of a 100 x 60 mm plate with 10 mm round corners, `count` points, fitted
// within 0.1 mm.
void BM_FitCurves_NoisyLoop(benchmark::State& state)
{
    const auto count = static_cast<int>(state.range(0));
    std::mt19937 random(3);
    std::uniform_real_distribution<double> noise(-0.03, 0.03);
    // The rounded rectangle by arc length: four sides and four quarter circles.
    const double w = 80.0, h = 40.0, r = 10.0;
    const double perimeter = 2.0 * (w + h) + 2.0 * kPi * r;
    scan::PlanePolyline loop;
    loop.closed = true;
    for (int k = 0; k < count; ++k) {
        double s = perimeter * k / count;
        scan::PlanePoint p{};
        scan::PlanePoint outward{};
        const double sides[4] = {w, h, w, h};
        const scan::PlanePoint starts[4] = {{r, 0.0}, {w + 2 * r, r}, {w + r, h + 2 * r}, {0.0, h + r}};
        const scan::PlanePoint directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
        const scan::PlanePoint centres[4] = {{w + r, r}, {w + r, h + r}, {r, h + r}, {r, r}};
        for (int side = 0; side < 4; ++side) {
            if (s < sides[side]) {
                p = {starts[side][0] + s * directions[side][0], starts[side][1] + s * directions[side][1]};
                outward = {directions[side][1], -directions[side][0]};
                break;
            }
            s -= sides[side];
            const double quarter = 0.5 * kPi * r;
            if (s < quarter) {
                const double a = -0.5 * kPi + side * 0.5 * kPi + s / r;
                outward = {std::cos(a), std::sin(a)};
                p = {centres[side][0] + r * outward[0], centres[side][1] + r * outward[1]};
                break;
            }
            s -= quarter;
        }
        const double e = noise(random);
        loop.points.push_back({p[0] + e * outward[0], p[1] + e * outward[1]});
    }
    const scan::CurveFitOptions options{0.1, true, true, 1.0};
    std::size_t curves = 0;
    for (auto _ : state) {
        const auto fitted = scan::fitCurves(loop, true, options);
        curves = fitted.size();
        benchmark::DoNotOptimize(fitted.data());
    }
    state.counters["curves"] = static_cast<double>(curves);
}
BENCHMARK(BM_FitCurves_NoisyLoop)->Arg(5000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond);

}  // namespace
