// The speed of the main window's actions, on a real X display:
// - the refresh of every action state with the origin shown over 500 bodies, beside showing the
//   unchanged origin alone (the most the refresh must do) and beside the refresh without origin;
// - making every action of a window once more, beside constructing the whole window;
// - the window's reaction to one add_line among 500 bodies, beside the same line run through the
//   stack (command, presenter and reaction).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_actions
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <QAction>
#include <QApplication>

#include "app/shell/main_window.h"
#include "app/shell/window_actions.h"
#include "bench/shell_bench_support.h"

namespace {

/// A shown window holding 500 boxes of 10 to 509 mm, its origin shown or not.
std::unique_ptr<cad::ui::MainWindow> windowWith500Bodies(bool origin)
{
    auto window = cad::bench::shownWindow();
    cad::bench::add500Boxes(*window);
    QApplication::processEvents();
    window->windowActions().origin->setChecked(origin);
    return window;
}

void BM_RefreshActionStatesOrigin500Bodies(benchmark::State& state)
{
    auto window = windowWith500Bodies(true);
    window->refreshActionStates();
    const auto built = window->originPresentations();
    for (auto _ : state) {
        window->refreshActionStates();
    }
    if (window->originPresentations() != built) state.SkipWithError("the origin was built again");
    if (window->windowActions().box->isEnabled() != true) state.SkipWithError("Box is disabled");
}
BENCHMARK(BM_RefreshActionStatesOrigin500Bodies)->Unit(benchmark::kMicrosecond);

void BM_ShowOriginUnchanged500Bodies_Baseline(benchmark::State& state)
{
    auto window = windowWith500Bodies(true);
    for (auto _ : state) {
        window->showOrigin(true);
    }
}
BENCHMARK(BM_ShowOriginUnchanged500Bodies_Baseline)->Unit(benchmark::kMicrosecond);

void BM_RefreshActionStatesNoOrigin500Bodies_Baseline(benchmark::State& state)
{
    auto window = windowWith500Bodies(false);
    for (auto _ : state) {
        window->refreshActionStates();
    }
}
BENCHMARK(BM_RefreshActionStatesNoOrigin500Bodies_Baseline)->Unit(benchmark::kMicrosecond);

/// The actions' part of the window's construction: every action made once more on a window that
/// has its own, and one refresh of their states.
void BM_MakeEveryAction(benchmark::State& state)
{
    cad::ui::MainWindow window;
    const int before = static_cast<int>(window.actions().size());
    for (auto _ : state) {
        cad::ui::WindowActions made = cad::ui::makeWindowActions(window);
        window.refreshActionStates();
        state.PauseTiming();
        const QList<QAction*> all = window.actions();
        for (int i = before; i < all.size(); ++i) {
            delete all[i];
        }
        state.ResumeTiming();
    }
    state.counters["actions"] = before;
}
BENCHMARK(BM_MakeEveryAction)->Unit(benchmark::kMillisecond);

/// The window's reaction to one add_line among 500 bodies (title, autosave hook, unit test, sketch
/// session and action states), with the origin shown or not; the action-state refresh above is
/// the most of it.
void BM_OnCommandEventAddLine500Bodies(benchmark::State& state)
{
    auto window = windowWith500Bodies(state.range(0) != 0);
    if (!window->commandStack().run(cad::CommandRecord("create_sketch").set("plane", std::string("XY"))).ok) {
        state.SkipWithError("create_sketch failed");
        return;
    }
    cad::CommandEvent event;
    event.record = cad::CommandRecord("add_line")
                       .set("sketch", std::string("Sketch1"))
                       .set("x1", 0.0)
                       .set("y1", 0.0)
                       .set("x2", 10.0)
                       .set("y2", 0.0);
    event.message = "Added Line1 to Sketch1.";
    for (auto _ : state) {
        window->onCommandEvent(event);
    }
}
BENCHMARK(BM_OnCommandEventAddLine500Bodies)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

/// The same add_line run through the window's stack: the command, the presenter and the
/// reaction; undone outside the timing.
void BM_AddLineThroughTheStack500Bodies_Baseline(benchmark::State& state)
{
    auto window = windowWith500Bodies(false);
    cad::CommandStack& stack = window->commandStack();
    if (!stack.run(cad::CommandRecord("create_sketch").set("plane", std::string("XY"))).ok) {
        state.SkipWithError("create_sketch failed");
        return;
    }
    const cad::CommandRecord line = cad::CommandRecord("add_line")
                                        .set("sketch", std::string("Sketch1"))
                                        .set("x1", 0.0)
                                        .set("y1", 0.0)
                                        .set("x2", 10.0)
                                        .set("y2", 0.0);
    for (auto _ : state) {
        if (!stack.run(line).ok) {
            state.SkipWithError("add_line failed");
            break;
        }
        state.PauseTiming();
        stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_AddLineThroughTheStack500Bodies_Baseline)->Unit(benchmark::kMicrosecond);

void BM_ConstructWindow_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        auto window = std::make_unique<cad::ui::MainWindow>();
        benchmark::DoNotOptimize(window.get());
        state.PauseTiming();
        window.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ConstructWindow_Baseline)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_actions");
}
