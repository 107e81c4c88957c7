// Constraint and snapshot commands on large sketches through the command stack: add_constraint on
// a sketch of 1,000 entities and 1,500 constraints (separate cells, and cells chained into one
// connected group), and 100 snapshot commands on a 10,000-entity sketch with the heap their
// undo history holds.
#include <benchmark/benchmark.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include <gp_Ax3.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"

namespace {

using cad::sketch::ConstraintKind;
using cad::sketch::Reference;

constexpr int kCells = 250;  // four lines each: 1,000 entities

std::string lineName(int cell, int side)
{
    return "Line" + std::to_string(cell * 4 + side + 1);
}

/// Appends a constraint made against the entities, with the next id of its kind.
void addStored(std::vector<cad::sketch::Constraint>& constraints,
               const std::vector<cad::sketch::Entity>& entities, ConstraintKind kind,
               std::vector<Reference> refs)
{
    cad::Result<cad::sketch::Constraint> made =
        cad::sketch::makeConstraint(kind, std::move(refs), {}, entities);
    if (!made) {
        std::abort();
    }
    made->id = std::string(cad::sketch::constraintDisplayName(kind)) + std::to_string(constraints.size() + 1);
    constraints.push_back(std::move(*made));
}

/// 250 quadrilateral cells of four lines, closed by four coincidences each and with a horizontal
/// bottom: 1,250 constraints; then 250 more, either a fixed bottom-left corner per cell (separate
/// cells) or a coincidence tying each cell's bottom-right corner to the next cell's bottom-left
/// (one connected chain; the last cell's corner is fixed instead).
void fillCells(cad::SketchObject& sketch, bool chained)
{
    std::vector<cad::sketch::Entity> entities;
    for (int cell = 0; cell < kCells; ++cell) {
        const double x = chained ? cell * 10.0 : cell * 12.0;
        const gp_Pnt2d a(x, 0), b(x + 10, 0), c(x + 9, 7), d(x + 1, 8);
        entities.push_back({lineName(cell, 0), cad::sketch::Line{a, b}});
        entities.push_back({lineName(cell, 1), cad::sketch::Line{b, c}});
        entities.push_back({lineName(cell, 2), cad::sketch::Line{c, d}});
        entities.push_back({lineName(cell, 3), cad::sketch::Line{d, a}});
    }
    std::vector<cad::sketch::Constraint> constraints;
    for (int cell = 0; cell < kCells; ++cell) {
        for (int side = 0; side < 4; ++side) {
            addStored(constraints, entities, ConstraintKind::Coincident,
                      {{lineName(cell, side), "end"}, {lineName(cell, (side + 1) % 4), "start"}});
        }
        addStored(constraints, entities, ConstraintKind::Horizontal, {{lineName(cell, 0), ""}});
        if (chained && cell + 1 < kCells) {
            addStored(constraints, entities, ConstraintKind::Coincident,
                      {{lineName(cell, 0), "end"}, {lineName(cell + 1, 0), "start"}});
        } else {
            addStored(constraints, entities, ConstraintKind::Fix, {{lineName(cell, 0), "start"}});
        }
    }
    sketch.setEntities(std::move(entities));
    sketch.setConstraints(std::move(constraints));
}

cad::SketchObject& addSketch(cad::Document& document)
{
    return *dynamic_cast<cad::SketchObject*>(
        document.addObject(std::make_unique<cad::SketchObject>("Sketch1", gp_Ax3(), std::string())));
}

void addConstraintOnCells(benchmark::State& state, bool chained)
{
    cad::Document document;
    cad::SketchObject& sketch = addSketch(document);
    fillCells(sketch, chained);
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::CommandStack stack(document, registry);
    cad::CommandRecord record("add_constraint");
    // A length on a side of a middle cell, given as a new value so the sketch has to move.
    record.set("sketch", "Sketch1").set("type", "length").set("a", lineName(kCells / 2, 2)).set("value", 7.5);
    for (auto _ : state) {
        const cad::CommandResult result = stack.run(record);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            return;
        }
        state.PauseTiming();
        stack.undo();
        stack.clear();
        state.ResumeTiming();
    }
    state.counters["entities"] = static_cast<double>(sketch.entities().size());
    state.counters["constraints"] = static_cast<double>(sketch.constraints().size());
}

void BM_AddConstraint_SeparateCells(benchmark::State& state)
{
    addConstraintOnCells(state, false);
}
BENCHMARK(BM_AddConstraint_SeparateCells)->Unit(benchmark::kMillisecond);

void BM_AddConstraint_ChainedCells(benchmark::State& state)
{
    addConstraintOnCells(state, true);
}
BENCHMARK(BM_AddConstraint_ChainedCells)->Unit(benchmark::kMillisecond);

constexpr int kBigEntities = 10000;
constexpr int kSnapshotCommands = 100;

/// 10,000 lines with a length dimension on each of the first 100.
void fillBigSketch(cad::SketchObject& sketch)
{
    std::vector<cad::sketch::Entity> entities;
    entities.reserve(kBigEntities);
    for (int i = 0; i < kBigEntities; ++i) {
        entities.push_back(
            {"Line" + std::to_string(i + 1),
             cad::sketch::Line{gp_Pnt2d(i % 100, i / 100), gp_Pnt2d(i % 100 + 0.5, i / 100 + 0.5)}});
    }
    std::vector<cad::sketch::Constraint> constraints;
    for (int i = 0; i < kSnapshotCommands; ++i) {
        addStored(constraints, entities, ConstraintKind::Length, {{"Line" + std::to_string(i + 1), ""}});
    }
    sketch.setEntities(std::move(entities));
    sketch.setConstraints(std::move(constraints));
}

/// The i-th of 100 snapshot commands: deletions, dimension moves and constraint deletions in turn.
cad::CommandRecord snapshotRecord(int i)
{
    cad::CommandRecord record;
    switch (i % 3) {
        case 0:
            record.name = "delete_sketch_entity";
            record.set("sketch", "Sketch1").set("entity", "Line" + std::to_string(kBigEntities - i));
            break;
        case 1:
            record.name = "move_dimension";
            record.set("sketch", "Sketch1").set("constraint", "Length" + std::to_string(i + 1));
            record.set("x", 1.0).set("y", 2.0);
            break;
        default:
            record.name = "delete_constraint";
            record.set("sketch", "Sketch1").set("constraint", "Length" + std::to_string(i + 1));
            break;
    }
    return record;
}

// Each iteration runs the 100 commands on a fresh sketch and keeps them all for undo; the heap
// growth is what the history holds at its largest.
void BM_SnapshotCommands100On10000Entities(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    std::size_t peakGrowth = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto document = std::make_unique<cad::Document>();
        fillBigSketch(addSketch(*document));
        auto stack = std::make_unique<cad::CommandStack>(*document, registry);
        const std::size_t base = mallinfo2().uordblks;
        state.ResumeTiming();
        for (int i = 0; i < kSnapshotCommands; ++i) {
            const cad::CommandResult result = stack->run(snapshotRecord(i));
            if (!result.ok) {
                state.SkipWithError(result.message.c_str());
                return;
            }
        }
        state.PauseTiming();
        peakGrowth = std::max(peakGrowth, mallinfo2().uordblks - base);
        stack.reset();
        document.reset();
        state.ResumeTiming();
    }
    state.counters["history_heap_MiB"] = static_cast<double>(peakGrowth) / (1024.0 * 1024.0);
    state.counters["bytes_per_command"] = static_cast<double>(peakGrowth) / kSnapshotCommands;
    state.counters["sizeof_entity"] = static_cast<double>(sizeof(cad::sketch::Entity));
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    state.counters["process_peak_rss_MiB"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
    state.SetItemsProcessed(state.iterations() * kSnapshotCommands);
}
BENCHMARK(BM_SnapshotCommands100On10000Entities)->Unit(benchmark::kMillisecond);

}  // namespace
