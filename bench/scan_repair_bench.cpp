// Scan repair: decimating a noisy 1,000,000-triangle sphere to 100,000, smoothing it, meshing
// 1,000,000 sphere points, filling a 300-vertex hole, capping strip outlines of 2,040 to 20,040 vertices
// with 10 openings, and scan_to_body of Debian's sh1.stl against a bare meshToSolid of the same triangles.
// Peak memory is the growth of the peak resident size (reset through /proc/self/clear_refs).
#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstring>
#include <fstream>
#include <numbers>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/exchange/mesh_to_solid.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/points_to_mesh.h"
#include "core/scan/repair.h"
#include "core/scan/scan_object.h"
#include "core/scan/scan_to_body.h"
#include "core/scan/vec3.h"
#include "tests/scan/fit_fixtures.h"
#include "tests/scan/repair_fixtures.h"

namespace {

using namespace cad;

double statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) * 1024.0;
    }
    return 0;
}

/// Resets the peak resident size; false when this system does not allow it.
bool resetPeak()
{
    return static_cast<bool>(std::ofstream("/proc/self/clear_refs") << "5");
}

/// Peak growth in MB since `before` (bytes of resident size then).
double peakMegabytes(double before)
{
    return (statusBytes("VmHWM:") - before) / 1e6;
}

/// A sphere of radius 50 mm, 1,000,000 triangles, its vertices moved radially by 0.05 mm noise.
const scan::Mesh& noisySphere()
{
    static const scan::Mesh sphere = [] {
        scan::Mesh mesh = test::uvSphere({0, 0, 0}, 50.0, 500, 1001);
        std::mt19937 random(3);
        std::normal_distribution<double> noise(0.0, 0.05);
        for (scan::Point3f& p : mesh.vertices) {
            const scan::Vec3 v = scan::toDouble(p);
            const double scale = (scan::length(v) + noise(random)) / scan::length(v);
            p = {static_cast<float>(v[0] * scale), static_cast<float>(v[1] * scale),
                 static_cast<float>(v[2] * scale)};
        }
        mesh.computeNormals();
        return mesh;
    }();
    return sphere;
}

// Baseline in the same process: copying the mesh and building its adjacency.
void BM_CopyAndAdjacency1M(benchmark::State& state)
{
    (void)noisySphere();
    for (auto _ : state) {
        scan::Mesh copy = noisySphere();
        benchmark::DoNotOptimize(scan::buildAdjacency(copy));
    }
}
BENCHMARK(BM_CopyAndAdjacency1M)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Decimate1MTo100k(benchmark::State& state)
{
    (void)noisySphere();
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scan::Mesh copy = noisySphere();
        const bool reset = resetPeak();
        const double before = statusBytes("VmRSS:");
        state.ResumeTiming();
        scan::decimate(copy, 100000);
        state.PauseTiming();
        if (reset) peak = peakMegabytes(before);
        if (copy.triangles.size() > 100000) state.SkipWithError("decimation stopped early");
        state.ResumeTiming();
    }
    state.counters["peak_MB"] = peak;
}
BENCHMARK(BM_Decimate1MTo100k)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_Smooth1M3Passes(benchmark::State& state)
{
    (void)noisySphere();
    for (auto _ : state) {
        state.PauseTiming();
        scan::Mesh copy = noisySphere();
        state.ResumeTiming();
        copy.smooth(3, 0.5);
    }
}
BENCHMARK(BM_Smooth1M3Passes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_MeshPoints1M(benchmark::State& state)
{
    static const scan::Mesh cloud = test::sphereCloud(1000000, 50.0);
    double peak = 0;
    std::size_t triangles = 0;
    for (auto _ : state) {
        const bool reset = resetPeak();
        const double before = statusBytes("VmRSS:");
        Result<scan::Mesh> mesh = scan::meshPoints(cloud, 0.0);
        if (!mesh.ok()) {
            state.SkipWithError(mesh.error().c_str());
            break;
        }
        triangles = mesh->triangles.size();
        if (reset) peak = peakMegabytes(before);
    }
    state.counters["peak_MB"] = peak;
    state.counters["triangles"] = static_cast<double>(triangles);
}
BENCHMARK(BM_MeshPoints1M)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A tube of `around` x 2 quads whose two rims are 300-vertex holes.
scan::Mesh tube(int around, double radius)
{
    scan::Mesh mesh = test::gridMesh(around, 2, [radius](double u, double v) {
        const double a = 2.0 * std::numbers::pi * u;
        return scan::Vec3{radius * std::cos(a), radius * std::sin(a), 5.0 * v};
    });
    mesh.weldVertices(1e-4);
    return mesh;
}

void BM_FillHolesCurved300(benchmark::State& state)
{
    const scan::Mesh open = tube(300, 50.0);
    const std::vector<std::uint64_t> first{0};
    for (auto _ : state) {
        state.PauseTiming();
        scan::Mesh copy = open;
        state.ResumeTiming();
        benchmark::DoNotOptimize(scan::fillHolesCurved(copy, 0.0, &first));
    }
}
BENCHMARK(BM_FillHolesCurved300)->Unit(benchmark::kMillisecond);

// Strip outlines of 2,040, 5,040 and 20,040 vertices with 10 openings, capped and refined.
void BM_FillHolesFlatStripWith10Openings(benchmark::State& state)
{
    // Walls taller than the plane tolerance (0.002 x the perimeter) so the upper rims stay apart.
    const int side = static_cast<int>(state.range(0));
    const test::BoredStrip strip = test::stripWithBores(side, 3 + static_cast<int>(0.002 * 0.2 * side / 0.1));
    std::size_t added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scan::Mesh copy = strip.mesh;
        state.ResumeTiming();
        const scan::RepairSummary summary = scan::fillHolesFlat(copy, {strip.bottom});
        if (summary.holesFilled != 1) state.SkipWithError("the outline was not capped");
        added = summary.trianglesAdded;
    }
    state.counters["triangles_added"] = static_cast<double>(added);
}
BENCHMARK(BM_FillHolesFlatStripWith10Openings)
    ->Arg(1000)
    ->Arg(2500)
    ->Arg(10000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

const scan::Mesh& sh1()
{
    static const scan::Mesh mesh = [] {
        Result<scan::Mesh> read = scan::readMeshFile("/usr/share/opencascade/data/stl/sh1.stl");
        if (!read.ok()) throw std::runtime_error(read.error());
        return std::move(read).value();
    }();
    return mesh;
}

void BM_BareMeshToSolidSh1(benchmark::State& state)
{
    for (auto _ : state) {
        std::vector<MeshTriangle> triangles;
        for (const scan::Triangle& t : sh1().triangles) {
            MeshTriangle placed;
            for (int c = 0; c < 3; ++c) {
                const scan::Point3f& p = sh1().vertices[t[c]];
                placed[c] = gp_Pnt(p[0], p[1], p[2]);
            }
            triangles.push_back(placed);
        }
        benchmark::DoNotOptimize(meshToSolid(triangles, std::max(0.001 * sh1().typicalSpacing(), 1e-6)));
    }
}
BENCHMARK(BM_BareMeshToSolidSh1)->Unit(benchmark::kMillisecond);

// The builder alone: the scan's triangles placed and sewn, and the body made, without adding it.
void BM_MakeBodyFromScanSh1(benchmark::State& state)
{
    Document document;
    document.addObject(
        std::make_unique<ScanObject>("Scan1", std::make_shared<const scan::Mesh>(sh1()), "sh1.stl"));
    for (auto _ : state) {
        CommandRecord command = bench::record("scan_to_body", {{"scan", std::string("Scan1")}});
        std::string message;
        benchmark::DoNotOptimize(makeBodyFromScan(document, command, message));
    }
}
BENCHMARK(BM_MakeBodyFromScanSh1)->Unit(benchmark::kMillisecond);

// The whole command through the stack: the body is added, updated and announced.
void BM_ScanToBodySh1(benchmark::State& state)
{
    bench::CommandDocument session;
    session.document.addObject(
        std::make_unique<ScanObject>("Scan1", std::make_shared<const scan::Mesh>(sh1()), "sh1.stl"));
    const CommandRecord command = bench::record("scan_to_body", {{"scan", std::string("Scan1")}});
    for (auto _ : state) {
        bench::mustRun(session.stack, command);
        state.PauseTiming();
        (void)session.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ScanToBodySh1)->Unit(benchmark::kMillisecond);

}  // namespace
