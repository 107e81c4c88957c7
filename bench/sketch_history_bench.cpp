// Memory of a long sketch session through the command stack, one tool call per undo step as the
// MCP server runs them: 20,000 add_line into one sketch, 200 add_constraint, 100 move_dimension,
// everything undone, then a new document. Reports the resident size after each phase.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/release_memory.h"

namespace {

/// The process's resident size now, MiB.
double residentMiB()
{
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) {
            resident = 0;
        }
        std::fclose(statm);
    }
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

bool runCall(cad::CommandStack& stack, const cad::CommandRecord& record, benchmark::State& state)
{
    const cad::CommandStack::GroupGuard group(stack);
    const cad::CommandResult result = stack.run(record);
    if (!result.ok) {
        state.SkipWithError((record.toText() + ": " + result.message).c_str());
    }
    return result.ok;
}

double secondsSince(std::chrono::steady_clock::time_point begin)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
}

constexpr int kLines = 20000;
constexpr int kConstraints = 200;
constexpr int kLabelMoves = 100;

void BM_LargeSketchSession(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    for (auto _ : state) {
        const double start = residentMiB();
        auto begin = std::chrono::steady_clock::now();
        auto document = std::make_unique<cad::Document>();
        auto stack = std::make_unique<cad::CommandStack>(*document, registry);
        cad::CommandRecord sketch("create_sketch");
        sketch.set("plane", "XY");
        if (!runCall(*stack, sketch, state)) {
            return;
        }
        for (int i = 0; i < kLines; ++i) {
            cad::CommandRecord line("add_line");
            const double x = (i % 200) * 3.0;
            const double y = (i / 200) * 3.0;
            line.set("sketch", "Sketch1").set("x1", x).set("y1", y).set("x2", x + 2.0).set("y2", y + 1.0);
            if (!runCall(*stack, line, state)) {
                return;
            }
        }
        const double afterLines = residentMiB();
        const double linesSeconds = secondsSince(begin);
        begin = std::chrono::steady_clock::now();
        for (int i = 0; i < kConstraints; ++i) {
            cad::CommandRecord constraint("add_constraint");
            constraint.set("sketch", "Sketch1").set("a", "Line" + std::to_string(i * 97 + 1));
            if (i % 2 == 0) {
                constraint.set("type", "length").set("value", 2.5);
            } else {
                constraint.set("type", "horizontal");
            }
            if (!runCall(*stack, constraint, state)) {
                return;
            }
        }
        const double afterConstraints = residentMiB();
        const double constraintsSeconds = secondsSince(begin);
        for (int i = 0; i < kLabelMoves; ++i) {
            cad::CommandRecord move("move_dimension");
            move.set("sketch", "Sketch1")
                .set("constraint", "Length" + std::to_string(i + 1))
                .set("x", 1.0 + i);
            move.set("y", 2.0);
            if (!runCall(*stack, move, state)) {
                return;
            }
        }
        const double afterMoves = residentMiB();
        while (stack->undo()) {
        }
        const double afterUndo = residentMiB();
        stack.reset();
        document.reset();
        cad::returnFreedMemory();
        const double afterNew = residentMiB();
        state.counters["heap_in_use_after_new_document_MiB"] =
            static_cast<double>(mallinfo2().uordblks) / (1024.0 * 1024.0);
        state.counters["seconds_lines"] = linesSeconds;
        state.counters["seconds_constraints"] = constraintsSeconds;
        state.counters["rss_start_MiB"] = start;
        state.counters["rss_after_lines_MiB"] = afterLines;
        state.counters["rss_after_constraints_MiB"] = afterConstraints;
        state.counters["rss_after_label_moves_MiB"] = afterMoves;
        state.counters["rss_after_undo_MiB"] = afterUndo;
        state.counters["rss_after_new_document_MiB"] = afterNew;
    }
}
BENCHMARK(BM_LargeSketchSession)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
