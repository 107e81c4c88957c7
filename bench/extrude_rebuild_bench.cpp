// A body of 50 extrude features: a plate and 49 holes cut through it, each from a sketch of its
// own. Rebuilding the whole history after the first feature changed, rebuilding after a late
// feature changed (in full, and from that feature on), and one extrude command (checks, test
// build, appended feature) run and undone on that history. The rebuild after the first feature
// changed is also timed beside 50 such solids made and cut by the kernel's bare serial calls: a box
// and cylinders, and copies of the very solids the features make.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/extrude_feature.h"
#include "core/features/shape_info.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;

constexpr int kHoleColumns = 7;
constexpr double kPitch = 10.0;

sketch::Entity line(const std::string& name, double x1, double y1, double x2, double y2)
{
    return {name, sketch::Line{{x1, y1}, {x2, y2}}};
}

void addSketch(Document& document, const std::string& name, std::vector<sketch::Entity> entities)
{
    auto sketch = std::make_unique<SketchObject>(name, *sketch::originPlane("XY"), "");
    sketch->setEntities(std::move(entities));
    document.addObject(std::move(sketch));
}

ExtrudeParams params(const std::string& sketch, double distance, FeatureOperation operation)
{
    ExtrudeParams p;
    p.sketch = sketch;
    p.distance = distance;
    p.operation = operation;
    return p;
}

/// Body1: Extrude1 makes a 70 x 70 x 10 plate, Extrude2 to Extrude50 each cut one Ø6 hole.
GeometryObject& buildPlate(Document& document)
{
    const double side = kHoleColumns * kPitch;
    addSketch(document, "Plate",
              {line("Line1", 0, 0, side, 0), line("Line2", side, 0, side, side),
               line("Line3", side, side, 0, side), line("Line4", 0, side, 0, 0)});
    document.addObject(makeExtrudeFeature("Extrude1", params("Plate", 10.0, FeatureOperation::NewBody)));
    std::vector<std::string> features{"Extrude1"};
    for (int i = 0; i < kHoleColumns * kHoleColumns; ++i) {
        const std::string n = std::to_string(i + 1);
        const gp_Pnt2d centre((i % kHoleColumns + 0.5) * kPitch, (i / kHoleColumns + 0.5) * kPitch);
        addSketch(document, "Hole" + n, {{"Circle1", sketch::Circle{centre, 3.0}}});
        const std::string feature = "Extrude" + std::to_string(i + 2);
        document.addObject(makeExtrudeFeature(feature, params("Hole" + n, 10.0, FeatureOperation::Cut)));
        features.push_back(feature);
    }
    auto body = std::make_unique<GeometryObject>("Body1");
    body->setFeatures(std::move(features));
    auto& added = static_cast<GeometryObject&>(*document.addObject(std::move(body)));
    (void)added.rebuild(document);
    return added;
}

// The first feature's distance alternates between 10 and 12 mm; every feature is built again.
// Argument 1: the kernel's parallel mode (as features build now); 0: serial, the former way.
void BM_RebuildAfterEditingTheFirstFeature(benchmark::State& state)
{
    geometry::setKernelParallel(state.range(0) != 0);
    Document document;
    GeometryObject& body = buildPlate(document);
    auto& first = static_cast<ParamFeature&>(*document.objectNamed("Extrude1"));
    bool tall = false;
    for (auto _ : state) {
        tall = !tall;
        first.setParams(extrudeParamsJson(params("Plate", tall ? 12.0 : 10.0, FeatureOperation::NewBody)));
        const Result<void> rebuilt = body.rebuild(document);
        if (!rebuilt.ok()) state.SkipWithError(rebuilt.error().c_str());
    }
    state.counters["features"] = static_cast<double>(body.features().size());
    state.counters["faces"] = geometry::countSubShapes(body.shape().shape, TopAbs_FACE);
    geometry::setKernelParallel(true);
}
BENCHMARK(BM_RebuildAfterEditingTheFirstFeature)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

/// The plate and its 49 holes made by the kernel's bare calls: a box, then one cylinder cut from
/// it after the other, serially, with no check, merging or naming.
TopoDS_Shape rawSerialCuts(double height)
{
    const double side = kHoleColumns * kPitch;
    TopoDS_Shape plate = BRepPrimAPI_MakeBox(side, side, height).Shape();
    for (int i = 0; i < kHoleColumns * kHoleColumns; ++i) {
        const gp_Pnt centre((i % kHoleColumns + 0.5) * kPitch, (i / kHoleColumns + 0.5) * kPitch, 0.0);
        const TopoDS_Shape hole = BRepPrimAPI_MakeCylinder(gp_Ax2(centre, gp::DZ()), 3.0, 10.0).Shape();
        BRepAlgoAPI_Cut cut(plate, hole);
        cut.SetRunParallel(Standard_False);
        plate = cut.Shape();
    }
    return plate;
}

/// Copies of the solids the 50 features make as they stand (the plate first, then the hole
/// tools), made apart from the features' own so that cutting them changes nothing of the body.
std::vector<TopoDS_Shape> featureSolids(const Document& document, const GeometryObject& body)
{
    std::vector<TopoDS_Shape> solids;
    for (const std::string& name : body.features()) {
        const auto& feature = static_cast<const ParamFeature&>(*document.objectNamed(name));
        const Result<geometry::NamedShape> tool =
            buildExtrusion(document, extrudeParamsOf(feature.params()), name);
        if (!tool.ok()) return {};
        solids.push_back(BRepBuilderAPI_Copy(tool->shape, Standard_True, Standard_False).Shape());
    }
    return solids;
}

/// The plate cut by each hole tool after the other with the kernel's bare calls, serially, with no
/// check, merging or naming.
TopoDS_Shape rawSerialCutsOf(const std::vector<TopoDS_Shape>& solids)
{
    TopoDS_Shape plate = solids.front();
    for (std::size_t i = 1; i < solids.size(); ++i) {
        BRepAlgoAPI_Cut cut(plate, solids[i]);
        cut.SetRunParallel(Standard_False);
        plate = cut.Shape();
    }
    return plate;
}

// The rebuild after the first feature changed (as features build now), and in the same runs the
// kernel's bare serial cuts of the same plate: "per_raw_serial" is the ratio of the two, with the
// plate and holes made as a box and cylinders. "per_raw_same_solids" is the ratio with the cuts
// made of copies of the solids the features make (a prism of the sketched square, prisms of the
// sketched discs), copied before the clock starts.
void BM_RebuildAfterEditingTheFirstBesideRawSerialCuts(benchmark::State& state)
{
    Document document;
    GeometryObject& body = buildPlate(document);
    auto& first = static_cast<ParamFeature&>(*document.objectNamed("Extrude1"));
    bool tall = false;
    double rebuildMs = 0;
    double rawMs = 0;
    double sameSolidsMs = 0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        tall = !tall;
        first.setParams(extrudeParamsJson(params("Plate", tall ? 12.0 : 10.0, FeatureOperation::NewBody)));
        auto start = Clock::now();
        const Result<void> rebuilt = body.rebuild(document);
        rebuildMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        if (!rebuilt.ok()) state.SkipWithError(rebuilt.error().c_str());
        start = Clock::now();
        benchmark::DoNotOptimize(rawSerialCuts(tall ? 12.0 : 10.0));
        rawMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        const std::vector<TopoDS_Shape> solids = featureSolids(document, body);
        if (solids.size() != body.features().size())
            state.SkipWithError("A feature's solid could not be made.");
        start = Clock::now();
        benchmark::DoNotOptimize(rawSerialCutsOf(solids));
        sameSolidsMs += std::chrono::duration<double, std::milli>(Clock::now() - start).count();
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["rebuild_ms"] = rebuildMs / runs;
    state.counters["raw_serial_ms"] = rawMs / runs;
    state.counters["per_raw_serial"] = rebuildMs / rawMs;
    state.counters["raw_same_solids_ms"] = sameSolidsMs / runs;
    state.counters["per_raw_same_solids"] = rebuildMs / sameSolidsMs;
}
BENCHMARK(BM_RebuildAfterEditingTheFirstBesideRawSerialCuts)->Unit(benchmark::kMillisecond)->UseRealTime();

// The 40th feature's distance alternates between 10 and 12 mm (its hole goes through either way).
// Argument 1: the body is rebuilt from the edited feature, as the edit command does, and the 39
// features before it keep their results; 0: every feature is built again, the former way.
void BM_RebuildAfterEditingALateFeature(benchmark::State& state)
{
    Document document;
    GeometryObject& body = buildPlate(document);
    auto& edited = static_cast<ParamFeature&>(*document.objectNamed("Extrude40"));
    const ExtrudeParams original = extrudeParamsOf(edited.params());
    bool deep = false;
    for (auto _ : state) {
        deep = !deep;
        ExtrudeParams p = original;
        p.distance = deep ? 12.0 : 10.0;
        edited.setParams(extrudeParamsJson(p));
        const Result<void> rebuilt =
            state.range(0) != 0 ? body.rebuildFrom(document, "Extrude40") : body.rebuild(document);
        if (!rebuilt.ok()) state.SkipWithError(rebuilt.error().c_str());
    }
    state.counters["faces"] = geometry::countSubShapes(body.shape().shape, TopAbs_FACE);
}
BENCHMARK(BM_RebuildAfterEditingALateFeature)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// One more hole cut by the extrude command and taken back by undo: only the new feature builds.
void BM_ExtrudeCommandOnALongHistory(benchmark::State& state)
{
    Document document;
    buildPlate(document);
    addSketch(document, "Extra", {{"Circle1", sketch::Circle{{35.0, 35.0}, 2.0}}});
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack(document, registry);
    CommandRecord record("extrude");
    record.set("sketch", "Extra").set("distance", 10.0).set("operation", "cut").set("target", "Body1");
    for (auto _ : state) {
        const CommandResult result = stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        stack.undo();
    }
}
BENCHMARK(BM_ExtrudeCommandOnALongHistory)->Unit(benchmark::kMillisecond);

}  // namespace
