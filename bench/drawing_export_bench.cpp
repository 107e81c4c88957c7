// Drawing export: the DXF and SVG writers over 100,000 curves (lines, arcs and 10-vertex polylines),
// 100,000 lines written to an R12 file by our writer beside python3-ezdxf writing the same lines
// (timed inside Python, from the new document to the saved file), and export_sketch of a
// 20,000-entity sketch through the request handler.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/exchange/drawing_export.h"
#include "core/exchange/dxf_writer.h"
#include "core/exchange/svg_writer.h"
#include "core/mcp/request_handler.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;
namespace fs = std::filesystem;

constexpr int kCurves = 100000;

/// A scratch folder for the files the benchmarks write, removed at exit.
const fs::path& benchFolder()
{
    static const bench::BenchFolder folder("drawing");
    return folder.path;
}

/// Lines, arcs and 10-vertex polylines in turn, on three layers, over a 1 m square.
const std::vector<DrawingCurve>& mixedCurves()
{
    static const std::vector<DrawingCurve> curves = [] {
        std::vector<DrawingCurve> out(kCurves);
        for (int i = 0; i < kCurves; ++i) {
            DrawingCurve& c = out[static_cast<std::size_t>(i)];
            const double x = (i % 300) * 3.3317;
            const double y = (i / 300) * 2.9173;
            switch (i % 3) {
                case 0:
                    c.kind = DrawingCurveKind::Line;
                    c.layer = "CUT_OUTSIDE";
                    c.points = {gp_Pnt2d(x, y), gp_Pnt2d(x + 2.123457, y + 1.5)};
                    break;
                case 1:
                    c.kind = DrawingCurveKind::Arc;
                    c.layer = "CUT_INSIDE";
                    c.points = {gp_Pnt2d(x + 1.25, y + 1.25)};
                    c.radius = 1.0 + (i % 7) * 0.0137;
                    c.startAngle = (i % 360) * 1.0;
                    c.endAngle = (i % 360) * 1.0 + 97.5;
                    break;
                default:
                    c.kind = DrawingCurveKind::Polyline;
                    c.layer = "ENGRAVE";
                    c.closed = (i % 2) == 0;
                    for (int k = 0; k < 10; ++k) {
                        c.points.emplace_back(x + 1.5 * std::cos(k * 0.6283), y + 1.5 * std::sin(k * 0.6283));
                    }
            }
        }
        return out;
    }();
    return curves;
}

const std::vector<DrawingCurve>& lines()
{
    static const std::vector<DrawingCurve> curves = [] {
        std::vector<DrawingCurve> out(kCurves);
        for (int i = 0; i < kCurves; ++i) {
            DrawingCurve& c = out[static_cast<std::size_t>(i)];
            c.layer = "CUT";
            c.points = {gp_Pnt2d(i * 0.01, 0.5 * i), gp_Pnt2d(i * 0.01 + 10.25, 0.5 * i + 3.125)};
        }
        return out;
    }();
    return curves;
}

void BM_WriteDxf100kCurves(benchmark::State& state)
{
    const std::vector<DrawingCurve>& curves = mixedCurves();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writeDxf(curves, {}, {});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

void BM_WriteSvg100kCurves(benchmark::State& state)
{
    const std::vector<DrawingCurve>& curves = mixedCurves();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string text = writeSvg(curves, {});
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}

/// Our DXF of 100,000 lines, written to its file (the temporary file, flush and move included).
void BM_ExportDxf100kLinesToFile(benchmark::State& state)
{
    const std::string path = (benchFolder() / "ours.dxf").string();
    const std::vector<DrawingCurve>& curves = lines();
    for (auto _ : state) {
        const Result<bool> written = exportDrawing(curves, path, {});
        if (!written) {
            state.SkipWithError(written.error().c_str());
            break;
        }
    }
}

/// The baseline: python3-ezdxf writes the same 100,000 lines as an R12 file. The time is what
/// Python measures from the new document to the saved file; the interpreter's start is not counted.
void BM_EzdxfBaseline100kLinesToFile(benchmark::State& state)
{
    const std::string path = (benchFolder() / "ezdxf.dxf").string();
    const std::string script =
        "import sys, time\n"
        "import ezdxf\n"
        "start = time.perf_counter()\n"
        "doc = ezdxf.new('R12')\n"
        "msp = doc.modelspace()\n"
        "doc.layers.add('CUT', color=1)\n"
        "for i in range(100000):\n"
        "    msp.add_line((i * 0.01, 0.5 * i), (i * 0.01 + 10.25, 0.5 * i + 3.125), dxfattribs={'layer': "
        "'CUT'})\n"
        "doc.saveas(sys.argv[1])\n"
        "print(time.perf_counter() - start)\n";
    const std::string scriptPath = (benchFolder() / "ezdxf_lines.py").string();
    if (FILE* out = std::fopen(scriptPath.c_str(), "w")) {
        std::fputs(script.c_str(), out);
        std::fclose(out);
    }
    const std::string command = "/usr/bin/python3 -W ignore " + scriptPath + " " + path;
    for (auto _ : state) {
        FILE* pipe = ::popen(command.c_str(), "r");
        char buffer[64] = {};
        const bool read = pipe != nullptr && std::fgets(buffer, sizeof buffer, pipe) != nullptr;
        const int status = pipe != nullptr ? ::pclose(pipe) : -1;
        if (!read || status != 0) {
            state.SkipWithError("python3-ezdxf did not run (scripts/setup.sh installs it)");
            break;
        }
        state.SetIterationTime(std::strtod(buffer, nullptr));
    }
}

/// Sketch1 with 20,000 entities: lines, arcs, circles, rectangles and slots in turn.
struct SketchFixture {
    bench::BenchHost host;
    std::unique_ptr<mcp::RequestHandler> handler;

    SketchFixture()
    {
        handler = std::make_unique<mcp::RequestHandler>(host, "bench");
        auto sketch = std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), "");
        std::vector<sketch::Entity> entities;
        for (int i = 0; i < 20000; ++i) {
            const double x = (i % 100) * 30.0;
            const double y = (i / 100) * 30.0;
            const std::string n = std::to_string(i + 1);
            switch (i % 5) {
                case 0:
                    entities.push_back({"Line" + n, sketch::Line{{x, y}, {x + 20, y + 5}}});
                    break;
                case 1:
                    entities.push_back({"Arc" + n, sketch::Arc{{x + 10, y + 10}, 8, 30, -120}});
                    break;
                case 2:
                    entities.push_back({"Circle" + n, sketch::Circle{{x + 10, y + 10}, 4}});
                    break;
                case 3:
                    entities.push_back({"Rectangle" + n, sketch::Rectangle{x, y + 15, 20, 10}});
                    break;
                default:
                    entities.push_back({"Slot" + n, sketch::Slot{{x + 3, y + 3}, {x + 17, y + 3}, 4}});
            }
        }
        sketch->setEntities(std::move(entities));
        host.document().addObject(std::move(sketch));
    }
};

void exportSketch(benchmark::State& state, const char* file)
{
    static SketchFixture fixture;
    const std::string path = (benchFolder() / file).string();
    const std::string line =
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"export_sketch",)"
        R"("arguments":{"sketch":"Sketch1","path":")" +
        path + R"("}}})";
    for (auto _ : state) {
        const std::string reply = fixture.handler->handleLine(mcp::Line{line});
        if (reply.find("\"isError\":false") == std::string::npos) {
            state.SkipWithError(reply.substr(0, 300).c_str());
            break;
        }
    }
    state.counters["bytes"] = static_cast<double>(fs::file_size(path));
}

void BM_ExportSketch20kEntitiesDxf(benchmark::State& state)
{
    exportSketch(state, "sketch.dxf");
}
void BM_ExportSketch20kEntitiesSvg(benchmark::State& state)
{
    exportSketch(state, "sketch.svg");
}

}  // namespace

BENCHMARK(BM_WriteDxf100kCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteSvg100kCurves)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportDxf100kLinesToFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EzdxfBaseline100kLinesToFile)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSketch20kEntitiesDxf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportSketch20kEntitiesSvg)->Unit(benchmark::kMillisecond);
