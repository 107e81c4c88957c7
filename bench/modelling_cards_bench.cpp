// The extrude and fillet cards on the 200 x 200 x 10 mm plate with 400 holes: each step is one
// value changed as a drag of the arrow changes it (the card's message, OK state, arrow and preview
// built again, the events of that turn run; the view's paint after it timed apart), beside the bare
// kernel build of the same values in the same process:
// - an extrusion of the plate's top face (400 inner loops) by 10 mm and on, beside buildExtrusion;
// - a fillet of 20 hole edges, beside filletEdges.
// Reports the medians, their ratio (aim: at most 1.1) and the preview builds of ten changes in a
// burst (aim: at most two).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_modelling_cards
#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include "app/panels/extrude_panel.h"
#include "app/panels/fillet_panel.h"
#include "app/panels/fillet_tool.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/geometry_object.h"
#include "core/features/blend_edges.h"
#include "core/features/extrude_feature.h"

namespace {

constexpr int kSteps = 20;

using cad::bench::millisecondsOf;
using cad::bench::percentile;

const cad::GeometryObject& plate(cad::ui::MainWindow& window)
{
    return *window.document().findAs<cad::GeometryObject>("Box1");
}

/// The name of the plate's flat top face at z = 10.
std::string topFace(const cad::GeometryObject& body)
{
    for (const auto& [name, face] : body.shape().names.ofKind(TopAbs_FACE)) {
        const BRepAdaptor_Surface surface(TopoDS::Face(face));
        if (surface.GetType() == GeomAbs_Plane && std::abs(surface.Plane().Location().Z() - 10.0) < 1e-9) {
            return name;
        }
    }
    return {};
}

/// Times `steps` changes: `change` (i) sets the value, then the events of that turn run; `bare` (i)
/// builds the same values alone.
void timeSteps(benchmark::State& state, const std::function<void(int)>& change,
               const std::function<void(int)>& bare)
{
    std::vector<double> refreshes;
    std::vector<double> builds;
    std::vector<double> paints;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i, ++step) {
            refreshes.push_back(millisecondsOf([&] {
                change(step);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
            }));
            paints.push_back(millisecondsOf([] { QApplication::processEvents(); }));
            builds.push_back(millisecondsOf([&] { bare(step); }));
        }
    }
    const double median = percentile(refreshes, 0.5);
    const double bareMedian = percentile(builds, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(refreshes, 0.95);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["median_ratio"] = median / std::max(bareMedian, 1e-9);
    state.counters["paint_median_ms"] = percentile(paints, 0.5);
}

/// Ten changes in one turn of the event loop, then the next turns: the builds they cost.
void countBurst(benchmark::State& state, const std::function<int()>& builds,
                const std::function<void(int)>& change)
{
    QApplication::processEvents();
    const int before = builds();
    for (int i = 0; i < 10; ++i) change(1000 + i);
    QApplication::processEvents();
    QApplication::processEvents();
    state.counters["builds_per_burst_of_10"] = builds() - before;
}

void BM_ExtrudeCardOnTheTopOfAPlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->fitAll();
    QApplication::processEvents();
    const std::string face = "Box1/" + topFace(plate(*window));
    window->startExtrude();
    window->pickProfiles(face);
    QApplication::processEvents();
    cad::ExtrudeParams params;
    params.sketch = face;
    cad::ui::ExtrudePanel& panel = *window->extrudePanel();
    const auto distance = [](int i) { return 10.0 + 0.01 * i; };
    timeSteps(
        state, [&](int i) { panel.setDistance(distance(i)); },
        [&](int i) {
            params.distance = distance(i);
            benchmark::DoNotOptimize(cad::buildExtrusion(window->document(), params, "Extrude"));
        });
    countBurst(
        state, [&] { return window->extrudePreviewBuilds(); },
        [&](int i) { panel.setDistance(distance(i)); });
    if (!window->extrudePreview().isShown(*window->viewport())) state.SkipWithError("no preview was shown");
    window->closeExtrudePanel();
}
BENCHMARK(BM_ExtrudeCardOnTheTopOfAPlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FilletCardOn20HoleEdgesOfAPlate(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->fitAll();
    QApplication::processEvents();
    window->startFillet(0);
    const cad::GeometryObject& body = plate(*window);
    std::vector<std::string> edges;
    for (const auto& [name, edge] : body.shape().names.ofKind(TopAbs_EDGE)) {
        const BRepAdaptor_Curve curve(TopoDS::Edge(edge));
        if (edges.size() < 20 && curve.GetType() == GeomAbs_Circle &&
            std::abs(curve.Circle().Location().Z() - 10.0) < 1e-9) {
            window->filletTool()->togglePick(body.id(), edge);
            edges.push_back(name);
        }
    }
    QApplication::processEvents();
    cad::ui::FilletPanel& panel = *window->filletPanel();
    const auto radius = [](int i) { return 0.5 + 0.001 * i; };
    timeSteps(
        state, [&](int i) { panel.setRadius(radius(i)); },
        [&](int i) {
            const cad::geometry::NamedShape copy = plate(*window).shape();
            benchmark::DoNotOptimize(cad::geometry::filletEdges(copy, edges, radius(i), "Preview", true));
        });
    countBurst(
        state, [&] { return window->filletPreviewBuilds(); }, [&](int i) { panel.setRadius(radius(i)); });
    state.counters["picks"] = static_cast<double>(window->filletTool()->pickedNames().size());
    if (!window->filletPreview().isShown(*window->viewport())) state.SkipWithError("no preview was shown");
    window->closeFilletPanel();
}
BENCHMARK(BM_FilletCardOn20HoleEdgesOfAPlate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_modelling_cards");
}
