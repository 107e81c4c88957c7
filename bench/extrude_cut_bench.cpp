// Cutting a grid of holes through a plate the way an extruded cut does: the sketch's regions, their
// extrusion and the boolean step, each timed alone and all together; the kernel's cut with and
// without its parallel mode on the same inputs; and the whole extrude command beside the kernel's
// cut of the same tool.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/boolean_step.h"
#include "core/features/box.h"
#include "core/features/extrude_feature.h"
#include "core/features/extrusion.h"
#include "core/features/face_history.h"
#include "core/features/profile_regions.h"
#include "core/features/shape_info.h"
#include "core/features/validity_check.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad::geometry;

constexpr double kPitch = 10.0;
constexpr double kThickness = 10.0;
const gp_Ax3 kXY = *cad::sketch::originPlane("XY");

/// side x side circles of radius 3 mm on a 10 mm grid.
std::vector<cad::sketch::Entity> holeSketch(int side)
{
    std::vector<cad::sketch::Entity> entities;
    for (int i = 0; i < side; ++i) {
        for (int j = 0; j < side; ++j) {
            const gp_Pnt2d centre((i + 0.5) * kPitch, (j + 0.5) * kPitch);
            entities.push_back(
                {"Circle" + std::to_string(i * side + j + 1), cad::sketch::Circle{centre, 3.0}});
        }
    }
    return entities;
}

NamedShape plate(int side)
{
    const TopoDS_Shape box = *makeBox({side * kPitch, side * kPitch, kThickness, gp_Pnt(0, 0, 0)});
    return {box, nameFacesBySide("Body1", box)};
}

/// The cut's tool: the holes extruded from 1 mm below the plate to 1 mm above it.
NamedShape holeTool(int side)
{
    const auto regions = profileRegions(kXY, holeSketch(side), false);
    return *extrudeFaces(*regions, gp_Vec(0, 0, kThickness + 2.0), "Extrude2", gp_Vec(0, 0, -1.0));
}

void BM_ProfileRegions(benchmark::State& state)
{
    const auto sketch = holeSketch(static_cast<int>(state.range(0)));
    std::size_t regions = 0;
    for (auto _ : state) {
        const auto profile = profileRegions(kXY, sketch, false);
        if (!profile.ok()) state.SkipWithError(profile.error().c_str());
        regions = profile.ok() ? profile->regions.size() : 0;
    }
    state.counters["regions"] = static_cast<double>(regions);
}
BENCHMARK(BM_ProfileRegions)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_ExtrudeRegions(benchmark::State& state)
{
    const auto profile = profileRegions(kXY, holeSketch(static_cast<int>(state.range(0))), false);
    for (auto _ : state) {
        const auto tool =
            extrudeFaces(*profile, gp_Vec(0, 0, kThickness + 2.0), "Extrude2", gp_Vec(0, 0, -1.0));
        if (!tool.ok()) state.SkipWithError(tool.error().c_str());
    }
}
BENCHMARK(BM_ExtrudeRegions)->Arg(20)->Unit(benchmark::kMillisecond);

void BM_CombineCut(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const NamedShape body = plate(side);
    const NamedShape tool = holeTool(side);
    std::int32_t faces = 0;
    for (auto _ : state) {
        const auto cut = combineWithBody(body, tool, CombineOperation::Cut);
        if (!cut.ok()) state.SkipWithError(cut.error().c_str());
        faces = cut.ok() ? countSubShapes(cut->shape, TopAbs_FACE) : 0;
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_CombineCut)->Arg(20)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole extruded cut: regions, extrusion, boolean step; argument 2 is the kernel's parallel
// mode (1, as the boolean step runs now; 0, serial, the former way).
void BM_ExtrudedCut(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    setKernelParallel(state.range(1) != 0);
    const NamedShape body = plate(side);
    const auto sketch = holeSketch(side);
    TopoDS_Shape last;
    for (auto _ : state) {
        const auto profile = profileRegions(kXY, sketch, false);
        const auto tool =
            extrudeFaces(*profile, gp_Vec(0, 0, kThickness + 2.0), "Extrude2", gp_Vec(0, 0, -1.0));
        const auto cut = combineWithBody(body, *tool, CombineOperation::Cut);
        if (!cut.ok()) state.SkipWithError(cut.error().c_str());
        last = cut.ok() ? cut->shape : TopoDS_Shape();
    }
    // Measured once after the timed runs: the volume is not part of the cut.
    state.counters["volume"] = last.IsNull() ? 0.0 : shapeSummary(last).volume;
    setKernelParallel(true);
}
BENCHMARK(BM_ExtrudedCut)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The kernel's cut alone on the same inputs, serial (the boolean step's former way) and parallel
// (as the boolean step runs it now).
void BM_KernelCut(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool parallel = state.range(1) != 0;
    const NamedShape body = plate(side);
    const NamedShape tool = holeTool(side);
    for (auto _ : state) {
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments;
        arguments.Append(body.shape);
        TopTools_ListOfShape tools;
        tools.Append(tool.shape);
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetRunParallel(parallel);
        cut.Build();
        if (!cut.IsDone()) state.SkipWithError("the cut failed");
    }
    state.SetLabel(parallel ? "parallel" : "serial");
}
BENCHMARK(BM_KernelCut)->Args({20, 0})->Args({20, 1})->Unit(benchmark::kMillisecond)->UseRealTime();

// The check that rejects unusable boolean results, on the cut plate, as the boolean step runs it:
// face by face under a deadline (argument 2: 1 on the kernel's thread pool, 0 serial).
void BM_ValidityCheck(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    setKernelParallel(state.range(1) != 0);
    const auto cut = combineWithBody(plate(side), holeTool(side), CombineOperation::Cut);
    for (auto _ : state) {
        const Handle(Deadline) deadline = new Deadline(kKernelStepLimit);
        if (checkValidity(cut->shape, *deadline) != Validity::Valid) {
            state.SkipWithError("the cut plate is not valid");
        }
    }
    setKernelParallel(true);
}
BENCHMARK(BM_ValidityCheck)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// The baseline: the kernel's analysis of the whole shape in one call, which the deadline can't
// stop (argument 2: 1 parallel, 0 serial).
void BM_ValidityCheckWhole(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const auto cut = combineWithBody(plate(side), holeTool(side), CombineOperation::Cut);
    for (auto _ : state) {
        const BRepCheck_Analyzer analyzer(cut->shape, Standard_True, state.range(1) != 0);
        if (!analyzer.IsValid()) state.SkipWithError("the cut plate is not valid");
    }
}
BENCHMARK(BM_ValidityCheckWhole)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond)->UseRealTime();

// Merging same-domain faces of the cut plate, as the boolean step does it (argument 2: 1, the
// step's merge, which finds nothing to merge on the plate and leaves it as it is; 0, the kernel's
// merge run whole, the former way).
void BM_MergeFaces(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const bool tested = state.range(1) != 0;
    BRepAlgoAPI_Cut cut(plate(side).shape, holeTool(side).shape);
    const TopoDS_Shape shape = cut.Shape();
    std::int32_t faces = 0;
    for (auto _ : state) {
        TopoDS_Shape merged;
        if (tested) {
            ElementNames names;
            merged = mergeSameDomain(shape, {}, names);
        } else {
            ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
            unify.KeepShapes(edgesThatWouldWrap(shape));
            unify.Build();
            merged = unify.Shape();
        }
        faces = countSubShapes(merged, TopAbs_FACE);
    }
    state.counters["faces"] = faces;
    state.SetLabel(tested ? "tested first" : "kernel merge");
}
BENCHMARK(BM_MergeFaces)->Args({20, 1})->Args({20, 0})->Unit(benchmark::kMillisecond);

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point& since)
{
    const Clock::time_point now = Clock::now();
    const double ms = std::chrono::duration<double, std::milli>(now - since).count();
    since = now;
    return ms;
}

// Where the extruded cut's time goes: each stage of the path the extrude feature takes (regions,
// prisms, kernel cut, carrying names, merging faces, the validity check, naming the result),
// timed in turn on the same inputs; counters are milliseconds per run.
void BM_ExtrudedCutSplit(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const NamedShape body = plate(side);
    const auto sketch = holeSketch(side);
    double regions = 0, prisms = 0, kernel = 0, carry = 0, merge = 0, check = 0, naming = 0;
    for (auto _ : state) {
        Clock::time_point at = Clock::now();
        const auto profile = profileRegions(kXY, sketch, false);
        regions += msSince(at);
        const auto tool =
            extrudeFaces(*profile, gp_Vec(0, 0, kThickness + 2.0), "Extrude2", gp_Vec(0, 0, -1.0));
        prisms += msSince(at);
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments;
        arguments.Append(body.shape);
        TopTools_ListOfShape tools;
        tools.Append(tool->shape);
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetRunParallel(Standard_True);
        cut.Build();
        kernel += msSince(at);
        std::vector<NameHint> records = carryThrough(cut, faceRecords(body));
        const std::vector<NameHint> toolRecords = carryThrough(cut, faceRecords(*tool));
        records.insert(records.end(), toolRecords.begin(), toolRecords.end());
        carry += msSince(at);
        NamedShape combined;
        const TopoDS_Shape merged = mergeSameDomain(cut.Shape(), records, combined.names);
        int solids = 0;
        const TopoDS_Shape shape = singleSolidOrWhole(merged, solids);
        merge += msSince(at);
        if (!isValidShape(shape)) state.SkipWithError("the cut plate is not valid");
        check += msSince(at);
        combined.shape = shape;
        combined.names.reset(shape, nullptr);
        naming += msSince(at);
    }
    const auto perRun = [&state](double total) { return total / static_cast<double>(state.iterations()); };
    state.counters["regions_ms"] = perRun(regions);
    state.counters["prisms_ms"] = perRun(prisms);
    state.counters["kernel_cut_ms"] = perRun(kernel);
    state.counters["carry_names_ms"] = perRun(carry);
    state.counters["merge_faces_ms"] = perRun(merge);
    state.counters["validity_check_ms"] = perRun(check);
    state.counters["naming_ms"] = perRun(naming);
}
BENCHMARK(BM_ExtrudedCutSplit)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(3);

/// A document with Body1, a side x side pitch plate made by the extrude command, and the sketch
/// Holes of its grid of holes, both on the XY plane.
void platedDocument(cad::Document& document, cad::CommandStack& stack, int side)
{
    const double length = side * kPitch;
    auto plateSketch = std::make_unique<cad::SketchObject>("Plate", kXY, "");
    plateSketch->setEntities({{"Line1", cad::sketch::Line{{0, 0}, {length, 0}}},
                              {"Line2", cad::sketch::Line{{length, 0}, {length, length}}},
                              {"Line3", cad::sketch::Line{{length, length}, {0, length}}},
                              {"Line4", cad::sketch::Line{{0, length}, {0, 0}}}});
    document.addObject(std::move(plateSketch));
    auto holes = std::make_unique<cad::SketchObject>("Holes", kXY, "");
    holes->setEntities(holeSketch(side));
    document.addObject(std::move(holes));
    cad::CommandRecord plate("extrude");
    plate.set("sketch", "Plate").set("distance", kThickness);
    (void)stack.run(plate);
}

// The extruded cut as a user makes it: the extrude command (its checks, test build, the feature
// added to Body1 and built) cutting the holes through the plate, then undone; timed beside the
// kernel's parallel cut of the plate by the very tool the command makes, and beside that tool's
// build alone (what a second build of the tool costs), in each iteration; then undone, redone and
// undone again. Counters are milliseconds per run, the ratio of the command to the kernel's cut
// over all runs, and the median of the runs' own ratios.
void BM_ExtrudeCutCommand(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    cad::Document document;
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::CommandStack stack(document, registry);
    platedDocument(document, stack, side);
    const auto* body = document.findAs<cad::GeometryObject>("Body1");
    cad::CommandRecord cutRecord("extrude");
    cutRecord.set("sketch", "Holes").set("distance", kThickness + 4.0).set("extent", "symmetric");
    cutRecord.set("operation", "cut").set("target", "Body1");
    cad::ExtrudeParams params;
    params.sketch = "Holes";
    params.distance = kThickness + 4.0;
    params.extent = "symmetric";
    params.operation = cad::FeatureOperation::Cut;

    double command = 0, kernel = 0, tool = 0, undo = 0, redo = 0;
    std::vector<double> ratios;
    for (auto _ : state) {
        Clock::time_point at = Clock::now();
        const auto made = cad::buildExtrusion(document, params, "Extrude2");
        tool += msSince(at);
        if (!made.ok() || body == nullptr) {
            state.SkipWithError("no tool");
            break;
        }
        at = Clock::now();
        BRepAlgoAPI_Cut cut;
        TopTools_ListOfShape arguments;
        arguments.Append(body->shape().shape);
        TopTools_ListOfShape tools;
        tools.Append(made->shape);
        cut.SetArguments(arguments);
        cut.SetTools(tools);
        cut.SetRunParallel(Standard_True);
        cut.Build();
        const double kernelRun = msSince(at);
        kernel += kernelRun;
        const cad::CommandResult result = stack.run(cutRecord);
        const double commandRun = msSince(at);
        command += commandRun;
        ratios.push_back(commandRun / kernelRun);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        stack.undo();
        undo += msSince(at);
        (void)stack.redo();
        redo += msSince(at);
        stack.undo();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["command_ms"] = command / runs;
    state.counters["kernel_cut_ms"] = kernel / runs;
    state.counters["tool_ms"] = tool / runs;
    state.counters["undo_ms"] = undo / runs;
    state.counters["redo_ms"] = redo / runs;
    state.counters["command_per_kernel"] = command / kernel;
    // The median of the runs' own ratios: each run's command and cut meet the same load.
    if (!ratios.empty()) {
        std::nth_element(ratios.begin(), ratios.begin() + static_cast<std::ptrdiff_t>(ratios.size() / 2),
                         ratios.end());
        state.counters["median_command_per_kernel"] = ratios[ratios.size() / 2];
    }
}
BENCHMARK(BM_ExtrudeCutCommand)->Arg(20)->Unit(benchmark::kMillisecond)->Iterations(9);

}  // namespace
