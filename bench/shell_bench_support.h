// What the benchmark programs of the main window share: a shown window, 500 boxes or a plate of
// 400 holes in it, timed steps and their percentiles, and the program's main with the application
// object made as the desktop program makes it.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QTest>

#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "bench/gui_bench_support.h"
#include "core/commands/command_record.h"

namespace cad::bench {

/// The time at or below which `share` (0..1) of the times lie; 0 for none.
inline double percentile(std::vector<double> times, double share)
{
    if (times.empty()) return 0.0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1,
                          static_cast<std::size_t>(share * static_cast<double>(times.size())))];
}

/// How long `work` took, ms.
inline double millisecondsOf(const std::function<void()>& work)
{
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

/// A main window of 1280 x 800 shown on the display.
inline std::unique_ptr<ui::MainWindow> shownWindow()
{
    auto window = std::make_unique<ui::MainWindow>();
    window->resize(1280, 800);
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
    return window;
}

/// Adds 500 boxes of 10 to 509 mm, side by side along Y, in one undo step.
inline void add500Boxes(ui::MainWindow& window)
{
    CommandStack::GroupGuard group(window.commandStack());
    for (int i = 0; i < 500; ++i) {
        CommandRecord box("create_box");
        box.set("width", 10.0 + i).set("depth", 10.0).set("height", 10.0).set("y", 20.0 * i);
        if (!window.commandStack().run(box).ok) std::fprintf(stderr, "create_box failed\n");
    }
}

/// A plate of `perSide` x `perSide` through holes of 4 mm on a 10 mm grid, Box1, 10 * `perSide` mm
/// square and 10 mm thick, drilled from its top face; the holes' sketch is hidden.
inline void addPlateOfHoles(ui::MainWindow& window, int perSide)
{
    const auto run = [&](const CommandRecord& record) {
        const CommandResult result = window.commandStack().run(record);
        if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
    };
    const double side = 10.0 * perSide;
    run(CommandRecord("create_box").set("width", side).set("depth", side).set("height", 10.0));
    // On the top face, whose sketch origin is the face's middle.
    run(CommandRecord("create_sketch").set("on", std::string("Box1/Box1.top")));
    for (int i = 0; i < perSide; ++i) {
        for (int j = 0; j < perSide; ++j) {
            run(CommandRecord("add_point")
                    .set("sketch", std::string("Sketch1"))
                    .set("x", 5.0 - side / 2.0 + 10.0 * i)
                    .set("y", 5.0 - side / 2.0 + 10.0 * j));
        }
    }
    run(CommandRecord("hole")
            .set("sketch", std::string("Sketch1"))
            .set("target", std::string("Box1"))
            .set("diameter", 4.0)
            .set("through", true));
    run(CommandRecord("set_visibility").set("object", std::string("Sketch1")).set("visible", false));
}

/// A 200 x 200 x 10 mm plate, Box1, with 400 through holes of 4 mm on a 10 mm grid drilled from
/// its top face; the holes' sketch is hidden.
inline void addPlateOf400Holes(ui::MainWindow& window)
{
    addPlateOfHoles(window, 20);
}

/// The main of a main-window benchmark program: no MCP, the application object named and themed,
/// then the benchmarks, then `beforeExit` (windows the benchmarks kept go while the application
/// object still exists); 2 without an X display.
inline int runShellBenchmarks(int argc, char** argv, const char* program,
                              const std::function<void()>& beforeExit = {})
{
    if (!prepareDisplay(program)) {
        return 2;
    }
    qputenv("KESTRAVACAD_MCP", "0");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD-bench");
    ui::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (beforeExit) beforeExit();
    return 0;
}

}  // namespace cad::bench
