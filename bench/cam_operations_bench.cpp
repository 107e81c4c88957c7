// CAM operations in the document: edit_setup over a setup of 10 pockets (100 x 40, 5 deep, 1 mm
// steps down) against the bare pocket generator 10 times plus one setup evaluation (the same
// process, the same inputs), apart and in the same iterations (the ratio of their thread times); 100
// add_operation pockets sent as MCP request lines; and chaining 5,000 shuffled, mixed-direction
// edges into one loop.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include <stdlib.h>

#include "bench/bench_support.h"
#include "core/cam/cam_objects.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/pocket.h"
#include "core/cam/selection.h"
#include "core/cam/setup_evaluation.h"
#include "core/cam/tool_library.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/request_handler.h"

namespace {

using namespace cad;
using bench::mustRun;
using bench::record;

constexpr int kPockets = 10;

/// A data folder holding tools/Shop.json with T5, a 6 mm flat end mill at 8000 rpm and 800 mm/min.
const std::string& dataFolder()
{
    static const std::string folder = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "kcad-bench-cam-operations";
        cam::Tool tool;
        tool.id = "t5";
        tool.number = 5;
        tool.description = "6 mm flat end mill";
        tool.diameter = 6;
        cam::ToolPreset preset;
        preset.rpm = 8000;
        preset.feed = 800;
        tool.presets = {preset};
        cam::ToolLibrary library;
        library.name = "Shop";
        library.tools = {tool};
        (void)cam::saveToolLibrary(library, (path / "tools" / "Shop.json").string());
        ::setenv("KESTRAVACAD_DATA_DIR", path.c_str(), 1);
        return path.string();
    }();
    return folder;
}

/// A plate of 120 x 60 x 20 with a 100 x 40 pocket 5 deep, and Setup1 over it.
void makePlate(CommandStack& stack)
{
    dataFolder();
    mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
    mustRun(
        stack,
        record("add_rectangle",
               {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", 120.0}, {"y2", 60.0}}));
    mustRun(stack, record("extrude", {{"sketch", std::string("Sketch1")}, {"distance", 20.0}}));
    mustRun(stack, record("create_sketch", {{"on", std::string("Body1/Extrude1.end")}}));
    mustRun(
        stack,
        record(
            "add_rectangle",
            {{"sketch", std::string("Sketch2")}, {"x1", -50.0}, {"y1", -20.0}, {"x2", 50.0}, {"y2", 20.0}}));
    mustRun(stack, record("extrude", {{"sketch", std::string("Sketch2")},
                                      {"distance", -5.0},
                                      {"operation", std::string("cut")}}));
    mustRun(stack, record("add_setup", {{"machine", std::string("generic-linuxcnc-mill")},
                                        {"bodies", std::string("Body1")}}));
}

CommandRecord pocketRecord()
{
    return record("add_operation", {{"strategy", std::string("pocket")},
                                    {"library", std::string("Shop")},
                                    {"tool", std::int64_t{5}},
                                    {"geometry", std::string("Body1/Extrude2.end")},
                                    {"stepdown", 1.0}});
}

/// edit_setup changing the stock's top, which regenerates the 10 pockets; undone outside the timing.
void BM_EditSetupOfTenPockets(benchmark::State& state)
{
    bench::CommandDocument session;
    makePlate(session.stack);
    for (int i = 0; i < kPockets; ++i) {
        mustRun(session.stack, pocketRecord());
    }
    const CommandRecord edit = record("edit_setup", {{"setup", std::string("Setup1")}, {"stock_top", 2.0}});
    const auto* first = session.document.findAs<CamOperation>("Pocket1");
    const std::int32_t before = first->updateCount;
    mustRun(session.stack, edit);
    state.counters["pocket_updates_per_edit"] = first->updateCount - before;
    state.counters["steps"] = static_cast<double>(first->output.toolpath.size());
    (void)session.stack.undo();
    for (auto _ : state) {
        mustRun(session.stack, edit);
        state.PauseTiming();
        (void)session.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EditSetupOfTenPockets)->Unit(benchmark::kMillisecond);

/// What the bare baseline runs: one setup evaluation and the pocket generator 10 times on the
/// floor's outline, with the heights edit_setup gives (stock top 2 mm above the part).
struct BarePockets {
    const Document& document;
    Json definition;
    cam::PocketOptions options;
    cam::Tool tool;
    cam::Heights heights;
    cam::Feeds feeds{800, 800.0 / 3, 800, 800, 800};
    // The toolpaths are kept, as the operations keep theirs: each new one is made while the one it
    // replaces still holds its memory.
    std::vector<Result<cam::Toolpath>> kept = std::vector<Result<cam::Toolpath>>(kPockets, cam::Toolpath{});

    explicit BarePockets(const Document& doc) : document(doc)
    {
        definition = document.findAs<CamSetup>("Setup1")->params();
        definition["stock_top"] = 2.0;
        const Result<cam::SetupOutput> output = evaluateCamSetup(document, definition);
        cam::HeightRange range;
        options.boundaries =
            cam::selectAreas(document, {"Body1/Extrude2.end"}, "pocket", *output, range).value();
        options.stepdown = 1.0;
        tool.diameter = 6;
        heights.top = 0;
        heights.bottom = range.lowest;
        heights.clearance = 15;
        heights.retract = 5;
        heights.feedHeight = 2;
    }

    void run()
    {
        benchmark::DoNotOptimize(evaluateCamSetup(document, definition));
        for (auto& path : kept) {
            path = cam::pocket(tool, options, heights, feeds, cam::Linking{}, 0.005);
        }
    }
};

/// The baseline alone.
void BM_BarePocketsAndOneSetup(benchmark::State& state)
{
    bench::CommandDocument session;
    makePlate(session.stack);
    BarePockets bare(session.document);
    for (auto _ : state) {
        bare.run();
    }
    state.counters["steps"] = bare.kept.front().ok() ? static_cast<double>(bare.kept.front()->size()) : -1.0;
}
BENCHMARK(BM_BarePocketsAndOneSetup)->Unit(benchmark::kMillisecond);

/// edit_setup over the 10 pockets and the bare baseline one after the other in each iteration, so
/// that both see the same machine (the undo between them untimed): per_bare is the edit's time
/// over the baseline's.
void BM_EditSetupBesideBarePockets(benchmark::State& state)
{
    bench::CommandDocument session;
    makePlate(session.stack);
    for (int i = 0; i < kPockets; ++i) {
        mustRun(session.stack, pocketRecord());
    }
    BarePockets bare(session.document);
    const CommandRecord edit = record("edit_setup", {{"setup", std::string("Setup1")}, {"stock_top", 2.0}});
    double editTime = 0.0;
    double bareTime = 0.0;
    for (auto _ : state) {
        const double start = bench::threadSeconds();
        mustRun(session.stack, edit);
        const double edited = bench::threadSeconds();
        (void)session.stack.undo();
        const double undone = bench::threadSeconds();
        bare.run();
        const double ran = bench::threadSeconds();
        editTime += edited - start;
        bareTime += ran - undone;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["edit_ms"] = 1e3 * editTime / iterations;
    state.counters["bare_ms"] = 1e3 * bareTime / iterations;
    state.counters["per_bare"] = editTime / bareTime;
}
BENCHMARK(BM_EditSetupBesideBarePockets)->Unit(benchmark::kMillisecond)->MinTime(2.0);

/// One pocket operation evaluated on its own, outside the document's update.
void BM_EvaluateOnePocket(benchmark::State& state)
{
    bench::CommandDocument session;
    makePlate(session.stack);
    mustRun(session.stack, pocketRecord());
    const auto* pocket = session.document.findAs<CamOperation>("Pocket1");
    for (auto _ : state) {
        benchmark::DoNotOptimize(evaluateCamOperation(session.document, "Pocket1", pocket->params()));
    }
}
BENCHMARK(BM_EvaluateOnePocket)->Unit(benchmark::kMillisecond);

/// The 10 operations' own updates, without a command or the document's propagation.
void BM_UpdateTenPocketsDirectly(benchmark::State& state)
{
    bench::CommandDocument session;
    makePlate(session.stack);
    std::vector<CamOperation*> operations;
    for (int i = 0; i < kPockets; ++i) {
        mustRun(session.stack, pocketRecord());
        operations.push_back(session.document.findAs<CamOperation>("Pocket" + std::to_string(i + 1)));
    }
    for (auto _ : state) {
        for (CamOperation* operation : operations) {
            benchmark::DoNotOptimize(operation->update(session.document));
        }
    }
}
BENCHMARK(BM_UpdateTenPocketsDirectly)->Unit(benchmark::kMillisecond);

/// 100 add_operation pockets as tool calls, each a JSON-RPC line through the request handler.
void BM_HundredAddOperationsOverMcp(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        bench::BenchHost host;
        makePlate(host.commandStack());
        mcp::RequestHandler handler(host, "bench");
        const std::string line =
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_operation","arguments":)"
            R"({"strategy":"pocket","library":"Shop","tool":5,"geometry":"Body1/Extrude2.end"}}})";
        state.ResumeTiming();
        for (int i = 0; i < 100; ++i) {
            const std::string reply = handler.handleLine(mcp::Line{line});
            if (reply.find("Created Pocket") == std::string::npos) {
                state.SkipWithError(reply.c_str());
                return;
            }
        }
    }
}
BENCHMARK(BM_HundredAddOperationsOverMcp)->Unit(benchmark::kMillisecond)->Iterations(1);

/// 5,000 edges of a 5,000-gon, shuffled and half of them reversed.
void BM_ChainFiveThousandEdges(benchmark::State& state)
{
    const int count = 5000;
    std::vector<std::vector<gp_Pnt>> edges;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * std::numbers::pi * i / count;
        const double b = 2 * std::numbers::pi * (i + 1) / count;
        edges.push_back({gp_Pnt(100 * std::cos(a), 100 * std::sin(a), 0),
                         gp_Pnt(100 * std::cos(b), 100 * std::sin(b), 0)});
    }
    std::mt19937 random(7);
    std::shuffle(edges.begin(), edges.end(), random);
    for (std::size_t i = 0; i < edges.size(); i += 2) {
        std::reverse(edges[i].begin(), edges[i].end());
    }
    const cam::SetupOutput setup;
    for (auto _ : state) {
        std::vector<std::vector<gp_Pnt>> lists = edges;
        cam::RingList closed;
        std::vector<cam::Polyline> open;
        cam::HeightRange range;
        cam::chainEdges(lists, setup, closed, open, range);
        if (closed.size() != 1 || !open.empty()) {
            state.SkipWithError("the edges did not make one loop");
        }
    }
}
BENCHMARK(BM_ChainFiveThousandEdges)->Unit(benchmark::kMillisecond);

}  // namespace
