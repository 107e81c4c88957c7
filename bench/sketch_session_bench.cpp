// The sketch session in a shown window over a sketch of 10,000 entities (lines, arcs and circles)
// seen whole:
// - a hover with the Line tool (the snap under the cursor, the preview and the status) and with
//   Select (the entity under the cursor and its highlight), 500 moves each, beside one pass that
//   projects the same points with the view's camera (Viewport::projectToWidget of every named
//   point and of every curve's foot under the cursor) at each position; aims: a move's p95 at
//   most 8 ms and at most 3 times the pass;
// - a line finished by a click, with its automatic constraints and the frame that shows it,
//   beside a bare redraw of the same view; aim: at most 1.3 times;
// - starting the session on one of 50 sketches among 500 bodies (presentations, grid, framing);
//   aim: under 300 ms.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_sketch_session
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>

#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_session.h"
#include "bench/shell_bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/sketch_object.h"
#include "core/project/project_archive.h"
#include "core/sketch/named_points.h"
#include "core/sketch/sketch_plane.h"

namespace {

using cad::CommandRecord;
using cad::ui::SketchSession;
using cad::ui::SketchTool;
using Clock = std::chrono::steady_clock;

constexpr int kPositions = 500;
constexpr int kCells = 100;  // 100 x 100 cells, one entity each

void run(cad::ui::MainWindow& window, const CommandRecord& record)
{
    const cad::CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

double millisecondsSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double percentile(std::vector<double> times, double share)
{
    if (times.empty()) return 0.0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1,
                          static_cast<std::size_t>(share * static_cast<double>(times.size())))];
}

/// Sketch "Big" on XY: a 100 x 100 grid of 10 mm cells, each holding a line, an arc or a circle;
/// made on a document of its own (no view draws each step) and saved to `file`.
void saveBigSketch(const std::filesystem::path& file)
{
    cad::Document document;
    cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::CommandStack stack(document, registry);
    const auto add = [&](const CommandRecord& record) {
        const cad::CommandResult result = stack.run(record);
        if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
    };
    add(CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("Big")));
    const std::string sketch = "Big";
    for (int i = 0; i < kCells; ++i) {
        for (int j = 0; j < kCells; ++j) {
            const double x = 10.0 * i;
            const double y = 10.0 * j;
            switch ((i + j) % 3) {
                case 0:
                    add(CommandRecord("add_line")
                            .set("sketch", sketch)
                            .set("x1", x + 1.0)
                            .set("y1", y + 1.0)
                            .set("x2", x + 8.0)
                            .set("y2", y + 6.0));
                    break;
                case 1:
                    add(CommandRecord("add_arc")
                            .set("sketch", sketch)
                            .set("cx", x + 5.0)
                            .set("cy", y + 5.0)
                            .set("radius", 3.5)
                            .set("start_angle", 20.0)
                            .set("sweep_angle", 200.0));
                    break;
                default:
                    add(CommandRecord("add_circle")
                            .set("sketch", sketch)
                            .set("cx", x + 5.0)
                            .set("cy", y + 5.0)
                            .set("radius", 2.5));
                    break;
            }
        }
    }
    if (!cad::saveProject(document, file, "bench").ok()) std::fprintf(stderr, "the project was not saved\n");
}

/// The window with the big sketch opened from its project and being edited, seen whole.
std::unique_ptr<cad::ui::MainWindow> bigSketchWindow()
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "bench_sketch_session_big.ksd";
        saveBigSketch(path);
        return path;
    }();
    auto window = cad::bench::shownWindow();
    const QString message = window->openDocument(QString::fromStdString(file.string()));
    if (!message.isEmpty()) std::fprintf(stderr, "open: %s\n", message.toStdString().c_str());
    window->editSketch("Big");
    // The turn to the plane is animated: wait until it has ended.
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        window->viewport()->grabFramebuffer();
    }
    return window;
}

std::vector<QPointF> raster(const cad::rendering::Viewport& view)
{
    std::vector<QPointF> positions;
    const int columns = 25;
    const int rows = kPositions / columns;
    for (int i = 0; i < kPositions; ++i) {
        const double u = (i % columns + 0.37) / columns;
        const double v = (i / columns + 0.61) / rows;
        positions.emplace_back(view.width() * (0.05 + 0.9 * u), view.height() * (0.05 + 0.9 * v));
    }
    return positions;
}

/// One pass of the view's camera over what a move looks at: every named point, and the foot of
/// the cursor on every line, circle and arc.
double projectionPass(const cad::ui::MainWindow& window, const cad::SketchObject& sketch,
                      const QPointF& cursor)
{
    const Clock::time_point start = Clock::now();
    const cad::rendering::Viewport& view = *window.viewport();
    const gp_Ax3& plane = sketch.frame();
    double sink = 0.0;
    for (const cad::sketch::Entity& entity : sketch.entities()) {
        for (const cad::sketch::NamedPoint& point : cad::sketch::namedPoints(entity)) {
            sink += view.projectToWidget(cad::sketch::toWorld(plane, point.position)).x();
        }
        sink += view.projectToWidget(cad::sketch::toWorld(plane, gp_Pnt2d(cursor.x(), cursor.y()))).y();
    }
    benchmark::DoNotOptimize(sink);
    return millisecondsSince(start);
}

void hover(benchmark::State& state, SketchTool tool)
{
    auto window = bigSketchWindow();
    SketchSession& session = *window->sketchSession();
    session.setTool(tool);
    const cad::SketchObject* sketch = session.activeSketch();
    const std::vector<QPointF> positions = raster(*window->viewport());
    std::vector<double> moves;
    std::vector<double> passes;
    int caught = 0;
    for (auto _ : state) {
        for (const QPointF& position : positions) {
            const Clock::time_point start = Clock::now();
            session.mouseMove(position, Qt::NoModifier);
            moves.push_back(millisecondsSince(start));
            if (tool == SketchTool::Select ? !session.selectedEntity().empty() || session.entityAt(position)
                                           : session.cursorSnap() && session.cursorSnap()->snapped) {
                ++caught;
            }
            passes.push_back(projectionPass(*window, *sketch, position));
        }
    }
    state.counters["entities"] = static_cast<double>(sketch->entities().size());
    state.counters["median_ms"] = percentile(moves, 0.5);
    state.counters["p95_ms"] = percentile(moves, 0.95);
    state.counters["pass_median_ms"] = percentile(passes, 0.5);
    state.counters["p95_over_pass"] = percentile(moves, 0.95) / std::max(percentile(passes, 0.5), 1e-9);
    state.counters["caught"] = caught;
    if (caught == 0) state.SkipWithError("the cursor caught nothing");
}

void BM_HoverLineTool10000Entities(benchmark::State& state)
{
    hover(state, SketchTool::Line);
}
BENCHMARK(BM_HoverLineTool10000Entities)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_HoverSelect10000Entities(benchmark::State& state)
{
    hover(state, SketchTool::Select);
}
BENCHMARK(BM_HoverSelect10000Entities)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LineFinishedToItsFrame(benchmark::State& state)
{
    auto window = bigSketchWindow();
    SketchSession& session = *window->sketchSession();
    cad::rendering::Viewport& view = *window->viewport();
    session.setTool(SketchTool::Line);
    std::vector<double> finishes;
    std::vector<double> redraws;
    int drawn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 20; ++k) {
            // From one cell's entity to another's three cells on: both ends catch points of the
            // sketch and are tied to them.
            const gp_Pnt2d from(10.0 * (10 + k * 3) + 5.0, 10.0 * (40 + k) + 5.0);
            const gp_Pnt2d to(from.X() + 30.0, from.Y() + 20.0);
            const QPointF a = view.projectToWidget(gp_Pnt(from.X(), from.Y(), 0.0));
            const QPointF b = view.projectToWidget(gp_Pnt(to.X(), to.Y(), 0.0));
            session.cancelStep();
            session.mousePress(a, Qt::NoModifier);
            const std::size_t before = session.activeSketch()->entities().size();
            Clock::time_point start = Clock::now();
            session.mousePress(b, Qt::NoModifier);
            QApplication::processEvents();
            view.grabFramebuffer();
            finishes.push_back(millisecondsSince(start));
            if (session.activeSketch()->entities().size() == before + 1) ++drawn;
            start = Clock::now();
            view.requestRedraw();
            view.grabFramebuffer();
            redraws.push_back(millisecondsSince(start));
        }
    }
    state.counters["finish_median_ms"] = percentile(finishes, 0.5);
    state.counters["redraw_median_ms"] = percentile(redraws, 0.5);
    state.counters["ratio"] = percentile(finishes, 0.5) / std::max(percentile(redraws, 0.5), 1e-9);
    state.counters["lines"] = drawn;
    if (drawn == 0) state.SkipWithError("no line was drawn");
}
BENCHMARK(BM_LineFinishedToItsFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StartAmong500Bodies50Sketches(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::add500Boxes(*window);
    for (int s = 0; s < 50; ++s) {
        const std::string name = "S" + std::to_string(s);
        run(*window, CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", name));
        for (int k = 0; k < 20; ++k) {
            run(*window, CommandRecord("add_circle")
                             .set("sketch", name)
                             .set("cx", 30.0 * k)
                             .set("cy", 20.0 * s)
                             .set("radius", 4.0));
        }
    }
    SketchSession& session = *window->sketchSession();
    std::vector<double> starts;
    for (auto _ : state) {
        for (int s = 0; s < 10; ++s) {
            const Clock::time_point start = Clock::now();
            session.start("S" + std::to_string(s * 5));
            starts.push_back(millisecondsSince(start));
            session.stop();
        }
    }
    state.counters["start_median_ms"] = percentile(starts, 0.5);
    state.counters["start_worst_ms"] = percentile(starts, 1.0);
}
BENCHMARK(BM_StartAmong500Bodies50Sketches)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_sketch_session");
}
