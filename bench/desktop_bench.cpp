// The desktop program's own speed, on a real X display:
// - start-up to the first presented frame of the main window, split into the command registry,
//   the window's construction, the OpenGL set-up and the first paint; also the real program, from
//   its start to the first frame it logs, alone, in turn with a bare Qt OpenGL window
//   (bench/bare_gl_window.cpp), in turn with the kernel's view alone in such a window
//   (bench/bare_kernel_view.cpp), in turn with that view with the kernel's modelling algorithms
//   loaded (bare_modelling_view, the same source), and in turn with a baseline build; and each of
//   the two kernel views in turn with the bare window;
// - 200 plates with a hole made in one undo group, to the frame that shows them, beside the same
//   commands on a document without a window and plain AIS_ColoredShape display of the same shapes;
// - one sketch dimension edited, to the next frame, counting the bodies and sketches the presenter
//   was told about; the baselines rebuild the whole document, or only draw the scene again;
// - MCP clients over the window's socket: add_point after add_point, each to its reply, beside
//   the same request answered by the window's handler without the socket and the view; and one
//   add_point to the frame that shows it, beside the bare redraw above.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_desktop
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <AIS_ColoredShape.hxx>
#include <BRepBuilderAPI_Copy.hxx>

#include "app/mcp/mcp_bridge.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "app/shell/main_window.h"
#include "app/shell/theme.h"
#include "bench/gui_bench_support.h"
#include "bench/mcp_socket_client.h"
#include "core/commands/command_record.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"

namespace {

using cad::CommandRecord;
using cad::CommandStack;

double msSince(const QElapsedTimer& timer)
{
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

/// Waits until the view has presented a frame after `since` frames were counted.
bool waitForFrame(const int& frames, int since, int timeoutMs = 20000)
{
    return QTest::qWaitFor([&] { return frames > since; }, timeoutMs);
}

/// Counts the frames a view presents.
struct FrameCounter {
    explicit FrameCounter(cad::rendering::Viewport& view)
    {
        QObject::connect(&view, &QOpenGLWidget::frameSwapped, &view, [this] { ++frames; });
    }
    int frames = 0;
};

/// The time of the first "view attached" message of the view, for the split of the first frame.
QElapsedTimer* attachClock = nullptr;
double attachedAtMs = -1.0;
QtMessageHandler previousHandler = nullptr;

void timingHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (attachClock != nullptr && attachedAtMs < 0.0 && text.startsWith("view attached")) {
        attachedAtMs = msSince(*attachClock);
    }
    if (type != QtDebugMsg && previousHandler != nullptr) {
        previousHandler(type, context, text);
    }
}

CommandRecord record(const char* name, std::vector<std::pair<std::string, cad::CommandValue>> arguments)
{
    CommandRecord made(name);
    for (auto& [key, value] : arguments) {
        made.set(key, std::move(value));
    }
    return made;
}

/// The records of plate `i`: a 40 x 30 rectangle with a hole of diameter 10 in its middle, on a
/// 20-column grid, extruded 5 mm.
std::vector<CommandRecord> plateRecords(int i)
{
    const double x = (i % 20) * 50.0;
    const double y = (i / 20) * 40.0;
    const std::string sketch = "Sketch" + std::to_string(i + 1);
    return {record("create_sketch", {{"plane", std::string("XY")}}),
            record("add_rectangle",
                   {{"sketch", sketch}, {"x1", x}, {"y1", y}, {"x2", x + 40.0}, {"y2", y + 30.0}}),
            record("add_circle", {{"sketch", sketch}, {"cx", x + 20.0}, {"cy", y + 15.0}, {"radius", 5.0}}),
            record("extrude", {{"sketch", sketch}, {"distance", 5.0}})};
}

/// Runs plates [0, count) in one undo group; false when a command failed.
bool makePlates(CommandStack& stack, int count)
{
    CommandStack::GroupGuard group(stack);
    for (int i = 0; i < count; ++i) {
        for (const CommandRecord& each : plateRecords(i)) {
            if (!stack.run(each).ok) {
                return false;
            }
        }
    }
    return true;
}

/// A shown main window without MCP, fitted and drawn once.
std::unique_ptr<cad::ui::MainWindow> shownWindow(FrameCounter*& counter)
{
    auto window = std::make_unique<cad::ui::MainWindow>();
    window->resize(1280, 800);
    window->show();
    counter = new FrameCounter(*window->viewport());
    if (!QTest::qWaitForWindowExposed(window.get())) std::fprintf(stderr, "the window was not shown\n");
    waitForFrame(counter->frames, 0);
    return window;
}

// ---- Start-up -------------------------------------------------------------------------------

/// With KCAD_FIRST_FRAME_PNG set, saves there what the X server shows of `window` when its view
/// presents its first frame (the picture a user sees first), once per process.
void saveFirstFrame(cad::ui::MainWindow& window, const FrameCounter& counter)
{
    static bool saved = false;
    const QString path = qEnvironmentVariable("KCAD_FIRST_FRAME_PNG");
    if (saved || path.isEmpty()) return;
    saved = true;
    QObject::connect(window.viewport(), &QOpenGLWidget::frameSwapped, &window, [&window, &counter, path] {
        if (counter.frames == 1) window.screen()->grabWindow(window.winId()).save(path, "PNG");
    });
}

void BM_StartupToFirstFrame(benchmark::State& state)
{
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        {
            const cad::CommandRegistry registry = cad::registerCoreCommands();
        }
        const double registryMs = msSince(clock);

        attachClock = &clock;
        attachedAtMs = -1.0;
        const double windowStart = msSince(clock);
        auto window = std::make_unique<cad::ui::MainWindow>();
        const double windowMs = msSince(clock) - windowStart;
        FrameCounter counter(*window->viewport());
        saveFirstFrame(*window, counter);
        const double showStart = msSince(clock);
        window->resize(1280, 800);
        window->show();
        if (!waitForFrame(counter.frames, 0)) {
            state.SkipWithError("no frame was presented");
            break;
        }
        const double firstFrameAt = msSince(clock);
        attachClock = nullptr;
        const double glMs = attachedAtMs > showStart ? attachedAtMs - showStart : 0.0;
        const double paintMs = firstFrameAt - showStart - glMs;
        state.SetIterationTime((registryMs + firstFrameAt - windowStart) / 1e3);
        state.counters["registry_ms"] = registryMs;
        state.counters["window_ms"] = windowMs;
        state.counters["gl_ms"] = glMs;
        state.counters["paint_ms"] = paintMs;
        state.counters["window_to_frame_ms"] = firstFrameAt - windowStart;
        window.reset();
        QApplication::processEvents();
    }
}
// The first iteration is the cold one (drivers, fonts, shaders); the later ones are warm.
BENCHMARK(BM_StartupToFirstFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The program named by the environment variable `variable`, else `fallback`; empty when that
/// is no file.
QString programNamed(const char* variable, const char* fallback)
{
    const QString program =
        QString::fromLocal8Bit(std::getenv(variable) != nullptr ? std::getenv(variable) : fallback);
    return QFile::exists(program) ? program : QString();
}

/// Starts `program` with fresh folders in `folder`, logging to "log.txt" there, and serving MCP
/// on the socket "s" there when `mcp` is set.
void startProgram(QProcess& process, const QString& program, const QTemporaryDir& folder, bool mcp)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("KESTRAVACAD_LOG", folder.filePath("log.txt"));
    if (mcp) {
        environment.remove("KESTRAVACAD_MCP");
        environment.insert("KESTRAVACAD_MCP_PIPE", folder.filePath("s"));
    } else {
        environment.insert("KESTRAVACAD_MCP", "0");
    }
    environment.insert("KESTRAVACAD_DATA_DIR", folder.filePath("data"));
    environment.insert("XDG_CONFIG_HOME", folder.filePath("config"));
    environment.insert("XDG_DATA_HOME", folder.filePath("share"));
    process.setProcessEnvironment(environment);
    // Nothing waits on pipes the benchmark would have to read.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.start(program, {});
}

/// The time of the log line "hh:mm:ss.zzz ..." on the day of `started`.
QDateTime lineTime(const QDateTime& started, const QByteArray& line)
{
    const QTime time = QTime::fromString(QString::fromLatin1(line.left(12)), "hh:mm:ss.zzz");
    return QDateTime(started.date(), time);
}

/// Starts `program` (serving MCP when `mcp` is set) and answers the milliseconds from its start
/// to its first presented frame, read from its log file (times "hh:mm:ss.zzz"): the line with
/// "first frame", which the program's view and the bare window write when their first frame is
/// swapped; for a build before that line, its last line of the view's first paint. Negative
/// when no frame was logged within 30 s.
double startToFirstFrameMs(const QString& program, bool mcp = false)
{
    QTemporaryDir folder;
    const QString log = folder.filePath("log.txt");
    QProcess process;
    const QDateTime started = QDateTime::currentDateTime();
    startProgram(process, program, folder, mcp);
    QDateTime framed;
    QElapsedTimer sincePainted;
    (void)QTest::qWaitFor(
        [&] {
            QFile file(log);
            if (!file.open(QIODevice::ReadOnly)) return false;
            for (const QByteArray& line : file.readAll().split('\n')) {
                if (line.contains("first frame")) {
                    framed = lineTime(started, line);
                    return true;
                }
                if (line.contains("ResolutionRatio") && !sincePainted.isValid()) {
                    framed = lineTime(started, line);
                    sincePainted.start();
                }
            }
            return sincePainted.isValid() && sincePainted.elapsed() > 2000;
        },
        30000);
    process.kill();
    process.waitForFinished();
    return framed.isValid() ? static_cast<double>(started.msecsTo(framed)) : -1.0;
}

/// The real program named by the environment variable `variable` (else `fallback`), from its
/// start to its first frame. The baseline is another build of the program, such as the one
/// before a change.
void BM_ProgramStartToFirstFrame(benchmark::State& state, const char* variable, const char* fallback)
{
    const QString program = programNamed(variable, fallback);
    if (program.isEmpty()) {
        state.SkipWithError(("set " + std::string(variable) + " to a kestravacad program").c_str());
        return;
    }
    for (auto _ : state) {
        const double ms = startToFirstFrameMs(program);
        if (ms < 0.0) {
            state.SkipWithError("the program logged no frame");
            break;
        }
        state.SetIterationTime(ms / 1e3);
        state.counters["start_to_frame_ms"] = ms;
    }
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0.0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2.0;
}

/// A program and its baseline, each named by an environment variable or else a fallback path.
struct ProgramPair {
    const char* variable;
    const char* fallback;
    const char* baselineVariable;
    const char* baselineFallback;
};

/// The program and its baseline started in turn (which goes first alternates), so that a busy
/// machine slows both alike: the medians of both and their ratio, the program over its baseline.
/// `mcp` makes the desktop program serve MCP as a user starts it; the bare windows ignore it.
void startInTurn(benchmark::State& state, const ProgramPair& pair, bool mcp)
{
    const QString program = programNamed(pair.variable, pair.fallback);
    const QString baseline = programNamed(pair.baselineVariable, pair.baselineFallback);
    if (program.isEmpty() || baseline.isEmpty()) {
        const std::string names = std::string(pair.variable) + " and " + pair.baselineVariable;
        state.SkipWithError(("set " + names + " to the programs").c_str());
        return;
    }
    std::vector<double> these;
    std::vector<double> baselines;
    for (auto _ : state) {
        const bool baselineFirst = these.size() % 2 == 0;
        const double first = startToFirstFrameMs(baselineFirst ? baseline : program, mcp);
        const double second = startToFirstFrameMs(baselineFirst ? program : baseline, mcp);
        if (first < 0.0 || second < 0.0) {
            state.SkipWithError("a program logged no frame");
            break;
        }
        these.push_back(baselineFirst ? second : first);
        baselines.push_back(baselineFirst ? first : second);
        state.SetIterationTime(these.back() / 1e3);
    }
    state.counters["this_ms"] = median(these);
    state.counters["baseline_ms"] = median(baselines);
    state.counters["ratio"] = median(baselines) > 0.0 ? median(these) / median(baselines) : 0.0;
}

/// This build in turn with a baseline named by the environment variable `variable`, else
/// `fallback`: another build of the program; the bare Qt window with one OpenGL widget, beside
/// which the program as a user starts it (serving MCP) should appear in at most 1.3 times the
/// time; the bare window in which the kernel's view draws the empty view's first picture, the
/// floor that the kernel's viewer sets; or that view with the kernel's modelling algorithms loaded
/// as the program loads them, the floor of a solid modeller on this kernel.
void BM_ProgramStartToFirstFrame_InTurn(benchmark::State& state, const char* variable, const char* fallback,
                                        bool mcp)
{
    startInTurn(state, {"KCAD_PROGRAM", "build/app/kestravacad", variable, fallback}, mcp);
}
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame_InTurn, BareWindow, "KCAD_BARE_PROGRAM",
                  "build/bench/bare_gl_window", true)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame_InTurn, BareKernelView, "KCAD_BARE_KERNEL_PROGRAM",
                  "build/bench/bare_kernel_view", true)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame_InTurn, BareModellingView, "KCAD_BARE_MODELLING_PROGRAM",
                  "build/bench/bare_modelling_view", true)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame_InTurn, Baseline, "KCAD_BASELINE_PROGRAM", "", false)
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The kernel's view in a bare window in turn with the bare window alone: what the mandated
/// viewer adds to a start before any of the program's own work.
void BM_BareKernelViewStartToFirstFrame_InTurn(benchmark::State& state)
{
    startInTurn(state,
                {"KCAD_BARE_KERNEL_PROGRAM", "build/bench/bare_kernel_view", "KCAD_BARE_PROGRAM",
                 "build/bench/bare_gl_window"},
                false);
}
BENCHMARK(BM_BareKernelViewStartToFirstFrame_InTurn)
    ->Name("BM_BareKernelViewStartToFirstFrame_InTurn/BareWindow")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// The kernel's view with the modelling algorithms loaded, in turn with the bare window alone: what
/// the kernel adds to a start before any of the program's own work.
void BM_BareModellingViewStartToFirstFrame_InTurn(benchmark::State& state)
{
    startInTurn(state,
                {"KCAD_BARE_MODELLING_PROGRAM", "build/bench/bare_modelling_view", "KCAD_BARE_PROGRAM",
                 "build/bench/bare_gl_window"},
                false);
}
BENCHMARK(BM_BareModellingViewStartToFirstFrame_InTurn)
    ->Name("BM_BareModellingViewStartToFirstFrame_InTurn/BareWindow")
    ->Iterations(10)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame, this_build, "KCAD_PROGRAM", "build/app/kestravacad")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramStartToFirstFrame, Baseline, "KCAD_BASELINE_PROGRAM", "")
    ->Iterations(5)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- 200 plates ---------------------------------------------------------------------------

constexpr int kPlates = 200;

void BM_PlatesInOneGroupToFrame(benchmark::State& state)
{
    FrameCounter* counter = nullptr;
    auto window = shownWindow(counter);
    for (auto _ : state) {
        window->newDocument();
        QApplication::processEvents();
        const int before = counter->frames;
        QElapsedTimer clock;
        clock.start();
        if (!makePlates(window->commandStack(), kPlates)) {
            state.SkipWithError("a plate command failed");
            break;
        }
        const double commandsMs = msSince(clock);
        window->viewport()->fitAll();
        if (!waitForFrame(counter->frames, before)) {
            state.SkipWithError("no frame was presented");
            break;
        }
        const double totalMs = msSince(clock);
        state.SetIterationTime(totalMs / 1e3);
        state.counters["commands_ms"] = commandsMs;
        state.counters["frame_ms"] = totalMs - commandsMs;
        int bodies = 0;
        for (const auto& object : window->document().objects()) {
            bodies += dynamic_cast<const cad::GeometryObject*>(object.get()) != nullptr ? 1 : 0;
        }
        state.counters["bodies"] = bodies;
        state.counters["undo_steps"] = static_cast<double>(window->commandStack().undoSteps().size());
    }
    window.reset();
    delete counter;
}
BENCHMARK(BM_PlatesInOneGroupToFrame)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same commands on a document without a window: what the core alone costs.
void BM_PlatesInOneGroup_CoreOnly(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    for (auto _ : state) {
        cad::Document document;
        CommandStack stack(document, registry);
        QElapsedTimer clock;
        clock.start();
        if (!makePlates(stack, kPlates)) {
            state.SkipWithError("a plate command failed");
            break;
        }
        state.SetIterationTime(msSince(clock) / 1e3);
    }
}
BENCHMARK(BM_PlatesInOneGroup_CoreOnly)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

/// Baseline of the display: the plates' finished shapes shown as plain AIS_ColoredShape objects
/// in a bare view, to the frame that shows them; with `sameMesh` meshed as finely as the
/// presenter meshes bodies, else with the kernel's default meshing.
void plainDisplay(benchmark::State& state, bool sameMesh)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::Document document;
    CommandStack stack(document, registry);
    makePlates(stack, kPlates);
    std::vector<TopoDS_Shape> shapes;
    for (const auto& object : document.objects()) {
        if (const auto* body = dynamic_cast<const cad::GeometryObject*>(object.get())) {
            shapes.push_back(body->shape().shape);
        }
    }
    cad::rendering::Viewport view;
    view.resize(1280, 800);
    view.show();
    FrameCounter counter(view);
    if (!QTest::qWaitForWindowExposed(&view)) std::fprintf(stderr, "the view was not shown\n");
    waitForFrame(counter.frames, 0);
    for (auto _ : state) {
        view.context()->RemoveAll(Standard_False);
        QApplication::processEvents();
        const int before = counter.frames;
        QElapsedTimer clock;
        clock.start();
        for (const TopoDS_Shape& shape : shapes) {
            // A copy, so that no mesh of an earlier iteration is reused.
            const TopoDS_Shape fresh = BRepBuilderAPI_Copy(shape, Standard_True, Standard_False).Shape();
            Handle(AIS_ColoredShape) shown = new AIS_ColoredShape(fresh);
            if (sameMesh) {
                cad::ui::setMeshQuality(shown, fresh);
            }
            view.context()->Display(shown, 1, 4, Standard_False);
        }
        view.fitAll();
        if (!waitForFrame(counter.frames, before)) {
            state.SkipWithError("no frame was presented");
            break;
        }
        state.SetIterationTime(msSince(clock) / 1e3);
        state.counters["bodies"] = static_cast<double>(shapes.size());
    }
}

void BM_PlatesPlainDisplay_Baseline(benchmark::State& state)
{
    plainDisplay(state, false);
}
BENCHMARK(BM_PlatesPlainDisplay_Baseline)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PlatesPlainDisplaySameMesh_Baseline(benchmark::State& state)
{
    plainDisplay(state, true);
}
BENCHMARK(BM_PlatesPlainDisplaySameMesh_Baseline)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

// ---- One dimension edited -----------------------------------------------------------------

/// Counts what the document tells its observers, by kind.
class ChangeCounter : public cad::DocumentObserver {
public:
    void objectAdded(const cad::DocumentObject&) override {}
    void objectRemoved(const cad::DocumentObject&) override {}
    void objectChanged(const cad::DocumentObject& object) override
    {
        if (dynamic_cast<const cad::SketchObject*>(&object) != nullptr) {
            ++sketches;
        } else if (dynamic_cast<const cad::GeometryObject*>(&object) != nullptr) {
            ++bodies;
        }
    }
    void settingsChanged() override {}
    int bodies = 0;
    int sketches = 0;
};

constexpr int kEditPlates = 50;

/// How a dimension-edit iteration runs.
enum class EditMode { Edit, EditAndRebuildAll, RedrawOnly };

void dimensionEdit(benchmark::State& state, EditMode mode)
{
    FrameCounter* counter = nullptr;
    auto window = shownWindow(counter);
    makePlates(window->commandStack(), kEditPlates);
    window->commandStack().run(record("add_constraint", {{"sketch", std::string("Sketch1")},
                                                         {"type", std::string("diameter")},
                                                         {"a", std::string("Circle1")},
                                                         {"value", 10.0}}));
    window->viewport()->fitAll();
    QApplication::processEvents();
    ChangeCounter changes;
    window->document().addObserver(&changes);
    double diameter = 10.0;
    for (auto _ : state) {
        diameter = diameter == 10.0 ? 12.0 : 10.0;
        changes.bodies = changes.sketches = 0;
        QApplication::processEvents();
        const int before = counter->frames;
        QElapsedTimer clock;
        clock.start();
        if (mode != EditMode::RedrawOnly) {
            const cad::CommandResult edited = window->commandStack().run(
                record("edit_constraint", {{"sketch", std::string("Sketch1")},
                                           {"constraint", std::string("Diameter1")},
                                           {"value", diameter}}));
            if (!edited.ok) {
                state.SkipWithError(edited.message.c_str());
                break;
            }
        }
        if (mode == EditMode::EditAndRebuildAll) {
            // The old way: every object rebuilt and every presentation told.
            window->document().recomputeAll();
            for (const auto& object : window->document().objects()) {
                window->document().notifyObservers(*object);
            }
        }
        window->viewport()->requestRedraw();
        if (!waitForFrame(counter->frames, before)) {
            state.SkipWithError("no frame was presented");
            break;
        }
        state.SetIterationTime(msSince(clock) / 1e3);
        state.counters["bodies_told"] = changes.bodies;
        state.counters["sketches_told"] = changes.sketches;
    }
    window->document().removeObserver(&changes);
    window.reset();
    delete counter;
}

void BM_DimensionEditToFrame(benchmark::State& state)
{
    dimensionEdit(state, EditMode::Edit);
}
BENCHMARK(BM_DimensionEditToFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_DimensionEditRebuildAll_Baseline(benchmark::State& state)
{
    dimensionEdit(state, EditMode::EditAndRebuildAll);
}
BENCHMARK(BM_DimensionEditRebuildAll_Baseline)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

/// What drawing the same scene again costs without any edit.
void BM_RedrawOnly_Baseline(benchmark::State& state)
{
    dimensionEdit(state, EditMode::RedrawOnly);
}
BENCHMARK(BM_RedrawOnly_Baseline)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

// ---- MCP requests in the window ---------------------------------------------------------------

using cad::bench::SocketClient;

/// The sketch the requests draw into: the one made after the plates.
const std::string kFreeSketch = "Sketch" + std::to_string(kEditPlates + 1);

std::string pointArguments(const std::string& sketch, int i)
{
    return R"({"sketch":")" + sketch + R"(","x":)" + std::to_string(i % 50) + R"(,"y":)" +
           std::to_string(i / 50) + "}";
}

constexpr int kMcpCalls = 200;

/// `kMcpCalls` add_point requests into `sketch`, each sent when the last is answered: the
/// milliseconds of each from sending to its reply; fewer when one failed.
std::vector<double> timedAddPoints(SocketClient& socket, const std::string& sketch)
{
    std::vector<double> times;
    for (int i = 0; socket.connected() && i < kMcpCalls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (socket.call("add_point", pointArguments(sketch, i)).find("Added") == std::string::npos) break;
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    return times;
}

/// The median request as the iteration's time, with the median, 90th percentile and slowest.
void reportTimes(benchmark::State& state, std::vector<double> times)
{
    std::sort(times.begin(), times.end());
    state.SetIterationTime(times[times.size() / 2] / 1e3);
    state.counters["median_ms"] = times[times.size() / 2];
    state.counters["p90_ms"] = times[times.size() * 9 / 10];
    state.counters["max_ms"] = times.back();
}

/// A shown window serving MCP on a socket in `folder`, with an empty sketch among 50 plates.
std::unique_ptr<cad::ui::MainWindow> servingWindow(const QTemporaryDir& folder, FrameCounter*& counter)
{
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    qunsetenv("KESTRAVACAD_MCP");
    auto window = shownWindow(counter);
    qputenv("KESTRAVACAD_MCP", "0");
    makePlates(window->commandStack(), kEditPlates);
    window->commandStack().run(record("create_sketch", {{"plane", std::string("XY")}}));
    window->viewport()->fitAll();
    QApplication::processEvents();
    return window;
}

/// add_point after add_point from a client that sends each request as soon as the last is
/// answered; the time is the median of one request to its reply.
void BM_McpAddPointInWindow(benchmark::State& state)
{
    QTemporaryDir folder;
    FrameCounter* counter = nullptr;
    auto window = servingWindow(folder, counter);
    const std::string path = folder.filePath("s").toStdString();
    for (auto _ : state) {
        std::vector<double> times;
        // An event loop of its own: QTest::qWaitFor sleeps between its turns.
        QEventLoop loop;
        const int framesBefore = counter->frames;
        std::thread client([&] {
            SocketClient socket(path);
            times = timedAddPoints(socket, kFreeSketch);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        if (times.size() != static_cast<std::size_t>(kMcpCalls)) {
            state.SkipWithError("an add_point request failed");
            break;
        }
        reportTimes(state, times);
        state.counters["frames"] = counter->frames - framesBefore;
    }
    window.reset();
    delete counter;
}
BENCHMARK(BM_McpAddPointInWindow)->Iterations(2)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The same requests answered by the window's own handler on the GUI thread: no socket, no
/// thread hand-over, no frame.
void BM_McpAddPointHandlerOnly_Baseline(benchmark::State& state)
{
    QTemporaryDir folder;
    FrameCounter* counter = nullptr;
    auto window = servingWindow(folder, counter);
    cad::mcp::RequestHandler& handler = window->mcpBridge()->handler();
    int i = 0;
    for (auto _ : state) {
        const std::string line =
            R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_point",)"
            R"("arguments":)" +
            pointArguments(kFreeSketch, i++) + "}}";
        QElapsedTimer clock;
        clock.start();
        const std::string reply = handler.handleLine(cad::mcp::Line{line, false});
        state.SetIterationTime(msSince(clock) / 1e3);
        if (reply.find("Added") == std::string::npos) {
            state.SkipWithError("add_point failed");
            break;
        }
    }
    window.reset();
    delete counter;
}
BENCHMARK(BM_McpAddPointHandlerOnly_Baseline)
    ->Iterations(400)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

/// One add_point from a client, from its sending to the frame that shows the point; compare with
/// BM_RedrawOnly_Baseline.
void BM_McpAddPointToFrame(benchmark::State& state)
{
    QTemporaryDir folder;
    FrameCounter* counter = nullptr;
    auto window = servingWindow(folder, counter);
    SocketClient socket(folder.filePath("s").toStdString());
    int i = 0;
    for (auto _ : state) {
        QTest::qWait(300);  // nothing held over from the last request
        const int before = counter->frames;
        QElapsedTimer clock;
        clock.start();
        std::string reply;
        std::thread client([&] { reply = socket.call("add_point", pointArguments(kFreeSketch, i++)); });
        const bool framed = waitForFrame(counter->frames, before);
        client.join();
        if (!framed || reply.find("Added") == std::string::npos) {
            state.SkipWithError("no frame, or add_point failed");
            break;
        }
        state.SetIterationTime(msSince(clock) / 1e3);
    }
    window.reset();
    delete counter;
}
BENCHMARK(BM_McpAddPointToFrame)->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

/// The real program named by `variable` (else `fallback`) serving MCP: add_point after add_point
/// into a new sketch from a client on its socket, the median of one request to its reply. The
/// baseline is another build of the program, such as the one before a change.
void BM_ProgramMcpAddPoint(benchmark::State& state, const char* variable, const char* fallback)
{
    const QString program = programNamed(variable, fallback);
    if (program.isEmpty()) {
        state.SkipWithError(("set " + std::string(variable) + " to a kestravacad program").c_str());
        return;
    }
    for (auto _ : state) {
        QTemporaryDir folder;
        QProcess process;
        startProgram(process, program, folder, true);
        std::vector<double> times;
        if (QTest::qWaitFor([&] { return QFile::exists(folder.filePath("s")); }, 30000)) {
            SocketClient socket(folder.filePath("s").toStdString());
            socket.call("create_sketch", R"({"plane":"XY"})");
            times = timedAddPoints(socket, "Sketch1");
        }
        process.kill();
        process.waitForFinished();
        if (times.size() != static_cast<std::size_t>(kMcpCalls)) {
            state.SkipWithError("the program did not answer every add_point");
            break;
        }
        reportTimes(state, times);
    }
}
BENCHMARK_CAPTURE(BM_ProgramMcpAddPoint, this_build, "KCAD_PROGRAM", "build/app/kestravacad")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_ProgramMcpAddPoint, Baseline, "KCAD_BASELINE_PROGRAM", "")
    ->Iterations(2)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    if (!cad::bench::prepareDisplay("bench_desktop")) {
        return 2;
    }
    qputenv("KESTRAVACAD_MCP", "0");
    QElapsedTimer applicationClock;
    applicationClock.start();
    QApplication app(argc, argv);
    QApplication::setOrganizationName("KestravaCAD");
    QApplication::setApplicationName("KestravaCAD-bench");
    cad::ui::applyTheme(app);
    std::fprintf(stderr, "application object and theme: %.1f ms\n", msSince(applicationClock));
    previousHandler = qInstallMessageHandler(timingHandler);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    qInstallMessageHandler(previousHandler);
    return 0;
}
