// The measure and looks panels in a shown window, each beside its bare work in the same process:
// a click that measures between two 5,000-face bodies until the panel's rows are shown, against
// measureBetween and describeShape of the same two shapes; a hover over such a body; and a
// keystroke in the looks search over the whole appearance catalogue, against matching the same
// texts in a plain loop.
#include <cmath>
#include <numbers>

#include <QLineEdit>
#include <QListWidget>

#include "app/panels/looks_panel.h"
#include "app/panels/measure_panel.h"
#include "app/panels/measure_tool.h"
#include "app/rendering/viewport.h"
#include "bench/many_sided_prism.h"
#include "bench/shell_bench_support.h"
#include "core/document/geometry_object.h"
#include "core/features/measurement.h"

namespace {

using cad::bench::millisecondsOf;
using cad::bench::percentile;

/// The 5,000-face prism at (x, 0, 0).
TopoDS_Shape manySidedPrism(double x)
{
    return cad::bench::manySidedPrism(4998, x);
}

/// A shown window with two such prisms, Prism1 at x = 0 and Prism2 at x = 120, seen from above.
std::unique_ptr<cad::ui::MainWindow> twoPrismWindow()
{
    auto window = cad::bench::shownWindow();
    window->document().addObject(std::make_unique<cad::GeometryObject>("Prism1", manySidedPrism(0.0)));
    window->document().addObject(std::make_unique<cad::GeometryObject>("Prism2", manySidedPrism(120.0)));
    cad::rendering::Viewport& view = *window->viewport();
    view.setStandardView(V3d_Zpos);
    view.grabFramebuffer();
    view.fitAll();
    view.grabFramebuffer();
    return window;
}

/// The measure tool and its panel wired as measure mode wires them.
struct Measuring {
    explicit Measuring(cad::ui::MainWindow& window)
        : tool(window.document(), *window.viewport(), *window.presenter())
    {
        QObject::connect(&tool, &cad::ui::MeasureTool::changed, &panel,
                         [&] { panel.showResults(window.document(), tool); });
        tool.setMode(cad::ui::MeasureTool::Bodies);
        tool.start();
    }
    ~Measuring() { tool.stop(); }

    cad::ui::MeasureTool tool;
    cad::ui::MeasurePanel panel;
};

void BM_MeasureTwo5000FaceBodiesToRows(benchmark::State& state)
{
    auto window = twoPrismWindow();
    Measuring measuring(*window);
    cad::rendering::Viewport& view = *window->viewport();
    const QPointF first = view.projectToWidget(gp_Pnt(0, 0, 10));
    const QPointF second = view.projectToWidget(gp_Pnt(120, 0, 10));
    const auto* a = dynamic_cast<const cad::GeometryObject*>(window->document().objectNamed("Prism1"));
    const auto* b = dynamic_cast<const cad::GeometryObject*>(window->document().objectNamed("Prism2"));
    std::vector<double> clicks;
    std::vector<double> bare;
    for (auto _ : state) {
        measuring.tool.clearPicks();
        measuring.tool.mousePress(first, Qt::NoModifier);
        // The second click: the pick, the measurement, the view's markers and the panel's rows.
        clicks.push_back(millisecondsOf([&] { measuring.tool.mousePress(second, Qt::NoModifier); }));
        if (!measuring.tool.measurement()) {
            state.SkipWithError("the two bodies were not measured");
            return;
        }
        bare.push_back(millisecondsOf([&] {
            benchmark::DoNotOptimize(cad::geometry::measureBetween(a->shape().shape, b->shape().shape));
            benchmark::DoNotOptimize(cad::geometry::describeShape(a->shape().shape));
            benchmark::DoNotOptimize(cad::geometry::describeShape(b->shape().shape));
        }));
    }
    state.counters["click_to_rows_ms"] = percentile(clicks, 0.5);
    state.counters["bare_ms"] = percentile(bare, 0.5);
    state.counters["ratio"] = percentile(clicks, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
}
BENCHMARK(BM_MeasureTwo5000FaceBodiesToRows)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_MeasureHoverOver5000FaceBody(benchmark::State& state)
{
    // Outlives the tool, whose stop at the end still reports an empty hover.
    QString last;
    auto window = twoPrismWindow();
    Measuring measuring(*window);
    measuring.tool.setMode(cad::ui::MeasureTool::Elements);
    cad::rendering::Viewport& view = *window->viewport();
    QObject::connect(&measuring.tool, &cad::ui::MeasureTool::hoverTextChanged,
                     [&last](const QString& text) { last = text; });
    std::vector<double> moves;
    int named = 0;
    for (auto _ : state) {
        for (int i = 0; i < 200; ++i) {
            // Across the top face and over the rim, where the 5,000 side faces stand.
            const double angle = 2.0 * std::numbers::pi * i / 200.0;
            const double radius = i % 2 == 0 ? 30.0 : 49.9;
            const QPointF at =
                view.projectToWidget(gp_Pnt(radius * std::cos(angle), radius * std::sin(angle), 10));
            moves.push_back(millisecondsOf([&] { measuring.tool.mouseMove(at, Qt::NoModifier); }));
            named += last.isEmpty() ? 0 : 1;
        }
    }
    state.counters["median_ms"] = percentile(moves, 0.5);
    state.counters["p95_ms"] = percentile(moves, 0.95);
    state.counters["named"] = named;
    if (named == 0) state.SkipWithError("the hover named nothing");
}
BENCHMARK(BM_MeasureHoverOver5000FaceBody)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LooksSearchKeystroke(benchmark::State& state)
{
    cad::ui::LooksPanel panel;
    panel.setMode(0);
    panel.show();
    auto* search = panel.findChild<QLineEdit*>("looksSearch");
    auto* list = panel.findChild<QListWidget*>("looksList");
    QStringList texts;
    for (int row = 0; row < list->count(); ++row) {
        texts << list->item(row)->data(cad::ui::LooksPanel::SearchRole).toString();
    }
    const QStringList typed = {"m", "me", "met", "meta", "metal", "meta", "met", "me", "m",  "",
                               "a", "an", "ano", "anod", "an",    "a",    "",    "g",  "gl", "g"};
    std::vector<double> keystrokes;
    std::vector<double> bare;
    for (auto _ : state) {
        for (const QString& text : typed) {
            keystrokes.push_back(millisecondsOf([&] { search->setText(text); }));
            bare.push_back(millisecondsOf([&] {
                int shown = 0;
                for (const QString& candidate : texts) {
                    shown +=
                        text.isEmpty() || candidate.contains(text.trimmed(), Qt::CaseInsensitive) ? 1 : 0;
                }
                benchmark::DoNotOptimize(shown);
            }));
        }
    }
    state.counters["rows"] = list->count();
    state.counters["median_ms"] = percentile(keystrokes, 0.5);
    state.counters["p95_ms"] = percentile(keystrokes, 0.95);
    state.counters["bare_median_ms"] = percentile(bare, 0.5);
}
BENCHMARK(BM_LooksSearchKeystroke)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_tool_panels");
}
