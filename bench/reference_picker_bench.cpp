// The reference picker under a moving cursor, each move being what the view calls on its tool (the
// pick under the cursor, the chain and the hover), over 500 cursor positions, beside the kernel's
// bare detection (AIS_InteractiveContext::MoveTo) at the same points in the same process:
// - a 200 x 200 x 10 mm plate with 400 holes of 4 mm on a 10 mm grid, picking faces, edges and
//   chains (half the positions on the rims of the holes and the plate);
// - a sketch of 2,000 lines and arcs (250 rounded slots), picking curves, points and regions;
// - a scan of 1,000,000 triangles, picking triangles.
// Reports the median and 95th percentile of a move (aims: 8 ms and 16 ms) and, for the sketch and
// the scan, the first move after activation on its own (regions and the ray index are built then).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_reference_picker
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include <AIS_InteractiveContext.hxx>

#include "app/forms/reference_picker.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "bench/shell_bench_support.h"
#include "core/commands/command_record.h"

namespace {

using cad::CommandRecord;
using cad::ui::ReferencePicker;
using Clock = std::chrono::steady_clock;

constexpr int kPositions = 500;

void run(cad::ui::MainWindow& window, const CommandRecord& record)
{
    const cad::CommandResult result = window.commandStack().run(record);
    if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
}

/// The window shown with the view turned to `orientation` and fitted.
void showScene(cad::ui::MainWindow& window, V3d_TypeOfOrientation orientation)
{
    window.viewport()->setStandardView(orientation);
    QApplication::processEvents();
    window.viewport()->grabFramebuffer();
}

/// Milliseconds each call of `step` took, one per position.
std::vector<double> timeEach(const std::vector<QPointF>& positions,
                             const std::function<void(const QPointF&)>& step)
{
    std::vector<double> times;
    times.reserve(positions.size());
    for (const QPointF& position : positions) {
        const Clock::time_point start = Clock::now();
        step(position);
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
    }
    return times;
}

double percentile(std::vector<double> times, double share)
{
    if (times.empty()) return 0.0;
    std::sort(times.begin(), times.end());
    return times[std::min(times.size() - 1,
                          static_cast<std::size_t>(share * static_cast<double>(times.size())))];
}

/// Activates a fresh picker with `filter`, times its first move on its own and then a move to
/// every position; then the kernel's bare detection at the same points with the same pick modes.
void measure(benchmark::State& state, cad::ui::MainWindow& window, const ReferencePicker::Filter& filter,
             const std::vector<QPointF>& positions)
{
    cad::rendering::Viewport& view = *window.viewport();
    std::vector<double> moves;
    std::vector<double> bare;
    std::vector<double> firsts;
    int hovered = 0;
    for (auto _ : state) {
        ReferencePicker picker(&window.document(), &view, window.presenter());
        QObject::connect(&picker, &ReferencePicker::hoverTextChanged, [&](const QString& text) {
            if (!text.isEmpty()) ++hovered;
        });
        picker.activate(filter);
        const std::vector<double> first =
            timeEach({positions.front()}, [&](const QPointF& p) { picker.mouseMove(p, Qt::NoModifier); });
        firsts.push_back(first.front());
        const std::vector<double> each =
            timeEach(positions, [&](const QPointF& p) { picker.mouseMove(p, Qt::NoModifier); });
        moves.insert(moves.end(), each.begin(), each.end());
        const cad::ui::PickModes modes = window.presenter()->pickModes();
        picker.deactivate();
        window.presenter()->setPickModes(modes);
        const double ratio = view.devicePixelRatioF();
        const std::vector<double> detections = timeEach(positions, [&](const QPointF& p) {
            view.context()->MoveTo(static_cast<int>(p.x() * ratio), static_cast<int>(p.y() * ratio),
                                   view.view(), Standard_False);
        });
        bare.insert(bare.end(), detections.begin(), detections.end());
        view.context()->ClearDetected(Standard_False);
    }
    state.counters["median_ms"] = percentile(moves, 0.5);
    state.counters["p95_ms"] = percentile(moves, 0.95);
    state.counters["first_ms"] = percentile(firsts, 0.5);
    state.counters["bare_median_ms"] = percentile(bare, 0.5);
    state.counters["bare_p95_ms"] = percentile(bare, 0.95);
    state.counters["median_ratio"] = percentile(moves, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
    state.counters["hovers"] = hovered;
    if (hovered == 0) state.SkipWithError("nothing was hovered");
}

ReferencePicker::Filter plateFilter()
{
    ReferencePicker::Filter filter;
    filter.faces = filter.edges = filter.chains = true;
    return filter;
}

ReferencePicker::Filter sketchFilter()
{
    ReferencePicker::Filter filter;
    filter.sketchCurves = filter.sketchPoints = filter.regions = true;
    return filter;
}

ReferencePicker::Filter scanFilter()
{
    ReferencePicker::Filter filter;
    filter.scanTriangles = true;
    return filter;
}

/// 500 points of a raster over the view's middle, then points on the given model points.
std::vector<QPointF> positionsOver(const cad::rendering::Viewport& view,
                                   const std::vector<gp_Pnt>& onGeometry)
{
    std::vector<QPointF> positions;
    const int raster = kPositions - static_cast<int>(onGeometry.size());
    const int columns = 25;
    const int rows = (raster + columns - 1) / columns;
    for (int i = 0; i < raster; ++i) {
        const double u = (i % columns + 0.5) / columns;
        const double v = (i / columns + 0.5) / rows;
        positions.emplace_back(view.width() * (0.1 + 0.8 * u), view.height() * (0.1 + 0.8 * v));
    }
    for (const gp_Pnt& p : onGeometry) positions.push_back(view.projectToWidget(p));
    return positions;
}

void BM_PlateOf400Holes(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    cad::bench::addPlateOf400Holes(*window);
    showScene(*window, V3d_XposYnegZpos);
    std::vector<gp_Pnt> rims;
    for (int k = 0; k < 200; ++k) {
        const double angle = 0.7 * k;
        rims.emplace_back(5.0 + 10.0 * (k % 20) + 2.0 * std::cos(angle),
                          5.0 + 10.0 * ((k * 7) % 20) + 2.0 * std::sin(angle), 10.0);
    }
    for (int k = 0; k < 50; ++k) rims.emplace_back(4.0 * k, 0.0, 10.0);
    measure(state, *window, plateFilter(), positionsOver(*window->viewport(), rims));
}
BENCHMARK(BM_PlateOf400Holes)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_SketchOf2000LinesAndArcs(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    run(*window,
        CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("Slots")));
    // A slot of 8 x 4 mm with corners of radius 1: four lines and four arcs.
    const auto line = [&](double x1, double y1, double x2, double y2) {
        run(*window, CommandRecord("add_line")
                         .set("sketch", std::string("Slots"))
                         .set("x1", x1)
                         .set("y1", y1)
                         .set("x2", x2)
                         .set("y2", y2));
    };
    const auto arc = [&](double cx, double cy, double start) {
        run(*window, CommandRecord("add_arc")
                         .set("sketch", std::string("Slots"))
                         .set("cx", cx)
                         .set("cy", cy)
                         .set("radius", 1.0)
                         .set("start_angle", start)
                         .set("sweep_angle", 90.0));
    };
    line(1, 0, 7, 0);
    arc(7, 1, 270);
    line(8, 1, 8, 3);
    arc(7, 3, 0);
    line(7, 4, 1, 4);
    arc(1, 3, 90);
    line(0, 3, 0, 1);
    arc(1, 1, 180);
    run(*window, CommandRecord("sketch_pattern_rectangular")
                     .set("sketch", std::string("Slots"))
                     .set("entities", std::string("Line1; Line2; Line3; Line4; Arc1; Arc2; Arc3; Arc4"))
                     .set("count", 25.0)
                     .set("spacing", 12.0)
                     .set("count2", 10.0)
                     .set("spacing2", 8.0)
                     .set("angle2", 90.0));
    showScene(*window, V3d_Zpos);
    std::vector<gp_Pnt> onCurves;
    for (int k = 0; k < 250; ++k)
        onCurves.emplace_back(12.0 * (k % 25) + 4.0, 8.0 * (k % 10) + (k % 2 ? 4.0 : 0.0), 0.0);
    measure(state, *window, sketchFilter(), positionsOver(*window->viewport(), onCurves));
}
BENCHMARK(BM_SketchOf2000LinesAndArcs)->Unit(benchmark::kMillisecond)->Iterations(2);

/// A binary STL of a wavy sheet of 1000 x 500 squares of 0.2 mm, 1,000,000 triangles.
std::string millionTriangles()
{
    const int nx = 1000;
    const int ny = 500;
    std::string out(80, ' ');
    const auto put = [&](auto value) { out.append(reinterpret_cast<const char*>(&value), sizeof value); };
    put(static_cast<std::uint32_t>(2 * nx * ny));
    const auto z = [](double x, double y) {
        return static_cast<float>(2.0 * std::sin(x / 15.0) * std::cos(y / 11.0));
    };
    for (int i = 0; i < nx; ++i) {
        for (int j = 0; j < ny; ++j) {
            const float x0 = 0.2f * i, y0 = 0.2f * j, x1 = x0 + 0.2f, y1 = y0 + 0.2f;
            const float corners[2][3][3] = {{{x0, y0, z(x0, y0)}, {x1, y0, z(x1, y0)}, {x1, y1, z(x1, y1)}},
                                            {{x0, y0, z(x0, y0)}, {x1, y1, z(x1, y1)}, {x0, y1, z(x0, y1)}}};
            for (const auto& triangle : corners) {
                put(0.0f);
                put(0.0f);
                put(0.0f);
                for (const auto& corner : triangle) {
                    for (const float c : corner) put(c);
                }
                put(static_cast<std::uint16_t>(0));
            }
        }
    }
    return out;
}

void BM_ScanOfMillionTriangles(benchmark::State& state)
{
    auto window = cad::bench::shownWindow();
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "kcad-picker-bench-scan.stl";
    std::ofstream(file, std::ios::binary) << millionTriangles();
    run(*window, CommandRecord("import_scan").set("path", file.string()));
    std::filesystem::remove(file);
    showScene(*window, V3d_XposYnegZpos);
    measure(state, *window, scanFilter(), positionsOver(*window->viewport(), {}));
}
BENCHMARK(BM_ScanOfMillionTriangles)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_reference_picker");
}
