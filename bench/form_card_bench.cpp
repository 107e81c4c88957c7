// The form card under a dragged arrow: 200 drag steps, each what the window does with a value of
// its drag handle (the field written, the form refreshed: record, drag handle, preview), beside
// the bare evaluation of the same definition in the same process:
// - the plane form at an offset from the top face of a 200 x 200 x 10 mm plate with 400 holes,
//   beside PlaneObject::evaluate;
// - the section form on XY with 50 bodies shown, beside SectionObject::evaluate.
// Reports the median and 95th percentile of a refresh (aim: one frame, 16 ms), the bare median,
// their ratio, and the view's paints per refresh once the events have run (aim: one).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_form_card
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

#include <QApplication>
#include <QEvent>

#include "app/forms/form_card.h"
#include "app/forms/window_forms.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/plane_objects.h"

namespace {

constexpr int kSteps = 200;

/// Counts the paints of a widget.
class PaintCounter : public QObject {
public:
    int paints = 0;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) ++paints;
        return QObject::eventFilter(watched, event);
    }
};

using cad::bench::millisecondsOf;
using cad::bench::percentile;

/// Drags the open form's arrow through 200 values from `from` by `step`, timing each refresh and
/// `bare` once per step; the events run after each step, counting the view's paints.
void dragThrough(benchmark::State& state, cad::ui::MainWindow& window, double from, double step,
                 const std::function<void()>& bare)
{
    cad::ui::FormCard& card = *window.formCard();
    PaintCounter counter;
    window.viewport()->installEventFilter(&counter);
    std::vector<double> refreshes;
    std::vector<double> evaluations;
    int steps = 0;
    bool taken = true;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            const double value = from + step * i;
            refreshes.push_back(millisecondsOf([&] { taken = taken && card.takeDraggedValue(value); }));
            evaluations.push_back(millisecondsOf(bare));
            QApplication::processEvents();
            ++steps;
        }
    }
    window.viewport()->removeEventFilter(&counter);
    state.counters["median_ms"] = percentile(refreshes, 0.5);
    state.counters["p95_ms"] = percentile(refreshes, 0.95);
    state.counters["max_ms"] = percentile(refreshes, 1.0);
    state.counters["bare_median_ms"] = percentile(evaluations, 0.5);
    state.counters["median_ratio"] =
        percentile(refreshes, 0.5) / std::max(percentile(evaluations, 0.5), 1e-9);
    state.counters["paints_per_refresh"] = static_cast<double>(counter.paints) / std::max(steps, 1);
    if (!taken) state.SkipWithError("the form did not take the dragged value");
    if (card.previewPresentation().IsNull()) state.SkipWithError("no preview was shown");
}

void BM_PlaneFormOffsetFromAPlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->setStandardView(V3d_XposYnegZpos);
    QApplication::processEvents();
    window->openPlaneForm("");
    window->formCard()->form().setPicks("off_ref", {"Box1/Box1.top"});
    QApplication::processEvents();
    cad::Json definition = {{"kind", "offset"}, {"references", {"Box1/Box1.top"}}, {"distance", 10.0}};
    double distance = 10.0;
    dragThrough(state, *window, 10.0, 0.2, [&] {
        definition["distance"] = (distance += 0.2);
        benchmark::DoNotOptimize(cad::PlaneObject::evaluate(window->document(), definition));
    });
    window->closeForm();
}
BENCHMARK(BM_PlaneFormOffsetFromAPlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SectionFormWith50Bodies(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    {
        cad::CommandStack::GroupGuard group(window->commandStack());
        for (int i = 0; i < 50; ++i) {
            cad::CommandRecord box("create_box");
            box.set("width", 10.0 + i).set("depth", 10.0).set("height", 20.0).set("y", 20.0 * i);
            window->commandStack().run(box);
        }
    }
    window->viewport()->fitAll();
    QApplication::processEvents();
    window->openSectionForm("");
    window->formCard()->form().setPicks("from", {"XY"});
    QApplication::processEvents();
    cad::Json definition = {
        {"references", {"XY"}}, {"distance", 1.0}, {"tilt", 0.0}, {"turn", 0.0}, {"flip", false}};
    double distance = 1.0;
    dragThrough(state, *window, 1.0, 0.05, [&] {
        definition["distance"] = (distance += 0.05);
        benchmark::DoNotOptimize(cad::SectionObject::evaluate(window->document(), definition));
    });
    window->closeForm();
}
BENCHMARK(BM_SectionFormWith50Bodies)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_form_card");
}
