// Cutting a grid of holes through a plate the way an extruded cut does: the sketch's regions, their
// extrusion and the boolean step, each timed alone and all together; and the kernel's cut with
// and without its parallel mode on the same inputs.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>

#include "core/features/boolean_step.h"
#include "core/features/box.h"
#include "core/features/extrusion.h"
#include "core/features/profile_regions.h"
#include "core/features/shape_info.h"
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
        const auto cut = combineWithBody(body, tool, kCombineCut);
        if (!cut.ok()) state.SkipWithError(cut.error().c_str());
        faces = cut.ok() ? countSubShapes(cut->shape, TopAbs_FACE) : 0;
    }
    state.counters["faces"] = faces;
}
BENCHMARK(BM_CombineCut)->Arg(20)->Unit(benchmark::kMillisecond);

// The whole extruded cut: regions, extrusion, boolean step.
void BM_ExtrudedCut(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const NamedShape body = plate(side);
    const auto sketch = holeSketch(side);
    double volume = 0.0;
    for (auto _ : state) {
        const auto profile = profileRegions(kXY, sketch, false);
        const auto tool =
            extrudeFaces(*profile, gp_Vec(0, 0, kThickness + 2.0), "Extrude2", gp_Vec(0, 0, -1.0));
        const auto cut = combineWithBody(body, *tool, kCombineCut);
        if (!cut.ok()) state.SkipWithError(cut.error().c_str());
        volume = cut.ok() ? shapeSummary(cut->shape).volume : 0.0;
    }
    state.counters["volume"] = volume;
}
BENCHMARK(BM_ExtrudedCut)->Arg(20)->Unit(benchmark::kMillisecond);

// The kernel's cut alone on the same inputs, serial (as the boolean step runs it) and parallel.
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

// The check that rejects unusable boolean results, on the cut plate (part of the boolean step).
void BM_ValidityCheck(benchmark::State& state)
{
    const int side = static_cast<int>(state.range(0));
    const auto cut = combineWithBody(plate(side), holeTool(side), kCombineCut);
    for (auto _ : state) {
        if (!isValidShape(cut->shape)) state.SkipWithError("the cut plate is not valid");
    }
}
BENCHMARK(BM_ValidityCheck)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
