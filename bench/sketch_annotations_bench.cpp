// Editing a sketch in a shown window, with its annotations overlay:
// - dragging a corner of a closed loop of 800 lines held by 2,000 constraints with the Select
//   tool: each move to its presented frame (aim: p95 at most 16 ms), and the session's own work
//   on a move (the move less the solve it makes) beside that solve alone, the same drag solved on
//   a copy (aim: at most 0.3 times); compare the solve with the peer solver's drag case
//   (shared/peers/solver_peer.py);
// - the annotations overlay painting 1,000 constraints of which 400 are dimensions, beside plain
//   QPainter drawing the same badges, lines, arrow heads and labels from positions resolved
//   beforehand (aims: at most 8 ms and at most 2 times).
// Run on a display of its own: xvfb-run -a -s "-screen 0 1600x1000x24" build/bench/bench_sketch_annotations
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_annotation_paint.h"
#include "app/sketcher/sketch_annotations.h"
#include "app/sketcher/sketch_session.h"
#include "bench/shell_bench_support.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/sketch_object.h"
#include "core/project/project_archive.h"
#include "core/sketch/named_points.h"
#include "core/sketch/solve.h"

namespace {

using cad::sketch::ConstraintKind;
using cad::sketch::Entity;
using cad::sketch::Reference;
using cad::ui::SketchTool;

struct Lists {
    std::vector<Entity> entities;
    std::vector<cad::sketch::Constraint> constraints;
};

void constrain(Lists& lists, ConstraintKind kind, std::vector<Reference> refs)
{
    cad::Result<cad::sketch::Constraint> made =
        cad::sketch::makeConstraint(kind, refs, std::nullopt, lists.entities);
    if (!made.ok()) {
        std::fprintf(stderr, "constraint refused: %s\n", made.error().c_str());
        return;
    }
    made->id =
        std::string(cad::sketch::constraintDisplayName(kind)) + std::to_string(lists.constraints.size() + 1);
    lists.constraints.push_back(*made);
}

std::string line(int i)
{
    return "Line" + std::to_string(i + 1);
}

/// A staircase of `count` lines, closed or open, each joined to the next and horizontal or
/// vertical by turns.
Lists staircase(int count, bool closed)
{
    std::vector<gp_Pnt2d> corners;
    const int steps = closed ? (count - 2) / 2 : (count + 1) / 2;
    for (int i = 0; i < steps; ++i) {
        corners.emplace_back(i * 10.0, i * 10.0);
        corners.emplace_back(i * 10.0 + 10.0, i * 10.0);
    }
    if (closed) {
        corners.emplace_back(steps * 10.0, steps * 10.0);
        corners.emplace_back(0.0, steps * 10.0);
    } else {
        corners.emplace_back(steps * 10.0, steps * 10.0);
    }
    Lists lists;
    const int n = closed ? static_cast<int>(corners.size()) : count;
    for (int i = 0; i < n; ++i) {
        const gp_Pnt2d& a = corners[static_cast<std::size_t>(i)];
        const gp_Pnt2d& b = corners[static_cast<std::size_t>((i + 1) % corners.size())];
        lists.entities.push_back({line(i), cad::sketch::Line{a, b}});
    }
    for (int i = 0; i < n; ++i) {
        if (closed || i + 1 < n) {
            constrain(lists, ConstraintKind::Coincident, {{line(i), "end"}, {line((i + 1) % n), "start"}});
        }
        constrain(lists, i % 2 == 0 ? ConstraintKind::Horizontal : ConstraintKind::Vertical, {{line(i), ""}});
    }
    return lists;
}

/// The sketch "S" with those lists, saved as a project and opened in a shown window being edited.
std::unique_ptr<cad::ui::MainWindow> windowEditing(const Lists& lists, const char* file)
{
    const std::filesystem::path path = std::filesystem::temp_directory_path() / file;
    {
        cad::Document document;
        cad::CommandRegistry registry = cad::registerCoreCommands();
        cad::CommandStack stack(document, registry);
        stack.run(cad::CommandRecord("create_sketch")
                      .set("plane", std::string("XY"))
                      .set("name", std::string("S")));
        auto* sketch = document.findAs<cad::SketchObject>("S");
        sketch->setEntities(lists.entities);
        sketch->setConstraints(lists.constraints);
        if (!cad::saveProject(document, path, "bench").ok())
            std::fprintf(stderr, "the project was not saved\n");
    }
    auto window = cad::bench::shownWindow();
    const QString message = window->openDocument(QString::fromStdString(path.string()));
    if (!message.isEmpty()) std::fprintf(stderr, "open: %s\n", message.toStdString().c_str());
    window->editSketch("S");
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        window->viewport()->grabFramebuffer();
    }
    return window;
}

/// 2,000 constraints: the closed loop of 800 lines (1,600) and the lengths of 400 of its lines.
Lists dimensionedLoop()
{
    Lists lists = staircase(800, true);
    for (int i = 0; i < 800 - 2 && lists.constraints.size() < 2000; i += 2) {
        constrain(lists, ConstraintKind::Length, {{line(i), ""}});
    }
    return lists;
}

void BM_PointDragOf2000Constraints(benchmark::State& state)
{
    const Lists lists = dimensionedLoop();
    auto window = windowEditing(lists, "bench_sketch_annotations_drag.ksd");
    cad::ui::SketchSession& session = *window->sketchSession();
    cad::rendering::Viewport& view = *window->viewport();
    const cad::SketchObject* sketch = session.activeSketch();
    // Close in on the dragged corner, (0, 0): the pointer moves by pixels that are millimetres apart.
    view.animateToPlane(sketch->frame(), cad::rendering::PlaneBounds{-40.0, -40.0, 40.0, 40.0});
    for (int i = 0; i < 40; ++i) {
        QTest::qWait(50);
        view.grabFramebuffer();
    }
    const QPointF corner = view.projectToWidget(gp_Pnt(0.0, 0.0, 0.0));
    std::vector<double> frames;
    std::vector<double> moves;
    std::vector<double> solves;
    int accepted = 0;
    for (auto _ : state) {
        session.mousePress(corner, Qt::NoModifier);
        for (int k = 0; k < 60; ++k) {
            const QPointF at =
                corner + QPointF(20.0 + 15.0 * std::cos(k * 0.3), -20.0 + 15.0 * std::sin(k * 0.3));
            const auto start = std::chrono::steady_clock::now();
            session.mouseMove(at, Qt::NoModifier);
            const double move =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            view.grabFramebuffer();
            frames.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
            moves.push_back(move);
            // The same drag solved alone on a copy.
            const std::optional<cad::ui::SnapResult> snap = session.snapAt(at);
            std::vector<Entity> entities = sketch->entities();
            cad::sketch::SolveOptions options;
            options.drag =
                cad::sketch::DragTarget{{"Line1", "start"}, snap ? snap->x : 0.0, snap ? snap->y : 0.0};
            solves.push_back(cad::bench::millisecondsOf([&] {
                if (cad::sketch::solve(entities, sketch->constraints(), options).ok()) ++accepted;
            }));
        }
        session.setTool(SketchTool::Select);
    }
    const double solve = cad::bench::percentile(solves, 0.5);
    const double own = std::max(0.0, cad::bench::percentile(moves, 0.5) - solve);
    state.counters["constraints"] = static_cast<double>(sketch->constraints().size());
    state.counters["frame_median_ms"] = cad::bench::percentile(frames, 0.5);
    state.counters["frame_p95_ms"] = cad::bench::percentile(frames, 0.95);
    state.counters["move_median_ms"] = cad::bench::percentile(moves, 0.5);
    state.counters["solve_median_ms"] = solve;
    state.counters["own_over_solve"] = own / std::max(solve, 1e-9);
    state.counters["accepted"] = accepted;
    if (accepted == 0) state.SkipWithError("no drag was solved");
}
BENCHMARK(BM_PointDragOf2000Constraints)->Unit(benchmark::kMillisecond)->Iterations(1);

/// 1,000 constraints, 400 of them dimensions: an open staircase of 300 lines joined and horizontal
/// or vertical (599), its start fixed, every line's length (300) and 100 horizontal distances.
Lists annotatedStaircase()
{
    Lists lists = staircase(300, false);
    constrain(lists, ConstraintKind::Fix, {{line(0), "start"}});
    for (int i = 0; i < 300; ++i) {
        constrain(lists, ConstraintKind::Length, {{line(i), ""}});
    }
    for (int i = 0; i < 100; ++i) {
        constrain(lists, ConstraintKind::HorizontalDistance,
                  {{line(3 * i), "start"}, {line(3 * i + 1), "end"}});
    }
    return lists;
}

void BM_OverlayPaintOf1000Constraints(benchmark::State& state)
{
    const Lists lists = annotatedStaircase();
    auto window = windowEditing(lists, "bench_sketch_annotations_overlay.ksd");
    cad::ui::SketchAnnotations& overlay = *window->sketchAnnotations();
    cad::rendering::Viewport& view = *window->viewport();
    const cad::SketchObject* sketch = window->sketchSession()->activeSketch();
    QImage image(overlay.size(), QImage::Format_ARGB32_Premultiplied);
    std::vector<double> paints;
    std::vector<double> bare;
    std::size_t drawn = 0;
    for (auto _ : state) {
        for (int k = 0; k < 30; ++k) {
            image.fill(Qt::transparent);
            paints.push_back(cad::bench::millisecondsOf([&] { overlay.render(&image); }));
            drawn = overlay.items().size();

            // The same items drawn from positions resolved beforehand.
            const cad::ui::SketchScreen screen(view, sketch->frame());
            struct Item {
                QPointF a, b, label;
                bool dimension;
            };
            std::vector<Item> items;
            for (const cad::sketch::Constraint& constraint : sketch->constraints()) {
                const auto first = cad::sketch::pointAt(constraint.refs[0], sketch->entities());
                const auto span = cad::sketch::lineAt(constraint.refs[0], sketch->entities());
                const gp_Pnt2d p = first ? *first : span ? span->first : gp_Pnt2d();
                const gp_Pnt2d q = span ? span->second : p;
                items.push_back({screen.project(p), screen.project(q),
                                 screen.project(p) + QPointF(12.0, -24.0),
                                 cad::sketch::constraintHasValue(constraint.kind)});
            }
            image.fill(Qt::transparent);
            bare.push_back(cad::bench::millisecondsOf([&] {
                QPainter painter(&image);
                painter.setRenderHint(QPainter::Antialiasing, true);
                QFont font = overlay.font();
                font.setPointSizeF(9.0);
                painter.setFont(font);
                const QFontMetricsF metrics(font);
                for (const Item& item : items) {
                    painter.setPen(QPen(QColor(0xd0, 0xd7, 0xde), 1.0));
                    if (item.dimension) {
                        painter.drawLine(item.a, item.a + QPointF(0.0, -24.0));
                        painter.drawLine(item.b, item.b + QPointF(0.0, -24.0));
                        painter.drawLine(item.a + QPointF(0.0, -20.0), item.b + QPointF(0.0, -20.0));
                        painter.setPen(Qt::NoPen);
                        painter.setBrush(QColor(0xd0, 0xd7, 0xde));
                        for (const QPointF& tip : {item.a, item.b}) {
                            painter.drawPolygon(
                                QPolygonF({tip, tip + QPointF(8.0, 3.0), tip + QPointF(8.0, -3.0)}));
                        }
                        const QString text = QStringLiteral("10 mm");
                        const QRectF box(item.label.x() - 25.0, item.label.y() - 9.0,
                                         metrics.horizontalAdvance(text) + 10.0, metrics.height() + 4.0);
                        painter.setBrush(QColor(0x16, 0x1b, 0x22, 215));
                        painter.drawRoundedRect(box, 4.0, 4.0);
                        painter.setPen(QColor(0xd0, 0xd7, 0xde));
                        painter.drawText(box, Qt::AlignCenter, text);
                    } else {
                        const QRectF box(item.label.x() - 8.0, item.label.y() - 8.0, 16.0, 16.0);
                        painter.setBrush(QColor(0x1e, 0x24, 0x2c, 230));
                        painter.drawRoundedRect(box, 4.0, 4.0);
                        painter.drawText(box, Qt::AlignCenter, QStringLiteral("H"));
                    }
                    painter.setBrush(Qt::NoBrush);
                }
            }));
        }
    }
    state.counters["constraints"] = static_cast<double>(sketch->constraints().size());
    state.counters["items_drawn"] = static_cast<double>(drawn);
    state.counters["paint_median_ms"] = cad::bench::percentile(paints, 0.5);
    state.counters["paint_p95_ms"] = cad::bench::percentile(paints, 0.95);
    state.counters["bare_median_ms"] = cad::bench::percentile(bare, 0.5);
    state.counters["ratio"] =
        cad::bench::percentile(paints, 0.5) / std::max(cad::bench::percentile(bare, 0.5), 1e-9);
    if (drawn == 0) state.SkipWithError("the overlay drew nothing");
}
BENCHMARK(BM_OverlayPaintOf1000Constraints)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv)
{
    return cad::bench::runShellBenchmarks(argc, argv, "bench_sketch_annotations");
}
