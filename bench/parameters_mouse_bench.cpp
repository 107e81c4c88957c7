// The speed of the parameters dialog and the 3D mouse, each beside a baseline in the same process:
// - the dialog's refresh with 500 parameters, beside evaluating all 500 bare (the ratio is also
//   taken within each iteration, as "ratio_to_bare");
// - 1,000 recorded reports replayed into the 3D mouse, one tick after each, over the real view and
//   over none, beside the view's bare camera moves for the same motion (the tick's own work is the
//   difference, per tick).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_parameters_mouse
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <QApplication>
#include <QTableWidget>

#include "app/chrome/space_mouse.h"
#include "app/panels/parameters_dialog.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/document/document.h"

namespace {

using namespace cad;
using namespace cad::ui;
using Clock = std::chrono::steady_clock;

/// 500 parameters as a model keeps them: lengths, plain factors, and lengths built from others.
std::vector<Parameter> fiveHundredParameters()
{
    std::vector<Parameter> parameters;
    for (int i = 0; i < 500; ++i) {
        const std::string name = "p" + std::to_string(i);
        std::string expression;
        switch (i % 4) {
            case 0:
                expression = std::to_string(10 + i) + " mm";
                break;
            case 1:
                expression = "2 * 3 + " + std::to_string(i);
                break;
            case 2:
                expression = "p" + std::to_string(i - 2) + " / 2 + 1 cm";
                break;
            default:
                expression = "p" + std::to_string(i - 3) + " + p" + std::to_string(i - 1);
                break;
        }
        parameters.push_back(
            Parameter{name, Expression{expression}, i % 10 == 0 ? "width of part " + name : ""});
    }
    return parameters;
}

void evaluateAll(const Document& document)
{
    const units::ScopedLookup lookup(document.parameterLookup(), document.lengthUnit());
    for (const Parameter& parameter : document.parameters()) {
        benchmark::DoNotOptimize(document.evaluateParameter(parameter.name));
    }
}

void BM_ParametersRefresh500(benchmark::State& state)
{
    Document document;
    document.setParameters(fiveHundredParameters());
    ParametersDialog dialog(document, [](const CommandRecord&) { return true; });
    dialog.show();
    QApplication::processEvents();
    double refreshSeconds = 0.0;
    double bareSeconds = 0.0;
    bool inches = false;
    for (auto _ : state) {
        // Every value's text changes, as after a change of the unit or of a parameter others use.
        state.PauseTiming();
        inches = !inches;
        document.setLengthUnit(inches ? units::Length::Inches : units::Length::Millimeters);
        state.ResumeTiming();
        const Clock::time_point start = Clock::now();
        dialog.refresh();
        const Clock::time_point refreshed = Clock::now();
        state.PauseTiming();
        const Clock::time_point bareStart = Clock::now();
        evaluateAll(document);
        bareSeconds += std::chrono::duration<double>(Clock::now() - bareStart).count();
        state.ResumeTiming();
        refreshSeconds += std::chrono::duration<double>(refreshed - start).count();
    }
    state.counters["ratio_to_bare"] = refreshSeconds / bareSeconds;
    state.counters["rows"] = dialog.table()->rowCount();
}
BENCHMARK(BM_ParametersRefresh500)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_EvaluateParameters500_Baseline(benchmark::State& state)
{
    Document document;
    document.setParameters(fiveHundredParameters());
    bool inches = false;
    for (auto _ : state) {
        state.PauseTiming();
        inches = !inches;
        document.setLengthUnit(inches ? units::Length::Inches : units::Length::Millimeters);
        state.ResumeTiming();
        evaluateAll(document);
    }
}
BENCHMARK(BM_EvaluateParameters500_Baseline)->Unit(benchmark::kMillisecond)->Iterations(20);

/// 1,000 reports as a hand gives them: a push and a twist that rise and fall, in six-axis
/// reports and rotation reports by turns.
std::vector<std::vector<unsigned char>> recordedReports()
{
    std::vector<std::vector<unsigned char>> reports;
    const auto push = [](std::vector<unsigned char>& bytes, int value) {
        bytes.push_back(static_cast<unsigned char>(value & 0xFF));
        bytes.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
    };
    for (int i = 0; i < 1000; ++i) {
        const double phase = i * 0.02;
        const int a = static_cast<int>(300 * std::sin(phase));
        const int b = static_cast<int>(250 * std::cos(phase * 0.7));
        std::vector<unsigned char> bytes{static_cast<unsigned char>(i % 2 == 0 ? 1 : 2)};
        for (int value :
             i % 2 == 0 ? std::vector<int>{a, b / 3, b, a / 4, 20, b / 2} : std::vector<int>{a / 5, 10, b}) {
            push(bytes, value);
        }
        reports.push_back(std::move(bytes));
    }
    return reports;
}

/// A shown window holding a 100 x 50 x 25 mm box, fitted.
std::unique_ptr<MainWindow> windowWithBox()
{
    std::unique_ptr<MainWindow> window = cad::bench::shownWindow();
    window->commandStack().run(
        CommandRecord("create_box").set("width", 100.0).set("depth", 50.0).set("height", 25.0));
    window->viewport()->fitAll();
    QApplication::processEvents();
    return window;
}

/// Seconds per tick, for `ticks` ticks an iteration.
benchmark::Counter perTick(std::size_t ticks)
{
    return benchmark::Counter(static_cast<double>(ticks),
                              benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

/// Replays the reports, one tick after each.
void replay(SpaceMouse& mouse, const std::vector<std::vector<unsigned char>>& reports)
{
    for (const auto& report : reports) {
        mouse.handleReport(report.data(), report.size());
        mouse.tick();
    }
}

void BM_SpaceMouseReplay1000Reports(benchmark::State& state)
{
    const std::unique_ptr<MainWindow> window = windowWithBox();
    const auto reports = recordedReports();
    SpaceMouse mouse(window->viewport());
    for (auto _ : state) {
        replay(mouse, reports);
    }
    state.counters["s_per_tick"] = perTick(reports.size());
}
BENCHMARK(BM_SpaceMouseReplay1000Reports)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_SpaceMouseReplay1000ReportsWithoutView(benchmark::State& state)
{
    const auto reports = recordedReports();
    SpaceMouse mouse(nullptr);
    for (auto _ : state) {
        replay(mouse, reports);
    }
    state.counters["s_per_tick"] = perTick(reports.size());
}
BENCHMARK(BM_SpaceMouseReplay1000ReportsWithoutView)->Unit(benchmark::kMillisecond)->Iterations(20);

/// The view's own camera moves for the same motion, without the 3D mouse.
void BM_ViewCameraMoves1000_Baseline(benchmark::State& state)
{
    const std::unique_ptr<MainWindow> window = windowWithBox();
    const auto reports = recordedReports();
    // The motion the mouse hands over for these reports, recorded once.
    std::vector<rendering::SpaceMouseMotion> motions;
    SpaceMouse recorder(nullptr);
    for (const auto& report : reports) {
        recorder.handleReport(report.data(), report.size());
        recorder.tick();
        const SpaceMouseTargets& m = recorder.motion();
        motions.push_back({m[0], m[1], m[2], m[3], m[4], m[5]});
    }
    rendering::Viewport& view = *window->viewport();
    for (auto _ : state) {
        for (const rendering::SpaceMouseMotion& motion : motions) {
            view.applySpaceMouseMotion(motion, 0.008, true);
        }
    }
    state.counters["s_per_tick"] = perTick(motions.size());
}
BENCHMARK(BM_ViewCameraMoves1000_Baseline)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_parameters_mouse");
}
