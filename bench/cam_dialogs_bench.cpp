// The Machine workspace's library dialogs in the window, each beside a baseline in the same process:
// - Tool Library opened on 20 library files of 200 tools (aim: under 300 ms), beside the bare CAM
//   core reading the same files;
// - the 200 tool rows filled for a unit (aim: under 50 ms), beside a bare table given the same
//   texts;
// - Machines opened with 50 machine files (aim: under 100 ms), beside the bare machine library.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_cam_dialogs
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include <QApplication>
#include <QComboBox>
#include <QTableWidget>

#include "app/cam_workspace/machine_dialog.h"
#include "app/cam_workspace/tool_library_dialog.h"
#include "app/shell/theme.h"
#include "bench/shell_bench_support.h"
#include "core/base/units.h"
#include "core/cam/machine.h"
#include "core/cam/tool_library.h"
#include "tests/support/temporary_folder.h"

namespace {

using namespace cad;

std::unique_ptr<test::TemporaryFolder> dataFolder;
std::unique_ptr<ui::MainWindow> windowHolder;

/// A tool with two presets, as an imported library holds them.
cam::Tool benchTool(int number)
{
    cam::Tool tool;
    tool.id = "tool-" + std::to_string(number);
    tool.description = "Flat end mill " + std::to_string(number);
    tool.diameter = 1.0 + number * 0.05;
    tool.cornerRadius = 0.1;
    tool.fluteLength = 12.0;
    tool.flutes = 2 + number % 3;
    tool.number = tool.lengthOffset = tool.diameterOffset = number;
    for (int p = 0; p < 2; ++p) {
        cam::ToolPreset preset;
        preset.name = p == 0 ? "Aluminium" : "Steel";
        preset.surfaceSpeed = 150.0 - 60.0 * p;
        preset.rpm = 9000;
        preset.chipLoad = 0.03;
        preset.feed = 800;
        preset.plungeFeed = 300;
        preset.stepover = 2;
        preset.stepdown = 1;
        tool.presets.push_back(preset);
    }
    return tool;
}

/// The data folder: 20 tool libraries of 200 tools, 50 machine files.
void prepareData()
{
    dataFolder = std::make_unique<test::TemporaryFolder>("kcad-bench-cam-dialogs");
    qputenv("KESTRAVACAD_DATA_DIR", QByteArray::fromStdString(dataFolder->path().string()));
    for (int l = 0; l < 20; ++l) {
        cam::ToolLibrary library;
        library.name = "library-" + std::to_string(l);
        for (int t = 1; t <= 200; ++t) library.tools.push_back(benchTool(t));
        const std::string path = cam::toolLibraryFolder() + "/" + library.name + ".json";
        if (!cam::saveToolLibrary(library, path).ok())
            std::fprintf(stderr, "couldn't write %s\n", path.c_str());
    }
    const cam::Machine base = cam::builtInMachines()[3];
    for (int m = 0; m < 50; ++m) {
        cam::Machine machine = base;
        machine.id = "machine-" + std::to_string(m);
        machine.name = "Machine " + std::to_string(m);
        if (!cam::saveMachine(machine, cam::machineLibraryFolder()).ok())
            std::fprintf(stderr, "couldn't save\n");
    }
}

ui::MainWindow& window()
{
    if (!windowHolder) windowHolder = bench::shownWindow();
    return *windowHolder;
}

void BM_OpenToolLibrary(benchmark::State& state)
{
    ui::MainWindow& main = window();
    for (auto _ : state) {
        main.openToolLibrary();
        QApplication::processEvents();
        state.PauseTiming();
        state.counters["libraries"] =
            main.toolLibraryDialog()->findChild<QComboBox*>("toolLibraryChoice")->count();
        main.toolLibraryDialog()->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenToolLibrary)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ReadLibraries_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        std::size_t tools = 0;
        for (const std::string& path : cam::listToolLibraryFiles(cam::toolLibraryFolder())) {
            const Result<cam::ToolLibrary> library = cam::loadToolLibrary(path);
            tools += library.ok() ? library->tools.size() : 0;
        }
        benchmark::DoNotOptimize(tools);
    }
}
BENCHMARK(BM_ReadLibraries_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_FillToolRows(benchmark::State& state)
{
    ui::MainWindow& main = window();
    main.openToolLibrary();
    QApplication::processEvents();
    ui::ToolLibraryDialog& dialog = *main.toolLibraryDialog();
    bool inches = false;
    for (auto _ : state) {
        inches = !inches;
        dialog.setUnit(inches ? units::Length::Inches : units::Length::Millimeters);
    }
    state.counters["rows"] = dialog.findChild<QTableWidget*>("toolTable")->rowCount();
    dialog.hide();
}
BENCHMARK(BM_FillToolRows)->Unit(benchmark::kMillisecond)->UseRealTime();

/// A bare table of 8 columns given the same 200 rows of texts, its columns fitted.
void BM_FillBareTable_Baseline(benchmark::State& state)
{
    QTableWidget table(0, 8);
    table.resize(1000, 400);
    table.show();
    QApplication::processEvents();
    const cam::ToolLibrary library =
        *cam::loadToolLibrary(cam::listToolLibraryFiles(cam::toolLibraryFolder())[0]);
    for (auto _ : state) {
        table.setRowCount(0);
        table.setRowCount(static_cast<int>(library.tools.size()));
        for (int row = 0; row < table.rowCount(); ++row) {
            const cam::Tool& tool = library.tools[static_cast<std::size_t>(row)];
            table.setItem(row, 0, new QTableWidgetItem(QString::number(tool.number)));
            table.setItem(row, 1, new QTableWidgetItem(QString::fromStdString(tool.description)));
            table.setItem(row, 2, new QTableWidgetItem(QStringLiteral("Flat end mill")));
            table.setItem(row, 3, new QTableWidgetItem(QString::number(tool.diameter)));
            table.setItem(row, 4, new QTableWidgetItem(QString::number(tool.cornerRadius)));
            table.setItem(row, 5, new QTableWidgetItem(QString::number(tool.flutes)));
            table.setItem(row, 6, new QTableWidgetItem(QString::number(tool.fluteLength)));
            table.setItem(row, 7, new QTableWidgetItem(QString::number(tool.presets.size())));
        }
        ui::fitTableColumns(table, 1);
    }
}
BENCHMARK(BM_FillBareTable_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenMachines(benchmark::State& state)
{
    ui::MainWindow& main = window();
    for (auto _ : state) {
        main.hooks().openMachines();
        QApplication::processEvents();
        state.PauseTiming();
        auto* dialog = main.findChild<ui::MachineDialog*>();
        state.counters["machines"] = static_cast<double>(dialog->machines().size());
        dialog->hide();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenMachines)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_MachineLibrary_Baseline(benchmark::State& state)
{
    for (auto _ : state) {
        benchmark::DoNotOptimize(cam::machineLibrary());
    }
}
BENCHMARK(BM_MachineLibrary_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_cam_dialogs")) {
        return 2;
    }
    qputenv("KESTRAVACAD_MCP", "0");
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD-bench");
    cad::ui::applyTheme(app);
    prepareData();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    windowHolder.reset();
    dataFolder.reset();
    return 0;
}
