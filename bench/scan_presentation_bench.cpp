// Drawing a scan: the surface array that the scan presentation computes in region colours (a copy
// of each vertex per region) against the plain array of the same mesh, for a 2,000,000-triangle
// grid in 64 regions and for occt-misc's bearing.stl with its own regions.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/rendering/scan_presentation.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/segmentation.h"

namespace {

using namespace cad;

constexpr int kCells = 1000;  // 1000 x 1000 squares: 2,000,000 triangles

/// The grid's data in region mode: 8 x 8 blocks of squares, each a region, of alternating kinds.
ui::ScanPresentation::Data gridData()
{
    auto mesh = std::make_shared<scan::Mesh>();
    const int n = kCells + 1;
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x)
            mesh->vertices.push_back({0.1f * x, 0.1f * y, 0.01f * ((x * 7 + y * 3) % 11)});
    }
    auto regions = std::make_shared<scan::Segmentation>();
    for (int y = 0; y < kCells; ++y) {
        for (int x = 0; x < kCells; ++x) {
            const auto corner = static_cast<std::uint32_t>(y * n + x);
            mesh->triangles.push_back({corner, corner + 1, corner + n + 1});
            mesh->triangles.push_back({corner, corner + n + 1, corner + n});
            const std::int32_t region = (y * 8 / kCells) * 8 + x * 8 / kCells;
            regions->regionOf.insert(regions->regionOf.end(), 2, region);
        }
    }
    regions->regions.resize(64);
    for (int r = 0; r < 64; ++r) regions->regions[static_cast<std::size_t>(r)].kind = r % 5;
    mesh->computeNormals();
    ui::ScanPresentation::Data data;
    data.mesh = mesh;
    data.regions = regions;
    data.mode = 1;
    return data;
}

/// bearing.stl in the regions segmentation finds.
ui::ScanPresentation::Data bearingData()
{
    Result<scan::Mesh> read = scan::readMeshFile("/usr/share/opencascade/data/stl/bearing.stl");
    if (!read.ok()) return {};
    auto mesh = std::make_shared<scan::Mesh>(std::move(read).value());
    ui::ScanPresentation::Data data;
    data.regions = std::make_shared<scan::Segmentation>(scan::segmentMesh(*mesh, 0.5));
    data.mesh = mesh;
    data.mode = 1;
    return data;
}

const ui::ScanPresentation::Data& grid()
{
    static const ui::ScanPresentation::Data data = gridData();
    return data;
}

const ui::ScanPresentation::Data& bearing()
{
    static const ui::ScanPresentation::Data data = bearingData();
    return data;
}

void surface(benchmark::State& state, const ui::ScanPresentation::Data& data, bool regions)
{
    if (data.mesh == nullptr) {
        state.SkipWithError("no mesh");
        return;
    }
    ui::ScanPresentation::Data used = data;
    if (!regions) used.mode = 0;
    int vertices = 0;
    for (auto _ : state) {
        Handle(Graphic3d_ArrayOfTriangles) array = ui::scanSurfaceArray(used);
        vertices = array->VertexNumber();
        benchmark::DoNotOptimize(array);
    }
    state.counters["array_vertices"] = vertices;
    state.counters["mesh_vertices"] = static_cast<double>(data.mesh->vertices.size());
}

void BM_GridRegionColours(benchmark::State& state)
{
    surface(state, grid(), true);
}
void BM_Baseline_GridPlain(benchmark::State& state)
{
    surface(state, grid(), false);
}
void BM_BearingRegionColours(benchmark::State& state)
{
    surface(state, bearing(), true);
}
void BM_Baseline_BearingPlain(benchmark::State& state)
{
    surface(state, bearing(), false);
}
BENCHMARK(BM_GridRegionColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_GridPlain)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BearingRegionColours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Baseline_BearingPlain)->Unit(benchmark::kMillisecond);

}  // namespace
