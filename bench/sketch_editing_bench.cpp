// Sketch editing operations on large sketches: trim of one line among 2,000 lines and 20 splines
// of 100 mm (the operation, the whole command, and the crossings search with and without the
// bounding-box prefilter against the raw kernel loop), and explode of polygons of 100 and 1,000
// sides against adding the same ties one checked constraint at a time, and against appending
// them unchecked.
#include <benchmark/benchmark.h>

#include <Geom2dAPI_InterCurveCurve.hxx>

#include <cmath>
#include <string>
#include <vector>

#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/explode_entity.h"
#include "core/sketch/sketch_curves.h"
#include "core/sketch/trim_entity.h"

namespace {

using namespace cad::sketch;

/// "Trimmed" first: a 100 mm line across the spline band; then 2,000 short hatch lines over a
/// 1,000 mm square and 20 wavy splines, each about 100 mm long.
std::vector<Entity> crowdedSketch(double trimmedLength = 100.0)
{
    std::vector<Entity> entities;
    entities.push_back({"Trimmed", Line{gp_Pnt2d(100, 505), gp_Pnt2d(100 + trimmedLength, 505)}});
    for (int i = 0; i < 2000; ++i) {
        const double x = (i % 40) * 25.0;
        const double y = (i / 40) * 20.0;
        entities.push_back({"Line" + std::to_string(i + 1), Line{gp_Pnt2d(x, y), gp_Pnt2d(x + 20, y + 15)}});
    }
    for (int k = 0; k < 20; ++k) {
        Spline spline;
        const double x0 = k * 48.0;
        for (int j = 0; j <= 8; ++j) {
            spline.points.emplace_back(x0 + j * 11.0, 500 + 8.0 * std::sin(j + k));
        }
        entities.push_back({"Spline" + std::to_string(k + 1), spline});
    }
    return entities;
}

void BM_TrimOperation(benchmark::State& state)
{
    const std::vector<Entity> entities = crowdedSketch();
    for (auto _ : state) {
        cad::Result<EditResult> trimmed = trimEntity(entities, {}, "Trimmed", gp_Pnt2d(150, 505));
        if (!trimmed.ok()) {
            state.SkipWithError(trimmed.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(trimmed->entities.size());
    }
}
BENCHMARK(BM_TrimOperation)->Unit(benchmark::kMillisecond);

// The trim record through the command stack, as a client sends it; undone between runs.
void BM_TrimCommand(benchmark::State& state)
{
    const cad::CommandRegistry registry = cad::registerCoreCommands();
    cad::Document document;
    cad::CommandStack stack(document, registry);
    cad::CommandRecord create("create_sketch");
    create.set("plane", "XY");
    (void)stack.run(create);
    document.findAs<cad::SketchObject>("Sketch1")->setEntities(crowdedSketch());
    cad::CommandRecord trim("trim");
    trim.set("sketch", "Sketch1").set("entity", "Trimmed").set("x", 150.0).set("y", 505.0);
    for (auto _ : state) {
        const cad::CommandResult result = stack.run(trim);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            return;
        }
        state.PauseTiming();
        (void)stack.undo();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_TrimCommand)->Unit(benchmark::kMillisecond);

/// The crossings of the trimmed line (100 mm, or 1,000 mm across the whole square).
void BM_Crossings(benchmark::State& state)
{
    const std::vector<Entity> entities = crowdedSketch(static_cast<double>(state.range(0)));
    const Line& line = std::get<Line>(entities.front().geometry);
    const Handle(Geom2d_Curve) curve = segmentCurve(line.start, line.end);
    std::size_t found = 0;
    for (auto _ : state) {
        found = crossings(curve, entities, "Trimmed").size();
        benchmark::DoNotOptimize(found);
    }
    state.counters["crossings"] = static_cast<double>(found);
}
BENCHMARK(BM_Crossings)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);

/// Baseline: every curve of every entity intersected by the kernel, with no prefilter.
void BM_CrossingsRawKernel(benchmark::State& state)
{
    const std::vector<Entity> entities = crowdedSketch(static_cast<double>(state.range(0)));
    const Line& line = std::get<Line>(entities.front().geometry);
    const Handle(Geom2d_Curve) curve = segmentCurve(line.start, line.end);
    std::size_t found = 0;
    for (auto _ : state) {
        found = 0;
        std::vector<SketchCurve> curves;
        for (std::size_t e = 1; e < entities.size(); ++e) {
            curves.clear();
            sketchCurves(entities[e], curves);
            for (const SketchCurve& other : curves) {
                Geom2dAPI_InterCurveCurve meeting(curve, other.curve, 1e-7);
                found += static_cast<std::size_t>(meeting.NbPoints());
            }
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["crossings"] = static_cast<double>(found);
}
BENCHMARK(BM_CrossingsRawKernel)->Arg(100)->Arg(900)->Unit(benchmark::kMillisecond);

std::vector<Entity> polygonSketch(int sides)
{
    return {{"Polygon1", Polygon{gp_Pnt2d(0, 0), 50.0, sides, 0.0}}};
}

void BM_ExplodePolygon(benchmark::State& state)
{
    const std::vector<Entity> entities = polygonSketch(static_cast<int>(state.range(0)));
    std::size_t constraints = 0;
    for (auto _ : state) {
        cad::Result<EditResult> exploded = explodeEntity(entities, {}, "Polygon1");
        if (!exploded.ok()) {
            state.SkipWithError(exploded.error().c_str());
            return;
        }
        constraints = exploded->constraints.size();
        benchmark::DoNotOptimize(constraints);
    }
    state.counters["constraints"] = static_cast<double>(constraints);
}
BENCHMARK(BM_ExplodePolygon)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

/// The sides of Polygon1 of polygonSketch(sides) made as line pieces into `edit`; their names,
/// in order round the polygon.
std::vector<std::string> polygonSides(Explosion& x, EditResult& edit, int sides)
{
    const std::vector<gp_Pnt2d> corners = Polygon{gp_Pnt2d(0, 0), 50.0, sides, 0.0}.corners();
    std::vector<std::string> edges;
    for (int i = 0; i < sides; ++i) {
        edges.push_back(makeLinePiece(x, edit, corners[static_cast<std::size_t>(i)],
                                      corners[static_cast<std::size_t>((i + 1) % sides)]));
    }
    return edges;
}

/// Baseline: the same pieces, each tie added through its own add-constraint check.
void BM_ExplodePolygonOneByOne(benchmark::State& state)
{
    const int sides = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EditResult edit;
        Explosion x;
        const std::vector<std::string> edges = polygonSides(x, edit, sides);
        for (int i = 0; i < sides; ++i) {
            tryAddConstraint(edit, ConstraintKind::Coincident,
                             {{edges[static_cast<std::size_t>(i)], "end"},
                              {edges[static_cast<std::size_t>((i + 1) % sides)], "start"}});
        }
        for (int i = 1; i < sides; ++i) {
            tryAddConstraint(edit, ConstraintKind::Equal,
                             {{edges[0], ""}, {edges[static_cast<std::size_t>(i)], ""}});
        }
        benchmark::DoNotOptimize(edit.constraints.size());
        state.counters["constraints"] = static_cast<double>(edit.constraints.size());
    }
}
BENCHMARK(BM_ExplodePolygonOneByOne)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExplodePolygonOneByOne)->Arg(1000)->Iterations(1)->Unit(benchmark::kMillisecond);

/// Baseline: the same pieces and constraints made and appended without the add-constraint check.
void BM_ExplodePolygonUnchecked(benchmark::State& state)
{
    const int sides = static_cast<int>(state.range(0));
    for (auto _ : state) {
        EditResult edit;
        Explosion x;
        const std::vector<std::string> edges = polygonSides(x, edit, sides);
        for (int i = 0; i < sides; ++i) {
            const std::string& next = edges[static_cast<std::size_t>((i + 1) % sides)];
            edit.constraints.push_back(*makeConstraint(
                ConstraintKind::Coincident, {{edges[static_cast<std::size_t>(i)], "end"}, {next, "start"}},
                std::nullopt, edit.entities));
        }
        for (int i = 1; i < sides; ++i) {
            edit.constraints.push_back(*makeConstraint(
                ConstraintKind::Equal, {{edges[0], ""}, {edges[static_cast<std::size_t>(i)], ""}},
                std::nullopt, edit.entities));
        }
        benchmark::DoNotOptimize(edit.constraints.size());
    }
}
BENCHMARK(BM_ExplodePolygonUnchecked)->Arg(100)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
