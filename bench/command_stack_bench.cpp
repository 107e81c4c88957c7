// Cost of the command stack around small commands: 10,000 runs and then undoing them all, and
// the stack's own time per run (canonicalisation, creation, recording, events) next to the
// same command executed directly. The history only grows while the commands run, so its peak
// heap use is the growth measured just before the undos.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <string>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"

namespace {

// Sets a number that lives outside the document; undo puts the old one back.
class SetValueCommand : public cad::Command {
public:
    SetValueCommand(cad::CommandRecord record, double value, double& target)
        : record_(std::move(record)), value_(value), target_(target)
    {
    }
    cad::CommandRecord record() const override { return record_; }
    cad::CommandResult execute(cad::Document&) override
    {
        old_ = target_;
        target_ = value_;
        return cad::CommandResult::success();
    }
    void undo(cad::Document&) override { target_ = old_; }

private:
    cad::CommandRecord record_;
    double value_;
    double old_ = 0.0;
    double& target_;
};

double gTarget = 0.0;

cad::Result<std::unique_ptr<cad::Command>> makeSetValue(const cad::CommandRecord& record)
{
    if (auto names = cad::checkArgumentNames(record, {"sketch", "value", "construction"}); !names.ok()) {
        return cad::Error{names.error()};
    }
    const auto value = record.length("value", cad::units::Length::Millimeters);
    if (!value || !value->ok()) {
        return cad::Error{"set_value: 'value' must be a length."};
    }
    return std::unique_ptr<cad::Command>(std::make_unique<SetValueCommand>(record, value->value(), gTarget));
}

// A registry the size of the full catalogue, the benchmarked entry last, so lookups walk it all.
cad::CommandRegistry benchRegistry()
{
    cad::CommandRegistry registry;
    for (int i = 0; i < 200; ++i) {
        registry.add("filler_command_" + std::to_string(i), "Filler.", makeSetValue,
                     {cad::sketchParam(), cad::lengthParam("value", true, "")});
    }
    registry.add("set_value", "Sets a value.", makeSetValue,
                 {cad::sketchParam(), cad::lengthParam("value", true, ""), cad::constructionParam()});
    return registry;
}

cad::CommandRecord benchRecord(int i)
{
    cad::CommandRecord record("set_value");
    record.set("sketch", "Sketch1").set("value", static_cast<double>(i)).set("construction", false);
    return record;
}

constexpr int kCommands = 10000;

void BM_Run10000ThenUndoAll(benchmark::State& state)
{
    cad::Document document;
    const cad::CommandRegistry registry = benchRegistry();
    std::size_t peakGrowth = 0;
    for (auto _ : state) {
        const std::size_t base = mallinfo2().uordblks;
        cad::CommandStack stack(document, registry);
        std::size_t events = 0;
        stack.addListener([&events](const cad::CommandEvent&) { ++events; });
        for (int i = 0; i < kCommands; ++i) {
            benchmark::DoNotOptimize(stack.run(benchRecord(i)));
        }
        peakGrowth = std::max(peakGrowth, mallinfo2().uordblks - base);
        while (stack.undo()) {
        }
        benchmark::DoNotOptimize(events);
    }
    state.counters["peak_heap_MiB"] = static_cast<double>(peakGrowth) / (1024.0 * 1024.0);
    state.counters["bytes_per_step"] = static_cast<double>(peakGrowth) / kCommands;
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kCommands);
}
BENCHMARK(BM_Run10000ThenUndoAll)->Unit(benchmark::kMillisecond);

// The stack's run, per command (history cleared every 10,000 commands, outside the timing).
void BM_StackRun(benchmark::State& state)
{
    cad::Document document;
    const cad::CommandRegistry registry = benchRegistry();
    cad::CommandStack stack(document, registry);
    stack.addListener([](const cad::CommandEvent& event) { benchmark::DoNotOptimize(&event); });
    const cad::CommandRecord record = benchRecord(7);
    int n = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(stack.run(record));
        if (++n == kCommands) {
            state.PauseTiming();
            stack.clear();
            n = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StackRun)->Unit(benchmark::kMicrosecond);

// The same command made by its factory and executed directly, without the stack.
void BM_DirectExecute(benchmark::State& state)
{
    cad::Document document;
    const cad::CommandRecord record = benchRecord(7);
    for (auto _ : state) {
        auto command = makeSetValue(record);
        benchmark::DoNotOptimize((*command)->execute(document));
        benchmark::DoNotOptimize((*command)->record());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DirectExecute)->Unit(benchmark::kMicrosecond);

}  // namespace
