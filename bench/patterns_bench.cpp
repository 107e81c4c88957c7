// Patterns: a 10 x 10 grid of a cutting tool and a 36-copy circle of one, as the pattern feature
// cuts them and copy by copy as it used to, against one bare cut of all copies gathered in a
// compound (same process, same volumes compared); a 36-copy circular pattern and 10 x 10, 20 x 20
// and 100 x 100 grids of a hole feature against one cut of all their holes; and
// pattern_bodies of a 20 x 20 grid, its edit down to 10 x 10, undo and redo through the stack.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pnt2d.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/hole_feature.h"
#include "core/features/pattern_kinds.h"
#include "core/features/pattern_transforms.h"
#include "core/features/shape_info.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;

struct CutCase {
    geometry::NamedShape plate;
    PatternTool tool;
    geometry::TransformList transforms;
};

CutCase gridCase()
{
    CutCase c;
    c.plate.shape = BRepPrimAPI_MakeBox(gp_Pnt(0, 0, 0), 200, 200, 10).Shape();
    c.plate.names = geometry::nameFacesBySide("Plate", c.plate.shape);
    c.tool.cut = true;
    c.tool.shape.shape = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(10, 10, -1), gp::DZ()), 3, 12).Shape();
    c.tool.shape.names = geometry::nameFacesBySide("Extrude1", c.tool.shape.shape);
    c.transforms = geometry::rectangularTransforms(gp_Vec(1, 0, 0), 10, 20, gp_Vec(0, 1, 0), 10, 20);
    return c;
}

CutCase circleCase()
{
    CutCase c;
    c.plate.shape = BRepPrimAPI_MakeBox(gp_Pnt(-50, -50, 0), 100, 100, 10).Shape();
    c.plate.names = geometry::nameFacesBySide("Plate", c.plate.shape);
    c.tool.cut = true;
    c.tool.shape.shape = BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(40, 0, -1), gp::DZ()), 2, 12).Shape();
    c.tool.shape.names = geometry::nameFacesBySide("Hole1", c.tool.shape.shape);
    c.transforms = geometry::circularTransforms(gp_Ax1(gp::Origin(), gp::DZ()), 36, 360);
    return c;
}

/// Each copy cut in turn through the boolean step, as the pattern features build.
double patternCut(const CutCase& c)
{
    Result<geometry::RepeatedCopies> cut = geometry::repeatTools(c.plate, {c.tool}, c.transforms, "Pattern1");
    return cut && cut->missing.empty() ? geometry::shapeSummary(cut->shape.shape).volume : -1.0;
}

/// The earlier path: each copy cut from the body in turn through the boolean step.
double patternCutInTurn(const CutCase& c)
{
    const geometry::CombineStep inTurn = [](const geometry::NamedShape& body,
                                            const geometry::NamedShape& copy, geometry::CombineOperation code,
                                            geometry::NameMemory* memory) {
        return geometry::combineChecked(body, copy, code, geometry::kBooleanRunLimit,
                                        geometry::kBooleanRunLimit, memory);
    };
    Result<geometry::RepeatedCopies> cut =
        geometry::repeatTools(c.plate, {c.tool}, c.transforms, "Pattern1", {}, inTurn);
    return cut && cut->missing.empty() ? geometry::shapeSummary(cut->shape.shape).volume : -1.0;
}

/// The baseline: the plate, then every copy of the tool (the source included) in one compound,
/// cut with one bare kernel call.
double compoundCut(const CutCase& c)
{
    BRep_Builder builder;
    TopoDS_Compound tools;
    builder.MakeCompound(tools);
    geometry::TransformList all = c.transforms;
    all.insert(all.begin(), gp_Trsf());
    for (const gp_Trsf& transform : all) {
        builder.Add(tools, BRepBuilderAPI_Transform(c.tool.shape.shape, transform, true).Shape());
    }
    return geometry::shapeSummary(BRepAlgoAPI_Cut(c.plate.shape, tools).Shape()).volume;
}

/// Counters of a pattern timed beside one compound cut of the same tools: mean times per run,
/// their ratio, and whether both gave the same volume.
void reportAgainstCompound(benchmark::State& state, double patternSeconds, double compoundSeconds,
                           double patternVolume, double compoundVolume)
{
    const double runs = static_cast<double>(state.iterations());
    state.counters["pattern_ms"] = 1000 * patternSeconds / runs;
    state.counters["compound_ms"] = 1000 * compoundSeconds / runs;
    state.counters["ratio"] = patternSeconds / compoundSeconds;
    state.counters["same_volume"] = std::abs(patternVolume - compoundVolume) < 1e-6 * compoundVolume ? 1 : 0;
}

void runCuts(benchmark::State& state, const CutCase& c)
{
    // The pattern's plate already holds the source's cut, as a pattern feature finds it.
    CutCase withSource = c;
    withSource.plate.shape = BRepAlgoAPI_Cut(c.plate.shape, c.tool.shape.shape).Shape();
    withSource.plate.names = geometry::nameFacesBySide("Plate", withSource.plate.shape);
    double patternSeconds = 0;
    double compoundSeconds = 0;
    double inTurnSeconds = 0;
    double patternVolume = 0;
    double compoundVolume = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        patternVolume = patternCut(withSource);
        const auto middle = std::chrono::steady_clock::now();
        compoundVolume = compoundCut(c);
        const auto end = std::chrono::steady_clock::now();
        const double inTurnVolume = patternCutInTurn(withSource);
        const auto last = std::chrono::steady_clock::now();
        if (std::abs(inTurnVolume - patternVolume) > 1e-6 * patternVolume)
            state.SkipWithError("volumes differ");
        patternSeconds += std::chrono::duration<double>(middle - start).count();
        compoundSeconds += std::chrono::duration<double>(end - middle).count();
        inTurnSeconds += std::chrono::duration<double>(last - end).count();
    }
    reportAgainstCompound(state, patternSeconds, compoundSeconds, patternVolume, compoundVolume);
    state.counters["copy_by_copy_ms"] = 1000 * inTurnSeconds / static_cast<double>(state.iterations());
    state.counters["copy_by_copy_over_pattern"] = inTurnSeconds / patternSeconds;
}

void BM_GridOfCuts(benchmark::State& state)
{
    runCuts(state, gridCase());
}
void BM_CircleOfCuts(benchmark::State& state)
{
    runCuts(state, circleCase());
}

/// A through hole of the given diameter at `at` in a plate of `side` x `side` x 10 centred on the
/// origin, repeated by the pattern feature at each transform, against every hole position cut by
/// the hole cutting in one boolean.
void runHolePattern(benchmark::State& state, const gp_Pnt2d& at, double diameter, double side,
                    const geometry::TransformList& transforms)
{
    Document document;
    auto sketch = std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), "");
    sketch->setEntities({{"Point1", sketch::Point{{at.X(), at.Y()}}}});
    document.addObject(std::move(sketch));
    HoleSpec spec;
    spec.sketch = "Sketch1";
    spec.diameter = diameter;
    spec.through = true;
    document.addObject(makeHoleFeature("Hole1", spec));
    geometry::NamedShape plate;
    plate.shape = BRepPrimAPI_MakeBox(gp_Pnt(-side / 2, -side / 2, -10), side, side, 10).Shape();
    plate.names = geometry::nameFacesBySide("Plate", plate.shape);
    const ResolvedHole resolved = *resolveHoleSpec(spec);
    const std::vector<HolePlacement> source = *holePlacements(document, spec);
    const Result<geometry::NamedShape> drilled = geometry::cutHoles(plate, source, resolved, "Hole1");
    std::vector<HolePlacement> all = source;
    for (const gp_Trsf& transform : transforms) {
        for (HolePlacement placement : source) {
            placement.position.Transform(transform);
            placement.direction.Transform(transform);
            all.push_back(placement);
        }
    }
    const Json params = {{"features", "Hole1"}};
    double patternSeconds = 0, compoundSeconds = 0, patternVolume = 0, compoundVolume = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Result<geometry::NamedShape> patterned =
            patternFeatures(document, params, *drilled, "Pattern1", transforms);
        const auto middle = std::chrono::steady_clock::now();
        Result<geometry::NamedShape> together = geometry::cutHoles(plate, all, resolved, "Hole1");
        const auto end = std::chrono::steady_clock::now();
        if (!patterned || !together) {
            const std::string why =
                !patterned ? "pattern: " + patterned.error() : "one cut: " + together.error();
            state.SkipWithError(why.c_str());
        }
        patternVolume = patterned ? geometry::shapeSummary(patterned->shape).volume : -1.0;
        compoundVolume = together ? geometry::shapeSummary(together->shape).volume : -2.0;
        patternSeconds += std::chrono::duration<double>(middle - start).count();
        compoundSeconds += std::chrono::duration<double>(end - middle).count();
    }
    reportAgainstCompound(state, patternSeconds, compoundSeconds, patternVolume, compoundVolume);
}

/// A Ø4 hole at (40, 0) in a 100 mm plate, 36 times about Z.
void BM_CircleOfHoles(benchmark::State& state)
{
    runHolePattern(state, gp_Pnt2d(40, 0), 4, 100,
                   geometry::circularTransforms(gp_Ax1(gp::Origin(), gp::DZ()), 36, 360));
}

/// A Ø2 hole repeated n x n at 5 mm, n from the benchmark's argument.
void BM_GridOfHoles(benchmark::State& state)
{
    const auto n = static_cast<std::int32_t>(state.range(0));
    const double side = 5.0 * n + 10.0;
    const double first = -side / 2 + 7.5;
    runHolePattern(state, gp_Pnt2d(first, first), 2, side,
                   geometry::rectangularTransforms(gp_Vec(1, 0, 0), n, 5, gp_Vec(0, 1, 0), n, 5));
}

/// pattern_bodies 20 x 20 of a box, edit_pattern to 10 x 10, undo, redo: each step's time.
void BM_BodyPatternCommands(benchmark::State& state)
{
    const CommandRegistry registry = registerCoreCommands();
    double made = 0, edited = 0, undone = 0, redone = 0;
    const auto seconds = [](auto from, auto to) { return std::chrono::duration<double>(to - from).count(); };
    for (auto _ : state) {
        Document document;
        CommandStack stack(document, registry);
        CommandRecord box("create_box");
        box.set("width", 10.0).set("depth", 10.0).set("height", 10.0);
        stack.run(box);
        CommandRecord pattern("pattern_bodies");
        pattern.set("bodies", std::string("Box1")).set("pattern", std::string("rectangular"));
        pattern.set("direction", std::string("X")).set("count", 20.0).set("spacing", 20.0);
        pattern.set("direction2", std::string("Y")).set("count2", 20.0).set("spacing2", 20.0);
        CommandRecord edit("edit_pattern");
        edit.set("pattern_set", std::string("PatternSet1")).set("count", 10.0).set("count2", 10.0);
        const auto t0 = std::chrono::steady_clock::now();
        const bool ok1 = stack.run(pattern).ok;
        const auto t1 = std::chrono::steady_clock::now();
        const bool ok2 = stack.run(edit).ok;
        const auto t2 = std::chrono::steady_clock::now();
        stack.undo();
        const auto t3 = std::chrono::steady_clock::now();
        stack.redo();
        const auto t4 = std::chrono::steady_clock::now();
        if (!ok1 || !ok2) state.SkipWithError("a pattern command failed");
        made += seconds(t0, t1);
        edited += seconds(t1, t2);
        undone += seconds(t2, t3);
        redone += seconds(t3, t4);
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["pattern_bodies_ms"] = 1000 * made / runs;
    state.counters["edit_to_10x10_ms"] = 1000 * edited / runs;
    state.counters["undo_ms"] = 1000 * undone / runs;
    state.counters["redo_ms"] = 1000 * redone / runs;
}

}  // namespace

BENCHMARK(BM_GridOfCuts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CircleOfCuts)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_CircleOfHoles)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_GridOfHoles)->Arg(10)->Arg(20)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_BodyPatternCommands)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
