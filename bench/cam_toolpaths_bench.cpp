// Toolpath generators against their baselines in the same process: a 300 x 200 mm pocket with 30
// round islands (6 mm tool, 4 levels, stay-down) whole, and beside its own ring forest in the same
// iterations (the ratio of their thread times), its ring forest beside the bare polygon library
// offsets the forest makes, one level's walk and its link checks apart; arcs fitted to a
// 200,000-point spiral; 10,000 holes drilled.
#include <benchmark/benchmark.h>

#include <clipper.hpp>

#include <cmath>
#include <numbers>
#include <stdexcept>

#include "bench/bench_support.h"
#include "core/cam/drilling.h"
#include "core/cam/pocket.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/ring_tree.h"
#include "core/cam/toolpath_building.h"
#include "core/cam/wall_index.h"

namespace {

using namespace cad::cam;
namespace bench = cad::bench;

constexpr double kTolerance = 0.005;
constexpr double kDiameter = 6.0;
constexpr double kStepover = 0.4 * kDiameter;

Ring circleRing(double cx, double cy, double radius, int count)
{
    Ring ring;
    for (int i = 0; i < count; ++i) {
        const double a = 2.0 * std::numbers::pi * i / count;
        ring.push_back({cx + radius * std::cos(a), cy + radius * std::sin(a)});
    }
    return ring;
}

/// The 300 x 200 mm outline with 6 x 5 islands of 16 mm diameter, 128 vertices each.
RingList islandPocket()
{
    RingList rings{{{0, 0}, {300, 0}, {300, 200}, {0, 200}}};
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 5; ++j) {
            rings.push_back(circleRing(25 + 50 * i, 20 + 40 * j, 8, 128));
        }
    }
    return rings;
}

Tool tool()
{
    Tool out;
    out.diameter = kDiameter;
    out.description = "6 mm end mill";
    return out;
}

PocketOptions pocketOptions()
{
    PocketOptions options;
    options.boundaries = islandPocket();
    options.stepdown = 2.5;
    return options;
}

Heights pocketHeights()
{
    Heights heights;
    heights.clearance = 30;
    heights.top = 0;
    heights.bottom = -10;  // 4 levels of 2.5 mm
    return heights;
}

const Feeds kFeeds{1000, 200, 300, 400, 500};

void BM_PocketWithIslands(benchmark::State& state)
{
    const PocketOptions options = pocketOptions();
    std::size_t moves = 0;
    for (auto _ : state) {
        const auto path = pocket(tool(), options, pocketHeights(), kFeeds, Linking{}, kTolerance);
        if (!path.ok()) {
            state.SkipWithError(path.error().c_str());
            return;
        }
        moves = path->size();
        benchmark::DoNotOptimize(path->data());
    }
    state.counters["moves"] = static_cast<double>(moves);
}

// The whole pocket and the ring forest it is built on, one after the other in each iteration, so
// that both see the same machine: per_forest is the pocket's time over the forest's.
void BM_PocketBesideItsRingForest(benchmark::State& state)
{
    const PocketOptions options = pocketOptions();
    const RingList region = uniteRings(islandPocket(), FillRule::EvenOdd);
    double pocketTime = 0.0;
    double forestTime = 0.0;
    for (auto _ : state) {
        const double start = bench::threadSeconds();
        auto forest = buildRingTree(region, kDiameter / 2, 0.0, kStepover, true, kTolerance);
        benchmark::DoNotOptimize(forest->data());
        const double built = bench::threadSeconds();
        const auto path = pocket(tool(), options, pocketHeights(), kFeeds, Linking{}, kTolerance);
        benchmark::DoNotOptimize(path->data());
        const double cut = bench::threadSeconds();
        forestTime += built - start;
        pocketTime += cut - built;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["forest_ms"] = 1e3 * forestTime / iterations;
    state.counters["pocket_ms"] = 1e3 * pocketTime / iterations;
    state.counters["per_forest"] = pocketTime / forestTime;
}

void BM_RingForest(benchmark::State& state)
{
    const RingList region = uniteRings(islandPocket(), FillRule::EvenOdd);
    for (auto _ : state) {
        auto forest = buildRingTree(region, kDiameter / 2, 0.0, kStepover, true, kTolerance);
        benchmark::DoNotOptimize(forest->data());
    }
}

// The baseline: the same offsets (every level until nothing is left) asked of the library bare,
// with the arc tolerance the adapter asks for, on coordinates already on its grid.
void BM_BareLibraryOffsets(benchmark::State& state)
{
    const RingList region = uniteRings(islandPocket(), FillRule::EvenOdd);
    ClipperLib::Paths paths;
    for (const Ring& ring : region) {
        ClipperLib::Path path;
        for (const Point2& p : ring) {
            path.emplace_back(std::llround(p.x * 1e4), std::llround(p.y * 1e4));
        }
        paths.push_back(path);
    }
    std::size_t levels = 0;
    for (auto _ : state) {
        levels = 0;
        for (int k = 0;; ++k, ++levels) {
            ClipperLib::ClipperOffset offset(2.0, kTolerance * 1e4 / 2.25);
            offset.AddPaths(paths, ClipperLib::jtRound, ClipperLib::etClosedPolygon);
            ClipperLib::Paths solution;
            offset.Execute(solution, -(kDiameter / 2 + k * kStepover) * 1e4);
            if (solution.empty()) {
                break;
            }
            benchmark::DoNotOptimize(solution.data());
        }
    }
    state.counters["levels"] = static_cast<double>(levels);
}

/// One level of the pocket walked over a ready forest, and the stay-down links it made.
struct WalkedLevel {
    RingList region = uniteRings(islandPocket(), FillRule::EvenOdd);
    Tool cutter = tool();
    PocketOptions options = pocketOptions();
    Heights heights = pocketHeights();
    Linking linking;

    Toolpath walk(const RingForest& forest) const
    {
        Toolpath path;
        RingWalk walk = makeRingWalk(path, cutter, options, heights, kFeeds, linking, region, kTolerance);
        walk.z = -2.5;
        for (const auto& root : forest) {
            if (!walkRing(walk, *root).ok()) {
                throw std::runtime_error("the walk failed");
            }
        }
        return path;
    }
};

void BM_WalkOneLevel(benchmark::State& state)
{
    const WalkedLevel level;
    auto forest = buildRingTree(level.region, kDiameter / 2, 0.0, kStepover, true, kTolerance);
    for (auto _ : state) {
        benchmark::DoNotOptimize(level.walk(*forest).data());
    }
}

// The link checks of one level alone: every link the walk made, sampled against the walls again.
void BM_LinkChecksOfOneLevel(benchmark::State& state)
{
    const WalkedLevel level;
    auto forest = buildRingTree(level.region, kDiameter / 2, 0.0, kStepover, true, kTolerance);
    const Toolpath path = level.walk(*forest);
    std::vector<std::pair<Point2, Point2>> links;
    Point2 at{};
    for (const ToolpathStep& step : path) {
        const Move& move = std::get<Move>(step);
        if (move.role == MoveRole::Link) {
            links.emplace_back(at, Point2{move.x, move.y});
        }
        at = {move.x, move.y};
    }
    const WallIndex walls = buildWallIndex(level.region);
    for (auto _ : state) {
        bool clear = true;
        for (const auto& [from, to] : links) {
            clear = segmentClearOfWalls(walls, from, to, kDiameter / 2 - 0.001) && clear;
        }
        benchmark::DoNotOptimize(clear);
    }
    state.counters["links"] = static_cast<double>(links.size());
}

void BM_FitSpiral(benchmark::State& state)
{
    // 50 turns, 2.4 mm apart, from 5 mm out: about 0.1 mm between points.
    Polyline spiral;
    const int count = 200000;
    for (int i = 0; i < count; ++i) {
        const double a = 50 * 2 * std::numbers::pi * i / (count - 1);
        const double radius = 5 + 2.4 * a / (2 * std::numbers::pi);
        spiral.push_back({radius * std::cos(a), radius * std::sin(a)});
    }
    std::size_t moves = 0;
    for (auto _ : state) {
        Toolpath path;
        appendFittedPath(path, spiral, -1, 1000, MoveRole::Cut, kTolerance);
        moves = path.size();
        benchmark::DoNotOptimize(path.data());
    }
    state.counters["moves"] = static_cast<double>(moves);
}

void BM_DrillTenThousandHoles(benchmark::State& state)
{
    DrillingOptions options;
    for (int i = 0; i < 10000; ++i) {
        // A scattered grid: 100 x 100 holes, every other row shifted.
        options.holes.push_back({(i % 100) * 7.0 + (i / 100 % 2) * 3.5, (i / 100) * 6.0, 0, -10, 5});
    }
    Tool drill = tool();
    drill.tipAngle = 118;
    for (auto _ : state) {
        const auto path = drilling(drill, options, Heights{}, 200, 3000);
        benchmark::DoNotOptimize(path->data());
    }
}

}  // namespace

BENCHMARK(BM_PocketWithIslands)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PocketBesideItsRingForest)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_RingForest)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareLibraryOffsets)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WalkOneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LinkChecksOfOneLevel)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitSpiral)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrillTenThousandHoles)->Unit(benchmark::kMillisecond);
