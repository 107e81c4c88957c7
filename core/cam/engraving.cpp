// Chamfer (through the contour generator), trace and V-carve.
#include "core/cam/engraving.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/base/units.h"
#include "core/cam/chamfer_reach.h"
#include "core/cam/contour.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/gcode_text.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/rapid_planning.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {
namespace {

constexpr int kMaxRingSets = 100000;
constexpr const char* kPickEdges = "Pick the edges to chamfer.";
constexpr const char* kNoEdgeFallsAway =
    "No picked edge has the material falling away beside it: there is nothing to chamfer.";
constexpr const char* kAllTouchThePart =
    "The tool can't chamfer the picked edges without cutting the part beside them.";
constexpr const char* kTooManyRingSets =
    "The spacing is too small: carving would need more than 100000 ring sets; raise the stepover.";

double tanDegrees(double degrees)
{
    return std::tan(degrees * std::numbers::pi / 180.0);
}

void plungeTo(Toolpath& path, double z, double feed)
{
    const Move* at = lastMove(path);
    if (at != nullptr && at->z > z + 1e-9) {
        path.emplace_back(lineMove(MoveRole::Plunge, at->x, at->y, z, feed));
    }
}

Point2 lastPoint(const Toolpath& path)
{
    const Move* at = lastMove(path);
    return at ? Point2{at->x, at->y} : Point2{};
}

void traceLoop(Toolpath& path, Ring curve, const std::vector<double>& levels, const TraceOptions& options,
               const Heights& heights, const Feeds& feeds, const Linking& linking, double tolerance)
{
    curve = orientRing(std::move(curve), options.climb);
    appendRetract(path, heights);
    appendRapidAbove(path, curve.front(), heights);
    const double start = options.ramp ? heights.feedHeight : levels.front();
    path.emplace_back(lineMove(MoveRole::Plunge, curve.front().x, curve.front().y, start, feeds.plungeFeed));
    double above = heights.feedHeight;
    for (double level : levels) {
        Polyline lap;
        if (options.ramp && above > level + 1e-9) {
            const RampEnd end = rampAlongRing(path, curve, above, level, linking.rampAngle, feeds.rampFeed);
            plungeTo(path, level, feeds.plungeFeed);
            lap = lapFrom(curve, end.edge, end.point);
        } else {
            plungeTo(path, level, feeds.plungeFeed);
            curve = startRingNear(std::move(curve), lastPoint(path));
            lap = curve;
            lap.push_back(curve.front());
        }
        appendFittedPath(path, lap, level, feeds.feed, MoveRole::Cut, tolerance);
        curve = startRingNear(std::move(curve), lap.back());
        above = level;
    }
    appendRetract(path, heights);
}

/// Ramps back and forth along the chain from its start, descending from `from` to `to` over
/// `run` mm, then cuts back at full depth to the chain's start; the chain comes back ready to be
/// cut from its first point.
Result<void> rampAlongChain(Toolpath& path, Polyline& chain, double from, double to, double run,
                            double length, const Feeds& feeds, double tolerance)
{
    if (run / length > kMaxRepetitions) {
        return Error{
            "The curve is too short to ramp along: the ramp would run back and forth more than 10000 "
            "times; raise ramp_angle or set ramp off."};
    }
    Polyline walk = chain;
    double travelled = 0.0;
    Point2 at = walk.front();
    while (travelled < run - 1e-9) {
        for (std::size_t k = 1; k < walk.size() && travelled < run - 1e-9; ++k) {
            const double edge = std::hypot(walk[k].x - walk[k - 1].x, walk[k].y - walk[k - 1].y);
            const double reach = std::min(run, travelled + edge);
            const double t = edge < 1e-12 ? 1.0 : (reach - travelled) / edge;
            at = {walk[k - 1].x + t * (walk[k].x - walk[k - 1].x),
                  walk[k - 1].y + t * (walk[k].y - walk[k - 1].y)};
            travelled = reach;
            path.emplace_back(
                lineMove(MoveRole::Entry, at.x, at.y, from - (from - to) * travelled / run, feeds.rampFeed));
        }
        std::reverse(walk.begin(), walk.end());
    }
    const auto distance = [](Point2 a, Point2 b) { return std::hypot(b.x - a.x, b.y - a.y); };
    if (distance(at, chain.back()) < distance(at, chain.front())) {
        std::reverse(chain.begin(), chain.end());
    }
    std::size_t nearest = 0;
    for (std::size_t k = 1; k < chain.size(); ++k) {
        if (distance(at, chain[k]) < distance(at, chain[nearest])) {
            nearest = k;
        }
    }
    Polyline back{at};
    for (std::size_t k = nearest + 1; k-- > 0;) {
        back.push_back(chain[k]);
    }
    appendFittedPath(path, back, to, feeds.feed, MoveRole::Cut, tolerance);
    return {};
}

Result<void> traceChain(Toolpath& path, Polyline chain, const std::vector<double>& levels,
                        const TraceOptions& options, const Heights& heights, const Feeds& feeds,
                        const Linking& linking, double tolerance)
{
    appendRetract(path, heights);
    appendRapidAbove(path, chain.front(), heights);
    const double start = options.ramp ? heights.feedHeight : levels.front();
    path.emplace_back(lineMove(MoveRole::Plunge, chain.front().x, chain.front().y, start, feeds.plungeFeed));
    double above = heights.feedHeight;
    const double length = polylineLength(chain);
    for (double level : levels) {
        const double run = options.ramp ? (above - level) / tanDegrees(entryAngle(linking.rampAngle)) : 0.0;
        if (options.ramp && above > level + 1e-9 && run > 1e-9 && length > 1e-9) {
            if (auto ramped = rampAlongChain(path, chain, above, level, run, length, feeds, tolerance);
                !ramped) {
                return ramped;
            }
        } else {
            plungeTo(path, level, feeds.plungeFeed);
        }
        appendFittedPath(path, chain, level, feeds.feed, MoveRole::Cut, tolerance);
        std::reverse(chain.begin(), chain.end());
        above = level;
    }
    const Move* at = lastMove(path);
    if (at != nullptr && at->z < heights.retract - 1e-9) {
        path.emplace_back(rapidMove(at->x, at->y, heights.retract));
    }
    return {};
}

/// The chamfer's width as its message writes it: six decimals, cut to five characters.
std::string widthText(double width)
{
    return units::formatFixed(width, 6).substr(0, 5);
}

}  // namespace

Result<Toolpath> chamfer(const Tool& tool, const ChamferOptions& options, const Heights& heights,
                         const Feeds& feeds, const Linking& linking, double tolerance,
                         const MaterialBefore* material, std::vector<std::string>* notes)
{
    const PointedToolGeometry cone = pointedToolGeometry(tool);
    if (!cone.valid) {
        return Error{tool.description +
                     " has no point angle: chamfer with a chamfer mill, spot drill or V-bit."};
    }
    const double width = options.chamferWidth;
    if (!(width > 0.0)) {
        return Error{"The chamfer width must be greater than zero."};
    }
    if (options.loops.empty() && options.chains.empty() && options.innerLoops.empty()) {
        return Error{options.risingEdges.empty() ? kPickEdges : kNoEdgeFallsAway};
    }
    const double g = tanDegrees(cone.halfAngle);
    const double tipOffset = std::max(0.0, options.tipOffset);
    const double edge = tipOffset * g + cone.tipRadius;
    const double radius = tool.diameter / 2.0;
    if (width + edge > radius + 1e-9) {
        return Error{"A " + widthText(width) + " mm chamfer is wider than " + tool.description +
                     " can cut at that tip offset; use a smaller chamfer or a bigger tool."};
    }
    Heights runHeights = heights;
    runHeights.bottom = heights.top - width / g - tipOffset;
    ContourOptions run;
    run.loops = options.loops;
    run.chains = options.chains;
    run.side = options.side;
    run.stepdown = options.stepdown;
    run.allowance = edge - radius;
    run.climb = options.climb;
    // What the tool keeps clear of, where there is anything to keep clear of.
    const WallIndex rising = buildWallIndex(thereAndBack(options.risingEdges));
    ChamferReach reach;
    reach.material = material;
    reach.rising = options.risingEdges.empty() ? nullptr : &rising;
    reach.tipRadius = cone.tipRadius;
    reach.slope = g;
    reach.radius = radius;
    reach.tip = runHeights.bottom;
    reach.top = heights.top;
    reach.width = width;
    reach.offset = edge;
    const ChamferReach* keepClear = material != nullptr || reach.rising != nullptr ? &reach : nullptr;
    ChamferOutcome outcome;
    Toolpath path;
    if (Result<void> outer =
            appendChamferRun(path, tool, run, runHeights, feeds, linking, tolerance, keepClear, outcome);
        !outer) {
        return Error{outer.error()};
    }
    if (!options.innerLoops.empty()) {
        run.loops = options.innerLoops;
        run.chains.clear();
        if (options.side != CutSide::On) {
            run.side = options.side == CutSide::Outside ? CutSide::Inside : CutSide::Outside;
        }
        if (Result<void> inner =
                appendChamferRun(path, tool, run, runHeights, feeds, linking, tolerance, keepClear, outcome);
            !inner) {
            return Error{inner.error()};
        }
    }
    if (path.empty()) {
        return Error{outcome.leftOut > 0.0 ? kAllTouchThePart : kNoEdgeFallsAway};
    }
    if (outcome.leftOut >= 0.05 && notes != nullptr) {
        notes->push_back("The chamfer leaves out " + formatNumber(outcome.leftOut, 1) +
                         " mm along the edges, where the tool would cut the part beside them.");
    }
    if (outcome.leadsLeftOff && notes != nullptr) {
        notes->emplace_back("The chamfer runs without leads: they would cut the part beside the edges.");
    }
    if (material != nullptr) {
        keepRapidsAboveMaterial(path, *material, heights, radius, feeds.plungeFeed);
    }
    return path;
}

Result<Toolpath> trace(const Tool& tool, const TraceOptions& options, const Heights& heights,
                       const Feeds& feeds, const Linking& linking, double tolerance,
                       const MaterialBefore* material)
{
    if (options.loops.empty() && options.chains.empty()) {
        return Error{"Pick the curves to follow."};
    }
    double bottom = heights.bottom;
    if (options.lineWidth > 0.0) {
        const PointedToolGeometry cone = pointedToolGeometry(tool);
        if (!cone.valid) {
            return Error{"A line width needs a pointed tool (a V-bit or engraver); set the bottom instead."};
        }
        if (options.lineWidth / 2.0 > tool.diameter / 2.0 + 1e-9) {
            return Error{"The line is wider than " + tool.description + "."};
        }
        bottom = heights.top -
                 std::max(0.0, options.lineWidth / 2.0 - cone.tipRadius) / tanDegrees(cone.halfAngle);
        if (bottom >= heights.top - 1e-9) {
            return Error{"The line is no wider than the tool's tip: nothing to cut."};
        }
    }
    const auto levels = depthLevels(heights.top, bottom, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    for (const Ring& curve : options.loops) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        if (curve.size() >= 3) {
            traceLoop(path, curve, *levels, options, heights, feeds, linking, tolerance);
        }
    }
    for (const Polyline& chain : options.chains) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        if (chain.size() >= 2) {
            if (auto traced = traceChain(path, chain, *levels, options, heights, feeds, linking, tolerance);
                !traced) {
                return Error{traced.error()};
            }
        }
    }
    closeFrame(path, heights);
    if (material != nullptr) {
        keepRapidsAboveMaterial(path, *material, heights, tool.diameter / 2.0, feeds.plungeFeed);
    }
    return path;
}

Result<Toolpath> vcarve(const Tool& tool, const VCarveOptions& options, const Heights& heights,
                        const Feeds& feeds, double tolerance, const MaterialBefore* material)
{
    const PointedToolGeometry cone = pointedToolGeometry(tool);
    if (!cone.valid) {
        return Error{tool.description + " isn't a V-bit: V-carving needs a pointed tool."};
    }
    if (options.boundaries.empty()) {
        return Error{"Pick the region to carve (lettering, a sketch region or a flat face)."};
    }
    const double g = tanDegrees(cone.halfAngle);
    const double radius = tool.diameter / 2.0;
    const double spacing = options.stepover > 0.0 ? options.stepover : std::min(radius / 10.0, 0.25);
    const RingList region = uniteRings(closedRings(options.boundaries), FillRule::EvenOdd);
    if (region.empty()) {
        return Error{"The region is empty."};
    }
    const double firstOffset = std::max(0.001, cone.tipRadius);
    if (survivesInset(region, firstOffset + (kMaxRingSets + 1.0) * spacing)) {
        return Error{kTooManyRingSets};
    }
    const OffsetStyle sharp{JoinKind::Miter, EndKind::Polygon, 50.0, tolerance};
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    bool first = true;
    for (int set = 0;; ++set) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        const double offset = set * spacing + firstOffset;
        const RingList rings = closedRings(offsetPaths(region, -offset, sharp));
        if (rings.empty()) {
            if (set == 0) {
                return Error{"The region is too thin for this bit's tip."};
            }
            break;
        }
        if (set == kMaxRingSets) {
            return Error{kTooManyRingSets};
        }
        double depth = std::max(0.0, offset - cone.tipRadius) / g;
        if (options.maxDepth > 0.0 && options.maxDepth < depth) {
            depth = options.maxDepth;
        }
        if (depth * g + cone.tipRadius > radius + 1e-9) {
            return Error{"The region is wider than " + tool.description +
                         " can carve; set a smaller maximum depth (flat bottoms) or use a bigger bit."};
        }
        const double z = heights.top - depth;
        for (const Ring& input : rings) {
            const bool outer = ringArea(input) > 0.0;
            const Ring ring =
                startRingNear(orientRing(input, outer ? options.climb : !options.climb), lastPoint(path));
            const Point2 start = ring.front();
            const Point2 at = lastPoint(path);
            if (first || std::hypot(start.x - at.x, start.y - at.y) > 0.25 * radius + 2.5 * spacing) {
                appendRetract(path, heights);
                path.emplace_back(rapidMove(start.x, start.y, heights.retract));
                path.emplace_back(lineMove(MoveRole::Plunge, start.x, start.y, z, feeds.plungeFeed));
            } else {
                path.emplace_back(lineMove(MoveRole::Link, start.x, start.y, z, feeds.plungeFeed));
            }
            first = false;
            Polyline lap = ring;
            lap.push_back(start);
            appendFittedPath(path, lap, z, feeds.feed, MoveRole::Cut, tolerance);
        }
    }
    appendRetract(path, heights);
    // The opening rapid takes the first ring's start, so the tool comes down to it straight from
    // the clearance height rather than slanting down from the work zero across the part.
    closeFrame(path, heights);
    if (material != nullptr) {
        keepRapidsAboveMaterial(path, *material, heights, radius, feeds.plungeFeed);
    }
    return path;
}

}  // namespace cad::cam
