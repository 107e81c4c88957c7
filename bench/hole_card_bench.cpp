// The hole card on a 200 x 200 x 10 mm plate, 400 holes clicked on a 10 mm grid of its top: the
// refresh after the 400th click and after a hole dragged (the card's sketch changed, its subtitle,
// message, arrow and preview built again, the events of that turn run), beside a bare cutHoles of
// the same 400 placements in the same process. Aim: a ratio of at most 1.1. Also the Dimensions
// card shown for an entity of that sketch of 400 points (aim: under 5 ms).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_hole_card
#include <benchmark/benchmark.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include "app/chrome/overlay_panel.h"
#include "app/panels/hole_panel.h"
#include "app/panels/hole_tool.h"
#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_session.h"
#include "bench/shell_bench_support.h"
#include "core/document/geometry_object.h"
#include "core/features/hole_cutting.h"
#include "core/features/hole_feature.h"
#include "core/modelling_commands/hole_command.h"

namespace {

constexpr int kDrags = 5;

using cad::bench::millisecondsOf;
using cad::bench::percentile;

/// The plate's flat top face at z = 10.
TopoDS_Face topFace(const cad::GeometryObject& body)
{
    for (const auto& [name, face] : body.shape().names.ofKind(TopAbs_FACE)) {
        const BRepAdaptor_Surface surface(TopoDS::Face(face));
        if (surface.GetType() == GeomAbs_Plane && std::abs(surface.Plane().Location().Z() - 10.0) < 1e-9) {
            return TopoDS::Face(face);
        }
    }
    return {};
}

/// The click's handler and the events of its turn.
double timedTurn(const std::function<void()>& work)
{
    return millisecondsOf([&] {
        work();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    });
}

void BM_HoleCardClicking400HolesOnAPlate(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::CommandStack& stack = window->commandStack();
    stack.run(cad::CommandRecord("create_box").set("width", 200.0).set("depth", 200.0).set("height", 10.0));
    window->viewport()->fitAll();
    QApplication::processEvents();
    const auto* plate = window->document().findAs<cad::GeometryObject>("Box1");
    const cad::ObjectId plateId = plate->id();
    const TopoDS_Face top = topFace(*plate);
    window->startHole();
    const auto pointAt = [](int i) { return gp_Pnt(5.0 + 10.0 * (i % 20), 5.0 + 10.0 * (i / 20), 10.0); };
    // The first click makes the sketch; the next 398 come within one turn, as a fast clicker's
    // would be put off to one build; then the 400th is timed in a turn of its own.
    window->placeHole(plateId, top, pointAt(0));
    for (int i = 1; i < 399; ++i) window->placeHole(plateId, top, pointAt(i));
    QApplication::processEvents();
    QApplication::processEvents();
    const int buildsBefore = window->holePreviewBuilds();
    std::vector<double> clicks;
    std::vector<double> drags;
    std::vector<double> bare;
    for (auto _ : state) {
        clicks.push_back(timedTurn([&] { window->placeHole(plateId, top, pointAt(399)); }));
        QApplication::processEvents();
        for (int i = 0; i < kDrags; ++i) {
            const gp_Pnt to(5.0 + 0.5 * (i + 1), 5.0 + 0.25 * (i + 1), 10.0);
            drags.push_back(timedTurn([&] { emit window->holeTool()->moved(QStringLiteral("Point1"), to); }));
            QApplication::processEvents();
        }
        cad::HoleSpec spec;
        spec.sketch = window->holeSketch();
        const cad::Result<void> applied =
            cad::applyHoleArguments(window->holePanel()->writeParameters(cad::CommandRecord("hole")), spec);
        const auto placements = cad::holePlacements(window->document(), spec);
        const auto resolved = cad::resolveHoleSpec(spec);
        if (!applied.ok() || !placements.ok() || !resolved.ok()) {
            state.SkipWithError("the card's holes don't resolve");
            break;
        }
        state.counters["holes"] = static_cast<double>(placements.value().size());
        const cad::geometry::NamedShape& shape =
            window->document().findAs<cad::GeometryObject>("Box1")->shape();
        for (int i = 0; i < kDrags; ++i) {
            bare.push_back(millisecondsOf([&] {
                benchmark::DoNotOptimize(
                    cad::geometry::cutHoles(shape, placements.value(), resolved.value(), "Preview"));
            }));
        }
    }
    const double bareMedian = std::max(percentile(bare, 0.5), 1e-9);
    state.counters["last_click_ms"] = percentile(clicks, 0.5);
    state.counters["drag_median_ms"] = percentile(drags, 0.5);
    state.counters["bare_cut_median_ms"] = bareMedian;
    state.counters["last_click_ratio"] = percentile(clicks, 0.5) / bareMedian;
    state.counters["drag_ratio"] = percentile(drags, 0.5) / bareMedian;
    state.counters["builds_after_the_burst"] = window->holePreviewBuilds() - buildsBefore;
    if (!window->holePreview().isShown(*window->viewport())) state.SkipWithError("no preview was shown");
    window->closeHolePanel(true);
}
BENCHMARK(BM_HoleCardClicking400HolesOnAPlate)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DimensionsCardOfAPointAmong400(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->fitAll();
    QApplication::processEvents();
    window->editSketch(QStringLiteral("Sketch1"));
    QApplication::processEvents();
    std::vector<double> times;
    int i = 0;
    for (auto _ : state) {
        const std::string point = "Point" + std::to_string(1 + (i++ % 400));
        times.push_back(millisecondsOf([&] { window->showEntityDimensions(point); }));
    }
    state.counters["median_ms"] = percentile(times, 0.5);
    state.counters["p95_ms"] = percentile(times, 0.95);
    if (!window->dimensionsCard()->isVisible()) state.SkipWithError("the card did not show");
    window->sketchSession()->stop();
}
BENCHMARK(BM_DimensionsCardOfAPointAmong400)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_hole_card");
}
