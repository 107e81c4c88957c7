// The sketch editing and footprint tools in a shown window:
// - Offset's preview following the pointer with a closed chain of 500 lines picked, one move
//   each (offsetTarget, the offset on copies, the preview's shape), beside the bare
//   sketch::offsetEntities for the same side points; aims: under 16 ms a move and at most 1.2
//   times the bare offset;
// - the footprint tool's preview of a 200-entity footprint following the pointer, beside the bare
//   sketch::placeFootprint and sketch::curvesCompound at the same points; aims: under 16 ms a move
//   and at most 1.5 times the bare placement.
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_sketch_tools
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

#include <QApplication>
#include <QTest>

#include <TopoDS_Iterator.hxx>

#include "app/panels/footprint_tool.h"
#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_session.h"
#include "bench/shell_bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/sketch_object.h"
#include "core/project/project_archive.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/footprint.h"
#include "core/sketch/offset_entities.h"

namespace {

using cad::CommandRecord;
using cad::bench::millisecondsOf;
using cad::bench::percentile;

constexpr int kChainLines = 500;
constexpr int kMoves = 100;

gp_Pnt2d onCircle(double radius, int i, int count)
{
    const double a = 2.0 * std::numbers::pi * i / count;
    return gp_Pnt2d(radius * std::cos(a), radius * std::sin(a));
}

/// Sketch "Chain" on XY: a closed 500-sided outline of lines of radius 100 mm, made on a document
/// of its own and saved to `file`.
void saveChainSketch(const std::filesystem::path& file)
{
    cad::Document document;
    cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::CommandStack stack(document, registry);
    const auto add = [&](const CommandRecord& record) {
        const cad::CommandResult result = stack.run(record);
        if (!result.ok) std::fprintf(stderr, "%s failed: %s\n", record.name.c_str(), result.message.c_str());
    };
    add(CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("Chain")));
    for (int i = 0; i < kChainLines; ++i) {
        const gp_Pnt2d a = onCircle(100.0, i, kChainLines);
        const gp_Pnt2d b = onCircle(100.0, (i + 1) % kChainLines, kChainLines);
        add(CommandRecord("add_line")
                .set("sketch", std::string("Chain"))
                .set("x1", a.X())
                .set("y1", a.Y())
                .set("x2", b.X())
                .set("y2", b.Y()));
    }
    add(CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("Host")));
    if (!cad::saveProject(document, file, "bench").ok()) std::fprintf(stderr, "the project was not saved\n");
}

std::unique_ptr<cad::ui::MainWindow> windowEditing(const std::string& sketch)
{
    static const std::filesystem::path file = [] {
        const std::filesystem::path path =
            std::filesystem::temp_directory_path() / "bench_sketch_tools_chain.ksd";
        saveChainSketch(path);
        return path;
    }();
    auto window = cad::bench::shownWindow();
    const QString message = window->openDocument(QString::fromStdString(file.string()));
    if (!message.isEmpty()) std::fprintf(stderr, "open: %s\n", message.toStdString().c_str());
    window->editSketch(QString::fromStdString(sketch));
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        window->viewport()->grabFramebuffer();
    }
    return window;
}

/// Pointer positions around the outline, inside and outside it.
std::vector<gp_Pnt2d> sidePoints()
{
    std::vector<gp_Pnt2d> points;
    for (int i = 0; i < kMoves; ++i) {
        points.push_back(onCircle(i % 2 == 0 ? 92.0 : 108.0, i * 7, kMoves * 7 / 3));
    }
    return points;
}

void BM_OffsetPreview500CurveChain(benchmark::State& state)
{
    auto window = windowEditing("Chain");
    cad::ui::SketchSession& session = *window->sketchSession();
    const cad::rendering::Viewport& view = *window->viewport();
    session.setTool(cad::ui::SketchTool::Offset);
    const gp_Pnt2d middle(0.5 *
                          (onCircle(100.0, 0, kChainLines).XY() + onCircle(100.0, 1, kChainLines).XY()));
    session.mousePress(view.projectToWidget(gp_Pnt(middle.X(), middle.Y(), 0.0)), Qt::NoModifier);
    if (session.offsetPicks().size() != static_cast<std::size_t>(kChainLines)) {
        state.SkipWithError("the click did not pick the chain");
        return;
    }
    const cad::SketchObject& sketch = *session.activeSketch();
    std::vector<double> moves;
    std::vector<double> bare;
    int previewed = 0;
    for (auto _ : state) {
        for (const gp_Pnt2d& point : sidePoints()) {
            const QPointF position = view.projectToWidget(gp_Pnt(point.X(), point.Y(), 0.0));
            moves.push_back(millisecondsOf([&] { session.mouseMove(position, Qt::NoModifier); }));
            TopoDS_Iterator parts(session.previewShape()->Shape());
            if (parts.More()) ++previewed;
            const std::optional<gp_Pnt2d> cursor = session.pointOnSketch(position);
            const auto target = cursor ? session.offsetTarget(*cursor) : std::nullopt;
            if (!target) continue;
            bare.push_back(millisecondsOf([&] {
                const auto copies =
                    cad::sketch::offsetEntities(sketch.entities(), sketch.constraints(),
                                                session.offsetPicks(), target->distance, target->side);
                benchmark::DoNotOptimize(copies.ok());
            }));
        }
    }
    state.counters["move_median_ms"] = percentile(moves, 0.5);
    state.counters["move_p95_ms"] = percentile(moves, 0.95);
    state.counters["bare_median_ms"] = percentile(bare, 0.5);
    state.counters["ratio"] = percentile(moves, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
    state.counters["previewed"] = previewed;
    if (previewed == 0) state.SkipWithError("no preview was drawn");
}
BENCHMARK(BM_OffsetPreview500CurveChain)->Unit(benchmark::kMillisecond)->Iterations(1);

/// A footprint of 200 entities: 100 lines in a ring and 100 circles, around its origin.
cad::sketch::Footprint footprint200()
{
    cad::sketch::Footprint footprint;
    footprint.name = "Ring";
    for (int i = 0; i < 100; ++i) {
        cad::sketch::Entity line;
        line.name = "Line" + std::to_string(i + 1);
        line.geometry = cad::sketch::Line{onCircle(20.0, i, 100), onCircle(20.0, i + 1, 100)};
        footprint.entities.push_back(line);
        cad::sketch::Entity circle;
        circle.name = "Circle" + std::to_string(i + 1);
        circle.geometry = cad::sketch::Circle{onCircle(15.0, i, 100), 0.4};
        footprint.entities.push_back(circle);
    }
    return footprint;
}

void BM_FootprintPreview200Entities(benchmark::State& state)
{
    auto window = windowEditing("Host");
    cad::ui::FootprintTool& tool = *window->footprintTool();
    const cad::rendering::Viewport& view = *window->viewport();
    const cad::sketch::Footprint footprint = footprint200();
    tool.start("Host");
    tool.setFootprint(footprint);
    const gp_Ax3 plane = window->document().findAs<cad::SketchObject>("Host")->frame();
    std::vector<double> moves;
    std::vector<double> bare;
    int previewed = 0;
    for (auto _ : state) {
        for (const gp_Pnt2d& point : sidePoints()) {
            const QPointF position = view.projectToWidget(gp_Pnt(point.X(), point.Y(), 0.0));
            moves.push_back(millisecondsOf([&] { tool.mouseMove(position, Qt::NoModifier); }));
            TopoDS_Iterator parts(tool.preview()->Shape());
            if (parts.More()) ++previewed;
            bare.push_back(millisecondsOf([&] {
                const auto placed = cad::sketch::placeFootprint({}, {}, footprint, point, 0.0);
                if (placed.ok()) {
                    benchmark::DoNotOptimize(
                        cad::sketch::curvesCompound(plane, placed.value().entities, true));
                }
            }));
        }
    }
    tool.stop();
    state.counters["move_median_ms"] = percentile(moves, 0.5);
    state.counters["move_p95_ms"] = percentile(moves, 0.95);
    state.counters["bare_median_ms"] = percentile(bare, 0.5);
    state.counters["ratio"] = percentile(moves, 0.5) / std::max(percentile(bare, 0.5), 1e-9);
    state.counters["previewed"] = previewed;
    if (previewed == 0) state.SkipWithError("no preview was drawn");
}
BENCHMARK(BM_FootprintPreview200Entities)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_sketch_tools");
}
