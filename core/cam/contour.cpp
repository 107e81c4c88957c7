// Contour: offset loops, leads, ramps, tabs, finishing and spring passes, open chains.
#include "core/cam/contour.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

#include "core/base/units.h"
#include "core/cam/contour_leads.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/polygon_clipping.h"
#include "core/cam/ring_geometry.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {
namespace {

/// What stays the same for every lap of one contour run.
struct ContourRun {
    Toolpath& path;
    const Tool& tool;
    const ContourOptions& options;
    const Heights& heights;
    const Feeds& feeds;
    const Linking& linking;
    double tolerance = 0.0;
    bool control = false;  ///< the control offsets the tool and needs compensation codes
    double leadRadius = 0.0;
    double leadLength = 0.0;
    double tabTop = 0.0;
    LeadRules leads;  ///< how the leads of the loop being cut fit beside the part
    std::vector<std::string>* notes = nullptr;
    /// The leads placed on the rings of the pass being cut, by ring and the point started near
    /// (every level of a ring starts near where the one before ended).
    struct Placed {
        const Ring* ring;
        Point2 near;
        std::optional<LeadPlacement> placement;
    };
    std::vector<Placed>* placed = nullptr;
};

/// The leads of `ring` started near `near`, placed once for each such pair.
const std::optional<LeadPlacement>& placeLeadsOnce(const ContourRun& run, const Ring& ring, Point2 near)
{
    for (const ContourRun::Placed& done : *run.placed) {
        if (done.ring == &ring && done.near == near) {
            return done.placement;
        }
    }
    run.placed->push_back({&ring, near, placeLeads(ring, near, {run.leadRadius, run.leadLength}, run.leads)});
    return run.placed->back().placement;
}

/// The islands that stand inside loop `index`.
RingList islandsInside(const ContourOptions& options, std::size_t index)
{
    RingList inside;
    for (const Ring& island : closedRings(options.islands)) {
        if (containsPoint(options.loops[index], island.front())) {
            inside.push_back(island);
        }
    }
    return inside;
}

/// For each loop, the first loop of those the tool can't pass between when it cuts outside them
/// leaving `stock` (itself when it stands apart): their paths would run through each other.
std::vector<std::size_t> outsideGroups(const ContourOptions& options, double toolRadius, double stock,
                                       double tolerance)
{
    const std::size_t count = options.loops.size();
    std::vector<std::size_t> first(count);
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = i;
    }
    const double reach = stock + toolRadius - tolerance;
    if (options.side != CutSide::Outside || count < 2 || !(reach > 0.0)) {
        return first;
    }
    struct Grown {
        RingList rings;
        double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    };
    std::vector<Grown> grown(count);
    for (std::size_t i = 0; i < count; ++i) {
        grown[i].rings = roundOffset(uniteRings(closedRings(RingList{options.loops[i]}), FillRule::EvenOdd),
                                     reach, tolerance);
        for (const Ring& ring : grown[i].rings) {
            for (const Point2& p : ring) {
                grown[i].x0 = std::min(grown[i].x0, p.x);
                grown[i].y0 = std::min(grown[i].y0, p.y);
                grown[i].x1 = std::max(grown[i].x1, p.x);
                grown[i].y1 = std::max(grown[i].y1, p.y);
            }
        }
    }
    const auto root = [&](std::size_t i) {
        while (first[i] != i) {
            i = first[i];
        }
        return i;
    };
    for (std::size_t i = 0; i < count; ++i) {
        for (std::size_t j = i + 1; j < count; ++j) {
            const Grown& a = grown[i];
            const Grown& b = grown[j];
            if (a.x1 < b.x0 || b.x1 < a.x0 || a.y1 < b.y0 || b.y1 < a.y0 || root(i) == root(j)) {
                continue;
            }
            if (std::abs(totalArea(intersectRings(a.rings, b.rings, FillRule::NonZero))) > 1e-6) {
                const std::size_t ri = root(i);
                const std::size_t rj = root(j);
                first[std::max(ri, rj)] = std::min(ri, rj);
            }
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        first[i] = root(i);
    }
    return first;
}

/// The rings of loop `index` offset for `stock` (contourLoops for one loop): none when it is cut
/// together with an earlier loop, round them all when it is the first of its group.
RingList loopRings(const ContourOptions& options, const std::vector<std::size_t>& groups, std::size_t index,
                   double toolRadius, double stock, double tolerance)
{
    if (groups[index] != index) {
        return {};
    }
    const double rho = options.compensation == CompensationMode::Control ? 0.0 : toolRadius;
    double delta = 0.0;
    if (options.side == CutSide::Outside) {
        delta = stock + rho;
    } else if (options.side == CutSide::Inside) {
        delta = -(stock + rho);
    }
    const bool wanted = options.side == CutSide::Inside ? options.climb : !options.climb;
    RingList region = uniteRings(closedRings(RingList{options.loops[index]}), FillRule::EvenOdd);
    for (std::size_t other = index + 1; other < options.loops.size(); ++other) {
        if (groups[other] == index) {
            RingList together = uniteRings(closedRings(RingList{options.loops[other]}), FillRule::EvenOdd);
            together.insert(together.end(), region.begin(), region.end());
            region = uniteRings(together, FillRule::NonZero);
        }
    }
    const RingList islands = options.side == CutSide::Inside ? islandsInside(options, index) : RingList{};
    if (!islands.empty()) {
        region = subtractRings(region, islands, FillRule::NonZero);
    }
    const RingList offset = std::abs(delta) < 1e-9 ? region : roundOffset(region, delta, tolerance);
    RingList out;
    for (const Ring& ring : closedRings(offset)) {
        const bool hole = ringArea(ring) < 0.0;
        // The holes round islands are left alone: the contour follows the loop, going round only
        // the islands that stand too close to it for the tool to pass.
        if (hole && !islands.empty()) {
            continue;
        }
        out.push_back(orientRing(ring, hole ? !wanted : wanted));
    }
    return out;
}

/// How far inside the exact offset distance the tool's centre may come: the offsets' chords cut
/// their arcs by up to the path tolerance.
double clearanceSlack(double tolerance)
{
    return 1.5 * tolerance;
}

std::string millimetres(double value)
{
    return units::formatFixed(value, 6);
}

void addNote(const ContourRun& run, std::string text)
{
    if (run.notes != nullptr && std::find(run.notes->begin(), run.notes->end(), text) == run.notes->end()) {
        run.notes->push_back(std::move(text));
    }
}

void noteShortened(const ContourRun& run, LeadSizes sizes)
{
    if (sizes.radius < run.leadRadius || sizes.length < run.leadLength) {
        addNote(run, "A lead didn't fit beside the part and was shortened: lead radius " +
                         millimetres(sizes.radius) + " mm, lead length " + millimetres(sizes.length) +
                         " mm.");
    }
}

std::string noRoomForLeads(const ContourRun& run)
{
    return "There's no room beside the wall for the straight lead of at least " +
           millimetres(run.leads.minLength) +
           " mm that the control needs to switch compensation on and off; use compensation in the "
           "computer.";
}

/// The number of tabs on a lap of `length` mm, or why it is refused.
Result<int> tabCount(const ContourOptions& options, double length)
{
    if (options.tabSpacing > 0.0) {
        const double count = std::max(1.0, std::round(length / options.tabSpacing));
        if (!(count <= kMaxRepetitions)) {
            return Error{
                "The tab spacing is too small: a loop would need more than 10000 tabs; raise "
                "tab_spacing."};
        }
        return static_cast<int>(count);
    }
    if (options.tabs > kMaxRepetitions) {
        return Error{"Too many tabs: set tabs to 10000 or fewer."};
    }
    return options.tabs;
}

void appendPieces(const ContourRun& run, const std::vector<TabPiece>& pieces, double z)
{
    for (const TabPiece& piece : pieces) {
        const double h = piece.z;
        if (run.options.triangleTabs && h > z + 1e-9 && piece.points.size() >= 2) {
            std::vector<double> lengths{0.0};
            for (std::size_t k = 1; k < piece.points.size(); ++k) {
                lengths.push_back(lengths.back() + std::hypot(piece.points[k].x - piece.points[k - 1].x,
                                                              piece.points[k].y - piece.points[k - 1].y));
            }
            const double half = lengths.back() / 2.0;
            for (std::size_t k = 1; k < piece.points.size(); ++k) {
                if (lengths[k - 1] < half && half < lengths[k]) {
                    const double t = (half - lengths[k - 1]) / (lengths[k] - lengths[k - 1]);
                    const Point2 a = piece.points[k - 1];
                    const Point2 b = piece.points[k];
                    run.path.emplace_back(lineMove(MoveRole::Cut, a.x + t * (b.x - a.x),
                                                   a.y + t * (b.y - a.y), h, run.feeds.feed));
                }
                const double rise = half <= 1e-9 ? 0.0 : 1.0 - std::abs(lengths[k] - half) / half;
                run.path.emplace_back(lineMove(MoveRole::Cut, piece.points[k].x, piece.points[k].y,
                                               half <= 1e-9 ? z : z + rise * (h - z), run.feeds.feed));
            }
            continue;
        }
        const Move* last = lastMove(run.path);
        if (last != nullptr && std::abs(last->z - h) > 1e-9) {
            run.path.emplace_back(lineMove(h > last->z ? MoveRole::Retract : MoveRole::Plunge, last->x,
                                           last->y, h, run.feeds.plungeFeed));
        }
        appendFittedPath(run.path, piece.points, h, run.feeds.feed, MoveRole::Cut, run.tolerance);
    }
}

/// One lap of `loop` at `z`: approach, lead-in, ramp or plunge, the lap with its tabs, lead-out.
Result<void> cutContourLoop(const ContourRun& run, const Ring& input, double z, bool tabsHere, bool first,
                            double zPrev, bool ramp)
{
    const ContourOptions& options = run.options;
    const Move* before = lastMove(run.path);
    const Point2 from = before ? Point2{before->x, before->y} : Point2{};
    const std::optional<LeadPlacement>& placed = placeLeadsOnce(run, input, from);
    if (!placed) {
        return Error{noRoomForLeads(run)};
    }
    noteShortened(run, placed->sizes);
    const Ring loop = placed->loop;
    const LeadSizes sizes = placed->sizes;
    const Point2 p0 = loop.front();
    const Point2 direction = unitFrom(p0, loop[1]);
    const bool ramping =
        ramp && zPrev > z + 1e-9 &&
        !(tabsHere && (options.tabs > 0 || options.tabSpacing > 0.0) && z < run.tabTop - 1e-9);
    const double entry = ramping ? zPrev : z;
    const LeadGeometry in = leadGeometry(p0, direction, true, options.climb, sizes.radius, sizes.length);
    // A link at depth that would cut the part goes over it instead.
    if (first || (before != nullptr && !linkFits(from, in.leadStart, run.leads))) {
        appendRetract(run.path, run.heights);
        appendRapidAbove(run.path, in.leadStart, run.heights);
    }
    const Move* at = lastMove(run.path);
    const bool descending = at != nullptr && entry < at->z - 1e-9;
    run.path.emplace_back(lineMove(descending ? MoveRole::Plunge : MoveRole::Link, in.leadStart.x,
                                   in.leadStart.y, entry, run.feeds.plungeFeed));
    const std::size_t leadsFrom = run.path.size();
    if (sizes.length > 0.0 && sizes.radius > 0.0) {
        run.path.emplace_back(
            lineMove(MoveRole::Lead, in.arcStart.x, in.arcStart.y, entry, run.feeds.leadInFeed));
    }
    if (sizes.radius > 0.0) {
        run.path.emplace_back(arcMove(in.counterClockwise, MoveRole::Lead, p0.x, p0.y, entry, in.centre.x,
                                      in.centre.y, run.feeds.leadInFeed));
    } else if (sizes.length > 0.0) {
        run.path.emplace_back(lineMove(MoveRole::Lead, p0.x, p0.y, entry, run.feeds.leadInFeed));
    }
    if (run.control) {
        const Compensation start = options.climb ? Compensation::Left : Compensation::Right;
        for (std::size_t k = leadsFrom; k < run.path.size(); ++k) {
            if (auto* move = std::get_if<Move>(&run.path[k]);
                move != nullptr && move->kind == MoveKind::Line) {
                move->compensation = start;
            }
        }
    }
    Polyline lap;
    if (ramping) {
        const RampEnd end =
            rampAlongRing(run.path, loop, zPrev, z, run.linking.rampAngle, run.feeds.rampFeed);
        lap = lapFrom(loop, end.edge, end.point);
        if (!end.reachedDepth) {
            run.path.emplace_back(
                lineMove(MoveRole::Plunge, end.point.x, end.point.y, z, run.feeds.plungeFeed));
        }
    } else {
        lap = loop;
        lap.push_back(p0);
    }
    const Result<int> count = tabCount(options, polylineLength(lap));
    if (!count) {
        return Error{count.error()};
    }
    appendPieces(
        run, splitForTabs(lap, z, run.tabTop, tabsHere ? *count : 0, run.tool.diameter + options.tabWidth),
        z);
    const Point2 pe = lap.back();
    const Point2 arrival = unitFrom(lap[lap.size() - 2], pe);
    // After a ramp the lap ends where the ramp did, away from the lead-in's place.
    const std::optional<LeadSizes> outSizes = fitLeadOut(pe, arrival, sizes, run.leads);
    if (!outSizes) {
        return Error{noRoomForLeads(run)};
    }
    noteShortened(run, *outSizes);
    const LeadGeometry out =
        leadGeometry(pe, arrival, false, options.climb, outSizes->radius, outSizes->length);
    if (outSizes->radius > 0.0) {
        run.path.emplace_back(arcMove(out.counterClockwise, MoveRole::Lead, out.arcStart.x, out.arcStart.y, z,
                                      out.centre.x, out.centre.y, run.feeds.leadOutFeed));
    }
    if (outSizes->length > 0.0) {
        Move leadOut = lineMove(MoveRole::Lead, out.leadStart.x, out.leadStart.y, z, run.feeds.leadOutFeed);
        leadOut.compensation = run.control ? Compensation::Cancel : Compensation::None;
        run.path.emplace_back(leadOut);
    }
    return {};
}

/// One picked loop's rings on one pass and the material they keep clear of.
struct LoopPass {
    RingList rings;
    std::optional<ContourMaterial> material;  ///< none when the tool's centre may touch the walls
};

std::vector<LoopPass> loopPasses(const ContourRun& run, double stock)
{
    const ContourOptions& options = run.options;
    const double radius = run.tool.diameter / 2.0;
    const double clearance = stock + radius - clearanceSlack(run.tolerance);
    const std::vector<std::size_t> groups = outsideGroups(options, radius, stock, run.tolerance);
    std::vector<LoopPass> passes;
    for (std::size_t index = 0; index < options.loops.size(); ++index) {
        LoopPass pass{loopRings(options, groups, index, radius, stock, run.tolerance), std::nullopt};
        if (options.side != CutSide::On && clearance > 0.0) {
            const bool inside = options.side == CutSide::Inside;
            RingList walls = inside ? RingList{options.loops[index]} : options.loops;
            if (inside) {
                for (Ring& island : islandsInside(options, index)) {
                    walls.push_back(std::move(island));
                }
            }
            pass.material = contourMaterial(std::move(walls), inside, clearance);
        }
        passes.push_back(std::move(pass));
    }
    return passes;
}

/// Points the run's lead rules at the pass's material and, when the control offsets the tool,
/// checks that it can follow every ring of the pass.
Result<void> beginLoop(ContourRun& run, const LoopPass& pass)
{
    run.leads.material = pass.material ? &*pass.material : nullptr;
    run.placed->clear();
    if (!run.leads.control) {
        return {};
    }
    for (const Ring& ring : pass.rings) {
        if (const std::optional<Point2> trouble = controlTrouble(ring, run.leads)) {
            return Error{"Compensation in the control can't follow the wall near (" +
                         millimetres(trouble->x) + ", " + millimetres(trouble->y) + "): the " +
                         millimetres(run.tool.diameter) +
                         " mm tool doesn't fit there (a gap, island or inside corner tighter than the "
                         "tool), so the control would stop or cut into the part. Use compensation in the "
                         "computer."};
        }
    }
    return {};
}

void cutChains(const ContourRun& run, const std::vector<double>& levels)
{
    for (Polyline chain : run.options.chains) {
        if (chain.size() < 2) {
            continue;
        }
        appendRetract(run.path, run.heights);
        run.path.emplace_back(rapidMove(chain.front().x, chain.front().y, run.heights.retract));
        for (double z : levels) {
            const Move* at = lastMove(run.path);
            run.path.emplace_back(lineMove(MoveRole::Plunge, at->x, at->y, z, run.feeds.plungeFeed));
            appendFittedPath(run.path, chain, z, run.feeds.feed, MoveRole::Cut, run.tolerance);
            std::reverse(chain.begin(), chain.end());
        }
        appendRetract(run.path, run.heights);
    }
}

}  // namespace

double polylineLength(const Polyline& points)
{
    double length = 0.0;
    for (std::size_t k = 1; k < points.size(); ++k) {
        length += std::hypot(points[k].x - points[k - 1].x, points[k].y - points[k - 1].y);
    }
    return length;
}

RingList contourLoops(const ContourOptions& options, double toolRadius, double stock, double tolerance)
{
    const std::vector<std::size_t> groups = outsideGroups(options, toolRadius, stock, tolerance);
    RingList out;
    for (std::size_t index = 0; index < options.loops.size(); ++index) {
        for (Ring& ring : loopRings(options, groups, index, toolRadius, stock, tolerance)) {
            out.push_back(std::move(ring));
        }
    }
    return out;
}

LeadGeometry leadGeometry(Point2 point, Point2 direction, bool leadIn, bool climb, double radius,
                          double length)
{
    LeadGeometry lead;
    lead.normal = climb ? Point2{-direction.y, direction.x} : Point2{direction.y, -direction.x};
    lead.counterClockwise = climb;
    lead.arcStart = point;
    lead.centre = point;
    if (radius != 0.0) {
        lead.centre = {point.x + radius * lead.normal.x, point.y + radius * lead.normal.y};
        const double sense = leadIn ? -1.0 : 1.0;
        lead.arcStart = {lead.centre.x + sense * radius * direction.x,
                         lead.centre.y + sense * radius * direction.y};
    }
    lead.leadStart = {lead.arcStart.x + length * lead.normal.x, lead.arcStart.y + length * lead.normal.y};
    return lead;
}

std::vector<TabPiece> splitForTabs(const Polyline& lap, double z, double tabTop, int count, double width)
{
    if (count < 1 || z >= tabTop || lap.size() < 2) {
        return {{lap, z}};
    }
    const double total = polylineLength(lap);
    std::vector<double> boundaries;
    bool inside = false;
    for (int k = 0; k < count; ++k) {
        const double middle = total * (k + 0.5) / count;
        const double from = middle - width / 2.0;
        const double to = middle + width / 2.0;
        inside = inside || (from < 0.0 && to > 0.0);
        for (double b : {from, to}) {
            if (b > 0.0 && b < total) {
                boundaries.push_back(b);
            }
        }
    }
    std::sort(boundaries.begin(), boundaries.end());
    std::vector<TabPiece> pieces;
    Polyline current{lap.front()};
    std::size_t next = 0;
    double walked = 0.0;
    for (std::size_t k = 1; k < lap.size(); ++k) {
        const Point2 a = lap[k - 1];
        const Point2 b = lap[k];
        const double edge = std::hypot(b.x - a.x, b.y - a.y);
        while (next < boundaries.size() && boundaries[next] <= walked + edge) {
            const double t = edge < 1e-12 ? 1.0 : (boundaries[next] - walked) / edge;
            const Point2 cut{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y)};
            current.push_back(cut);
            pieces.push_back({std::move(current), inside ? tabTop : z});
            current = {cut};
            inside = !inside;
            ++next;
        }
        if (!(current.back() == b)) {
            current.push_back(b);
        }
        walked += edge;
    }
    pieces.push_back({std::move(current), inside ? tabTop : z});
    return pieces;
}

Result<Toolpath> contour(const Tool& tool, const ContourOptions& options, const Heights& heights,
                         const Feeds& feeds, const Linking& linking, double tolerance,
                         std::vector<std::string>* notes)
{
    if (!(tool.diameter > 0.0)) {
        return Error{"The tool has no diameter."};
    }
    if (options.loops.empty() && options.chains.empty()) {
        return Error{"Pick the edges or faces to contour."};
    }
    if (options.finishStock > 0.0 && options.finishPasses > kMaxRepetitions) {
        return Error{"Too many finishing passes: set finish_passes to 10000 or fewer."};
    }
    if (options.tabSpacing <= 0.0 && options.tabs > kMaxRepetitions) {
        return Error{"Too many tabs: set tabs to 10000 or fewer."};
    }
    const auto levels = depthLevels(heights.top, heights.bottom, options.stepdown);
    if (!levels) {
        return Error{levels.error()};
    }
    const double radius = tool.diameter / 2.0;
    Toolpath path;
    path.emplace_back(rapidMove(0.0, 0.0, heights.clearance));
    std::vector<ContourRun::Placed> placed;
    ContourRun run{path,  tool, options, heights, feeds, linking, tolerance,
                   false, 0.0,  0.0,     0.0,     {},    notes,   &placed};
    run.control = options.compensation != CompensationMode::Computer && options.side != CutSide::On &&
                  !options.loops.empty();
    if (options.side != CutSide::On) {
        run.leadRadius = std::max(0.0, linking.leadRadius);
        run.leadLength = std::max(options.leadLength, run.control ? 1.1 * radius : 0.0);
    }
    run.tabTop = heights.bottom + options.tabHeight;
    run.leads.climb = options.climb;
    run.leads.control = run.control && options.compensation == CompensationMode::Control;
    run.leads.toolRadius = radius;
    run.leads.minLength = run.control ? 1.1 * radius : 0.0;
    if (run.leads.control && run.leadRadius > 0.0 && run.leadRadius < radius + 0.01) {
        return Error{"With compensation in the control a lead arc must be larger than the tool's radius (" +
                     millimetres(radius) +
                     " mm): the control can't offset a smaller arc. Give a larger lead_radius, or 0 for "
                     "straight leads."};
    }
    const double bottom = heights.bottom;
    const bool tabsAtBottom = bottom < run.tabTop - 1e-9;
    for (const LoopPass& pass : loopPasses(run, options.allowance + std::max(0.0, options.finishStock))) {
        if (auto begun = beginLoop(run, pass); !begun) {
            return Error{begun.error()};
        }
        for (const Ring& loop : pass.rings) {
            for (std::size_t i = 0; i < levels->size(); ++i) {
                if (evaluationTimeIsUp()) {
                    return Error{kToolpathTooLong};
                }
                const double z = (*levels)[i];
                const double above = i == 0 ? heights.feedHeight : (*levels)[i - 1];
                if (auto cut =
                        cutContourLoop(run, loop, z, z < run.tabTop - 1e-9, i == 0, above, options.rampEntry);
                    !cut) {
                    return Error{cut.error()};
                }
            }
            if (options.finishStock <= 0.0 && options.springPass) {
                if (auto cut = cutContourLoop(run, loop, bottom, tabsAtBottom, false, bottom, false); !cut) {
                    return Error{cut.error()};
                }
            }
            appendRetract(path, heights);
        }
    }
    if (options.finishStock > 0.0) {
        const int passes = std::max(1, options.finishPasses);
        for (int k = 1; k <= passes; ++k) {
            const double stock = options.allowance + (passes - k) * options.finishStock / passes;
            for (const LoopPass& pass : loopPasses(run, stock)) {
                if (auto begun = beginLoop(run, pass); !begun) {
                    return Error{begun.error()};
                }
                for (const Ring& loop : pass.rings) {
                    if (evaluationTimeIsUp()) {
                        return Error{kToolpathTooLong};
                    }
                    if (auto cut = cutContourLoop(run, loop, bottom, tabsAtBottom, true, bottom, false);
                        !cut) {
                        return Error{cut.error()};
                    }
                    if (k == passes && options.springPass) {
                        if (auto cut = cutContourLoop(run, loop, bottom, tabsAtBottom, false, bottom, false);
                            !cut) {
                            return Error{cut.error()};
                        }
                    }
                    appendRetract(path, heights);
                }
            }
        }
    }
    cutChains(run, *levels);
    closeFrame(path, heights);
    return path;
}

}  // namespace cad::cam
