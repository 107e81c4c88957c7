// Scan files of every format: reading and welding a 1,000,000-triangle scan of a noisy wavy
// surface (its facets in shuffled order, as a scanner's export may hold them) from binary and
// ASCII STL, OBJ and binary and ASCII PLY, and import_scan of the binary STL over MCP, each beside
// a bare read of the same file's bytes in the same process.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>

#include "bench/bench_support.h"
#include "core/document/regular_file.h"
#include "core/mcp/request_handler.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/mesh_writer.h"

namespace {

using namespace cad;
namespace fs = std::filesystem;

constexpr int kGrid = 708;  // quads a side: 1,002,528 triangles

/// The surface as one welded mesh, triangles and vertices shuffled, 0.01 mm of noise on z.
const scan::Mesh& surface()
{
    static const scan::Mesh mesh = [] {
        scan::Mesh out;
        std::mt19937 random(7);
        std::normal_distribution<double> noise(0.0, 0.01);
        for (int i = 0; i <= kGrid; ++i) {
            for (int j = 0; j <= kGrid; ++j) {
                const double x = 0.137 * i;
                const double y = 0.131 * j;
                out.vertices.push_back(
                    {static_cast<float>(x), static_cast<float>(y),
                     static_cast<float>(3.0 * std::sin(x * 0.37) * std::cos(y * 0.21) + noise(random))});
            }
        }
        const auto at = [](int i, int j) { return static_cast<std::uint32_t>(i * (kGrid + 1) + j); };
        for (int i = 0; i < kGrid; ++i) {
            for (int j = 0; j < kGrid; ++j) {
                out.triangles.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
                out.triangles.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
        std::vector<std::uint32_t> order(out.vertices.size());
        for (std::uint32_t v = 0; v < order.size(); ++v) order[v] = v;
        std::shuffle(order.begin(), order.end(), random);
        std::vector<scan::Point3f> moved(out.vertices.size());
        for (std::size_t v = 0; v < order.size(); ++v) moved[order[v]] = out.vertices[v];
        out.vertices = std::move(moved);
        for (auto& t : out.triangles) t = {order[t[0]], order[t[1]], order[t[2]]};
        std::shuffle(out.triangles.begin(), out.triangles.end(), random);
        return out;
    }();
    return mesh;
}

void appendFloat(std::string& out, float value)
{
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    out.append(buffer, end);
}

std::string asciiStl(const scan::Mesh& mesh)
{
    std::string out = "solid bench\n";
    for (const auto& t : mesh.triangles) {
        out += "  facet normal 0 0 1\n    outer loop\n";
        for (const std::uint32_t v : t) {
            out += "      vertex ";
            for (int c = 0; c < 3; ++c) {
                if (c > 0) out += ' ';
                appendFloat(out, mesh.vertices[v][static_cast<std::size_t>(c)]);
            }
            out += '\n';
        }
        out += "    endloop\n  endfacet\n";
    }
    out += "endsolid bench\n";
    return out;
}

std::string asciiPly(const scan::Mesh& mesh)
{
    std::string out = "ply\nformat ascii 1.0\nelement vertex " + std::to_string(mesh.vertices.size()) +
                      "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
                      std::to_string(mesh.triangles.size()) +
                      "\nproperty list uchar int vertex_indices\nend_header\n";
    for (const auto& p : mesh.vertices) {
        for (int c = 0; c < 3; ++c) {
            if (c > 0) out += ' ';
            appendFloat(out, p[static_cast<std::size_t>(c)]);
        }
        out += '\n';
    }
    for (const auto& t : mesh.triangles) {
        out += "3 " + std::to_string(t[0]) + ' ' + std::to_string(t[1]) + ' ' + std::to_string(t[2]) + '\n';
    }
    return out;
}

enum class Format { BinaryStl, AsciiStl, Obj, BinaryPly, AsciiPly };

const fs::path& fileOf(Format format)
{
    static const bench::BenchFolder folder("scan-files");
    static std::array<fs::path, 5> made;
    fs::path& file = made[static_cast<std::size_t>(format)];
    if (!file.empty()) return file;
    const auto write = [](const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    };
    switch (format) {
        case Format::BinaryStl:
            file = folder.path / "scan.stl";
            (void)scan::writeMeshFile(surface(), file);
            break;
        case Format::AsciiStl:
            file = folder.path / "scan-ascii.stl";
            write(file, asciiStl(surface()));
            break;
        case Format::Obj:
            file = folder.path / "scan.obj";
            (void)scan::writeMeshFile(surface(), file);
            break;
        case Format::BinaryPly:
            file = folder.path / "scan.ply";
            (void)scan::writeMeshFile(surface(), file);
            break;
        case Format::AsciiPly:
            file = folder.path / "scan-ascii.ply";
            write(file, asciiPly(surface()));
            break;
    }
    return file;
}

double secondsSince(const std::chrono::steady_clock::time_point& start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double bareReadSeconds(const fs::path& file)
{
    const auto start = std::chrono::steady_clock::now();
    const FileRead read = readRegularFile(file, scan::kMaxScanFileBytes);
    benchmark::DoNotOptimize(read.bytes.data());
    return secondsSince(start);
}

// Read and weld one format, with the ratio to a bare read of the same file.
void BM_ReadAndWeld(benchmark::State& state)
{
    const fs::path& file = fileOf(static_cast<Format>(state.range(0)));
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare += bareReadSeconds(file);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        Result<scan::Mesh> mesh = scan::readMeshFile(file);
        if (!mesh.ok()) throw std::runtime_error(mesh.error());
        ours += secondsSince(start);
        if (mesh->triangles.size() != surface().triangles.size() ||
            mesh->vertices.size() != surface().vertices.size()) {
            throw std::runtime_error("the read mesh differs from the one written");
        }
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["read_weld_s"] = ours / n;
    state.counters["bare_read_s"] = bare / n;
    state.counters["x_bare_read"] = ours / bare;
    state.counters["MB"] = static_cast<double>(fs::file_size(file)) / 1e6;
}
BENCHMARK(BM_ReadAndWeld)
    ->ArgName("binstl_ascstl_obj_binply_ascply")
    ->DenseRange(0, 4)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

// import_scan of the binary STL through the MCP host (undone outside the timing), beside the bare
// read of the same file.
void BM_ImportScanOverMcp(benchmark::State& state)
{
    const fs::path& file = fileOf(Format::BinaryStl);
    bench::BenchHost host;
    mcp::RequestHandler handler(host, "bench");
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"import_scan","arguments":{"path":")" +
        file.string() + R"("}}})" + "\n";
    double ours = 0;
    double bare = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bare += bareReadSeconds(file);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        const std::string reply = handler.handleLine(mcp::Line{line});
        ours += secondsSince(start);
        if (reply.find("Imported") == std::string::npos) throw std::runtime_error(reply);
        state.PauseTiming();
        host.commandStack().undo();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["import_s"] = ours / n;
    state.counters["x_bare_read"] = ours / bare;
}
BENCHMARK(BM_ImportScanOverMcp)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
