// A hole pattern of n x n copies in the desktop program against the same command without a
// window (as the stdio MCP host runs it), in one process:
// - the pattern_rectangular request over the window's MCP socket, to its reply and to the next
//   frame, beside the same record on a command stack of a bare document; the ratio, the peak
//   memory of each and how finely the view meshed the body;
// - meshing the patterned plate for the view (budget and time limit) beside one bare
//   BRepMesh_IncrementalMesh of it with the settings the view chose, on fresh copies of the shape
//   (times and how far each raised the peak memory).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_view_meshing
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepMesh_IncrementalMesh.hxx>
#include <IMeshTools_Parameters.hxx>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/view_mesh.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "bench/gui_bench_support.h"
#include "core/commands/command_record.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace {

using cad::CommandRecord;

/// A field of /proc/self/status in megabytes ("VmHWM:" the peak resident memory since the last
/// reset, "VmRSS:" what is resident now).
double statusMegabytes(const char* field)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(field, 0) == 0) {
            return std::stod(line.substr(std::string(field).size())) / 1024.0;
        }
    }
    return -1.0;
}

double peakMegabytes()
{
    return statusMegabytes("VmHWM:");
}

/// Starts counting the peak resident memory again from what is resident now.
void resetPeak()
{
    std::ofstream("/proc/self/clear_refs") << "5";
}

/// What the peak rose above the memory resident at `resetPeak` (call right after it).
struct PeakRise {
    double before = statusMegabytes("VmRSS:");
    double rise() const { return peakMegabytes() - before; }
};

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

/// The plate, its sketch point and the one through hole the pattern repeats n x n at 5 mm.
std::vector<CommandRecord> plateWithHole(int n)
{
    const double side = 5.0 * n + 10.0;
    return {
        CommandRecord("create_box").set("width", side).set("depth", side).set("height", 10.0).set("z", -10.0),
        CommandRecord("create_sketch").set("plane", std::string("XY")),
        CommandRecord("add_point").set("sketch", std::string("Sketch1")).set("x", 7.5).set("y", 7.5),
        CommandRecord("hole")
            .set("sketch", std::string("Sketch1"))
            .set("target", std::string("Box1"))
            .set("diameter", 2.0)
            .set("through", true)};
}

CommandRecord pattern(int n)
{
    return CommandRecord("pattern_rectangular")
        .set("features", std::string("Hole1"))
        .set("direction", std::string("X"))
        .set("count", static_cast<double>(n))
        .set("spacing", 5.0)
        .set("direction2", std::string("Y"))
        .set("count2", static_cast<double>(n))
        .set("spacing2", 5.0);
}

/// One request line to the socket at `path`, answered by its first reply line.
std::string request(const std::string& path, const std::string& line)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    std::string reply;
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
        ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
        char c = 0;
        while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
    }
    ::close(fd);
    return reply;
}

/// The pattern through the window's socket (reply and next frame) and on a bare stack.
void BM_HolePattern_WindowAgainstStdioHost(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    double stdioSeconds = 0, windowSeconds = 0, frameSeconds = 0, stdioPeak = 0, windowPeak = 0,
           stdioRise = 0, windowRise = 0;
    for (auto _ : state) {
        {
            cad::Document document;
            cad::CommandStack stack(document, registry);
            for (const CommandRecord& record : plateWithHole(n)) stack.run(record);
            resetPeak();
            PeakRise rise;
            const auto start = std::chrono::steady_clock::now();
            const cad::CommandResult done = stack.run(pattern(n));
            stdioSeconds += secondsSince(start);
            stdioPeak = std::max(stdioPeak, peakMegabytes());
            stdioRise = std::max(stdioRise, rise.rise());
            if (!done.ok) std::fprintf(stderr, "stdio host: %s\n", done.message.c_str());
        }
        QTemporaryDir folder;
        const std::string socket = folder.filePath("s").toStdString();
        qputenv("KESTRAVACAD_MCP", "1");
        qputenv("KESTRAVACAD_MCP_PIPE", QByteArray::fromStdString(socket));
        cad::ui::MainWindow window;
        qputenv("KESTRAVACAD_MCP", "0");
        window.resize(1280, 800);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window)) std::fprintf(stderr, "the window was not shown\n");
        for (const CommandRecord& record : plateWithHole(n)) window.commandStack().run(record);
        int frames = 0;
        QObject::connect(window.viewport(), &QOpenGLWidget::frameSwapped, [&] { ++frames; });
        QTest::qWait(300);
        const std::string line =
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"pattern_rectangular",)"
            R"("arguments":{"features":"Hole1","direction":"X","count":)" +
            std::to_string(n) + R"(,"spacing":5,"direction2":"Y","count2":)" + std::to_string(n) +
            R"(,"spacing2":5}}})"
            "\n";
        resetPeak();
        PeakRise rise;
        const auto start = std::chrono::steady_clock::now();
        std::string reply;
        bool answered = false;
        std::thread client([&] {
            reply = request(socket, line);
            answered = true;
        });
        while (!answered) QApplication::processEvents(QEventLoop::AllEvents, 20);
        client.join();
        windowSeconds += secondsSince(start);
        const int seen = frames;
        window.viewport()->requestRedraw();
        if (!QTest::qWaitFor([&] { return frames > seen; }, 60000)) std::fprintf(stderr, "no frame\n");
        frameSeconds += secondsSince(start);
        windowPeak = std::max(windowPeak, peakMegabytes());
        windowRise = std::max(windowRise, rise.rise());
        const bool refused = reply.find("\"isError\":true") != std::string::npos;
        state.counters["refused"] = refused ? 1 : 0;
        if (refused) std::fprintf(stderr, "window: %s\n", reply.substr(0, 400).c_str());
        if (const auto* body = window.document().findAs<cad::GeometryObject>("Box1")) {
            const TopoDS_Shape& shape = body->shape().shape;
            state.counters["mesh_nodes_estimate"] = static_cast<double>(
                cad::ui::estimateMeshNodes(shape, cad::ui::meshDeviation(shape), 0.0872664626));
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["stdio_ms"] = 1000 * stdioSeconds / runs;
    state.counters["window_reply_ms"] = 1000 * windowSeconds / runs;
    state.counters["window_frame_ms"] = 1000 * frameSeconds / runs;
    state.counters["ratio"] = windowSeconds / stdioSeconds;
    state.counters["stdio_peak_mb"] = stdioPeak;
    state.counters["window_peak_mb"] = windowPeak;
    state.counters["stdio_peak_rise_mb"] = stdioRise;
    state.counters["window_peak_rise_mb"] = windowRise;
}
BENCHMARK(BM_HolePattern_WindowAgainstStdioHost)
    ->Arg(20)
    ->Arg(50)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

/// Meshing the patterned plate for the view against one bare kernel mesh of it with the same
/// settings; with a second argument of 1, also the kernel's default meshing at the fine deviation,
/// as the view meshed before (minutes and gigabytes from 50 x 50 on).
void BM_ViewMeshAgainstBareMesh(benchmark::State& state)
{
    const int n = static_cast<int>(state.range(0));
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::Document document;
    cad::CommandStack stack(document, registry);
    for (const CommandRecord& record : plateWithHole(n)) stack.run(record);
    stack.run(pattern(n));
    const TopoDS_Shape plate = document.findAs<cad::GeometryObject>("Box1")->shape().shape;
    const double fine = cad::ui::meshDeviation(plate);
    double viewSeconds = 0, bareSeconds = 0, oldSeconds = 0, viewPeak = 0, barePeak = 0, oldPeak = 0;
    cad::ui::ViewMesh made;
    for (auto _ : state) {
        const TopoDS_Shape forView = BRepBuilderAPI_Copy(plate, Standard_True, Standard_False).Shape();
        resetPeak();
        PeakRise viewRise;
        auto start = std::chrono::steady_clock::now();
        made = cad::ui::meshForView(forView, fine, {.limit = std::chrono::minutes(10)});
        viewSeconds += secondsSince(start);
        viewPeak = std::max(viewPeak, viewRise.rise());

        const TopoDS_Shape bare = BRepBuilderAPI_Copy(plate, Standard_True, Standard_False).Shape();
        IMeshTools_Parameters same;
        same.Deflection = made.deviation;
        same.Angle = made.angle;
        same.MeshAlgo = IMeshTools_MeshAlgoType_Delabella;
        resetPeak();
        PeakRise bareRise;
        start = std::chrono::steady_clock::now();
        BRepMesh_IncrementalMesh(bare, same);
        bareSeconds += secondsSince(start);
        barePeak = std::max(barePeak, bareRise.rise());

        if (state.range(1) == 1) {
            const TopoDS_Shape old = BRepBuilderAPI_Copy(plate, Standard_True, Standard_False).Shape();
            resetPeak();
            PeakRise oldRise;
            start = std::chrono::steady_clock::now();
            BRepMesh_IncrementalMesh(old, fine, Standard_False, 0.0872664626, Standard_False);
            oldSeconds += secondsSince(start);
            oldPeak = std::max(oldPeak, oldRise.rise());
        }
    }
    const double runs = static_cast<double>(state.iterations());
    state.counters["view_ms"] = 1000 * viewSeconds / runs;
    state.counters["bare_ms"] = 1000 * bareSeconds / runs;
    state.counters["ratio"] = viewSeconds / bareSeconds;
    state.counters["view_peak_rise_mb"] = viewPeak;
    state.counters["bare_peak_rise_mb"] = barePeak;
    if (state.range(1) == 1) {
        state.counters["old_fine_ms"] = 1000 * oldSeconds / runs;
        state.counters["old_fine_peak_rise_mb"] = oldPeak;
    }
    state.counters["level"] = static_cast<double>(made.level);
    state.counters["deviation_um"] = 1000 * made.deviation;
    state.counters["nodes_estimate"] = static_cast<double>(made.estimatedNodes);
    state.counters["node_budget"] = static_cast<double>(cad::ui::viewMeshNodeBudget());
}
BENCHMARK(BM_ViewMeshAgainstBareMesh)
    ->Args({20, 1})
    ->Args({50, 0})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_view_meshing")) {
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
    return 0;
}
