// Scans in the document, on a 5,000,000-triangle scan: align_scan and move_scan with their undo
// and redo (placement only) against copying the mesh once, the baseline a change that copied the
// scan would pay; a deviation's update with an unchanged measurement key against its first
// measurement, counting the measurements made; and extract_scan's nearest-triangle search for a
// point against one pass reading every corner; the first triangle a ray meets, through the ray
// index against trying every triangle, and the index's building.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/bench_support.h"
#include "core/document/geometry_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/extract_scan.h"
#include "core/scan/fit_json.h"
#include "core/scan/fit_object.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/scan_object.h"
#include "core/scan/triangle_ray_index.h"

#include <BRepPrimAPI_MakeBox.hxx>

namespace {

using namespace cad;

/// A wavy sheet of 1582 x 1582 quads over 100 x 100 mm: 5,005,448 triangles.
const std::shared_ptr<const scan::Mesh>& bigScan()
{
    static const std::shared_ptr<const scan::Mesh> mesh = [] {
        constexpr int n = 1582;
        auto out = std::make_shared<scan::Mesh>();
        out->vertices.reserve(static_cast<std::size_t>(n + 1) * (n + 1));
        for (int j = 0; j <= n; ++j) {
            for (int i = 0; i <= n; ++i) {
                const float x = 100.0f * static_cast<float>(i) / n;
                const float y = 100.0f * static_cast<float>(j) / n;
                out->vertices.push_back({x, y, 0.01f * static_cast<float>((i * 7 + j * 3) % 5)});
            }
        }
        out->triangles.reserve(static_cast<std::size_t>(2) * n * n);
        const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * (n + 1) + i); };
        for (int j = 0; j < n; ++j) {
            for (int i = 0; i < n; ++i) {
                out->triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                out->triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        return out;
    }();
    return mesh;
}

/// A document holding the big scan as Scan1 with a plane Extract1 fitted to it, and a stack.
struct ScanDocument {
    ScanDocument()
    {
        document.addObject(std::make_unique<ScanObject>("Scan1", bigScan(), "sheet.stl"));
        scan::Fit plane;
        plane.origin = {50, 50, 0};
        plane.axis = {0.6, 0, 0.8};
        auto* fit = document.addObject(
            std::make_unique<FitObject>("Extract1", scan::fitToJson("Scan1", plane, 1000)));
        fit->update(document);
    }

    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
};

void runUndoRedo(benchmark::State& state, const CommandRecord& command)
{
    ScanDocument scanDocument;
    for (auto _ : state) {
        bench::mustRun(scanDocument.stack, command);
        scanDocument.stack.undo();
        if (!scanDocument.stack.redo().ok) state.SkipWithError("redo failed");
    }
    state.counters["triangles"] = static_cast<double>(bigScan()->triangles.size());
}

void BM_AlignScanUndoRedo(benchmark::State& state)
{
    runUndoRedo(state, bench::record("align_scan",
                                     {{"scan", std::string("Scan1")}, {"primary", std::string("Extract1")}}));
}
BENCHMARK(BM_AlignScanUndoRedo)->Unit(benchmark::kMicrosecond);

void BM_MoveScanUndoRedo(benchmark::State& state)
{
    runUndoRedo(
        state, bench::record("move_scan", {{"scan", std::string("Scan1")}, {"rotate_x", 90.0}, {"x", 10.0}}));
}
BENCHMARK(BM_MoveScanUndoRedo)->Unit(benchmark::kMicrosecond);

// The baseline: one copy of the scan's mesh, which a change that copied the scan would pay at
// least once per execute, undo and redo.
void BM_CopyScanMesh(benchmark::State& state)
{
    for (auto _ : state) {
        scan::Mesh copy = *bigScan();
        benchmark::DoNotOptimize(copy.vertices.data());
    }
}
BENCHMARK(BM_CopyScanMesh)->Unit(benchmark::kMillisecond);

/// A deviation of a 1,000,000-point part of the big scan from a 100 x 100 x 1 mm plate.
struct DeviationDocument {
    DeviationDocument()
    {
        auto cloud = std::make_shared<scan::Mesh>();
        cloud->vertices.assign(bigScan()->vertices.begin(), bigScan()->vertices.begin() + 1'000'000);
        document.addObject(std::make_unique<GeometryObject>(
            "Box1", BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -1), 100, 100, 1).Shape()));
        document.addObject(std::make_unique<ScanObject>("Scan1", std::move(cloud), "sheet.xyz"));
        deviation = static_cast<DeviationObject*>(document.addObject(DeviationObject::create(
            "Deviation1", Json{{"scan", "Scan1"}, {"body", "Box1"}, {"tolerance", 0.1}})));
    }

    Document document;
    DeviationObject* deviation = nullptr;
};

void BM_DeviationFirstMeasurement(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        DeviationDocument scanDocument;
        state.ResumeTiming();
        benchmark::DoNotOptimize(scanDocument.deviation->update(scanDocument.document));
    }
}
BENCHMARK(BM_DeviationFirstMeasurement)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DeviationUpdateUnchanged(benchmark::State& state)
{
    DeviationDocument scanDocument;
    scanDocument.deviation->update(scanDocument.document);
    const std::uint64_t before = DeviationObject::measurementCount();
    for (auto _ : state) benchmark::DoNotOptimize(scanDocument.deviation->update(scanDocument.document));
    state.counters["measurements"] = static_cast<double>(DeviationObject::measurementCount() - before);
}
BENCHMARK(BM_DeviationUpdateUnchanged)->Unit(benchmark::kMicrosecond);

void BM_NearestTriangle(benchmark::State& state)
{
    const scan::Mesh& mesh = *bigScan();
    for (auto _ : state) benchmark::DoNotOptimize(scan::nearestTriangle(mesh, {37.5, 61.25, 0.02}));
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
}
BENCHMARK(BM_NearestTriangle)->Unit(benchmark::kMillisecond);

// The baseline: one pass over the triangles reading their three corners, the least any search
// through every triangle's centroid reads.
void BM_ReadEveryCorner(benchmark::State& state)
{
    const scan::Mesh& mesh = *bigScan();
    for (auto _ : state) {
        float sum = 0.0f;
        for (const scan::Triangle& t : mesh.triangles) {
            sum += mesh.vertices[t[0]][0] + mesh.vertices[t[1]][1] + mesh.vertices[t[2]][2];
        }
        benchmark::DoNotOptimize(sum);
    }
}
BENCHMARK(BM_ReadEveryCorner)->Unit(benchmark::kMillisecond);

/// 100 slanted rays through the sheet, spread over it.
std::vector<std::pair<scan::Vec3, scan::Vec3>> raysThroughSheet()
{
    std::vector<std::pair<scan::Vec3, scan::Vec3>> rays;
    for (int k = 0; k < 100; ++k) {
        rays.push_back({{1.0 + 0.9 * k, 99.0 - 0.9 * k, 50.0}, {0.1, -0.05, -1.0}});
    }
    return rays;
}

void BM_TriangleRayIndexBuild(benchmark::State& state)
{
    const scan::Mesh& mesh = *bigScan();
    for (auto _ : state) {
        const scan::TriangleRayIndex index(mesh);
        benchmark::DoNotOptimize(index.size());
    }
    state.counters["triangles"] = static_cast<double>(mesh.triangles.size());
}
BENCHMARK(BM_TriangleRayIndexBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PickTriangle100RaysIndexed(benchmark::State& state)
{
    const scan::Mesh& mesh = *bigScan();
    const scan::TriangleRayIndex index(mesh);
    const auto rays = raysThroughSheet();
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (const auto& [origin, direction] : rays) hits += index.pick(origin, direction) ? 1 : 0;
    }
    if (hits != 100) state.SkipWithError("a ray missed the sheet");
}
BENCHMARK(BM_PickTriangle100RaysIndexed)->Unit(benchmark::kMillisecond);

// The baseline: every triangle tried for each ray.
void BM_PickTriangle100RaysEveryTriangle(benchmark::State& state)
{
    const scan::Mesh& mesh = *bigScan();
    const auto rays = raysThroughSheet();
    for (auto _ : state) {
        for (const auto& [origin, direction] : rays)
            benchmark::DoNotOptimize(scan::pickTriangle(mesh, origin, direction));
    }
}
BENCHMARK(BM_PickTriangle100RaysEveryTriangle)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
