// Revolve, sweep and loft features against the bare kernel calls they make, in the same process:
// a Ø4 circle swept along 200 joined sketch lines and arcs, a loft through 10 circles, and a body
// of 100 joined revolves whose first revolve is edited and to which one more revolve is added.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include <BRepAlgoAPI_Fuse.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepOffsetAPI_MakePipe.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <ShapeAnalysis_FreeBounds.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_HSequenceOfShape.hxx>
#include <TopoDS.hxx>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/document/sketch_references.h"
#include "core/features/boolean_step.h"
#include "core/features/param_feature_kinds.h"
#include "core/features/shape_info.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad;

constexpr int kPathLegs = 100;  // a line and an arc each
constexpr int kLoftSections = 10;
constexpr int kRevolves = 100;

void addSketch(Document& document, const std::string& name, const gp_Ax3& frame,
               std::vector<sketch::Entity> entities)
{
    auto sketch = std::make_unique<SketchObject>(name, frame, "");
    sketch->setEntities(std::move(entities));
    document.addObject(std::move(sketch));
}

gp_Ax3 raisedXY(double z)
{
    gp_Ax3 frame = *sketch::originPlane("XY");
    frame.SetLocation(gp_Pnt(0, 0, z));
    return frame;
}

/// Profile: a Ø4 circle at the origin on XY. Path: on XZ, a serpentine of 100 legs 10 mm high,
/// each a line joined to a half turn of radius 5; the path's references as one list.
std::string buildSerpentine(Document& document)
{
    addSketch(document, "Profile", *sketch::originPlane("XY"), {{"Circle1", sketch::Circle{{0, 0}, 2.0}}});
    std::vector<sketch::Entity> path;
    std::string references;
    for (int i = 0; i < kPathLegs; ++i) {
        const double x = 10.0 * i;
        const bool up = i % 2 == 0;
        const std::string n = std::to_string(i + 1);
        path.push_back({"Line" + n, sketch::Line{{x, up ? 0.0 : 10.0}, {x, up ? 10.0 : 0.0}}});
        path.push_back({"Arc" + n, sketch::Arc{{x + 5, up ? 10.0 : 0.0}, 5.0, 180.0, up ? -180.0 : 180.0}});
        references += (i == 0 ? "" : "; ") + ("Path/Line" + n) + "; Path/Arc" + n;
    }
    addSketch(document, "Path", *sketch::originPlane("XZ"), std::move(path));
    return references;
}

void BM_SweepAlong200Curves(benchmark::State& state)
{
    Document document;
    const Json params = {{"sketch", Json::array({"Profile"})}, {"path", buildSerpentine(document)}};
    for (auto _ : state) {
        const Result<geometry::NamedShape> swept = buildParamFeature(document, "Sweep", params, {}, "Sweep1");
        if (!swept.ok()) state.SkipWithError(swept.error().c_str());
        benchmark::DoNotOptimize(swept);
    }
}
BENCHMARK(BM_SweepAlong200Curves)->Unit(benchmark::kMillisecond);

// The kernel alone: the same edges joined into a wire and the same face piped along it.
void BM_SweepAlong200CurvesKernel(benchmark::State& state)
{
    Document document;
    const std::vector<std::string> references = splitReferences(buildSerpentine(document));
    const TopoDS_Face face = resolveProfile(document, {"Profile"})->regions.front();
    std::vector<TopoDS_Shape> edges;
    for (const std::string& reference : references) {
        edges.push_back(resolveReference(document, reference)->shape);
    }
    for (auto _ : state) {
        Handle(TopTools_HSequenceOfShape) sequence = new TopTools_HSequenceOfShape();
        for (const TopoDS_Shape& edge : edges) sequence->Append(edge);
        Handle(TopTools_HSequenceOfShape) wires;
        ShapeAnalysis_FreeBounds::ConnectEdgesToWires(sequence, 1e-4, Standard_False, wires);
        BRepOffsetAPI_MakePipe pipe(TopoDS::Wire(wires->First()), face, GeomFill_IsCorrectedFrenet,
                                    Standard_False);
        pipe.Build();
        if (!pipe.IsDone()) state.SkipWithError("the pipe failed");
        benchmark::DoNotOptimize(pipe.Shape());
    }
}
BENCHMARK(BM_SweepAlong200CurvesKernel)->Unit(benchmark::kMillisecond);

/// Ten circles 10 mm apart whose radii swell and shrink; their names as one list.
std::string buildLoftSections(Document& document)
{
    std::string sections;
    for (int i = 0; i < kLoftSections; ++i) {
        const std::string name = "Section" + std::to_string(i + 1);
        addSketch(document, name, raisedXY(10.0 * i),
                  {{"Circle1", sketch::Circle{{0, 0}, 5.0 + 2.0 * std::sin(i)}}});
        sections += (i == 0 ? "" : "; ") + name;
    }
    return sections;
}

void BM_LoftThrough10Circles(benchmark::State& state)
{
    Document document;
    const Json params = {{"sections", buildLoftSections(document)}};
    for (auto _ : state) {
        const Result<geometry::NamedShape> loft = buildParamFeature(document, "Loft", params, {}, "Loft1");
        if (!loft.ok()) state.SkipWithError(loft.error().c_str());
        benchmark::DoNotOptimize(loft);
    }
}
BENCHMARK(BM_LoftThrough10Circles)->Unit(benchmark::kMillisecond);

void BM_LoftThrough10CirclesKernel(benchmark::State& state)
{
    Document document;
    std::vector<TopoDS_Wire> wires;
    for (const std::string& section : splitReferences(buildLoftSections(document))) {
        wires.push_back(BRepTools::OuterWire(resolveProfile(document, {section})->regions.front()));
    }
    for (auto _ : state) {
        BRepOffsetAPI_ThruSections loft(Standard_True, Standard_False, 1e-6);
        loft.CheckCompatibility(Standard_True);
        for (const TopoDS_Wire& wire : wires) loft.AddWire(wire);
        loft.Build();
        if (!loft.IsDone()) state.SkipWithError("the loft failed");
        benchmark::DoNotOptimize(loft.Shape());
    }
}
BENCHMARK(BM_LoftThrough10CirclesKernel)->Unit(benchmark::kMillisecond);

/// Ring k: the rectangle z 5k..5k+6 on XZ (each overlapping the one below by 1 mm), x 10..14 for
/// even k and 12..16 for odd k, so that the joined rings keep faces of their own.
void addRingSketch(Document& document, int k)
{
    const double z = 5.0 * k;
    const double x0 = k % 2 == 0 ? 10.0 : 12.0;
    const double x1 = x0 + 4.0;
    const std::string n = std::to_string(k + 1);
    addSketch(document, "Ring" + n, *sketch::originPlane("XZ"),
              {{"Line1", sketch::Line{{x0, z}, {x1, z}}},
               {"Line2", sketch::Line{{x1, z}, {x1, z + 6}}},
               {"Line3", sketch::Line{{x1, z + 6}, {x0, z + 6}}},
               {"Line4", sketch::Line{{x0, z + 6}, {x0, z}}}});
}

/// Body1: Revolve1 turns Ring1 about Z into a new body; Revolve2 to Revolve100 join the rings above.
/// Built through the revolve command, so the history is what a client makes.
struct RevolveTower {
    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};

    RevolveTower()
    {
        for (int k = 0; k < kRevolves; ++k) {
            addRingSketch(document, k);
            CommandRecord record("revolve");
            record.set("sketch", "Ring" + std::to_string(k + 1)).set("axis", "Z");
            if (k > 0) record.set("operation", "join").set("target", "Body1");
            stack.run(record);
        }
        addRingSketch(document, kRevolves);
    }
};

// edit_revolve of the first revolve, its angle alternating between 360 and 270: the whole history
// is built again.
void BM_EditFirstOf100Revolves(benchmark::State& state)
{
    RevolveTower tower;
    bool full = false;
    for (auto _ : state) {
        full = !full;
        CommandRecord record("edit_revolve");
        record.set("feature", "Revolve1").set("angle", full ? 360.0 : 270.0);
        const CommandResult result = tower.stack.run(record);
        if (!result.ok) state.SkipWithError(result.message.c_str());
    }
    state.counters["faces"] =
        geometry::countSubShapes(tower.document.findAs<GeometryObject>("Body1")->shape().shape, TopAbs_FACE);
}
BENCHMARK(BM_EditFirstOf100Revolves)->Unit(benchmark::kMillisecond);

/// The revolve of ring k about Z, straight from the kernel.
TopoDS_Shape bareRevolve(const Document& document, int k, double degrees)
{
    const TopoDS_Face face = resolveProfile(document, {"Ring" + std::to_string(k + 1)})->regions.front();
    BRepPrimAPI_MakeRevol revolve(face, gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), degrees * M_PI / 180.0);
    return revolve.Shape();
}

/// The kernel calls of one join: the fuse and, with `checked`, the merging of faces that lie on
/// one surface and the kernel's check of the tool and the result, as the boolean step makes them.
TopoDS_Shape bareJoin(const TopoDS_Shape& body, const TopoDS_Shape& tool, bool checked)
{
    BRepAlgoAPI_Fuse fuse(body, tool);
    if (!checked) return fuse.Shape();
    ShapeUpgrade_UnifySameDomain unify(fuse.Shape(), Standard_True, Standard_True, Standard_False);
    unify.Build();
    benchmark::DoNotOptimize(BRepCheck_Analyzer(tool).IsValid());
    benchmark::DoNotOptimize(BRepCheck_Analyzer(unify.Shape()).IsValid());
    return unify.Shape();
}

// The kernel calls of that rebuild alone: 100 revolves and 99 joins, without names. Argument 0:
// fuses only; 1: with the merging and the checks.
void BM_EditFirstOf100RevolvesKernel(benchmark::State& state)
{
    RevolveTower tower;
    const bool checked = state.range(0) != 0;
    bool full = false;
    for (auto _ : state) {
        full = !full;
        TopoDS_Shape body = bareRevolve(tower.document, 0, full ? 360.0 : 270.0);
        for (int k = 1; k < kRevolves; ++k)
            body = bareJoin(body, bareRevolve(tower.document, k, 360.0), checked);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_EditFirstOf100RevolvesKernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One more joined revolve on the 100: only the new feature builds. Undone outside the timing.
void BM_OneMoreRevolveOn100(benchmark::State& state)
{
    RevolveTower tower;
    CommandRecord record("revolve");
    record.set("sketch", "Ring" + std::to_string(kRevolves + 1))
        .set("axis", "Z")
        .set("operation", "join")
        .set("target", "Body1");
    for (auto _ : state) {
        const CommandResult result = tower.stack.run(record);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            break;
        }
        state.PauseTiming();
        tower.stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OneMoreRevolveOn100)->Unit(benchmark::kMillisecond);

// The same feature without the command and document around it: the revolve's build and the
// boolean step that joins it (fuse, same-surface merging, the kernel's check, names).
void BM_OneMoreRevolveOn100Geometry(benchmark::State& state)
{
    RevolveTower tower;
    const geometry::NamedShape body = tower.document.findAs<GeometryObject>("Body1")->shape();
    const Json params = {{"sketch", "Ring" + std::to_string(kRevolves + 1)}, {"axis", "Z"}};
    for (auto _ : state) {
        const Result<geometry::NamedShape> tool =
            buildParamFeature(tower.document, "Revolve", params, {}, "Revolve101");
        benchmark::DoNotOptimize(geometry::combineWithBody(body, *tool, geometry::CombineOperation::Join));
    }
}
BENCHMARK(BM_OneMoreRevolveOn100Geometry)->Unit(benchmark::kMillisecond);

// Its kernel calls: the revolve and the join with the body of 100 (argument as above).
void BM_OneMoreRevolveOn100Kernel(benchmark::State& state)
{
    RevolveTower tower;
    const TopoDS_Shape body = tower.document.findAs<GeometryObject>("Body1")->shape().shape;
    const bool checked = state.range(0) != 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bareJoin(body, bareRevolve(tower.document, kRevolves, 360.0), checked));
    }
}
BENCHMARK(BM_OneMoreRevolveOn100Kernel)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
