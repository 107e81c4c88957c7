// Rest machining: what a bigger tool left, found by opening the region with its radius, cut along
// pieces of the smaller tool's offset rings.
#include <cmath>
#include <string>

#include "core/base/units.h"
#include "core/cam/pocket.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {

namespace {

/// The ring's edges (closing edge included) cut into steps of at most half a millimetre: each
/// edge's start and the points between, not its end.
std::vector<Point2> resample(const Ring& ring)
{
    std::vector<Point2> samples;
    for (std::size_t i = 0; i < ring.size(); ++i) {
        const Point2 a = ring[i];
        const Point2 b = ring[(i + 1) % ring.size()];
        const auto steps =
            static_cast<std::size_t>(std::max(1.0, std::ceil(2.0 * std::hypot(b.x - a.x, b.y - a.y))));
        for (std::size_t k = 0; k < steps; ++k) {
            const double t = static_cast<double>(k) / static_cast<double>(steps);
            samples.push_back({a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)});
        }
    }
    return samples;
}

/// The pieces of one ring that pass through the zone around what is left: runs of samples in the
/// zone, widened along the ring by the tool's diameter; the whole lap when every sample counts.
void collectPasses(const Ring& ring, const RingList& zone, double diameter, std::vector<Polyline>& passes)
{
    const std::vector<Point2> samples = resample(ring);
    const std::size_t count = samples.size();
    const std::vector<bool> inZone = insideOrOnRegion(zone, samples);
    std::vector<bool> marked(count, false);
    bool any = false;
    const auto widen = static_cast<std::size_t>(std::ceil(diameter)) + 1;
    for (std::size_t j = 0; j < count; ++j) {
        if (!inZone[j]) {
            continue;
        }
        any = true;
        for (std::size_t k = 0; k <= widen; ++k) {
            marked[(j + k) % count] = true;
            marked[(j + count - k % count) % count] = true;
        }
    }
    if (!any) {
        return;
    }
    std::size_t gap = 0;
    while (gap < count && marked[gap]) {
        ++gap;
    }
    if (gap == count) {
        Polyline lap = samples;
        lap.push_back(samples.front());
        passes.push_back(std::move(lap));
        return;
    }
    // Walk once round from just after the gap, collecting runs of marked samples.
    Polyline run;
    for (std::size_t step = 1; step <= count; ++step) {
        const std::size_t j = (gap + step) % count;
        if (marked[j]) {
            run.push_back(samples[j]);
            continue;
        }
        if (run.size() >= 2) {
            passes.push_back(std::move(run));
        }
        run.clear();
    }
}

}  // namespace

Result<Toolpath> restMachining(const Tool& tool, const PocketOptions& options, const Heights& heights,
                               const Feeds& feeds, double tolerance)
{
    const double diameter = tool.diameter;
    const double radius = diameter / 2.0;
    const double bigRadius = options.restDiameter / 2.0;
    const double stepover = options.stepover > 0.0 ? options.stepover : 0.4 * diameter;
    const RingList region = uniteRings(closedRings(options.boundaries), FillRule::EvenOdd);
    // What the bigger tool reaches: the region opened by its radius.
    const RingList reached = roundOffset(roundOffset(region, -bigRadius, tolerance), bigRadius, tolerance);
    const RingList rest = roundOffset(
        roundOffset(subtractRings(region, reached, FillRule::NonZero), -0.01, tolerance), 0.01, tolerance);
    if (std::abs(totalArea(rest)) < 0.0001) {
        return Error{"Nothing is left for this tool: a " +
                     units::formatFixed(options.restDiameter, 6).substr(0, 5) +
                     " mm tool reaches everywhere."};
    }
    const RingList zone = roundOffset(rest, radius + 0.05, tolerance);
    const double first = radius + options.allowance;
    const double reach = bigRadius + radius + 1e-9;
    if (!((reach - first) / stepover < kMaxRepetitions)) {
        return Error{"The stepover is too small: rest machining would need more than 10000 offsets."};
    }
    std::vector<Polyline> passes;
    for (int k = 0; first + k * stepover <= reach; ++k) {
        for (const Ring& ring : closedRings(roundOffset(region, -(first + k * stepover), tolerance))) {
            collectPasses(orientRing(ring, ringArea(ring) >= 0.0 ? options.climb : !options.climb), zone,
                          diameter, passes);
        }
    }
    if (passes.empty()) {
        return Error{"This tool can't reach what the bigger one left (it is no smaller where it matters)."};
    }
    const auto levels = depthLevels(heights.top, heights.bottom + options.floorAllowance, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    Toolpath path;
    path.emplace_back(rapidMove(passes.front().front().x, passes.front().front().y, heights.clearance));
    for (const Polyline& pass : passes) {
        const Point2 start = pass.front();
        appendRetract(path, heights);
        appendRapidAbove(path, start, heights);
        for (double z : *levels) {
            const Move* last = lastMove(path);
            if (std::hypot(last->x - start.x, last->y - start.y) > 1e-9) {
                path.emplace_back(
                    lineMove(MoveRole::Retract, last->x, last->y, heights.feedHeight, feeds.plungeFeed));
                path.emplace_back(lineMove(MoveRole::Link, start.x, start.y, heights.feedHeight, feeds.feed));
            }
            path.emplace_back(lineMove(MoveRole::Plunge, start.x, start.y, z, feeds.plungeFeed));
            appendFittedPath(path, pass, z, feeds.feed, MoveRole::Cut, tolerance);
        }
        appendRetract(path, heights);
    }
    const Move* last = lastMove(path);
    path.emplace_back(rapidMove(last->x, last->y, heights.clearance));
    return path;
}

}  // namespace cad::cam
