// The stock grid cut along 10 m of zig-zag path with a 6 mm flat end mill on a 600 x 300 grid
// (aim: under 1 s), beside the toolpath statistics of the same path as the baseline walk.
#include <benchmark/benchmark.h>

#include "core/cam/stock_grid.h"
#include "core/cam/toolpath_stats.h"

namespace {

using namespace cad::cam;

/// Passes along X across a 120 x 60 plate, 1.5 mm apart and 1 mm deep: 10 m of feed in all.
OperationOutput zigZag()
{
    OperationOutput output;
    output.tool.diameter = 6.0;
    output.toolpath.push_back(Move{MoveKind::Rapid, MoveRole::Rapid, 5, 5, 5});
    Move plunge;
    plunge.x = 5;
    plunge.y = 5;
    plunge.z = -1;
    plunge.feed = 300;
    output.toolpath.push_back(plunge);
    double travelled = 0.0;
    double y = 5.0;
    bool right = true;
    while (travelled < 10000.0) {
        Move pass = plunge;
        pass.x = right ? 115.0 : 5.0;
        pass.y = y;
        pass.feed = 1000;
        output.toolpath.push_back(pass);
        travelled += 110.0;
        y += 1.5;
        if (y > 55.0) {
            y = 5.0;
        }
        Move step = pass;
        step.y = y;
        output.toolpath.push_back(step);
        travelled += 1.5;
        right = !right;
    }
    return output;
}

void BM_StockGridCut(benchmark::State& state)
{
    const OperationOutput output = zigZag();
    const StockGrid uncut = StockGrid::forBox({0, 0, -20}, {120, 60, 0}, 0.0);
    for (auto _ : state) {
        StockGrid grid = uncut;
        grid.cut(output);
        benchmark::DoNotOptimize(grid.removed);
    }
    state.counters["cells"] = static_cast<double>(uncut.nx) * uncut.ny;
    state.counters["moves"] = static_cast<double>(output.toolpath.size());
}
BENCHMARK(BM_StockGridCut)->Unit(benchmark::kMillisecond);

void BM_ToolpathStatsBaseline(benchmark::State& state)
{
    const OperationOutput output = zigZag();
    for (auto _ : state) {
        benchmark::DoNotOptimize(toolpathStats(output, {0, 0, 15}, 5000).feedLength);
    }
}
BENCHMARK(BM_ToolpathStatsBaseline)->Unit(benchmark::kMillisecond);

}  // namespace
