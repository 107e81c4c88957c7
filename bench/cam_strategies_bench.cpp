// Facing, adaptive, contour and V-carve toolpaths against baselines in the same process: adaptive
// planning of a 100 x 100 mm square and of a 200 x 150 mm pocket with 8 islands beside the bare
// polygon library offset-and-union each step needs; V-carving 20 letter-like outlines (about
// 10,000 vertices) beside one offset of them; a 10,000-vertex contour with tabs over 10 levels
// beside its arc fitting alone.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <numbers>

#include "core/cam/adaptive.h"
#include "core/cam/contour.h"
#include "core/cam/engraving.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/toolpath_building.h"

namespace {

using namespace cad::cam;

constexpr double kTolerance = 0.005;

Ring circleRing(double cx, double cy, double radius, int count)
{
    Ring ring;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

Ring square(double x0, double y0, double x1, double y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

Tool toolOf(double diameter, double tipAngle = 0.0)
{
    Tool tool;
    tool.diameter = diameter;
    tool.tipAngle = tipAngle;
    tool.description = "bench tool";
    return tool;
}

Heights heights(double bottom)
{
    Heights out;
    out.clearance = 30;
    out.retract = 5;
    out.feedHeight = 2;
    out.top = 0;
    out.bottom = bottom;
    return out;
}

const Feeds kFeeds{1000, 200, 300, 400, 500};

RingList islandPocket()
{
    RingList rings{square(0, 0, 200, 150)};
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 2; ++j) {
            rings.push_back(circleRing(30 + 47 * i, 40 + 70 * j, 9, 96));
        }
    }
    return rings;
}

void runAdaptive(benchmark::State& state, const RingList& boundaries)
{
    AdaptiveOptions options;
    options.boundaries = boundaries;
    AdaptiveReport report;
    for (auto _ : state) {
        report = {};
        auto path = adaptive(toolOf(10), options, heights(-1.5), kFeeds, Linking{}, kTolerance, &report);
        if (!path.ok()) {
            state.SkipWithError(path.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(path);
    }
    state.counters["steps"] = report.steps;
    state.counters["peak_vertices"] = static_cast<double>(report.peakVertices);
}

void BM_AdaptiveSquare(benchmark::State& state)
{
    runAdaptive(state, {square(0, 0, 100, 100)});
}
BENCHMARK(BM_AdaptiveSquare)->Unit(benchmark::kMillisecond);

void BM_AdaptiveIslands(benchmark::State& state)
{
    runAdaptive(state, islandPocket());
}
BENCHMARK(BM_AdaptiveIslands)->Unit(benchmark::kMillisecond);

/// The baseline of one planning step: a bare Clipper 1 round offset of a cleared disc of as many
/// vertices as the argument (the adaptive runs' peak) and its union with a swept band, at the
/// planning tolerance.
void BM_BareOffsetAndUnion(benchmark::State& state)
{
    const double scale = 1e4;
    ClipperLib::Path disc;
    const auto vertices = static_cast<int>(state.range(0));
    for (const Point2& p : circleRing(50, 50, 30, vertices)) {
        disc.push_back(
            {static_cast<ClipperLib::cInt>(p.x * scale), static_cast<ClipperLib::cInt>(p.y * scale)});
    }
    ClipperLib::Path band;
    for (const Point2& p : circleRing(50, 50, 31.5, vertices)) {
        band.push_back(
            {static_cast<ClipperLib::cInt>(p.x * scale), static_cast<ClipperLib::cInt>(p.y * scale)});
    }
    for (auto _ : state) {
        ClipperLib::ClipperOffset offset(2.0, 0.03 * scale);
        offset.AddPath(disc, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
        ClipperLib::Paths front;
        offset.Execute(front, -3.5 * scale);
        ClipperLib::Clipper clipper;
        clipper.AddPaths(front, ClipperLib::ptSubject, true);
        clipper.AddPath(band, ClipperLib::ptClip, true);
        ClipperLib::Paths united;
        clipper.Execute(ClipperLib::ctUnion, united, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
        benchmark::DoNotOptimize(united);
    }
}
BENCHMARK(BM_BareOffsetAndUnion)->Arg(550)->Arg(1844)->Unit(benchmark::kMicrosecond);

/// Twenty letter-like strokes: rings of 500 vertices, a wavy band about 2 mm wide each.
RingList letters()
{
    RingList rings;
    for (int k = 0; k < 20; ++k) {
        const double x0 = 12.0 * k;
        Ring ring;
        for (int i = 0; i < 250; ++i) {
            const double t = i / 249.0;
            ring.push_back({x0 + 1.5 * std::sin(6 * t), 30 * t});
        }
        for (int i = 249; i >= 0; --i) {
            const double t = i / 249.0;
            ring.push_back({x0 + 2 + 1.5 * std::sin(6 * t) + 0.4 * std::sin(40 * t), 30 * t});
        }
        rings.push_back(ring);
    }
    return rings;
}

void BM_VCarveLetters(benchmark::State& state)
{
    VCarveOptions options;
    options.boundaries = letters();
    options.stepover = 0.1;
    options.maxDepth = 1;
    for (auto _ : state) {
        auto path = vcarve(toolOf(6, 90), options, heights(-1), kFeeds, kTolerance);
        if (!path.ok()) {
            state.SkipWithError(path.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_VCarveLetters)->Unit(benchmark::kMillisecond);

void BM_OneOffsetOfTheLetters(benchmark::State& state)
{
    const RingList region = uniteRings(letters(), FillRule::EvenOdd);
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            offsetPaths(region, -0.5, OffsetStyle{JoinKind::Miter, EndKind::Polygon, 50.0, kTolerance}));
    }
}
BENCHMARK(BM_OneOffsetOfTheLetters)->Unit(benchmark::kMillisecond);

ContourOptions tabbedLoop()
{
    ContourOptions options;
    options.loops = {circleRing(0, 0, 80, 10000)};
    options.tabs = 4;
    options.stepdown = 1;
    return options;
}

void BM_ContourTabsTenLevels(benchmark::State& state)
{
    const ContourOptions options = tabbedLoop();
    for (auto _ : state) {
        auto path = contour(toolOf(6), options, heights(-10), kFeeds, Linking{}, kTolerance);
        if (!path.ok()) {
            state.SkipWithError(path.error().c_str());
            return;
        }
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_ContourTabsTenLevels)->Unit(benchmark::kMillisecond);

/// The baseline: the same lap's arc fitting alone, ten times.
void BM_ArcFittingTenLaps(benchmark::State& state)
{
    Polyline lap = circleRing(0, 0, 83, 10000);
    lap.push_back(lap.front());
    for (auto _ : state) {
        Toolpath path;
        for (int level = 0; level < 10; ++level) {
            appendFittedPath(path, lap, -level, 1000, MoveRole::Cut, kTolerance);
        }
        benchmark::DoNotOptimize(path);
    }
}
BENCHMARK(BM_ArcFittingTenLaps)->Unit(benchmark::kMillisecond);

}  // namespace
