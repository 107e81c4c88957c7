// Sheet metal: the flat pattern of a 10-bend part (a zigzag of 11 lines bent 2 mm thick) against
// building that part from its lines, in the same process; and nesting 500 copies of 10 parts.
#include <benchmark/benchmark.h>

#include <BRepBuilderAPI_MakeEdge.hxx>

#include "core/sheetmetal/flat_pattern.h"
#include "core/sheetmetal/nesting.h"
#include "core/sheetmetal/sheet_flange.h"

namespace {

using namespace cad;

/// Eleven lines of 30 mm turning by 90 degrees left and right in turn: ten bends.
std::vector<geometry::NamedEdge> zigzag()
{
    std::vector<geometry::NamedEdge> lines;
    gp_Pnt at(0, 0, 0);
    double dx = 30.0, dy = 0.0;
    for (int i = 0; i < 11; ++i) {
        const gp_Pnt next(at.X() + dx, at.Y() + dy, 0.0);
        lines.push_back({BRepBuilderAPI_MakeEdge(at, next).Edge(), "Line" + std::to_string(i + 1)});
        at = next;
        // Up, right, down, right, up...: the turns alternate.
        if (dy == 0.0) {
            dy = (i / 2) % 2 == 0 ? 30.0 : -30.0;
            dx = 0.0;
        } else {
            dx = 30.0;
            dy = 0.0;
        }
    }
    return lines;
}

geometry::NamedShape buildPart()
{
    sheet::BentProfileSettings settings;
    settings.thickness = 2.0;
    settings.radius = 2.0;
    settings.width = 40.0;
    Result<geometry::NamedShape> part = sheet::bentProfile(gp_Ax3(), zigzag(), settings, "Flange1", nullptr);
    if (!part) throw std::runtime_error(part.error());
    return std::move(*part);
}

void BM_BuildTenBendPart(benchmark::State& state)
{
    for (auto _ : state) benchmark::DoNotOptimize(buildPart());
}
BENCHMARK(BM_BuildTenBendPart)->Unit(benchmark::kMillisecond);

void BM_FlatPatternOfTenBendPart(benchmark::State& state)
{
    const geometry::NamedShape part = buildPart();
    for (auto _ : state) {
        Result<geometry::FlatPattern> pattern = geometry::flatPattern(part.shape, 0.44, 2.0, {}, 0.01, {});
        if (!pattern || pattern->bends.size() != 10) state.SkipWithError("no 10-bend pattern");
        benchmark::DoNotOptimize(pattern);
    }
}
BENCHMARK(BM_FlatPatternOfTenBendPart)->Unit(benchmark::kMillisecond);

void BM_NestFiveHundredCopiesOfTenParts(benchmark::State& state)
{
    std::vector<geometry::NestPart> parts;
    for (int i = 0; i < 10; ++i) {
        const double w = 40.0 + 9.0 * i;
        const double h = 20.0 + 5.0 * (i % 4);
        DrawingCurve outline;
        outline.kind = DrawingCurveKind::Polyline;
        outline.layer = "CUT_OUTSIDE";
        outline.closed = true;
        outline.points = {gp_Pnt2d(0, 0), gp_Pnt2d(w, 0), gp_Pnt2d(w, h), gp_Pnt2d(0, h)};
        DrawingCurve hole;
        hole.kind = DrawingCurveKind::Circle;
        hole.layer = "CUT_INSIDE";
        hole.points = {gp_Pnt2d(w / 2, h / 2)};
        hole.radius = 3.0;
        parts.push_back({"Part" + std::to_string(i), {outline, hole}, w, h, 2.0, 50});
    }
    for (auto _ : state) {
        Result<geometry::Nest> nest = geometry::nestParts(parts, {1000, 500, 3, 5, true});
        if (!nest || nest->placed.size() != 500) state.SkipWithError("not all placed");
        benchmark::DoNotOptimize(nest);
    }
}
BENCHMARK(BM_NestFiveHundredCopiesOfTenParts)->Unit(benchmark::kMillisecond);

}  // namespace
