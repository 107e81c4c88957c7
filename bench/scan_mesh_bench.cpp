// Scan files: reading and welding a generated 2,000,000-triangle binary STL (100 MB), then its
// adjacency and pieces, against the bare read of the same file's bytes in the same process; and
// the peak memory of that whole road as a multiple of the file's size (the process's peak
// resident size is reset before it starts, through /proc/self/clear_refs).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/document/regular_file.h"
#include "core/scan/adjacency.h"
#include "core/scan/mesh_readers.h"

namespace {

using namespace cad;
namespace fs = std::filesystem;

constexpr int kGrid = 1000;  // quads a side: 2,000,000 triangles

// A wavy 1000 x 1000 quad surface as binary STL, every facet with its own three corners, written
// once per process.
const fs::path& stlFile()
{
    static const cad::bench::BenchFolder folder("scan");
    static const fs::path file = [] {
        const fs::path made = folder.path / "surface.stl";
        std::string bytes(80, ' ');
        const auto put = [&bytes](auto value) {
            bytes.append(reinterpret_cast<const char*>(&value), sizeof value);
        };
        put(static_cast<std::uint32_t>(2 * kGrid * kGrid));
        const auto corner = [](int i, int j) {
            const float x = static_cast<float>(i) * 0.1f;
            const float y = static_cast<float>(j) * 0.1f;
            return std::array<float, 3>{x, y, 2.0f * std::sin(x * 0.37f) * std::cos(y * 0.21f)};
        };
        bytes.reserve(84 + 100u * kGrid * kGrid);
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < kGrid; ++j) {
                for (const auto& facet : {std::array{corner(i, j), corner(i + 1, j), corner(i + 1, j + 1)},
                                          std::array{corner(i, j), corner(i + 1, j + 1), corner(i, j + 1)}}) {
                    put(std::array<float, 3>{0, 0, 1});
                    for (const auto& p : facet) put(p);
                    put(std::uint16_t{0});
                }
            }
        }
        std::ofstream(made, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return made;
    }();
    return file;
}

double secondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The whole road: read, weld and normals, adjacency, pieces. Returns the number of pieces.
std::size_t readAndSplit()
{
    Result<scan::Mesh> mesh = scan::readMeshFile(stlFile());
    if (!mesh.ok()) throw std::runtime_error(mesh.error());
    const scan::Adjacency adjacency = scan::buildAdjacency(*mesh);
    std::size_t pieces = 0;
    benchmark::DoNotOptimize(scan::connectedComponents(*mesh, adjacency, &pieces));
    if (mesh->vertices.size() != static_cast<std::size_t>((kGrid + 1) * (kGrid + 1))) {
        throw std::runtime_error("welding missed shared corners");
    }
    return pieces;
}

double bareReadSeconds()
{
    const auto start = std::chrono::steady_clock::now();
    const FileRead file = readRegularFile(stlFile(), scan::kMaxScanFileBytes);
    benchmark::DoNotOptimize(file.bytes.data());
    return secondsSince(start);
}

void BM_BareFileRead(benchmark::State& state)
{
    (void)stlFile();
    for (auto _ : state) {
        const FileRead file = readRegularFile(stlFile(), scan::kMaxScanFileBytes);
        benchmark::DoNotOptimize(file.bytes.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(fs::file_size(stlFile())));
}
BENCHMARK(BM_BareFileRead)->Unit(benchmark::kMillisecond);

// Read, weld, adjacency and pieces, with the ratio to a bare read and the time of each step.
void BM_ReadWeldAdjacencyPieces(benchmark::State& state)
{
    (void)stlFile();
    double total = 0;
    double bare = 0;
    double read = 0;
    double adjacencyTime = 0;
    double piecesTime = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare += bareReadSeconds();
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Result<scan::Mesh> mesh = scan::readMeshFile(stlFile());
        if (!mesh.ok()) throw std::runtime_error(mesh.error());
        const double afterRead = secondsSince(start);
        const scan::Adjacency adjacency = scan::buildAdjacency(*mesh);
        const double afterAdjacency = secondsSince(start);
        std::size_t pieces = 0;
        benchmark::DoNotOptimize(scan::connectedComponents(*mesh, adjacency, &pieces));
        const double all = secondsSince(start);
        read += afterRead;
        adjacencyTime += afterAdjacency - afterRead;
        piecesTime += all - afterAdjacency;
        total += all;
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["read_weld_s"] = read / n;
    state.counters["adjacency_s"] = adjacencyTime / n;
    state.counters["pieces_s"] = piecesTime / n;
    state.counters["x_bare_read"] = total / bare;
}
BENCHMARK(BM_ReadWeldAdjacencyPieces)->Unit(benchmark::kMillisecond)->Iterations(3);

using bench::statusBytes;

// The growth of the peak resident size over the whole road, as a multiple of the file's size.
void BM_ReadWeldAdjacencyPieces_PeakMemory(benchmark::State& state)
{
    (void)stlFile();
    const double fileBytes = static_cast<double>(fs::file_size(stlFile()));
    double ratio = 0;
    for (auto _ : state) {
        if (!(std::ofstream("/proc/self/clear_refs") << "5")) {
            state.SkipWithError("the peak resident size cannot be reset here");
            return;
        }
        const double before = cad::bench::statusBytes("VmRSS:");
        benchmark::DoNotOptimize(readAndSplit());
        ratio = (cad::bench::statusBytes("VmHWM:") - before) / fileBytes;
    }
    state.counters["peak_x_file"] = ratio;
}
BENCHMARK(BM_ReadWeldAdjacencyPieces_PeakMemory)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
