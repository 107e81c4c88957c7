// Sketch patterns on a large grid: a 30 x 30 rectangular pattern of a square of four joined lines
// (3,596 new lines and 3,596 copied ties) through the command stack, snapshot included, and the
// edit of that pattern to 31 columns; the copies alone against a same-process baseline that makes
// each copied tie against the whole entity list, as a plain reading of the algorithm would.
#include <benchmark/benchmark.h>

#include <string>
#include <utility>
#include <vector>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/features/pattern_transforms.h"
#include "core/sketch/pattern_copies.h"

namespace {

using namespace cad::sketch;

const std::vector<std::string> kSquare = {"Line1", "Line2", "Line3", "Line4"};

/// A sketch's entities and constraints.
using Lists = std::pair<std::vector<Entity>, std::vector<Constraint>>;

/// Four lines round a 10 mm square, each joined to the next.
Lists square()
{
    std::vector<Entity> entities = {{"Line1", Line{{0, 0}, {10, 0}}},
                                    {"Line2", Line{{10, 0}, {10, 10}}},
                                    {"Line3", Line{{10, 10}, {0, 10}}},
                                    {"Line4", Line{{0, 10}, {0, 0}}}};
    std::vector<Constraint> constraints;
    for (int i = 0; i < 4; ++i) {
        cad::Result<Constraint> c =
            makeConstraint(ConstraintKind::Coincident,
                           {{kSquare[static_cast<std::size_t>(i)], "end"},
                            {kSquare[static_cast<std::size_t>((i + 1) % 4)], "start"}},
                           std::nullopt, entities);
        c->id = "Coincident" + std::to_string(i + 1);
        constraints.push_back(*c);
    }
    return {std::move(entities), std::move(constraints)};
}

std::vector<gp_Trsf> grid(int columns, int rows)
{
    return cad::geometry::rectangularTransforms(gp_Vec(1, 0, 0), columns, 20.0, gp_Vec(0, 1, 0), rows, 20.0);
}

void BM_GridCopies(benchmark::State& state)
{
    const auto [entities, constraints] = square();
    const std::vector<gp_Trsf> transforms = grid(30, 30);
    std::size_t made = 0;
    for (auto _ : state) {
        cad::Result<EditResult> r = patternCopies(entities, constraints, kSquare, transforms);
        made = r->added.size() + r->constraints.size() - constraints.size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["entities+ties"] = static_cast<double>(made);
}
BENCHMARK(BM_GridCopies)->Unit(benchmark::kMillisecond);

/// Baseline: the same copies, each copied tie made against the whole entity list as it stands.
void BM_GridCopiesTiedAgainstWholeList(benchmark::State& state)
{
    const auto [entities, constraints] = square();
    const std::vector<gp_Trsf> transforms = grid(30, 30);
    std::size_t made = 0;
    for (auto _ : state) {
        cad::Result<EditResult> r = patternCopies(entities, {}, kSquare, transforms);
        std::vector<Entity> list = entities;
        std::vector<Constraint> ties = constraints;
        for (std::size_t k = 0; k < transforms.size(); ++k) {
            for (std::size_t j = 0; j < 4; ++j) {
                list.push_back(r->entities[entities.size() + 4 * k + j]);
            }
            for (const Constraint& c : constraints) {
                std::vector<Reference> refs = c.refs;
                for (Reference& ref : refs) {
                    const std::size_t index = static_cast<std::size_t>(ref.entity.back() - '1');
                    ref.entity = list[entities.size() + 4 * k + index].name;
                }
                ties.push_back(*makeConstraint(c.kind, std::move(refs), std::nullopt, list));
            }
        }
        made = list.size() - entities.size() + ties.size() - constraints.size();
        benchmark::DoNotOptimize(made);
    }
    state.counters["entities+ties"] = static_cast<double>(made);
}
BENCHMARK(BM_GridCopiesTiedAgainstWholeList)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A document with Sketch1 holding the square, its catalogue and command stack.
struct Session : cad::bench::SketchSession {
    Session() : Session(square()) {}

private:
    explicit Session(Lists lists) : SketchSession(std::move(lists.first), std::move(lists.second)) {}
};

cad::CommandRecord gridRecord()
{
    cad::CommandRecord record("sketch_pattern_rectangular");
    record.set("sketch", "Sketch1")
        .set("entities", "Line1; Line2; Line3; Line4")
        .set("count", std::int64_t{30})
        .set("spacing", 20.0)
        .set("count2", std::int64_t{30})
        .set("spacing2", 20.0);
    return record;
}

void BM_GridPatternCommand(benchmark::State& state)
{
    Session session;
    const cad::CommandRecord record = gridRecord();
    for (auto _ : state) {
        if (!session.runAndUndo(state, record)) {
            return;
        }
    }
    state.counters["new"] = 3596;
}
BENCHMARK(BM_GridPatternCommand)->Unit(benchmark::kMillisecond);

void BM_EditGridPatternTo31(benchmark::State& state)
{
    Session session;
    if (!session.stack.run(gridRecord()).ok) {
        state.SkipWithError("the grid pattern failed");
        return;
    }
    cad::CommandRecord edit("edit_sketch_pattern");
    edit.set("sketch", "Sketch1").set("pattern", "Pattern1").set("count", std::int64_t{31});
    for (auto _ : state) {
        if (!session.runAndUndo(state, edit)) {
            return;
        }
    }
    state.counters["new"] = 31 * 30 * 4 - 4;
}
BENCHMARK(BM_EditGridPatternTo31)->Unit(benchmark::kMillisecond);

}  // namespace
