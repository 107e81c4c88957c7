// The generic feature form on the 200 x 200 x 10 mm plate with 400 holes: each step is one field
// changed as a person types it (the form refreshed: record, message and OK at once, the preview on
// the next turn of the event loop; the view's paint after it is timed apart), beside the bare
// buildParamFeature of the same parameters in the same process:
// - Split Body of the plate by the plane XZ moved to the plate's middle (y = 100), "Extend by" typed;
// - Delete Faces of 20 hole walls, the picks set to one set of 20 and then to another.
// Reports the median and 95th percentile of a step, the bare median, their ratio and the aim
// (1.1 x bare + 16 ms), and the kernel builds of ten key events queued at once (aim: at most two).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_feature_form
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QKeyEvent>

#include <BRepAdaptor_Surface.hxx>
#include <TopoDS.hxx>

#include "app/chrome/length_edit.h"
#include "app/forms/form_card.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/param_feature_kinds.h"

namespace {

/// Changes per benchmark: taking 20 walls out of the plate takes tens of seconds a build on a
/// shared machine, so Delete Faces is timed over one change to each set (and the bare builds of
/// the same two), with no preview built before the first.
constexpr int kSplitSteps = 40;
constexpr int kDeleteSteps = 2;

using cad::bench::millisecondsOf;
using cad::bench::percentile;

const cad::GeometryObject& plate(cad::ui::MainWindow& window)
{
    return *window.document().findAs<cad::GeometryObject>("Box1");
}

/// Runs `steps` changes of the open form: `change` (i) writes the field, the form refreshes and
/// the events run; `bare` (i) builds the same parameters alone.
void timeSteps(benchmark::State& state, cad::ui::MainWindow& window, int steps,
               const std::function<void(int)>& change, const std::function<void(int)>& bare)
{
    cad::ui::FormCard& card = *window.formCard();
    std::vector<double> refreshes;
    std::vector<double> builds;
    std::vector<double> syncs;
    std::vector<double> paints;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < steps; ++i, ++step) {
            double sync = 0.0;
            refreshes.push_back(millisecondsOf([&] {
                change(step);
                sync = millisecondsOf([&] { card.refresh(); });
                // The turn that builds the preview, without the view's paint.
                QCoreApplication::sendPostedEvents(&card, QEvent::MetaCall);
            }));
            syncs.push_back(sync);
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
    state.counters["sync_median_ms"] = percentile(syncs, 0.5);
    state.counters["paint_median_ms"] = percentile(paints, 0.5);
    state.counters["aim_ms"] = 1.1 * bareMedian + 16.0;
    if (card.previewPresentation().IsNull()) {
        state.SkipWithError(("no preview was shown: " + card.form().message().toStdString()).c_str());
    }
}

/// Ten key events queued at once into the field of `key`; the preview builds they cost.
void countBurst(benchmark::State& state, cad::ui::MainWindow& window, const QString& label)
{
    cad::ui::FormCard& card = *window.formCard();
    cad::ui::LengthEdit* edit = nullptr;
    for (cad::ui::LengthEdit* candidate : card.form().findChildren<cad::ui::LengthEdit*>()) {
        if (candidate->accessibleName() == label) edit = candidate;
    }
    if (edit == nullptr) {
        state.SkipWithError("no field to type into");
        return;
    }
    edit->setFocus();
    edit->selectAll();
    const std::uint64_t before = card.previewRuns();
    for (const QChar key : QStringLiteral("0.12345678")) {
        QCoreApplication::postEvent(edit, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
    }
    QApplication::processEvents();
    QApplication::processEvents();
    state.counters["builds_per_burst_of_10"] = static_cast<double>(card.previewRuns() - before);
}

void BM_SplitBodyFormOnAPlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->commandStack().run(cad::CommandRecord("add_plane")
                                   .set("kind", std::string("offset"))
                                   .set("references", std::string("XZ"))
                                   .set("distance", -100.0));
    window->viewport()->fitAll();
    QApplication::processEvents();
    window->openFeatureForm("SplitBody", "");
    cad::ui::FeatureForm& form = window->formCard()->form();
    form.setPicks("tool", {"Plane1"});
    form.setPicks("target", {"Box1"});
    window->refreshForm();
    QApplication::processEvents();
    cad::Json params = {{"tool", "Plane1"}, {"extend", true}, {"extend_by", 0.0}, {"target", "Box1"}};
    timeSteps(
        state, *window, kSplitSteps, [&](int i) { form.setLength("extend_by", 0.5 * (i + 1)); },
        [&](int i) {
            params["extend_by"] = 0.5 * (i + 1);
            benchmark::DoNotOptimize(cad::buildParamFeature(window->document(), "SplitBody", params,
                                                            plate(*window).shape(), "Preview"));
        });
    countBurst(state, *window, "Extend by");
    window->closeForm();
}
BENCHMARK(BM_SplitBodyFormOnAPlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_DeleteFacesFormOnAPlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->fitAll();
    QApplication::processEvents();
    // Two sets of 20 hole walls, one face apart.
    std::vector<std::string> walls;
    for (const auto& [name, face] : plate(*window).shape().names.ofKind(TopAbs_FACE)) {
        if (BRepAdaptor_Surface(TopoDS::Face(face)).GetType() == GeomAbs_Cylinder)
            walls.push_back("Box1/" + name);
        if (walls.size() == 21) break;
    }
    if (walls.size() < 21) {
        state.SkipWithError("the plate has no 21 hole walls");
        return;
    }
    const std::vector<std::string> sets[2] = {{walls.begin(), walls.begin() + 20},
                                              {walls.begin() + 1, walls.end()}};
    window->openFeatureForm("DeleteFaces", "");
    cad::ui::FeatureForm& form = window->formCard()->form();
    // No faces yet: the form is not ready and builds nothing before the first timed change.
    form.setPicks("target", {"Box1"});
    window->refreshForm();
    QApplication::processEvents();
    timeSteps(
        state, *window, kDeleteSteps, [&](int i) { form.setPicks("faces", sets[i % 2]); },
        [&](int i) {
            cad::Json params = {{"faces", sets[i % 2]}, {"target", "Box1"}};
            for (cad::Json& face : params["faces"]) face = face.get<std::string>().substr(5);
            benchmark::DoNotOptimize(cad::buildParamFeature(window->document(), "DeleteFaces", params,
                                                            plate(*window).shape(), "Preview"));
        });
    window->closeForm();
}
BENCHMARK(BM_DeleteFacesFormOnAPlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_feature_form");
}
