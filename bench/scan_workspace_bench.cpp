// The Scan workspace in the window on a generated scan of about 1,000,000 triangles, each beside
// a baseline in the same process:
// - Fix Normals and Clean Up in the background: the longest gap between GUI events while the
//   worker computes (aim: under 50 ms), what starting the job adds to the process's resident
//   memory (aim: under 1 MB), and the finish that runs the command with the kept result (aim:
//   under 100 ms), beside the same command run directly on the GUI thread;
// - Import of the scan's binary STL and export to STL and PLY (aim: at most twice
//   python3-open3d's read and writes of the same files, timed inside its own process);
// - the deviation legend's paint (aim: under 2 ms), beside a bare widget filling the same panel.
// Run on a display: xvfb-run -s "-screen 0 1600x1000x24" build/bench/bench_scan_workspace
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QTimer>

#include "app/rendering/viewport.h"
#include "app/scan_workspace/deviation_legend.h"
#include "app/shell/scan_jobs.h"
#include "bench/shell_bench_support.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_change_command.h"
#include "core/scan/scan_object.h"

namespace {

using namespace cad;
using Clock = std::chrono::steady_clock;

std::filesystem::path folder()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path made = std::filesystem::temp_directory_path() /
                                     ("kcad-scan-workspace-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(made);
        return made;
    }();
    return path;
}

/// A height field of 708 x 708 points 0.5 mm apart, two triangles a cell (999,698 triangles),
/// every other row of cells wound the other way round.
scan::Mesh terrain()
{
    constexpr int side = 708;
    scan::Mesh mesh;
    for (int j = 0; j < side; ++j) {
        for (int i = 0; i < side; ++i) {
            const double x = 0.5 * i;
            const double y = 0.5 * j;
            mesh.vertices.push_back({static_cast<float>(x), static_cast<float>(y),
                                     static_cast<float>(2.0 * std::sin(x * 0.05) * std::cos(y * 0.07))});
        }
    }
    const auto at = [](int i, int j) { return static_cast<std::uint32_t>(j * side + i); };
    for (int j = 0; j + 1 < side; ++j) {
        for (int i = 0; i + 1 < side; ++i) {
            if (j % 2 == 1) {
                mesh.triangles.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
                mesh.triangles.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
            } else {
                mesh.triangles.push_back({at(i, j), at(i + 1, j), at(i, j + 1)});
                mesh.triangles.push_back({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
            }
        }
    }
    return mesh;
}

const std::string& terrainFile()
{
    static const std::string path = [] {
        const std::string file = (folder() / "terrain.stl").string();
        if (!scan::writeMeshFile(terrain(), file)) std::fprintf(stderr, "terrain.stl could not be written\n");
        return file;
    }();
    return path;
}

std::unique_ptr<ui::MainWindow> holder;

/// The window with the terrain imported as Scan1.
ui::MainWindow& scanWindow()
{
    if (!holder) {
        holder = bench::shownWindow();
        holder->importScan(QString::fromStdString(terrainFile()));
        QApplication::processEvents();
    }
    return *holder;
}

/// The process's resident memory, bytes.
double residentBytes()
{
    std::ifstream statm("/proc/self/statm");
    double pages = 0.0;
    double resident = 0.0;
    statm >> pages >> resident;
    return resident * static_cast<double>(::sysconf(_SC_PAGESIZE));
}

CommandRecord repair(const char* operation)
{
    return CommandRecord("repair_scan")
        .set("scan", std::string("Scan1"))
        .set("operation", std::string(operation));
}

/// One background run of the repair, undone after: the longest gap between the ticks of a zero
/// timer while the worker computes, the memory its start adds, and the finish's time.
void backgroundRepair(benchmark::State& state, const char* operation)
{
    ui::MainWindow& window = scanWindow();
    double longestGap = 0.0;
    double startBytes = 0.0;
    for (auto _ : state) {
        bool done = false;
        Clock::time_point lastTick = Clock::now();
        double gap = 0.0;
        QTimer ticker;
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            const Clock::time_point now = Clock::now();
            if (QApplication::overrideCursor() != nullptr) {
                gap = std::max(gap, std::chrono::duration<double, std::milli>(now - lastTick).count());
            }
            lastTick = now;
        });
        ticker.start(0);
        const double before = residentBytes();
        window.runScanCommand(repair(operation), [&](const CommandResult& result) {
            done = true;
            if (!result.ok) std::fprintf(stderr, "%s\n", result.message.c_str());
        });
        startBytes = std::max(startBytes, residentBytes() - before);
        while (!done) QApplication::processEvents(QEventLoop::AllEvents);
        ticker.stop();
        longestGap = std::max(longestGap, gap);
        state.PauseTiming();
        window.commandStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["gap_ms"] = longestGap;
    state.counters["start_MB"] = startBytes / 1e6;
}

/// The finish alone: the worker's result computed and kept first, then the window's finish that
/// runs the command, which takes it.
void finishWithKeptResult(benchmark::State& state, const char* operation)
{
    ui::MainWindow& window = scanWindow();
    const CommandRecord record = repair(operation);
    for (auto _ : state) {
        state.PauseTiming();
        const auto* scan = window.document().findAs<const ScanObject>("Scan1");
        const ScanState start = scan->state();
        std::string message;
        Result<ScanState> result = runScanChange(record, start, scan->displayName(), message);
        rememberScanChange(record, start, std::move(result), std::move(message));
        QApplication::setOverrideCursor(Qt::BusyCursor);
        ui::ScanJobControl control;
        bool ok = false;
        state.ResumeTiming();
        ui::MainWindow::finishScanCommand(
            &window, record, [&](const CommandResult& done) { ok = done.ok; }, control);
        state.PauseTiming();
        if (!ok) std::fprintf(stderr, "the finish failed\n");
        window.commandStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void directRepair(benchmark::State& state, const char* operation)
{
    ui::MainWindow& window = scanWindow();
    for (auto _ : state) {
        if (!window.runCommand(repair(operation))) std::fprintf(stderr, "%s failed\n", operation);
        state.PauseTiming();
        window.commandStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

void BM_FixNormalsInTheBackground(benchmark::State& state)
{
    backgroundRepair(state, "fix_normals");
}
BENCHMARK(BM_FixNormalsInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_FixNormalsDirect_Baseline(benchmark::State& state)
{
    directRepair(state, "fix_normals");
}
BENCHMARK(BM_FixNormalsDirect_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_FixNormalsFinish(benchmark::State& state)
{
    finishWithKeptResult(state, "fix_normals");
}
BENCHMARK(BM_FixNormalsFinish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_CleanUpInTheBackground(benchmark::State& state)
{
    backgroundRepair(state, "clean");
}
BENCHMARK(BM_CleanUpInTheBackground)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_CleanUpFinish(benchmark::State& state)
{
    finishWithKeptResult(state, "clean");
}
BENCHMARK(BM_CleanUpFinish)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_CleanUpDirect_Baseline(benchmark::State& state)
{
    directRepair(state, "clean");
}
BENCHMARK(BM_CleanUpDirect_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// One frame of the view with the scan drawn (software OpenGL here): what a paint during the job
/// costs the GUI thread.
void BM_ViewFrame_Baseline(benchmark::State& state)
{
    ui::MainWindow& window = scanWindow();
    for (auto _ : state) {
        benchmark::DoNotOptimize(window.viewport()->grabFramebuffer());
    }
}
BENCHMARK(BM_ViewFrame_Baseline)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

/// Open3D's read of the terrain and its writes to STL and PLY, each timed inside Python: ms.
std::map<std::string, double> open3dTimes()
{
    static const std::map<std::string, double> times = [] {
        const std::string script = (folder() / "peer.py").string();
        std::ofstream(script) << "import sys, time, open3d as o3d\n"
                                 "start = time.perf_counter()\n"
                                 "mesh = o3d.io.read_triangle_mesh(sys.argv[1])\n"
                                 "read = time.perf_counter() - start\n"
                                 "mesh.compute_vertex_normals()\n"
                                 "start = time.perf_counter()\n"
                                 "o3d.io.write_triangle_mesh(sys.argv[2], mesh)\n"
                                 "stl = time.perf_counter() - start\n"
                                 "start = time.perf_counter()\n"
                                 "o3d.io.write_triangle_mesh(sys.argv[3], mesh)\n"
                                 "ply = time.perf_counter() - start\n"
                                 "print('read=%f stl=%f ply=%f' % (1e3 * read, 1e3 * stl, 1e3 * ply))\n";
        const std::string command = "/usr/bin/python3 -W ignore " + script + " " + terrainFile() + " " +
                                    (folder() / "o3d.stl").string() + " " + (folder() / "o3d.ply").string();
        std::map<std::string, double> found;
        if (FILE* pipe = ::popen(command.c_str(), "r")) {
            char buffer[512] = {};
            std::string last;
            while (std::fgets(buffer, sizeof buffer, pipe) != nullptr) last = buffer;
            if (::pclose(pipe) == 0) {
                std::istringstream pairs(last);
                std::string pair;
                while (pairs >> pair) {
                    const std::size_t equals = pair.find('=');
                    if (equals != std::string::npos) {
                        found[pair.substr(0, equals)] = std::strtod(pair.c_str() + equals + 1, nullptr);
                    }
                }
            }
        }
        return found;
    }();
    return times;
}

void BM_ImportStl(benchmark::State& state)
{
    ui::MainWindow& window = scanWindow();
    for (auto _ : state) {
        window.importScan(QString::fromStdString(terrainFile()));
        state.PauseTiming();
        window.commandStack().undo();
        QApplication::processEvents();
        state.ResumeTiming();
    }
    state.counters["o3d_read_ms"] = open3dTimes().count("read") ? open3dTimes().at("read") : -1.0;
}
BENCHMARK(BM_ImportStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

/// The export's work after its dialog: the scan placed (it was moved) and written.
void exportAs(benchmark::State& state, const char* extension, const char* peer)
{
    ui::MainWindow& window = scanWindow();
    if (window.document().findAs<ScanObject>("Scan1")->transform.isIdentity()) {
        window.runCommand(CommandRecord("move_scan")
                              .set("scan", std::string("Scan1"))
                              .set("rotate_z", 90.0)
                              .set("x", 10.0));
    }
    const auto* scan = window.document().findAs<const ScanObject>("Scan1");
    const std::string path = (folder() / (std::string("out.") + extension)).string();
    for (auto _ : state) {
        scan::Mesh placed = *scan->mesh();
        placed.transform(scan->transform);
        if (!scan::writeMeshFile(placed, path)) state.SkipWithError("the scan could not be written");
    }
    state.counters["o3d_write_ms"] = open3dTimes().count(peer) ? open3dTimes().at(peer) : -1.0;
}
void BM_ExportStl(benchmark::State& state)
{
    exportAs(state, "stl", "stl");
}
BENCHMARK(BM_ExportStl)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
void BM_ExportPly(benchmark::State& state)
{
    exportAs(state, "ply", "ply");
}
BENCHMARK(BM_ExportPly)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_LegendPaint(benchmark::State& state)
{
    ui::DeviationLegend legend;
    legend.setFixedSize(300, 92);
    legend.setTitle(QStringLiteral("Deviation1: Scan1 against Body1"));
    legend.setSummary(QStringLiteral(
        "Within \u00b10.100 mm: 97.3%. Average 0.012 mm, RMS 0.034 mm, from -0.210 to 0.250 mm."));
    QImage image(legend.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        legend.render(&image);
    }
}
BENCHMARK(BM_LegendPaint)->Unit(benchmark::kMicrosecond);

/// A bare widget that fills the same rounded panel and nothing else.
class BarePanel : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(22, 27, 34, 225));
        painter.drawRoundedRect(rect(), 8, 8);
    }
};

void BM_BarePanelPaint_Baseline(benchmark::State& state)
{
    BarePanel panel;
    panel.setFixedSize(300, 92);
    QImage image(panel.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        panel.render(&image);
    }
}
BENCHMARK(BM_BarePanelPaint_Baseline)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_scan_workspace", [] {
        holder.reset();
        std::error_code ignored;
        std::filesystem::remove_all(folder(), ignored);
    });
}
