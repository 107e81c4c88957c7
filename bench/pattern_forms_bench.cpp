// The Pattern and Sketch Pattern forms refreshed with many copies, beside the bare work of the
// same values in the same process:
// - bodies: the 200 x 200 x 10 mm plate with 400 holes in a grid of 10 x 10 and of 100 x 100
//   (9,999 copies), the spacing changed each step; the preview's callbacks and compound alone,
//   the whole refresh of the card, and the bare transforms with a compound of moved copies;
//   the first display of each preview timed on its own (the view is not painted between steps);
// - sketch: one circle in a grid of 100 x 100, the spacing changed each step, beside the bare
//   pattern run of the same record.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_pattern_forms
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Iterator.hxx>

#include "app/forms/form_card.h"
#include "app/forms/pattern_forms.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/features/pattern_params.h"
#include "core/sketch_commands/run_pattern.h"

namespace {

constexpr int kSteps = 20;

using cad::bench::millisecondsOf;
using cad::bench::percentile;

/// The pieces of the form's preview; -1 without one.
int previewPieces(cad::ui::FormCard& card)
{
    const auto& preview = card.previewPresentation();
    if (preview.IsNull() || preview->Shape().IsNull()) return -1;
    int count = 0;
    for (TopoDS_Iterator it(preview->Shape()); it.More(); it.Next()) ++count;
    return count;
}

/// The bare kernel work of the same grid: the transforms, then a compound of the moved plate.
void bareGrid(const cad::Document& document, const cad::Json& params, const TopoDS_Shape& plate)
{
    Bnd_Box box;
    BRepBndLib::Add(plate, box, true);
    const gp_Pnt centre =
        box.IsVoid() ? gp::Origin() : gp_Pnt((box.CornerMin().XYZ() + box.CornerMax().XYZ()) / 2);
    const auto transforms = cad::patternTransforms(document, "rectangular", params, centre);
    TopoDS_Compound compound;
    BRep_Builder builder;
    builder.MakeCompound(compound);
    if (transforms.ok()) {
        for (const gp_Trsf& transform : transforms.value())
            builder.Add(compound, plate.Moved(TopLoc_Location(transform)));
    }
    benchmark::DoNotOptimize(compound);
}

void BM_BodyPatternOfThePlate(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    window->viewport()->fitAll();
    QApplication::processEvents();
    window->openPatternForm("rectangular", "");
    cad::ui::FormCard& card = *window->formCard();
    cad::ui::FeatureForm& form = card.form();
    form.setChoice("what", "bodies");
    form.setPicks("bodies", {"Box1"});
    form.setPicks("direction", {"X"});
    form.setPicks("direction2", {"Y"});
    form.setInteger("count", n);
    form.setInteger("count2", n);
    form.setLength("spacing", 210.0);
    form.setLength("spacing2", 210.0);
    const TopoDS_Shape plate = window->document().findAs<cad::GeometryObject>("Box1")->shape().shape;
    cad::Json params = {{"pattern", "rectangular"}, {"direction", "X"},  {"count", n},
                        {"spacing", 210.0},         {"direction2", "Y"}, {"count2", n},
                        {"spacing2", 210.0}};

    // The first refresh and the first display of its preview, each on its own.
    const double firstRefresh = millisecondsOf([&] { card.refresh(); });
    const double firstDisplay = millisecondsOf([&] { window->viewport()->repaint(); });
    std::vector<double> refreshes, callbacks, bare;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i, ++step) {
            const double spacing = 210.0 + 0.5 * (step + 1);
            form.setLength("spacing", spacing);
            refreshes.push_back(millisecondsOf([&] { card.refresh(); }));
            const cad::CommandRecord record = cad::CommandRecord("pattern_bodies")
                                                  .set("bodies", std::string("Box1"))
                                                  .set("pattern", std::string("rectangular"))
                                                  .set("direction", std::string("X"))
                                                  .set("count", static_cast<std::int64_t>(n))
                                                  .set("spacing", spacing)
                                                  .set("direction2", std::string("Y"))
                                                  .set("count2", static_cast<std::int64_t>(n))
                                                  .set("spacing2", 210.0);
            callbacks.push_back(millisecondsOf([&] {
                benchmark::DoNotOptimize(cad::ui::patternCopiesPreview(window->document(), record));
            }));
            params["spacing"] = spacing;
            bare.push_back(millisecondsOf([&] { bareGrid(window->document(), params, plate); }));
        }
    }
    const double bareMedian = percentile(bare, 0.5);
    state.counters["copies"] = previewPieces(card);
    state.counters["refresh_median_ms"] = percentile(refreshes, 0.5);
    state.counters["refresh_p95_ms"] = percentile(refreshes, 0.95);
    state.counters["preview_median_ms"] = percentile(callbacks, 0.5);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["refresh_ratio"] = percentile(refreshes, 0.5) / std::max(bareMedian, 1e-9);
    state.counters["first_refresh_ms"] = firstRefresh;
    state.counters["first_display_ms"] = firstDisplay;
    if (previewPieces(card) != n * n - 1) state.SkipWithError(form.message().toStdString().c_str());
    window->closeForm();
}
BENCHMARK(BM_BodyPatternOfThePlate)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_SketchPatternOfOneCircle(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    auto& stack = window->commandStack();
    stack.run(cad::CommandRecord("create_sketch").set("plane", std::string("XY")));
    stack.run(cad::CommandRecord("add_circle")
                  .set("sketch", std::string("Sketch1"))
                  .set("cx", 0.0)
                  .set("cy", 0.0)
                  .set("radius", 2.0));
    window->editSketch("Sketch1");
    QApplication::processEvents();
    window->openSketchPatternForm(0, "");
    cad::ui::FormCard& card = *window->formCard();
    cad::ui::FeatureForm& form = card.form();
    form.setPicks("entities", {"Sketch1/Circle1"});
    form.setInteger("count", 100);
    form.setInteger("count2", 100);
    const double firstRefresh = millisecondsOf([&] { card.refresh(); });
    const double firstDisplay = millisecondsOf([&] { window->viewport()->repaint(); });
    const auto* sketch = window->document().findAs<cad::SketchObject>("Sketch1");
    std::vector<double> refreshes, bare;
    int step = 0;
    for (auto _ : state) {
        for (int i = 0; i < kSteps; ++i, ++step) {
            const double spacing = 10.0 + 0.1 * (step + 1);
            form.setLength("spacing", spacing);
            refreshes.push_back(millisecondsOf([&] { card.refresh(); }));
            const cad::CommandRecord record = cad::CommandRecord("sketch_pattern_rectangular")
                                                  .set("sketch", std::string("Sketch1"))
                                                  .set("entities", std::string("Circle1"))
                                                  .set("count", std::int64_t{100})
                                                  .set("spacing", spacing)
                                                  .set("angle", 0.0)
                                                  .set("count2", std::int64_t{100})
                                                  .set("spacing2", 10.0)
                                                  .set("angle2", 90.0);
            bare.push_back(millisecondsOf([&] {
                benchmark::DoNotOptimize(
                    cad::sketch::runPatternRecord(record, sketch->entities(), sketch->constraints()));
            }));
        }
    }
    const double bareMedian = percentile(bare, 0.5);
    state.counters["copies"] = previewPieces(card);
    state.counters["refresh_median_ms"] = percentile(refreshes, 0.5);
    state.counters["refresh_p95_ms"] = percentile(refreshes, 0.95);
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["refresh_ratio"] = percentile(refreshes, 0.5) / std::max(bareMedian, 1e-9);
    state.counters["first_refresh_ms"] = firstRefresh;
    state.counters["first_display_ms"] = firstDisplay;
    if (previewPieces(card) < 0) state.SkipWithError(form.message().toStdString().c_str());
    window->closeForm();
}
BENCHMARK(BM_SketchPatternOfOneCircle)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_pattern_forms");
}
