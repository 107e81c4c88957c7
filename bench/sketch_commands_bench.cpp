// Drawing into one sketch through the command stack: 2,000 add_line records into a sketch that
// starts empty, each run, named (lowest free number) and recorded for undo; and the same with
// every fourth line number freed first, so the free-name search has gaps to find.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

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

}  // namespace
