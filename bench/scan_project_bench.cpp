// Project files holding a 2,000,000-triangle scan with regions: saving and opening it, each
// against a same-process baseline that only writes the mesh blob to a plain file and reads it
// back, and the growth of the peak resident size of each as a multiple of the mesh blob's size.
// And opening a project of a 48,050-triangle open scan with the body made of it, beside the bare
// kernel reading of that body's shape text and the decoding of the scan's blob.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "bench/bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/exchange/mesh_to_solid.h"
#include "core/features/brep_text.h"
#include "core/project/project_archive.h"
#include "core/scan/mesh_blob.h"
#include "core/scan/scan_object.h"

namespace {

using namespace cad;
using bench::statusBytes;
namespace fs = std::filesystem;

constexpr int kCells = 1000;  // 1000 x 1000 squares: 2,000,000 triangles

const fs::path& benchFolder()
{
    static const fs::path folder = [] {
        fs::path made = fs::temp_directory_path() / ("kcad-bench-scan-project-" + std::to_string(::getpid()));
        fs::create_directories(made);
        return made;
    }();
    return folder;
}

/// A gently waved grid of kCells x kCells squares, two triangles each, in four regions.
std::shared_ptr<const scan::Mesh> gridMesh()
{
    auto mesh = std::make_shared<scan::Mesh>();
    const int n = kCells + 1;
    mesh->vertices.reserve(static_cast<std::size_t>(n) * n);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            mesh->vertices.push_back({0.1f * x, 0.1f * y, 0.01f * static_cast<float>((x * 7 + y * 3) % 11)});
        }
    }
    mesh->triangles.reserve(std::size_t{2} * kCells * kCells);
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            const auto corner = static_cast<std::uint32_t>(y * n + x);
            mesh->triangles.push_back({corner, corner + 1, corner + n + 1});
            mesh->triangles.push_back({corner, corner + n + 1, corner + n});
        }
    }
    mesh->computeNormals();
    return mesh;
}

struct ScanProject {
    Document document;
    std::string blob;

    ScanProject()
    {
        auto scan = std::make_unique<ScanObject>("Scan1", gridMesh(), "grid.stl");
        auto regions = std::make_shared<scan::Segmentation>();
        regions->regions.resize(4);
        regions->regionOf.resize(scan->mesh()->triangles.size());
        for (std::size_t t = 0; t < regions->regionOf.size(); ++t) {
            regions->regionOf[t] = static_cast<std::int32_t>(t * 4 / regions->regionOf.size());
        }
        scan->setSegmentation(regions);
        scan->transform.translation = {1.5, -2.0, 0.25};
        blob = scan::writeMeshBlob(*scan->mesh());
        document.addObject(std::move(scan));
    }
};

ScanProject& project()
{
    static ScanProject made;
    return made;
}

/// Runs `work` once and answers the growth of the peak resident size over it, in bytes; negative
/// when the peak cannot be reset here.
template <class Work>
double peakGrowth(Work&& work)
{
    if (!(std::ofstream("/proc/self/clear_refs") << "5")) return -1.0;
    const double before = statusBytes("VmRSS:");
    work();
    return statusBytes("VmHWM:") - before;
}

void BM_SaveProjectWith2MTriangleScan(benchmark::State& state)
{
    const fs::path file = benchFolder() / "scan.ksd";
    const auto blobBytes = static_cast<double>(project().blob.size());
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peakGrowth([&] {
                            if (!saveProject(project().document, file, "bench").ok())
                                state.SkipWithError("save failed");
                        }));
    }
    state.counters["peak_x_blob"] = peak / blobBytes;
    state.counters["blob_MB"] = blobBytes / 1e6;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_SaveProjectWith2MTriangleScan)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_OpenProjectWith2MTriangleScan(benchmark::State& state)
{
    const fs::path file = benchFolder() / "open.ksd";
    if (!saveProject(project().document, file, "bench").ok()) state.SkipWithError("save failed");
    const auto blobBytes = static_cast<double>(project().blob.size());
    double peak = 0;
    for (auto _ : state) {
        peak = std::max(peak, peakGrowth([&] {
                            Result<std::unique_ptr<Document>> loaded = loadProject(file);
                            if (!loaded.ok()) state.SkipWithError(loaded.error().c_str());
                            benchmark::DoNotOptimize(loaded);
                        }));
    }
    state.counters["peak_x_blob"] = peak / blobBytes;
}
BENCHMARK(BM_OpenProjectWith2MTriangleScan)->Unit(benchmark::kMillisecond)->Iterations(3);

// Baselines: the mesh blob alone made and written to a plain file, and read and decoded.
void BM_Baseline_WriteMeshBlobFile(benchmark::State& state)
{
    const fs::path file = benchFolder() / "scan.blob";
    for (auto _ : state) {
        const std::string blob = scan::writeMeshBlob(*project().document.findAs<ScanObject>("Scan1")->mesh());
        std::ofstream(file, std::ios::binary).write(blob.data(), static_cast<std::streamsize>(blob.size()));
    }
}
BENCHMARK(BM_Baseline_WriteMeshBlobFile)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_Baseline_ReadMeshBlobFile(benchmark::State& state)
{
    const fs::path file = benchFolder() / "scan.blob";
    {
        std::ofstream(file, std::ios::binary)
            .write(project().blob.data(), static_cast<std::streamsize>(project().blob.size()));
    }
    for (auto _ : state) {
        std::ifstream in(file, std::ios::binary);
        const std::string blob((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        Result<scan::Mesh> mesh = scan::readMeshBlob(blob);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_Baseline_ReadMeshBlobFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- A scan and the body made of it -------------------------------------------------------

/// An open wavy sheet of 155 x 155 squares with 0.01 mm of noise (48,050 triangles), as a scan
/// and as the body scan_to_body makes of it, saved once.
struct SheetProject {
    std::string bodyText;
    std::string blob;
    fs::path file = benchFolder() / "sheet.ksd";

    SheetProject()
    {
        constexpr int n = 155;
        auto mesh = std::make_shared<scan::Mesh>();
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int i = 0; i <= n; ++i) {
            for (int j = 0; j <= n; ++j) {
                const double x = 0.37 * i;
                const double y = 0.41 * j;
                mesh->vertices.push_back(
                    {static_cast<float>(x), static_cast<float>(y),
                     static_cast<float>(3.0 * std::sin(x * 0.17) * std::cos(y * 0.11) + noise(random))});
            }
        }
        const auto at = [](int i, int j) { return static_cast<std::uint32_t>(i * (n + 1) + j); };
        std::vector<MeshTriangle> triangles;
        for (int i = 0; i < n; ++i) {
            for (int j = 0; j < n; ++j) {
                mesh->triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                mesh->triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        for (const scan::Triangle& t : mesh->triangles) {
            MeshTriangle corners;
            for (int c = 0; c < 3; ++c) {
                const scan::Point3f& p = mesh->vertices[t[static_cast<std::size_t>(c)]];
                corners[static_cast<std::size_t>(c)] = gp_Pnt(p[0], p[1], p[2]);
            }
            triangles.push_back(corners);
        }
        mesh->computeNormals();
        const Result<TopoDS_Shape> shape =
            meshToSolid(triangles, std::max(0.001 * mesh->typicalSpacing(), 1e-6));
        if (!shape.ok()) throw std::runtime_error(shape.error());
        bodyText = geometry::writeBrepText(*shape);
        blob = scan::writeMeshBlob(*mesh);
        Document document;
        document.addObject(std::make_unique<ScanObject>("Scan1", mesh, "sheet.stl"));
        document.addObject(std::make_unique<GeometryObject>("Body1", *shape));
        if (!saveProject(document, file, "bench").ok())
            throw std::runtime_error("the sheet project was not saved");
    }
};

const SheetProject& sheetProject()
{
    static const SheetProject made;
    return made;
}

// Opening the project, with the ratio to the bare reading of the body's shape text and the scan's
// blob (what any opening must do) in the same run.
void BM_OpenScanAndBodyProject(benchmark::State& state)
{
    const SheetProject& sheet = sheetProject();
    double opening = 0;
    double bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const auto bareStart = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(geometry::readBrepText(sheet.bodyText));
        benchmark::DoNotOptimize(scan::readMeshBlob(sheet.blob));
        bare += std::chrono::duration<double>(std::chrono::steady_clock::now() - bareStart).count();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Result<std::unique_ptr<Document>> loaded = loadProject(sheet.file);
        opening += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!loaded.ok()) state.SkipWithError(loaded.error().c_str());
    }
    state.counters["open_s"] = opening / static_cast<double>(state.iterations());
    state.counters["x_bare_read"] = opening / bare;
    state.counters["file_MB"] = static_cast<double>(fs::file_size(sheet.file)) / 1e6;
}
BENCHMARK(BM_OpenScanAndBodyProject)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
