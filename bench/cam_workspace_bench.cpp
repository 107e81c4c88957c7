// The Machine workspace in the window, each beside a baseline in the same process:
// - Post until the dialog shows, for a setup whose program has about 100,000 lines (aim: under
//   0.5 s), beside the bare core post of the same setup;
// - Show Backplot of that program (aim: at most 1.5 times the baseline) beside the bare G-code
//   reading plus one kernel polygon through the same points;
// - Ctrl+2 over 5 setups of 10 operations with Show Stock on (aim: under 0.5 s), first after the
//   document was made (the stock simulations run) and again, beside the bare presenter switched on.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_cam_workspace
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QCheckBox>
#include <QTest>

#include <BRepBuilderAPI_MakePolygon.hxx>
#include <TopoDS_Wire.hxx>

#include "app/cam_workspace/post_dialog.h"
#include "app/rendering/cam_presenter.h"
#include "bench/shell_bench_support.h"
#include "core/cam/cam_objects.h"
#include "core/cam/gcode_reader.h"
#include "core/cam/post_setup.h"
#include "core/cam/toolpath_building.h"

namespace {

using namespace cad;

void run(ui::MainWindow& window, const CommandRecord& record)
{
    const CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

/// `count` feed moves zig-zagging 1 mm below the top of the setup's stock (work coordinates).
cam::Toolpath zigZag(const CamSetup& setup, int count)
{
    const std::array<double, 6> box = setup.stockInWork();
    const double z = box[5] - 1.0;
    cam::Toolpath path{cam::rapidMove(box[0] + 1, box[1] + 1, box[5] + 5)};
    double x = box[0] + 1;
    double y = box[1] + 1;
    double step = 0.5;
    for (int i = 1; i < count; ++i) {
        x += step;
        if (x > box[3] - 1 || x < box[0] + 1) {
            step = -step;
            x += 2 * step;
            y = y + 0.3 > box[4] - 1 ? box[1] + 1 : y + 0.3;
        }
        path.push_back(cam::lineMove(cam::MoveRole::Cut, x, y, z, 800));
    }
    return path;
}

/// An operation of `setup` that has already been evaluated to `moves` moves.
void addOperation(ui::MainWindow& window, const std::string& name, const CamSetup& setup, int moves)
{
    auto operation = CamOperation::create(name, Json{{"setup", setup.name()}, {"strategy", "contour"}});
    operation->output.name = name;
    operation->output.tool.diameter = 6.0;
    operation->output.tool.number = 1;
    operation->output.rpm = 3000;
    operation->output.toolpath = zigZag(setup, moves);
    operation->updateCount = 1;
    window.document().addObject(std::move(operation));
}

/// The benchmarks' windows, made on first use and closed before the application object goes.
std::unique_ptr<ui::MainWindow> postingHolder;
std::unique_ptr<ui::MainWindow> workspaceHolder;

/// Box1 and Setup1 on it, whose one operation posts a program of about 100,000 lines.
ui::MainWindow& postingWindow()
{
    std::unique_ptr<ui::MainWindow>& window = postingHolder;
    if (!window) {
        window = bench::shownWindow();
        run(*window, CommandRecord("create_box").set("width", 200.0).set("depth", 200.0).set("height", 20.0));
        run(*window, CommandRecord("add_setup")
                         .set("machine", std::string("generic-linuxcnc-mill"))
                         .set("bodies", std::string("Box1")));
        const auto* setup = window->document().findAs<const CamSetup>("Setup1");
        addOperation(*window, "Contour1", *setup, 100000);
        window->setMachineWorkspace(true);
    }
    return *window;
}

void BM_PostUntilTheDialogShows(benchmark::State& state)
{
    ui::MainWindow& window = postingWindow();
    std::size_t lines = 0;
    for (auto _ : state) {
        window.postSetup("Setup1");
        QApplication::processEvents();
        state.PauseTiming();
        lines = static_cast<std::size_t>(window.postDialog()->program().count(u'\n'));
        window.postDialog()->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_PostUntilTheDialogShows)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePost_Baseline(benchmark::State& state)
{
    ui::MainWindow& window = postingWindow();
    const auto* setup = window.document().findAs<const CamSetup>("Setup1");
    for (auto _ : state) {
        benchmark::DoNotOptimize(postSetup(window.document(), *setup));
    }
}
BENCHMARK(BM_BarePost_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShowBackplot(benchmark::State& state)
{
    ui::MainWindow& window = postingWindow();
    window.postSetup("Setup1");
    QCheckBox* backplot = window.postDialog()->backplotBox();
    for (auto _ : state) {
        backplot->setChecked(true);
        state.PauseTiming();
        backplot->setChecked(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ShowBackplot)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadGcodeAndPolygon_Baseline(benchmark::State& state)
{
    ui::MainWindow& window = postingWindow();
    window.postSetup("Setup1");
    const std::string program = window.postDialog()->program().toStdString();
    for (auto _ : state) {
        const cam::GcodeReading reading = cam::readGcode(program);
        BRepBuilderAPI_MakePolygon polygon;
        for (const cam::OperationOutput& block : reading.blocks) {
            for (const cam::ToolpathStep& step : block.toolpath) {
                if (const auto* move = std::get_if<cam::Move>(&step)) {
                    polygon.Add(gp_Pnt(move->x, move->y, move->z));
                }
            }
        }
        benchmark::DoNotOptimize(polygon.Wire());
    }
}
BENCHMARK(BM_ReadGcodeAndPolygon_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

/// 5 boxes with a setup each, 10 operations of 2,000 moves per setup.
ui::MainWindow& workspaceWindow()
{
    std::unique_ptr<ui::MainWindow>& window = workspaceHolder;
    if (!window) {
        window = bench::shownWindow();
        for (int i = 0; i < 5; ++i) {
            const std::string box = "Box" + std::to_string(i + 1);
            run(*window, CommandRecord("create_box")
                             .set("width", 80.0)
                             .set("depth", 60.0)
                             .set("height", 20.0)
                             .set("x", 100.0 * i));
            run(*window, CommandRecord("add_setup")
                             .set("machine", std::string("generic-linuxcnc-mill"))
                             .set("bodies", box));
        }
        for (int i = 0; i < 5; ++i) {
            const auto* setup = window->document().findAs<const CamSetup>("Setup" + std::to_string(i + 1));
            for (int j = 0; j < 10; ++j) {
                addOperation(*window, "Op" + std::to_string(i + 1) + "_" + std::to_string(j + 1), *setup,
                             2000);
            }
        }
        QApplication::processEvents();
    }
    return *window;
}

void BM_CtrlTwoFirst(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        ui::MainWindow& window = workspaceWindow();
        state.ResumeTiming();
        window.setMachineWorkspace(true);
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["cuts"] = window.camPresenter()->cutCount();
        window.setMachineWorkspace(false);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CtrlTwoFirst)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_CtrlTwo(benchmark::State& state)
{
    ui::MainWindow& window = workspaceWindow();
    for (auto _ : state) {
        window.setMachineWorkspace(true);
        QApplication::processEvents();
        state.PauseTiming();
        window.setMachineWorkspace(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_CtrlTwo)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BarePresenterOn_Baseline(benchmark::State& state)
{
    ui::MainWindow& window = workspaceWindow();
    for (auto _ : state) {
        window.camPresenter()->setActive(true);
        QApplication::processEvents();
        state.PauseTiming();
        window.camPresenter()->setActive(false);
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BarePresenterOn_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_cam_workspace")) {
        return 2;
    }
    qputenv("KESTRAVACAD_MCP", "0");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD-bench");
    cad::ui::applyTheme(app);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    postingHolder.reset();
    workspaceHolder.reset();
    return 0;
}
