// Fillets, chamfers and shells against the bare kernel calls they make, in one process: what
// looking up edge and face names and naming the result's faces add. Every iteration runs the
// builder and its baselines in turn on the same input, so a busy machine slows them alike; each
// variant's median time and the median ratio of the builder to each baseline are reported as
// counters. The baselines make the same kernel calls without names: the kernel operations alone
// ("bare"), and where the builder also checks its result (the boolean step's face merging and
// shape check, the shell's shape check and volumes) those checks too ("calls"). Then 48 chamfer
// commands on the hole edges of a plate, each building only its own feature: the 48th command
// against a bare kernel chamfer of the same edge on the same shape.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Common.hxx>
#include <BRepAlgoAPI_Cut.hxx>
#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepFilletAPI_MakeChamfer.hxx>
#include <BRepFilletAPI_MakeFillet.hxx>
#include <BRepGProp.hxx>
#include <BRepOffsetAPI_MakeThickSolid.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <GProp_GProps.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopoDS.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/blend_edges.h"
#include "core/features/extrude_feature.h"
#include "core/features/shape_info.h"
#include "core/features/shell.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;
using geometry::NamedShape;

constexpr int kColumns = 8;
constexpr int kRows = 6;
constexpr double kPitch = 10.0;

/// One way of doing the work: timed `run`, then `after` untimed (to undo what `run` did).
struct Variant {
    std::string name;
    std::function<void()> run;
    std::function<void()> after = {};
};

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0.0 : values[values.size() / 2];
}

/// Runs the variants in turn each iteration; counters "<name> ms" per variant and "<first> / <name>"
/// for each later variant (the median of the iterations' ratios).
void compare(benchmark::State& state, const std::vector<Variant>& variants)
{
    std::vector<std::vector<double>> times(variants.size());
    for (auto _ : state) {
        for (std::size_t i = 0; i < variants.size(); ++i) {
            const auto start = std::chrono::steady_clock::now();
            variants[i].run();
            times[i].push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            if (variants[i].after) {
                state.PauseTiming();
                variants[i].after();
                state.ResumeTiming();
            }
        }
    }
    for (std::size_t i = 0; i < variants.size(); ++i) {
        state.counters[variants[i].name + " ms"] = median(times[i]);
        if (i == 0) continue;
        std::vector<double> ratios;
        for (std::size_t k = 0; k < times[0].size(); ++k) ratios.push_back(times[0][k] / times[i][k]);
        state.counters[variants[0].name + " / " + variants[i].name] = median(ratios);
    }
}

void fail(benchmark::State& state, const std::string& message)
{
    state.SkipWithError(message.c_str());
}

NamedShape cube()
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    return {shape, geometry::nameFacesBySide("Box1", shape)};
}

// ---- Twelve edges of a cube --------------------------------------------------------------------

void BM_FilletTwelveEdges(benchmark::State& state)
{
    const NamedShape body = cube();
    std::vector<std::string> names;
    std::vector<TopoDS_Edge> edges;
    for (const auto& [name, edge] : body.names.ofKind(TopAbs_EDGE)) {
        names.push_back(name);
        edges.push_back(TopoDS::Edge(edge));
    }
    compare(state, {{"builder",
                     [&] {
                         if (!geometry::filletEdges(body, names, 1.0, "Fillet1", true).ok())
                             fail(state, "failed");
                     }},
                    {"bare", [&] {
                         BRepFilletAPI_MakeFillet fillet(body.shape, ChFi3d_Rational);
                         for (const TopoDS_Edge& edge : edges) fillet.Add(1.0, edge);
                         fillet.Build();
                         if (!fillet.IsDone()) fail(state, "not done");
                     }}});
}
BENCHMARK(BM_FilletTwelveEdges)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ---- One edge of a three-edge tangent chain, the blend cut back to it -------------------------

NamedShape roundedCube()
{
    Result<NamedShape> rounded =
        geometry::filletEdges(cube(), {"Edge(Box1.front, Box1.right)"}, 2.0, "Fillet1", true);
    return std::move(rounded).value();
}

/// A boolean's result as the boolean step finishes it, without names: faces on one surface merged
/// and the shape checked.
TopoDS_Shape mergedAndChecked(benchmark::State& state, const TopoDS_Shape& shape)
{
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.Build();
    if (!geometry::isValidShape(unify.Shape())) fail(state, "invalid");
    return unify.Shape();
}

void BM_FilletOneEdgeOfATangentChain(benchmark::State& state)
{
    const NamedShape body = roundedCube();
    const std::vector<std::string> picked{"Edge(Box1.front, Box1.top)"};
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element(picked.front()));
    const auto kernel = [&](bool checks) {
        BRepFilletAPI_MakeFillet fillet(body.shape, ChFi3d_Rational);
        fillet.Add(1.0, edge);
        fillet.Build();
        const TopoDS_Shape sleeve = geometry::edgeSleeve(edge, 1.6);
        const auto finish = [&](const TopoDS_Shape& shape) {
            return checks ? mergedAndChecked(state, shape) : shape;
        };
        const TopoDS_Shape outside = finish(BRepAlgoAPI_Cut(body.shape, sleeve).Shape());
        const TopoDS_Shape inside = finish(BRepAlgoAPI_Common(fillet.Shape(), sleeve).Shape());
        benchmark::DoNotOptimize(finish(BRepAlgoAPI_Fuse(outside, inside).Shape()));
    };
    compare(state, {{"builder",
                     [&] {
                         if (!geometry::filletEdges(body, picked, 1.0, "Fillet2", false).ok())
                             fail(state, "failed");
                     }},
                    {"calls", [&] { kernel(true); }},
                    {"bare", [&] { kernel(false); }}});
}
BENCHMARK(BM_FilletOneEdgeOfATangentChain)->Unit(benchmark::kMillisecond)->MinTime(3.0);

// ---- A plate with 48 holes ---------------------------------------------------------------------
/// Body1: Extrude1, an 80 x 60 x 10 plate with 48 holes of Ø4 from one sketch region.
GeometryObject& buildPlate(Document& document)
{
    const double w = kColumns * kPitch;
    const double h = kRows * kPitch;
    std::vector<sketch::Entity> entities = {
        {"Line1", sketch::Line{{0, 0}, {w, 0}}},
        {"Line2", sketch::Line{{w, 0}, {w, h}}},
        {"Line3", sketch::Line{{w, h}, {0, h}}},
        {"Line4", sketch::Line{{0, h}, {0, 0}}},
    };
    for (int i = 0; i < kColumns * kRows; ++i) {
        const gp_Pnt2d centre((i % kColumns + 0.5) * kPitch, (i / kColumns + 0.5) * kPitch);
        entities.push_back({"Circle" + std::to_string(i + 1), sketch::Circle{centre, 2.0}});
    }
    auto sketch = std::make_unique<SketchObject>("Plate", *sketch::originPlane("XY"), "");
    sketch->setEntities(std::move(entities));
    document.addObject(std::move(sketch));
    ExtrudeParams params;
    params.sketch = "Plate";
    params.distance = 10.0;
    document.addObject(makeExtrudeFeature("Extrude1", params));
    auto body = std::make_unique<GeometryObject>("Body1");
    body->setFeatures({"Extrude1"});
    (void)body->rebuild(document);
    return static_cast<GeometryObject&>(*document.addObject(std::move(body)));
}

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

void BM_ShellAPlateWith48Holes(benchmark::State& state)
{
    Document document;
    const NamedShape plate = buildPlate(document).shape();
    TopTools_ListOfShape closing;
    closing.Append(plate.names.element("Extrude1.end"));
    const auto kernel = [&](bool checks) {
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(plate.shape, closing, -1.0, 1e-4, BRepOffset_Skin, false, false,
                                   GeomAbs_Intersection);
        if (!thick.IsDone()) fail(state, "not done");
        if (checks && (!geometry::isValidShape(thick.Shape()) ||
                       geometry::countSubShapes(thick.Shape(), TopAbs_SOLID) != 1 ||
                       volumeOf(thick.Shape()) >= volumeOf(plate.shape))) {
            fail(state, "refused");
        }
    };
    compare(state, {{"builder",
                     [&] {
                         if (!geometry::shell(plate, {"Extrude1.end"}, 1.0, false, "Shell1").ok())
                             fail(state, "failed");
                     }},
                    {"calls", [&] { kernel(true); }},
                    {"bare", [&] { kernel(false); }}});
    state.counters["faces"] = geometry::countSubShapes(plate.shape, TopAbs_FACE);
}
BENCHMARK(BM_ShellAPlateWith48Holes)->Unit(benchmark::kMillisecond)->Iterations(9);

// ---- 48 chamfer commands, one per hole ---------------------------------------------------------

std::string holeEdge(int hole)
{
    return "Edge(Extrude1.end, Extrude1.side.Circle" + std::to_string(hole) + ")";
}

CommandRecord chamferRecord(int hole)
{
    CommandRecord record("chamfer");
    record.set("body", "Body1").set("edges", holeEdge(hole)).set("distance", 0.5);
    return record;
}

// The plate with chamfers on the first 47 holes, each added by its own command; then the 48th
// command (undone untimed after each run) against a bare kernel chamfer of its edge.
void BM_The48thChamferCommand(benchmark::State& state)
{
    Document document;
    const CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
    buildPlate(document);
    for (int hole = 1; hole < kColumns * kRows; ++hole) {
        if (!stack.run(chamferRecord(hole)).ok) fail(state, "a chamfer failed");
    }
    const GeometryObject& body = *document.findAs<GeometryObject>("Body1");
    const TopoDS_Shape shape = body.shape().shape;
    const TopoDS_Edge edge = TopoDS::Edge(body.shape().names.element(holeEdge(kColumns * kRows)));
    const CommandRecord record = chamferRecord(kColumns * kRows);
    compare(state, {{"command",
                     [&] {
                         const CommandResult result = stack.run(record);
                         if (!result.ok) fail(state, result.message);
                     },
                     [&] { stack.undo(); }},
                    {"bare", [&] {
                         BRepFilletAPI_MakeChamfer chamfer(shape);
                         chamfer.Add(0.5, edge);
                         chamfer.Build();
                         if (!chamfer.IsDone()) fail(state, "not done");
                     }}});
    state.counters["features"] = static_cast<double>(body.features().size() + 1);
}
BENCHMARK(BM_The48thChamferCommand)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
