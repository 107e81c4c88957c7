// The body properties dialog on the 200 x 200 x 10 mm plate with 400 holes: the dialog made,
// shown and closed again as the browser's "Properties..." opens it, beside the bare
// Document::massProperties and geometry::boundingBox of the same body in the same process.
// Reports both medians and their ratio with the aim (at most 1.2), and what an empty modal dialog
// costs to show and close on the same display.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_body_properties
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>

#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/shape_info.h"

namespace {

constexpr int kSteps = 15;

using cad::bench::millisecondsOf;
using cad::bench::percentile;

void BM_BodyPropertiesOfAPlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->commandStack().run(cad::CommandRecord("set_material")
                                   .set("objects", std::string("Box1"))
                                   .set("material", std::string("aluminum_6061")));
    window->viewport()->fitAll();
    QApplication::processEvents();
    const auto& body = *window->document().findAs<cad::GeometryObject>("Box1");

    // The dialog is closed from inside its own event loop, as soon as it shows.
    QTimer closer;
    closer.setInterval(0);
    QObject::connect(&closer, &QTimer::timeout, [&closer] {
        if (QWidget* modal = QApplication::activeModalWidget(); modal != nullptr && modal->isVisible()) {
            modal->close();
            closer.stop();
        }
    });
    std::vector<double> shown;
    std::vector<double> bare;
    std::vector<double> emptyDialog;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i) {
            closer.start();
            shown.push_back(millisecondsOf([&] { window->showBodyProperties("Box1"); }));
            QApplication::processEvents();
            closer.start();
            emptyDialog.push_back(millisecondsOf([&] { QDialog(window.get()).exec(); }));
            QApplication::processEvents();
            bare.push_back(millisecondsOf([&] {
                benchmark::DoNotOptimize(window->document().massProperties(body));
                benchmark::DoNotOptimize(cad::geometry::boundingBox(body.shape().shape));
            }));
        }
    }
    const double median = percentile(shown, 0.5);
    const double bareMedian = percentile(bare, 0.5);
    state.counters["shown_median_ms"] = median;
    state.counters["shown_p95_ms"] = percentile(shown, 0.95);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["median_ratio"] = median / std::max(bareMedian, 1e-9);
    state.counters["aim_ratio"] = 1.2;
    state.counters["empty_dialog_median_ms"] = percentile(emptyDialog, 0.5);
}
BENCHMARK(BM_BodyPropertiesOfAPlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_body_properties");
}
