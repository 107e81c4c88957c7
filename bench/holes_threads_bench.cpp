// Holes and threads: a 10 mm plate drilled with 16 M6 through holes, plain, tapped with cosmetic
// threads and with modelled threads, against the kernel's own cut of 16 cylinders; one modelled
// hole for the per-hole cost; a modelled M6 thread on a shaft against its cosmetic build and the
// sweep alone; and the marking of a cosmetic thread whose face a later feature removed, found
// from the recorded state against replaying the history before it each time.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/boolean_step.h"
#include "core/features/extrude_feature.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_spec.h"
#include "core/features/shape_info.h"
#include "core/features/thread_feature.h"
#include "core/features/thread_tool.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;
using geometry::NamedShape;

constexpr double kPlate = 80.0;
constexpr double kThickness = 10.0;

/// An 80 x 80 x 10 plate under the XY plane.
NamedShape plate()
{
    const TopoDS_Shape box =
        BRepPrimAPI_MakeBox(gp_Pnt(0, 0, -kThickness), kPlate, kPlate, kThickness).Shape();
    return {box, geometry::nameFacesBySide("Plate", box)};
}

/// `count` placements on a 20 mm grid, drilling down.
std::vector<HolePlacement> grid(int count)
{
    std::vector<HolePlacement> placements;
    for (int i = 0; i < count; ++i) {
        placements.push_back(
            {"Point" + std::to_string(i + 1), gp_Pnt(10 + 20 * (i % 4), 10 + 20 * (i / 4), 0), -gp::DZ()});
    }
    return placements;
}

ResolvedHole m6Through(const char* fit, bool modeled)
{
    HoleSpec spec;
    spec.size = "M6";
    spec.fit = fit;
    spec.through = true;
    spec.modeled = modeled;
    return *resolveHoleSpec(spec);
}

void cutPlate(benchmark::State& state, const ResolvedHole& hole, int count)
{
    const NamedShape body = plate();
    const std::vector<HolePlacement> placements = grid(count);
    double volume = 0.0;
    for (auto _ : state) {
        const Result<NamedShape> cut = geometry::cutHoles(body, placements, hole, "Hole1");
        if (!cut.ok()) state.SkipWithError(cut.error().c_str());
        volume = cut.ok() ? geometry::shapeSummary(cut->shape).volume : 0.0;
    }
    state.counters["volume"] = volume;
}

// 16 clearance holes, 16 tapped holes with cosmetic threads, 16 with modelled threads, and one.
void BM_PlateClearanceHoles(benchmark::State& state)
{
    cutPlate(state, m6Through("normal", false), 16);
}
void BM_PlateTappedHoles(benchmark::State& state)
{
    cutPlate(state, m6Through("tapped", false), 16);
}
void BM_PlateModelledHoles(benchmark::State& state)
{
    cutPlate(state, m6Through("tapped", true), 16);
}
void BM_PlateOneModelledHole(benchmark::State& state)
{
    cutPlate(state, m6Through("tapped", true), 1);
}
BENCHMARK(BM_PlateClearanceHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateTappedHoles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlateModelledHoles)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PlateOneModelledHole)->Unit(benchmark::kMillisecond)->Iterations(3);

// The kernel's cut of 16 plain 5 mm cylinders from the plate: the baseline of the raw kernel.
void BM_KernelCut16Cylinders(benchmark::State& state)
{
    const NamedShape body = plate();
    BRep_Builder builder;
    TopoDS_Compound cylinders;
    builder.MakeCompound(cylinders);
    for (const HolePlacement& placement : grid(16)) {
        builder.Add(cylinders,
                    BRepPrimAPI_MakeCylinder(
                        gp_Ax2(placement.position.Translated(gp_Vec(0, 0, -11)), gp::DZ()), 2.5, 12)
                        .Shape());
    }
    for (auto _ : state) {
        BRepAlgoAPI_Cut cut(body.shape, cylinders);
        if (!cut.IsDone()) state.SkipWithError("the cut failed");
    }
}
BENCHMARK(BM_KernelCut16Cylinders)->Unit(benchmark::kMillisecond);

/// A Ø6 shaft 20 mm long standing on a block, faces named by side ("Shaft.face" is its side).
NamedShape shaft()
{
    const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -5), 20, 20, 5).Shape();
    const TopoDS_Shape rod = BRepPrimAPI_MakeCylinder(gp_Ax2(gp::Origin(), gp::DZ()), 3, 20).Shape();
    const NamedShape body{block, geometry::nameFacesBySide("Block", block)};
    const NamedShape tool{rod, geometry::nameFacesBySide("Shaft", rod)};
    return *geometry::combineWithBody(body, tool, geometry::CombineOperation::Join);
}

void buildThread(benchmark::State& state, bool modeled)
{
    const NamedShape body = shaft();
    const Document document;
    const Json params = threadParamsJson(ThreadSpec{"Shaft.face", "M6", 0.0, modeled});
    double volume = 0.0;
    for (auto _ : state) {
        const Result<NamedShape> built = buildParamFeature(document, kThreadKind, params, body, "Thread1");
        if (!built.ok()) state.SkipWithError(built.error().c_str());
        volume = built.ok() ? geometry::shapeSummary(built->shape).volume : 0.0;
    }
    state.counters["volume"] = volume;
}

// A modelled M6 thread 20 mm long on the shaft, its cosmetic build (finding the face only), and
// the sweep of its tool alone.
void BM_ShaftModelledThread(benchmark::State& state)
{
    buildThread(state, true);
}
void BM_ShaftCosmeticThread(benchmark::State& state)
{
    buildThread(state, false);
}
BENCHMARK(BM_ShaftModelledThread)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ShaftCosmeticThread)->Unit(benchmark::kMillisecond);

void BM_ShaftThreadSweep(benchmark::State& state)
{
    for (auto _ : state) {
        const Result<TopoDS_Shape> tool =
            geometry::threadTool(gp_Ax1(gp_Pnt(0, 0, 20.05), -gp::DZ()), 20.05, 1.0, 3.05, (6 - 1.226869) / 2,
                                 0.875 - 2 * 0.6134 * 0.5773503);
        if (!tool.ok()) state.SkipWithError(tool.error().c_str());
    }
}
BENCHMARK(BM_ShaftThreadSweep)->Unit(benchmark::kMillisecond)->Iterations(3);

/// Cuts a box around the shaft away: a later feature after which the threaded face is gone.
class CutAway : public FeatureObject {
public:
    using FeatureObject::FeatureObject;
    std::string_view typeName() const override { return "CutAway"; }
    std::vector<std::string> inputs() const override { return {}; }
    Result<NamedShape> build(const Document&, const NamedShape& before) const override
    {
        const TopoDS_Shape box = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, 0), 20, 20, 70).Shape();
        return geometry::combineWithBody(before, {box, geometry::nameFacesBySide("Cut", box)},
                                         geometry::CombineOperation::Cut);
    }
};

/// A block with a shaft extruded onto it (Extrude1), a cosmetic thread on the shaft, and a cut
/// that takes the shaft away again, rebuilt.
struct ThreadedHistory {
    ThreadedHistory()
    {
        auto sketch = std::make_unique<SketchObject>("Sketch1", *sketch::originPlane("XY"), "");
        sketch->setEntities({sketch::Entity{"Circle1", sketch::Circle{{0, 0}, 3.0}}});
        document.addObject(std::move(sketch));
        ExtrudeParams params;
        params.sketch = "Sketch1";
        params.distance = 60;
        params.operation = FeatureOperation::Join;
        document.addObject(makeExtrudeFeature("Extrude1", params));
        thread = static_cast<ParamFeature*>(document.addObject(
            makeThreadFeature("Thread1", ThreadSpec{"Extrude1.side.Circle1", "", 0.0, false})));
        document.addObject(std::make_unique<CutAway>("CutAway1"));
        const TopoDS_Shape block = BRepPrimAPI_MakeBox(gp_Pnt(-10, -10, -5), 20, 20, 5).Shape();
        body = static_cast<GeometryObject*>(
            document.addObject(std::make_unique<GeometryObject>("Body1", block)));
        body->setFeatures({"Extrude1", "Thread1", "CutAway1"});
        (void)body->rebuild(document);
    }

    Document document;
    ParamFeature* thread = nullptr;
    GeometryObject* body = nullptr;
};

// 100 calls of cosmeticThreads after the later cut removed the threaded face.
void BM_CosmeticThreads100(benchmark::State& state)
{
    ThreadedHistory history;
    std::size_t markings = 0;
    for (auto _ : state) {
        for (int call = 0; call < 100; ++call) {
            markings = threadCosmeticThreads(history.document, *history.thread).size();
        }
    }
    if (markings != 1) state.SkipWithError("no marking");
}
BENCHMARK(BM_CosmeticThreads100)->Unit(benchmark::kMillisecond);

// The same 100 markings, each from a replay of the history before the thread (base shape, then
// every feature up to the thread): the baseline of rebuilding at every call.
void BM_CosmeticThreads100ByReplay(benchmark::State& state)
{
    ThreadedHistory history;
    std::size_t markings = 0;
    for (auto _ : state) {
        for (int call = 0; call < 100; ++call) {
            NamedShape running = history.body->baseState();
            for (const std::string& name : history.body->features()) {
                if (name == "Thread1") break;
                const auto* feature = history.document.findAs<FeatureObject>(name);
                running = *feature->build(history.document, running);
            }
            markings = resolveThread(running, threadSpecOf(history.thread->params())).ok() ? 1 : 0;
        }
    }
    if (markings != 1) state.SkipWithError("no marking");
}
BENCHMARK(BM_CosmeticThreads100ByReplay)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
