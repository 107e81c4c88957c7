// Chains, offset, mirror and text to outlines on large inputs, each against a same-process
// baseline: the chain walk over a closed outline of 5,000 segments with bucketed ends against a
// scan of the whole list at every step; text_to_outlines of 300 characters, and its end tying
// against comparing every pair of ends; mirror of 100 lines and offset of a closed chain of 100
// lines, whose ties are checked as one batch, against adding each tie through its own check.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "bench/bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/connected_chain.h"
#include "core/sketch/mirror_entities.h"
#include "core/sketch/offset_entities.h"
#include "core/sketch/text_to_curves.h"
#include "tests/sketch/reference_scans.h"

namespace {

using namespace cad::sketch;

/// A closed star-like outline of `count` segments around a circle, every third drawn backwards,
/// and a few stray lines meeting nothing.
std::vector<Entity> closedOutline(int count)
{
    std::vector<gp_Pnt2d> corners;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * kPi * i / count;
        const double r = i % 2 == 0 ? 500.0 : 480.0;
        corners.emplace_back(r * std::cos(a), r * std::sin(a));
    }
    std::vector<Entity> entities;
    for (int i = 0; i < count; ++i) {
        gp_Pnt2d a = corners[static_cast<std::size_t>(i)];
        gp_Pnt2d b = corners[static_cast<std::size_t>((i + 1) % count)];
        if (i % 3 == 2) {
            std::swap(a, b);
        }
        entities.push_back({"Line" + std::to_string(i + 1), Line{a, b}});
    }
    for (int i = 0; i < 50; ++i) {
        entities.push_back({"Stray" + std::to_string(i), Line{gp_Pnt2d(i, 0), gp_Pnt2d(i, 10)}});
    }
    return entities;
}

void BM_ConnectedChain(benchmark::State& state)
{
    const std::vector<Entity> entities = closedOutline(static_cast<int>(state.range(0)));
    std::size_t links = 0;
    for (auto _ : state) {
        links = connectedChain(entities, "Line1").size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_ConnectedChain)->Arg(5000)->Unit(benchmark::kMillisecond);

/// Baseline: the same walk scanning every entity at every step.
void BM_ConnectedChainScan(benchmark::State& state)
{
    const std::vector<Entity> entities = closedOutline(static_cast<int>(state.range(0)));
    std::size_t links = 0;
    for (auto _ : state) {
        links = testing::connectedChainByScan(entities, "Line1").size();
        benchmark::DoNotOptimize(links);
    }
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_ConnectedChainScan)->Arg(5000)->Iterations(2)->Unit(benchmark::kMillisecond);

using Session = cad::bench::SketchSession;

/// 300 characters of running text in six lines of 50.
Entity paragraph()
{
    const std::string line = "The quick brown fox jumps over the lazy dog 0123456";
    Text text;
    for (int i = 0; i < 6; ++i) {
        text.text += line.substr(0, 49) + (i < 5 ? "\n" : "!");
    }
    text.font = "DejaVu Sans";
    text.height = 5;
    return {"Text1", text};
}

/// The whole command through the stack. The first run lays the text out; later runs take the
/// layout from the cache.
void BM_TextToOutlinesCommand(benchmark::State& state)
{
    Session session({paragraph()});
    cad::CommandRecord record("text_to_outlines");
    record.set("sketch", "Sketch1").set("entity", "Text1");
    for (auto _ : state) {
        if (!session.runAndUndo(state, record)) {
            return;
        }
    }
}
BENCHMARK(BM_TextToOutlinesCommand)
    ->Iterations(1)
    ->Name("BM_TextToOutlinesCommand/first")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TextToOutlinesCommand)->Unit(benchmark::kMillisecond);

/// The curves of the converted paragraph without their ties, and their ends as the conversion
/// records them.
struct ConvertedEnds {
    EditResult untied;
    std::vector<OutlineEnd> ends;
};

ConvertedEnds convertedParagraph()
{
    ConvertedEnds out;
    cad::Result<EditResult> converted = convertToCurves({paragraph()}, {}, "Text1");
    if (!converted.ok()) {
        return out;
    }
    out.untied = *converted;
    out.untied.constraints.clear();
    for (const Entity& e : out.untied.entities) {
        if (const auto* line = std::get_if<Line>(&e.geometry)) {
            out.ends.push_back({e.name, "start", line->start});
            out.ends.push_back({e.name, "end", line->end});
        } else if (const auto* spline = std::get_if<Spline>(&e.geometry)) {
            out.ends.push_back({e.name, "point0", spline->points.front()});
            out.ends.push_back(
                {e.name, "point" + std::to_string(spline->points.size() - 1), spline->points.back()});
        }
    }
    return out;
}

void BM_TieOutlineEnds(benchmark::State& state)
{
    const ConvertedEnds converted = convertedParagraph();
    std::size_t ties = 0;
    for (auto _ : state) {
        EditResult edit = converted.untied;
        tieOutlineEnds(edit, converted.ends, 5e-5);
        ties = edit.constraints.size();
        benchmark::DoNotOptimize(ties);
    }
    state.counters["ends"] = static_cast<double>(converted.ends.size());
    state.counters["ties"] = static_cast<double>(ties);
}
BENCHMARK(BM_TieOutlineEnds)->Unit(benchmark::kMillisecond);

/// Baseline: every pair of ends compared, each tie made against the whole entity list.
void BM_TieOutlineEndsScan(benchmark::State& state)
{
    const ConvertedEnds converted = convertedParagraph();
    std::size_t ties = 0;
    for (auto _ : state) {
        EditResult edit = converted.untied;
        testing::tieOutlineEndsByScan(edit, converted.ends, 5e-5);
        ties = edit.constraints.size();
        benchmark::DoNotOptimize(ties);
    }
    state.counters["ties"] = static_cast<double>(ties);
}
BENCHMARK(BM_TieOutlineEndsScan)->Iterations(1)->Unit(benchmark::kMillisecond);

/// 100 slanted lines to the right of the y axis, free of constraints.
std::vector<Entity> hundredLines()
{
    std::vector<Entity> entities;
    for (int i = 0; i < 100; ++i) {
        entities.push_back(
            {"Line" + std::to_string(i + 1), Line{gp_Pnt2d(5 + i, i), gp_Pnt2d(8 + i, i + 2)}});
    }
    return entities;
}

std::vector<std::string> namesUpTo(int count)
{
    std::vector<std::string> names;
    for (int i = 1; i <= count; ++i) {
        names.push_back("Line" + std::to_string(i));
    }
    return names;
}

std::string allNames(int count)
{
    std::string names;
    for (int i = 1; i <= count; ++i) {
        names += "Line" + std::to_string(i) + (i < count ? ";" : "");
    }
    return names;
}

void BM_MirrorCommand(benchmark::State& state)
{
    Session session(hundredLines());
    cad::CommandRecord record("mirror");
    record.set("sketch", "Sketch1").set("entities", allNames(100)).set("line", "YAxis");
    for (auto _ : state) {
        if (!session.runAndUndo(state, record)) {
            return;
        }
    }
    state.counters["constraints"] = static_cast<double>(
        mirrorEntities(hundredLines(), {}, namesUpTo(100), Reference{"YAxis", ""})->constraints.size());
}
BENCHMARK(BM_MirrorCommand)->Unit(benchmark::kMillisecond);

/// The ties of `made` taken off and added again one at a time, each through its own check.
void addOneByOne(const EditResult& made, EditResult& edit)
{
    edit = made;
    edit.constraints.clear();
    for (const Constraint& c : made.constraints) {
        const std::optional<double> value =
            constraintHasValue(c.kind) ? std::optional<double>(c.value) : std::nullopt;
        tryAddConstraint(edit, c.kind, c.refs, value);
    }
}

/// Times adding the constraints of `made` one at a time (addOneByOne); counts those kept.
void timeOneByOne(benchmark::State& state, const EditResult& made)
{
    std::size_t kept = 0;
    for (auto _ : state) {
        EditResult edit;
        addOneByOne(made, edit);
        kept = edit.constraints.size();
        benchmark::DoNotOptimize(kept);
    }
    state.counters["constraints"] = static_cast<double>(kept);
}

void BM_MirrorOperation(benchmark::State& state)
{
    const std::vector<Entity> entities = hundredLines();
    const std::vector<std::string> names = namesUpTo(100);
    for (auto _ : state) {
        cad::Result<EditResult> mirrored = mirrorEntities(entities, {}, names, Reference{"YAxis", ""});
        benchmark::DoNotOptimize(mirrored->constraints.size());
    }
}
BENCHMARK(BM_MirrorOperation)->Unit(benchmark::kMillisecond);

/// Baseline: the same copies, their 200 symmetric ties added one at a time.
void BM_MirrorOneByOne(benchmark::State& state)
{
    const cad::Result<EditResult> made =
        mirrorEntities(hundredLines(), {}, namesUpTo(100), Reference{"YAxis", ""});
    timeOneByOne(state, *made);
}
BENCHMARK(BM_MirrorOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);

/// A closed chain of 100 lines: a regular 100-gon drawn counter-clockwise.
std::vector<Entity> hundredGon()
{
    const std::vector<gp_Pnt2d> corners = Polygon{gp_Pnt2d(0, 0), 100.0, 100, 0.0}.corners();
    std::vector<Entity> entities;
    for (std::size_t i = 0; i < corners.size(); ++i) {
        entities.push_back(
            {"Line" + std::to_string(i + 1), Line{corners[i], corners[(i + 1) % corners.size()]}});
    }
    return entities;
}

void BM_OffsetChainCommand(benchmark::State& state)
{
    Session session(hundredGon());
    cad::CommandRecord record("offset");
    record.set("sketch", "Sketch1").set("entities", allNames(100)).set("distance", 1.0);
    for (auto _ : state) {
        if (!session.runAndUndo(state, record)) {
            return;
        }
    }
    state.counters["constraints"] = static_cast<double>(
        offsetEntities(hundredGon(), {}, namesUpTo(100), 1.0, std::nullopt)->constraints.size());
}
BENCHMARK(BM_OffsetChainCommand)->Unit(benchmark::kMillisecond);

/// Baseline: the same copies, their 300 ties added one at a time.
void BM_OffsetChainOneByOne(benchmark::State& state)
{
    const cad::Result<EditResult> made = offsetEntities(hundredGon(), {}, namesUpTo(100), 1.0, std::nullopt);
    timeOneByOne(state, *made);
}
BENCHMARK(BM_OffsetChainOneByOne)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
