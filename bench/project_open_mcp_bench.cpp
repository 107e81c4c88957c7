// Opening a project as an MCP client does: open_project of one body of 100 features (a plate with
// cuts and bosses, its built result kept in the file as a save keeps it) over the window's socket,
// from the request to its reply, beside loadProject of the same file in the same process, in turn;
// the aim is at most 150 ms. A request the client sends right after the reply waits for what the
// window still does for the open (the view): the time from the open's request to that next reply is
// counted apart. The view's first frame after the reply is counted apart too, and waited for before
// the next turn, so that no turn's request waits behind the last turn's drawing. Beside it, in
// alternate turns, the plate of a long history: a 400 mm plate cut through 99 times, whose open
// reads a name memory per cut of every face cut so far ("cut_plate_" counters).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_project_open_mcp
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QEventLoop>
#include <QOpenGLWidget>
#include <QTemporaryDir>

#include "app/rendering/viewport.h"
#include "bench/bench_support.h"
#include "bench/mcp_socket_client.h"
#include "bench/shell_bench_support.h"
#include "core/project/project_archive.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using cad::bench::mustRun;
using cad::bench::percentile;
using cad::bench::record;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

/// Sketch1 on XY holding a square of `side` mm from the origin, extruded 10 mm into Body1.
void startPlate(cad::CommandStack& stack, double side)
{
    mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
    mustRun(
        stack,
        record("add_rectangle",
               {{"sketch", std::string("Sketch1")}, {"x1", 0.0}, {"y1", 0.0}, {"x2", side}, {"y2", side}}));
    mustRun(stack, record("extrude", {{"sketch", std::string("Sketch1")}, {"distance", 10.0}}));
}

/// `sketch` on XY holding an 8 x 6 mm rectangle centred on (x, y), cut through Body1.
void cutSlot(cad::CommandStack& stack, const std::string& sketch, double x, double y)
{
    mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
    mustRun(stack, record("add_rectangle",
                          {{"sketch", sketch}, {"x1", x - 4}, {"y1", y - 3}, {"x2", x + 4}, {"y2", y + 3}}));
    mustRun(stack, record("extrude", {{"sketch", sketch},
                                      {"distance", 30.0},
                                      {"extent", std::string("symmetric")},
                                      {"operation", std::string("cut")},
                                      {"target", std::string("Body1")}}));
}

/// Saves one body of 100 features to `file`: a 200 mm plate, then through cuts and bosses joined
/// to it in turn on a grid, each from a sketch of its own. False when a step failed.
bool saveBodyOf100Features(const fs::path& file)
{
    cad::bench::CommandDocument made;
    auto& stack = made.stack;
    startPlate(stack, 200.0);
    for (int i = 1; i < 100; ++i) {
        const std::string sketch = "Sketch" + std::to_string(i + 1);
        const double x = 10.0 + 20.0 * (i % 10);
        const double y = 10.0 + 20.0 * (i / 10);
        if (i % 2 == 1) {
            cutSlot(stack, sketch, x, y);
        } else {
            mustRun(stack, record("create_sketch", {{"plane", std::string("XY")}}));
            mustRun(stack, record("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", 5.0}}));
            mustRun(stack, record("extrude", {{"sketch", sketch},
                                              {"distance", 20.0},
                                              {"operation", std::string("join")},
                                              {"target", std::string("Body1")}}));
        }
    }
    return saveProject(made.document, file, "bench").ok();
}

/// Saves a 400 x 400 mm plate cut through by 99 rectangles of 8 x 6 mm on a 20 mm grid, each
/// extruded from a sketch of its own, to `file`. False when a step failed.
bool saveCutPlate(const fs::path& file)
{
    cad::bench::CommandDocument made;
    auto& stack = made.stack;
    startPlate(stack, 400.0);
    for (int i = 1; i < 100; ++i) {
        const std::string sketch = "Sketch" + std::to_string(i + 1);
        const double x = 10.0 + 20.0 * (i % 20);
        const double y = 10.0 + 20.0 * (i / 20);
        cutSlot(stack, sketch, x, y);
    }
    return saveProject(made.document, file, "bench").ok();
}

constexpr int kTurns = 8;

/// What the turns of one file measured, in milliseconds.
struct Opens {
    std::vector<double> overMcp;
    std::vector<double> thenNext;
    std::vector<double> toFrame;
    std::vector<double> bare;
};

/// Notes each paint event the view receives: the view draws its picture anew in it.
class PaintSpy : public QObject {
public:
    explicit PaintSpy(bool& painted) : painted_(painted) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted_ = true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    bool& painted_;
};

void BM_OpenBodyOf100FeaturesOverMcp(benchmark::State& state)
{
    QTemporaryDir folder;
    const fs::path file = fs::path(folder.filePath("long.ksd").toStdString());
    const fs::path plateFile = fs::path(folder.filePath("cut-plate.ksd").toStdString());
    if (!saveBodyOf100Features(file) || !saveCutPlate(plateFile)) {
        state.SkipWithError("the project was not saved");
        return;
    }
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    qunsetenv("KESTRAVACAD_MCP");
    auto window = cad::bench::shownWindow();
    qputenv("KESTRAVACAD_MCP", "0");
    // A frame counts once the view has drawn it: the window also composes the view's last picture
    // again when only a widget over it changed.
    int frames = 0;
    bool drawn = false;
    PaintSpy paints(drawn);
    window->viewport()->installEventFilter(&paints);
    QObject::connect(window->viewport(), &QOpenGLWidget::frameSwapped, window.get(), [&frames, &drawn] {
        if (drawn) {
            drawn = false;
            ++frames;
        }
    });
    const std::string socket = folder.filePath("s").toStdString();

    // One open over the socket and one loadProject of `path`; false (and the benchmark skipped)
    // when either failed.
    const auto open = [&](const fs::path& path, Opens& opens) {
        const std::string arguments = R"({"path":")" + path.string() + R"("})";
        // The client waits in a thread of its own while the GUI thread answers.
        QEventLoop loop;
        std::string reply;
        double replyMs = 0.0;
        double nextMs = 0.0;
        const int framesBefore = frames;
        Clock::time_point sent;
        std::thread client([&] {
            cad::bench::SocketClient connection(socket);
            sent = Clock::now();
            reply = connection.call("open_project", arguments);
            replyMs = msSince(sent);
            // A client's next request waits for whatever the window still does for the open.
            connection.call("list_materials", "{}");
            nextMs = msSince(sent);
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        client.join();
        if (reply.find("Opened") == std::string::npos) {
            state.SkipWithError(("open_project failed: " + reply.substr(0, 200)).c_str());
            return false;
        }
        opens.overMcp.push_back(replyMs);
        opens.thenNext.push_back(nextMs);
        if (QTest::qWaitFor([&] { return frames > framesBefore; }, 20000))
            opens.toFrame.push_back(msSince(sent));

        const Clock::time_point start = Clock::now();
        const cad::Result<std::unique_ptr<cad::Document>> loaded = cad::loadProject(path);
        opens.bare.push_back(msSince(start));
        if (!loaded.ok()) {
            state.SkipWithError(loaded.error().c_str());
            return false;
        }
        return true;
    };

    Opens body;
    Opens plate;
    for (auto _ : state) {
        for (int turn = 0; turn < kTurns; ++turn) {
            if (!open(file, body) || !open(plateFile, plate)) return;
        }
    }
    const double overMcpMedian = percentile(body.overMcp, 0.5);
    const double bareMedian = percentile(body.bare, 0.5);
    state.counters["open_over_mcp_ms"] = overMcpMedian;
    state.counters["open_over_mcp_p90_ms"] = percentile(body.overMcp, 0.9);
    state.counters["aim_ms"] = 150.0;
    state.counters["open_then_next_request_ms"] = percentile(body.thenNext, 0.5);
    state.counters["to_first_frame_ms"] = percentile(body.toFrame, 0.5);
    state.counters["bare_load_ms"] = bareMedian;
    state.counters["ratio"] = overMcpMedian / bareMedian;
    state.counters["cut_plate_open_over_mcp_ms"] = percentile(plate.overMcp, 0.5);
    state.counters["cut_plate_open_over_mcp_p90_ms"] = percentile(plate.overMcp, 0.9);
    state.counters["cut_plate_open_then_next_request_ms"] = percentile(plate.thenNext, 0.5);
    state.counters["cut_plate_to_first_frame_ms"] = percentile(plate.toFrame, 0.5);
    state.counters["cut_plate_bare_load_ms"] = percentile(plate.bare, 0.5);
    double load[1] = {0.0};
    state.counters["load_1min"] = getloadavg(load, 1) == 1 ? load[0] : -1.0;
    window.reset();
}
BENCHMARK(BM_OpenBodyOf100FeaturesOverMcp)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_project_open_mcp");
}
