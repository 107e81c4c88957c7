// The view tools of the modelling cards, each beside its bare kernel work in the same process:
// - the hole tool over a 380 x 380 x 10 mm plate with 1,681 square holes (20,184 edges): a move
//   (the placement under the pointer with its snaps, the marker and the hover) at 500 positions
//   on the plate's top, half by the holes' corners and sides, beside the kernel's bare detection
//   (AIS_InteractiveContext::MoveTo) at the same points; the first move, which gathers the
//   plate's snap points, on its own (aims: each move under 16 ms and at most twice the detection);
// - the fillet tool on a 230 x 230 x 10 mm plate with 506 square holes (2,030 faces) with 40
//   picked edges: a toggle of one more edge (picked, then unpicked) beside the 40 bare tangentChain
//   calls the highlight stands on (aims: under 50 ms and at most 1.5 times the bare calls).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_modelling_tools
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRep_Tool.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>

#include <AIS_InteractiveContext.hxx>

#include "app/panels/fillet_tool.h"
#include "app/panels/hole_tool.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/blend_edges.h"

namespace {

using cad::CommandRecord;

void run(cad::ui::MainWindow& window, const CommandRecord& record)
{
    const cad::CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

int countOf(const TopoDS_Shape& shape, TopAbs_ShapeEnum kind)
{
    TopTools_IndexedMapOfShape map;
    TopExp::MapShapes(shape, kind, map);
    return map.Extent();
}

const cad::GeometryObject* lastBody(cad::ui::MainWindow& window)
{
    const cad::GeometryObject* found = nullptr;
    for (const auto& object : window.document().objects()) {
        if (const auto* body = dynamic_cast<const cad::GeometryObject*>(object.get())) found = body;
    }
    return found;
}

void showScene(cad::ui::MainWindow& window)
{
    window.viewport()->setStandardView(V3d_XposYnegZpos);
    QApplication::processEvents();
    window.viewport()->fitAll();
    window.viewport()->grabFramebuffer();
}

/// A closed square of side `size` at (x, y, 0), counter-clockwise seen from +Z unless `inner`.
TopoDS_Wire square(double x, double y, double size, bool inner)
{
    BRepBuilderAPI_MakePolygon polygon;
    const gp_Pnt corners[4] = {{x, y, 0}, {x + size, y, 0}, {x + size, y + size, 0}, {x, y + size, 0}};
    for (int i = 0; i < 4; ++i) polygon.Add(corners[inner ? 3 - i : i]);
    polygon.Close();
    return polygon.Wire();
}

/// The plate of 41 x 41 square holes of 4 mm on a 9 mm pitch, put in the document as a body of its
/// own (a STEP file of it takes the importer longer than its time limit on a loaded machine).
void addPlateOf1681SquareHoles(cad::ui::MainWindow& window)
{
    BRepBuilderAPI_MakeFace face(square(0, 0, 380, false));
    for (int i = 0; i < 41; ++i) {
        for (int j = 0; j < 41; ++j) face.Add(square(10.0 + 9.0 * i, 10.0 + 9.0 * j, 4.0, true));
    }
    const TopoDS_Shape plate = BRepPrimAPI_MakePrism(face.Face(), gp_Vec(0, 0, 10)).Shape();
    window.document().addObject(std::make_unique<cad::GeometryObject>("Plate", plate));
    QApplication::processEvents();
}

void BM_HoleToolOver20000Edges(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    addPlateOf1681SquareHoles(*window);
    showScene(*window);
    const cad::GeometryObject* plate = lastBody(*window);
    if (plate == nullptr) {
        state.SkipWithError("no plate");
        return;
    }
    cad::rendering::Viewport& view = *window->viewport();
    std::vector<QPointF> positions;
    for (int k = 0; k < 250; ++k) {
        const double x = 10.0 + 9.0 * ((k * 7) % 41);
        const double y = 10.0 + 9.0 * ((k * 13) % 41);
        // By a corner, by the middle of a side, along a side, and in the open between the holes.
        const gp_Pnt near[4] = {
            {x - 0.3, y - 0.3, 10}, {x + 2.0, y - 0.4, 10}, {x + 0.9, y - 0.5, 10}, {x + 6.5, y + 6.5, 10}};
        positions.push_back(view.projectToWidget(near[k % 4]));
    }
    for (int k = 0; k < 250; ++k) {
        const double u = (k % 25 + 0.5) / 25.0;
        const double v = (k / 25 + 0.5) / 10.0;
        positions.push_back(view.projectToWidget(gp_Pnt(380.0 * u, 380.0 * v, 10.0)));
    }
    std::vector<double> moves;
    std::vector<double> firsts;
    std::vector<double> bare;
    std::vector<double> placements;
    int snaps = 0;
    for (auto _ : state) {
        cad::ui::HoleTool& tool = *window->holeTool();
        QObject::connect(&tool, &cad::ui::HoleTool::hoverTextChanged, &tool, [&snaps](const QString& text) {
            if (!text.isEmpty()) ++snaps;
        });
        tool.start();
        firsts.push_back(
            cad::bench::millisecondsOf([&] { tool.mouseMove(positions.front(), Qt::NoModifier); }));
        for (const QPointF& position : positions) {
            moves.push_back(cad::bench::millisecondsOf([&] { tool.mouseMove(position, Qt::NoModifier); }));
        }
        for (const QPointF& position : positions) {
            placements.push_back(
                cad::bench::millisecondsOf([&] { benchmark::DoNotOptimize(tool.placementAt(position)); }));
        }
        tool.stop();
        QObject::disconnect(&tool, &cad::ui::HoleTool::hoverTextChanged, &tool, nullptr);
        // The bare detection with the pick modes the tool uses: faces only.
        const cad::ui::PickModes modes = window->presenter()->pickModes();
        window->presenter()->setPickModes({true, false, false});
        const double ratio = view.devicePixelRatioF();
        for (const QPointF& position : positions) {
            bare.push_back(cad::bench::millisecondsOf([&] {
                view.context()->MoveTo(static_cast<int>(position.x() * ratio),
                                       static_cast<int>(position.y() * ratio), view.view(), Standard_False);
            }));
        }
        view.context()->ClearDetected(Standard_False);
        window->presenter()->setPickModes(modes);
    }
    state.counters["edges"] = countOf(plate->shape().shape, TopAbs_EDGE);
    state.counters["median_ms"] = cad::bench::percentile(moves, 0.5);
    state.counters["p95_ms"] = cad::bench::percentile(moves, 0.95);
    state.counters["max_ms"] = cad::bench::percentile(moves, 1.0);
    state.counters["first_ms"] = cad::bench::percentile(firsts, 0.5);
    state.counters["bare_median_ms"] = cad::bench::percentile(bare, 0.5);
    state.counters["bare_p95_ms"] = cad::bench::percentile(bare, 0.95);
    state.counters["median_ratio"] =
        cad::bench::percentile(moves, 0.5) / std::max(cad::bench::percentile(bare, 0.5), 1e-9);
    state.counters["p95_ratio"] =
        cad::bench::percentile(moves, 0.95) / std::max(cad::bench::percentile(bare, 0.95), 1e-9);
    state.counters["placement_median_ms"] = cad::bench::percentile(placements, 0.5);
    state.counters["snaps"] = snaps;
    if (snaps == 0) state.SkipWithError("nothing was snapped to");
}
BENCHMARK(BM_HoleToolOver20000Edges)->Unit(benchmark::kMillisecond)->Iterations(2);

/// A 230 x 230 x 10 plate with 22 x 23 square holes of 4 mm cut through it by one extrusion.
void addPlateOf506SquareHoles(cad::ui::MainWindow& window)
{
    run(window, CommandRecord("create_box").set("width", 230.0).set("depth", 230.0).set("height", 10.0));
    // On the top face, whose sketch origin is the face's middle (115, 115, 10).
    run(window, CommandRecord("create_sketch").set("on", std::string("Box1/Box1.top")));
    for (int i = 0; i < 22; ++i) {
        for (int j = 0; j < 23; ++j) {
            const double x = -108.0 + 10.0 * i;
            const double y = -113.0 + 10.0 * j;
            run(window, CommandRecord("add_rectangle")
                            .set("sketch", std::string("Sketch1"))
                            .set("x1", x)
                            .set("y1", y)
                            .set("x2", x + 4.0)
                            .set("y2", y + 4.0));
        }
    }
    run(window, CommandRecord("extrude")
                    .set("sketch", std::string("Sketch1"))
                    .set("distance", -10.0)
                    .set("operation", std::string("cut"))
                    .set("target", std::string("Box1")));
    run(window, CommandRecord("set_visibility").set("object", std::string("Sketch1")).set("visible", false));
}

void BM_FilletToolWith40Picks(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    addPlateOf506SquareHoles(*window);
    showScene(*window);
    const cad::GeometryObject* plate = lastBody(*window);
    if (plate == nullptr) {
        state.SkipWithError("no plate");
        return;
    }
    const cad::geometry::NamedShape& named = plate->shape();
    // Edges of the top face (both ends at z = 10) that have names: 40 to hold, 20 to toggle.
    std::vector<TopoDS_Shape> edges;
    for (const auto& [name, edge] : named.names.ofKind(TopAbs_EDGE)) {
        TopoDS_Vertex first;
        TopoDS_Vertex last;
        TopExp::Vertices(TopoDS::Edge(edge), first, last);
        if (std::abs(BRep_Tool::Pnt(first).Z() - 10.0) < 1e-6 &&
            std::abs(BRep_Tool::Pnt(last).Z() - 10.0) < 1e-6) {
            edges.push_back(edge);
        }
        if (edges.size() == 60) break;
    }
    if (edges.size() < 60) {
        state.SkipWithError("too few top edges");
        return;
    }
    std::vector<double> toggles;
    std::vector<double> bare;
    std::vector<double> holds;
    std::vector<double> bareOne;
    std::vector<double> picks;
    std::vector<double> unpicks;
    const cad::ObjectId id = plate->id();
    for (auto _ : state) {
        cad::ui::FilletTool& tool = *window->filletTool();
        tool.start(TopAbs_EDGE);
        holds.push_back(cad::bench::millisecondsOf([&] {
            for (std::size_t i = 0; i < 40; ++i) tool.togglePick(id, edges[i]);
        }));
        for (std::size_t i = 40; i < 60; ++i) {
            picks.push_back(cad::bench::millisecondsOf([&] { tool.togglePick(id, edges[i]); }));
            unpicks.push_back(cad::bench::millisecondsOf([&] { tool.togglePick(id, edges[i]); }));
            toggles.push_back(picks.back());
            toggles.push_back(unpicks.back());
        }
        if (tool.pickedNames().size() != 40) state.SkipWithError("the picks did not hold");
        tool.stop();
        for (std::size_t i = 40; i < 45; ++i) {
            bareOne.push_back(cad::bench::millisecondsOf([&] {
                benchmark::DoNotOptimize(cad::geometry::tangentChain(named.shape, TopoDS::Edge(edges[i])));
            }));
        }
        for (int k = 0; k < 3; ++k) {
            bare.push_back(cad::bench::millisecondsOf([&] {
                for (std::size_t i = 0; i < 40; ++i) {
                    benchmark::DoNotOptimize(
                        cad::geometry::tangentChain(named.shape, TopoDS::Edge(edges[i])));
                }
            }));
        }
    }
    state.counters["faces"] = countOf(named.shape, TopAbs_FACE);
    state.counters["toggle_median_ms"] = cad::bench::percentile(toggles, 0.5);
    state.counters["pick_median_ms"] = cad::bench::percentile(picks, 0.5);
    state.counters["unpick_median_ms"] = cad::bench::percentile(unpicks, 0.5);
    state.counters["toggle_max_ms"] = cad::bench::percentile(toggles, 1.0);
    state.counters["first_40_picks_ms"] = cad::bench::percentile(holds, 0.5);
    state.counters["bare_40_chains_ms"] = cad::bench::percentile(bare, 0.5);
    state.counters["bare_one_chain_ms"] = cad::bench::percentile(bareOne, 0.5);
    state.counters["toggle_ratio"] =
        cad::bench::percentile(toggles, 0.5) / std::max(cad::bench::percentile(bare, 0.5), 1e-9);
    state.counters["max_ratio"] =
        cad::bench::percentile(toggles, 1.0) / std::max(cad::bench::percentile(bare, 0.5), 1e-9);
}
BENCHMARK(BM_FilletToolWith40Picks)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_modelling_tools");
}
