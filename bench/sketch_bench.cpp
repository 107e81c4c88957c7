// Kernel edges and compounds of a large imported sketch, and discretisation of many arcs.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sketch/discretize.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/sketch_plane.h"

namespace {

using namespace cad::sketch;

/// An imported drawing: 5,000 entities, 40% lines, 25% arcs, 15% circles, 20% splines of 4 to 9 points.
std::vector<Entity> importedDrawing()
{
    std::vector<Entity> entities;
    entities.reserve(5000);
    for (int i = 0; i < 5000; ++i) {
        const double x = (i % 100) * 20.0;
        const double y = (i / 100) * 20.0;
        const gp_Pnt2d at(x, y);
        const std::string n = std::to_string(i);
        switch (i % 20) {
            case 0:
            case 1:
            case 2:
            case 3:
            case 4:
            case 5:
            case 6:
            case 7:
                entities.push_back({"Line" + n, Line{at, gp_Pnt2d(x + 7 + i % 5, y + 3 + i % 7)}});
                break;
            case 8:
            case 9:
            case 10:
            case 11:
            case 12:
                entities.push_back(
                    {"Arc" + n, Arc{at, 2.0 + i % 9, (i * 37) % 360 * 1.0, 30.0 + (i * 13) % 290}});
                break;
            case 13:
            case 14:
            case 15:
                entities.push_back({"Circle" + n, Circle{at, 1.0 + i % 8}});
                break;
            default: {
                Spline spline;
                const int count = 4 + i % 6;
                for (int k = 0; k < count; ++k) {
                    spline.points.emplace_back(x + k * 2.5, y + 3.0 * std::sin(k * 1.3 + i));
                }
                entities.push_back({"Spline" + n, spline});
            }
        }
    }
    return entities;
}

void BM_EntityEdges5000(benchmark::State& state)
{
    const std::vector<Entity> entities = importedDrawing();
    const gp_Ax3 plane = *originPlane("XZ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(entityEdges(plane, entities, false));
    }
}
BENCHMARK(BM_EntityEdges5000)->Unit(benchmark::kMillisecond);

void BM_CurvesCompound5000(benchmark::State& state)
{
    const std::vector<Entity> entities = importedDrawing();
    const gp_Ax3 plane = *originPlane("XZ");
    for (auto _ : state) {
        benchmark::DoNotOptimize(curvesCompound(plane, entities, false));
    }
}
BENCHMARK(BM_CurvesCompound5000)->Unit(benchmark::kMillisecond);

void BM_DiscretizeArcs5000(benchmark::State& state)
{
    std::vector<Geometry> arcs;
    for (int i = 0; i < 5000; ++i) {
        arcs.emplace_back(Arc{gp_Pnt2d(i, -i), 5.0 + i % 46, (i * 37) % 360 * 1.0, 30.0 + (i * 13) % 300});
    }
    std::size_t points = 0;
    for (auto _ : state) {
        points = 0;
        for (const Geometry& arc : arcs) {
            points += discretize(arc, 0.01)[0].size();
        }
        benchmark::DoNotOptimize(points);
    }
    state.counters["points"] = static_cast<double>(points);
}
BENCHMARK(BM_DiscretizeArcs5000)->Unit(benchmark::kMillisecond);

}  // namespace
