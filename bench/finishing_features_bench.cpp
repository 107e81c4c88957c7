// Fillets, chamfers and shells against the bare kernel calls they make, in one process: what
// looking up edge and face names and naming the result's faces add. Each baseline makes the same
// kernel calls without names: the kernel operations alone ("BareKernel"), and where the builder
// also checks its result (the boolean step's face merging and shape check, the shell's shape
// check and volumes) those checks too ("KernelCalls"). Then 48 chamfer commands on the hole edges
// of a plate, each building only its own feature: the 48th command against a bare kernel chamfer
// of the same edge on the same shape.
#include <benchmark/benchmark.h>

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
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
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

NamedShape cube()
{
    const TopoDS_Shape shape = BRepPrimAPI_MakeBox(10.0, 10.0, 10.0).Shape();
    return {shape, geometry::nameFacesBySide("Box1", shape)};
}

std::vector<std::string> edgeNames(const NamedShape& body)
{
    std::vector<std::string> names;
    for (const auto& [name, edge] : body.names.ofKind(TopAbs_EDGE)) names.push_back(name);
    return names;
}

std::vector<TopoDS_Edge> edgesOf(const NamedShape& body, const std::vector<std::string>& names)
{
    std::vector<TopoDS_Edge> edges;
    for (const std::string& name : names) edges.push_back(TopoDS::Edge(body.names.element(name)));
    return edges;
}

void check(benchmark::State& state, const Result<NamedShape>& result)
{
    if (!result.ok()) state.SkipWithError(result.error().c_str());
}

// ---- Twelve edges of a cube --------------------------------------------------------------------

void BM_FilletTwelveEdges(benchmark::State& state)
{
    const NamedShape body = cube();
    const std::vector<std::string> names = edgeNames(body);
    for (auto _ : state) {
        const Result<NamedShape> rounded = geometry::filletEdges(body, names, 1.0, "Fillet1", true);
        check(state, rounded);
        benchmark::DoNotOptimize(rounded.ok());
    }
}
BENCHMARK(BM_FilletTwelveEdges)->Unit(benchmark::kMillisecond);

void BM_FilletTwelveEdgesBareKernel(benchmark::State& state)
{
    const NamedShape body = cube();
    const std::vector<TopoDS_Edge> edges = edgesOf(body, edgeNames(body));
    for (auto _ : state) {
        BRepFilletAPI_MakeFillet fillet(body.shape, ChFi3d_Rational);
        for (const TopoDS_Edge& edge : edges) fillet.Add(1.0, edge);
        fillet.Build();
        if (!fillet.IsDone()) state.SkipWithError("not done");
        benchmark::DoNotOptimize(fillet.Shape());
    }
}
BENCHMARK(BM_FilletTwelveEdgesBareKernel)->Unit(benchmark::kMillisecond);

// ---- One edge of a three-edge tangent chain, the blend cut back to it -------------------------

NamedShape roundedCube()
{
    Result<NamedShape> rounded =
        geometry::filletEdges(cube(), {"Edge(Box1.front, Box1.right)"}, 2.0, "Fillet1", true);
    return std::move(rounded).value();
}

void BM_FilletOneEdgeOfATangentChain(benchmark::State& state)
{
    const NamedShape body = roundedCube();
    const std::vector<std::string> picked{"Edge(Box1.front, Box1.top)"};
    for (auto _ : state) {
        const Result<NamedShape> rounded = geometry::filletEdges(body, picked, 1.0, "Fillet2", false);
        check(state, rounded);
        benchmark::DoNotOptimize(rounded.ok());
    }
}
BENCHMARK(BM_FilletOneEdgeOfATangentChain)->Unit(benchmark::kMillisecond);

// The same kernel work without names: the chained blend, the sleeve, the cut, the common part and
// the fuse.
void BM_FilletOneEdgeOfATangentChainBareKernel(benchmark::State& state)
{
    const NamedShape body = roundedCube();
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element("Edge(Box1.front, Box1.top)"));
    for (auto _ : state) {
        BRepFilletAPI_MakeFillet fillet(body.shape, ChFi3d_Rational);
        fillet.Add(1.0, edge);
        fillet.Build();
        const TopoDS_Shape sleeve = geometry::edgeSleeve(edge, 1.6);
        const TopoDS_Shape outside = BRepAlgoAPI_Cut(body.shape, sleeve).Shape();
        const TopoDS_Shape inside = BRepAlgoAPI_Common(fillet.Shape(), sleeve).Shape();
        BRepAlgoAPI_Fuse fuse(outside, inside);
        if (!fuse.IsDone()) state.SkipWithError("not done");
        benchmark::DoNotOptimize(fuse.Shape());
    }
}
BENCHMARK(BM_FilletOneEdgeOfATangentChainBareKernel)->Unit(benchmark::kMillisecond);

/// A boolean's result as the boolean step finishes it, without names: faces on one surface merged
/// and the shape checked.
TopoDS_Shape mergedAndChecked(benchmark::State& state, const TopoDS_Shape& shape)
{
    ShapeUpgrade_UnifySameDomain unify(shape, Standard_True, Standard_True, Standard_False);
    unify.Build();
    if (!geometry::isValidShape(unify.Shape())) state.SkipWithError("invalid");
    return unify.Shape();
}

void BM_FilletOneEdgeOfATangentChainKernelCalls(benchmark::State& state)
{
    const NamedShape body = roundedCube();
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element("Edge(Box1.front, Box1.top)"));
    for (auto _ : state) {
        BRepFilletAPI_MakeFillet fillet(body.shape, ChFi3d_Rational);
        fillet.Add(1.0, edge);
        fillet.Build();
        const TopoDS_Shape sleeve = geometry::edgeSleeve(edge, 1.6);
        const TopoDS_Shape outside = mergedAndChecked(state, BRepAlgoAPI_Cut(body.shape, sleeve).Shape());
        const TopoDS_Shape inside =
            mergedAndChecked(state, BRepAlgoAPI_Common(fillet.Shape(), sleeve).Shape());
        benchmark::DoNotOptimize(mergedAndChecked(state, BRepAlgoAPI_Fuse(outside, inside).Shape()));
    }
}
BENCHMARK(BM_FilletOneEdgeOfATangentChainKernelCalls)->Unit(benchmark::kMillisecond);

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
    document.addObject(std::make_unique<ExtrudeFeature>("Extrude1", params));
    auto body = std::make_unique<GeometryObject>("Body1");
    body->setFeatures({"Extrude1"});
    (void)body->rebuild(document);
    return static_cast<GeometryObject&>(*document.addObject(std::move(body)));
}

void BM_ShellAPlateWith48Holes(benchmark::State& state)
{
    Document document;
    const NamedShape plate = buildPlate(document).shape();
    for (auto _ : state) {
        const Result<NamedShape> hollow = geometry::shell(plate, {"Extrude1.end"}, 1.0, false, "Shell1");
        check(state, hollow);
        benchmark::DoNotOptimize(hollow.ok());
    }
}
BENCHMARK(BM_ShellAPlateWith48Holes)->Unit(benchmark::kMillisecond);

void BM_ShellAPlateWith48HolesBareKernel(benchmark::State& state)
{
    Document document;
    const NamedShape plate = buildPlate(document).shape();
    TopTools_ListOfShape closing;
    closing.Append(plate.names.element("Extrude1.end"));
    for (auto _ : state) {
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(plate.shape, closing, -1.0, 1e-4, BRepOffset_Skin, false, false,
                                   GeomAbs_Intersection);
        if (!thick.IsDone()) state.SkipWithError("not done");
        benchmark::DoNotOptimize(thick.Shape());
    }
}
BENCHMARK(BM_ShellAPlateWith48HolesBareKernel)->Unit(benchmark::kMillisecond);

double volumeOf(const TopoDS_Shape& shape)
{
    GProp_GProps props;
    BRepGProp::VolumeProperties(shape, props);
    return props.Mass();
}

void BM_ShellAPlateWith48HolesKernelCalls(benchmark::State& state)
{
    Document document;
    const NamedShape plate = buildPlate(document).shape();
    TopTools_ListOfShape closing;
    closing.Append(plate.names.element("Extrude1.end"));
    for (auto _ : state) {
        BRepOffsetAPI_MakeThickSolid thick;
        thick.MakeThickSolidByJoin(plate.shape, closing, -1.0, 1e-4, BRepOffset_Skin, false, false,
                                   GeomAbs_Intersection);
        if (!thick.IsDone() || !geometry::isValidShape(thick.Shape())) state.SkipWithError("not done");
        const bool oneSolid = geometry::countSubShapes(thick.Shape(), TopAbs_SOLID) == 1;
        if (!oneSolid || volumeOf(thick.Shape()) >= volumeOf(plate.shape)) state.SkipWithError("too thick");
    }
}
BENCHMARK(BM_ShellAPlateWith48HolesKernelCalls)->Unit(benchmark::kMillisecond);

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

/// The plate with chamfers on the first 47 holes, each added by its own command.
struct ChamferedPlate {
    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};

    ChamferedPlate()
    {
        buildPlate(document);
        for (int hole = 1; hole < kColumns * kRows; ++hole) {
            (void)stack.run(chamferRecord(hole));
        }
    }
};

// The 48th chamfer command run, then undone outside the timing.
void BM_The48thChamferCommand(benchmark::State& state)
{
    ChamferedPlate plate;
    const CommandRecord record = chamferRecord(kColumns * kRows);
    for (auto _ : state) {
        const CommandResult result = plate.stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
        state.PauseTiming();
        plate.stack.undo();
        state.ResumeTiming();
    }
    state.counters["features"] =
        static_cast<double>(plate.document.findAs<GeometryObject>("Body1")->features().size() + 1);
}
BENCHMARK(BM_The48thChamferCommand)->Unit(benchmark::kMillisecond);

void BM_The48thChamferBareKernel(benchmark::State& state)
{
    ChamferedPlate plate;
    const NamedShape& body = plate.document.findAs<GeometryObject>("Body1")->shape();
    const TopoDS_Edge edge = TopoDS::Edge(body.names.element(holeEdge(kColumns * kRows)));
    for (auto _ : state) {
        BRepFilletAPI_MakeChamfer chamfer(body.shape);
        chamfer.Add(0.5, edge);
        chamfer.Build();
        if (!chamfer.IsDone()) state.SkipWithError("not done");
        benchmark::DoNotOptimize(chamfer.Shape());
    }
}
BENCHMARK(BM_The48thChamferBareKernel)->Unit(benchmark::kMillisecond);

}  // namespace
