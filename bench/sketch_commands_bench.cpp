// Drawing into one sketch through the command stack: 2,000 add_line records into a sketch that
// starts empty, each run, named (lowest free number) and recorded for undo; the same with every
// fourth line number freed first, so the free-name search has gaps to find; and 20,000 add_line
// tool calls through the MCP request handler, the first thousand timed against the last.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <numeric>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/request_handler.h"

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"

namespace {

constexpr int kLines = 2000;

cad::CommandRecord lineRecord(int i)
{
    cad::CommandRecord record("add_line");
    record.set("sketch", "Sketch1")
        .set("x1", static_cast<double>(i))
        .set("y1", 0.0)
        .set("x2", static_cast<double>(i))
        .set("y2", 10.0);
    return record;
}

void BM_AddLines2000(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    for (auto _ : state) {
        cad::Document document;
        cad::CommandStack stack(document, registry);
        cad::CommandRecord sketch("create_sketch");
        sketch.set("plane", "XY");
        if (!stack.run(sketch).ok) {
            state.SkipWithError("create_sketch failed");
            return;
        }
        for (int i = 0; i < kLines; ++i) {
            if (!stack.run(lineRecord(i)).ok) {
                state.SkipWithError("add_line failed");
                return;
            }
        }
        benchmark::DoNotOptimize(document.findAs<cad::SketchObject>("Sketch1")->entities().size());
    }
    state.counters["lines"] = kLines;
}
BENCHMARK(BM_AddLines2000)->Unit(benchmark::kMillisecond);

// Every fourth line is undone out of order by taking it from the list; the next 500 adds fill
// those gaps from the lowest number up, then the rest append.
void BM_AddLinesIntoGaps(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    for (auto _ : state) {
        state.PauseTiming();
        cad::Document document;
        cad::CommandStack stack(document, registry);
        cad::CommandRecord sketch("create_sketch");
        sketch.set("plane", "XY");
        (void)stack.run(sketch);
        for (int i = 0; i < kLines; ++i) {
            (void)stack.run(lineRecord(i));
        }
        auto* drawn = document.findAs<cad::SketchObject>("Sketch1");
        std::vector<cad::sketch::Entity> kept;
        for (const cad::sketch::Entity& entity : drawn->entities()) {
            if (std::stoi(entity.name.substr(4)) % 4 != 0) {
                kept.push_back(entity);
            }
        }
        drawn->setEntities(std::move(kept));
        state.ResumeTiming();
        for (int i = 0; i < kLines; ++i) {
            (void)stack.run(lineRecord(i));
        }
    }
}
BENCHMARK(BM_AddLinesIntoGaps)->Unit(benchmark::kMillisecond);

/// One JSON-RPC line calling add_line on Sketch1 with the call's number as its id.
cad::mcp::Line lineCall(int i)
{
    const std::string x = std::to_string(i % 1000);
    return {R"({"jsonrpc":"2.0","id":)" + std::to_string(i) +
            R"(,"method":"tools/call","params":{"name":"add_line","arguments":{"sketch":"Sketch1","x1":)" +
            x + R"(,"y1":0,"x2":)" + x + R"(,"y2":5}}})"};
}

double mean(const std::vector<double>& values)
{
    return std::accumulate(values.begin(), values.end(), 0.0) / static_cast<double>(values.size());
}

double median(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// 20,000 add_line calls into one sketch, each a line through the request handler as a client
// sends it: the mean and median time of a call among the first 1,000 and among the last 1,000,
// and their ratios (1 when a call costs the same however many lines the sketch holds).
void BM_AddLineCalls20000(benchmark::State& state)
{
    constexpr int kCalls = 20000;
    constexpr int kWindow = 1000;
    for (auto _ : state) {
        cad::bench::BenchHost host;
        cad::mcp::RequestHandler handler(host, "bench");
        (void)handler.handleLine({R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"});
        (void)handler.handleLine(
            {R"({"jsonrpc":"2.0","id":0,"method":"tools/call","params":{"name":"create_sketch","arguments":{"plane":"XY"}}})"});
        std::vector<cad::mcp::Line> calls;
        calls.reserve(kCalls);
        for (int i = 0; i < kCalls; ++i) {
            calls.push_back(lineCall(i + 1));
        }
        std::vector<double> first;
        std::vector<double> last;
        for (int i = 0; i < kCalls; ++i) {
            const auto begin = std::chrono::steady_clock::now();
            const std::string reply = handler.handleLine(calls[static_cast<std::size_t>(i)]);
            const double seconds =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
            if (reply.find("\"isError\":true") != std::string::npos) {
                state.SkipWithError(reply.c_str());
                return;
            }
            if (i < kWindow) {
                first.push_back(seconds);
            } else if (i >= kCalls - kWindow) {
                last.push_back(seconds);
            }
        }
        if (host.document().findAs<cad::SketchObject>("Sketch1")->entities().size() != kCalls) {
            state.SkipWithError("not every line was added");
            return;
        }
        const double firstMean = mean(first);
        const double lastMean = mean(last);
        state.counters["first_1000_mean_us"] = firstMean * 1e6;
        state.counters["last_1000_mean_us"] = lastMean * 1e6;
        state.counters["last_over_first_mean"] = lastMean / firstMean;
        // Medians too: on a busy machine a few calls that wait for the processor move a mean.
        const double firstMedian = median(first);
        const double lastMedian = median(last);
        state.counters["first_1000_median_us"] = firstMedian * 1e6;
        state.counters["last_1000_median_us"] = lastMedian * 1e6;
        state.counters["last_over_first_median"] = lastMedian / firstMedian;
    }
}
BENCHMARK(BM_AddLineCalls20000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
