// The assembly forms refreshed as a person types, over a component made of the plate of 400 holes
// (two instances of it side by side), each beside bare work in the same process:
// - Move Instance, 200 values of Move X: the refresh (record, preview, its display) with the
//   component's bodies placed by location, and with their geometry copied, beside a bare
//   BRepBuilderAPI_Transform copy of the plate;
// - Connect, a fixed joint of the two plates' top and bottom faces, 200 offsets: the refresh beside
//   a bare ConnectionObject::update of the same definition.
// Reports the median and 95th percentile of a refresh (the view's paint after it timed apart), the
// bare median and their ratio; the aim is one frame (16 ms) per refresh.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_assembly_forms
#include <benchmark/benchmark.h>

#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include <BRepBuilderAPI_Transform.hxx>

#include "app/forms/assembly_forms.h"
#include "app/forms/form_card.h"
#include "bench/shell_bench_support.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace {

using cad::bench::millisecondsOf;
using cad::bench::percentile;

constexpr int kSteps = 200;

void run(cad::ui::MainWindow& window, const cad::CommandRecord& record)
{
    const cad::CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

/// The plate of 400 holes made Component1, placed as Component1:1 where it was modelled and as
/// Component1:2 250 mm along X.
std::unique_ptr<cad::ui::MainWindow> plateAssembly()
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    run(*window, cad::CommandRecord("make_component").set("bodies", std::string("Box1")));
    run(*window,
        cad::CommandRecord("add_instance").set("component", std::string("Component1")).set("x", 250.0));
    QApplication::processEvents();
    return window;
}

/// `kSteps` changes of the open form (`change` (i) writes the field, the card refreshes), each
/// beside `bare` (i); the counters of the benchmark.
void timeSteps(benchmark::State& state, cad::ui::MainWindow& window, const std::function<void(int)>& change,
               const std::function<void(int)>& bare)
{
    cad::ui::FormCard& card = *window.formCard();
    std::vector<double> refreshes, bares, paints;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            refreshes.push_back(millisecondsOf([&] {
                change(i);
                card.refresh();
            }));
            paints.push_back(millisecondsOf([] { QApplication::processEvents(); }));
            bares.push_back(millisecondsOf([&] { bare(i); }));
        }
    }
    const double median = percentile(refreshes, 0.5);
    const double bareMedian = percentile(bares, 0.5);
    state.counters["median_ms"] = median;
    state.counters["p95_ms"] = percentile(refreshes, 0.95);
    state.counters["max_ms"] = percentile(refreshes, 1.0);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["median_ratio"] = median / std::max(bareMedian, 1e-9);
    state.counters["paint_median_ms"] = percentile(paints, 0.5);
    if (card.previewPresentation().IsNull()) {
        state.SkipWithError(("no preview was shown: " + card.form().message().toStdString()).c_str());
    }
}

/// Move Instance on Component1:1; the argument says how the preview places the plate (0 by
/// location, 1 copied).
void BM_MoveFormOnThePlate(benchmark::State& state)
{
    const auto placing =
        state.range(0) == 0 ? cad::ui::ComponentPlacing::ByLocation : cad::ui::ComponentPlacing::CopyGeometry;
    state.SetLabel(state.range(0) == 0 ? "placed by location" : "geometry copied");
    auto window = plateAssembly();
    cad::ui::FormCard& card = *window->formCard();
    cad::ui::openMoveForm(card, "Component1:1", placing);
    QApplication::processEvents();
    const TopoDS_Shape plate = window->document().findAs<cad::GeometryObject>("Box1")->shape().shape;
    timeSteps(
        state, *window, [&](int i) { card.form().setLength("x", 0.5 * (i + 1)); },
        [&](int i) {
            gp_Trsf shift;
            shift.SetTranslation(gp_Vec(0.5 * (i + 1), 0.0, 0.0));
            BRepBuilderAPI_Transform copy(plate, shift, Standard_True);
            benchmark::DoNotOptimize(copy.Shape());
        });
    window->closeForm();
}
BENCHMARK(BM_MoveFormOnThePlate)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ConnectionFormOnThePlate(benchmark::State& state)
{
    auto window = plateAssembly();
    cad::ui::FormCard& card = *window->formCard();
    cad::ui::openConnectionForm(card, "");
    cad::ui::FeatureForm& form = card.form();
    form.setPicks("first", {"Component1:1/Box1/Box1.top"});
    form.setPicks("second", {"Component1:2/Box1/Box1.bottom"});
    card.refresh();
    QApplication::processEvents();
    const cad::Document& document = window->document();
    timeSteps(
        state, *window, [&](int i) { form.setLength("offset", 0.1 * (i + 1)); },
        [&](int i) {
            cad::ConnectionObject trial("Trial", cad::Json{{"type", "fixed"},
                                                           {"first", "Component1:1/Box1/Box1.top"},
                                                           {"second", "Component1:2/Box1/Box1.bottom"},
                                                           {"offset", 0.1 * (i + 1)},
                                                           {"angle", 0.0},
                                                           {"flip", false}});
            trial.update(document);
            benchmark::DoNotOptimize(trial.placement);
        });
    window->closeForm();
}
BENCHMARK(BM_ConnectionFormOnThePlate)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_assembly_forms");
}
