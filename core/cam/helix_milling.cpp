// Boring and thread milling along helices.
#include "core/cam/helix_milling.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "core/base/units.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/rapid_planning.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam {

namespace {

constexpr double kTurn = 2.0 * std::numbers::pi;

/// A feed for a tool centre circle of radius `radius` whose edge cuts at radius `contact`: scaled
/// so the edge moves at `feed`, within [0.1, 2] times it.
double arcFeed(double feed, double radius, double contact)
{
    if (contact > 1e-9 && radius > 1e-9) {
        return std::min(std::max(feed * radius / contact, 0.1 * feed), 2.0 * feed);
    }
    return feed;
}

const char* const kTooManyPasses = "There are too many passes: at most 10000.";

}  // namespace

std::string diameterText(double radius)
{
    return units::formatFixed(2.0 * radius, 6).substr(0, 6);
}

void helixArcs(Toolpath& toolpath, double centreX, double centreY, double turns, double zPerTurn,
               bool counterClockwise, double feed, MoveRole role)
{
    if (!(turns > 1e-9)) {
        return;  // an arc back to its own start would read as a full turn
    }
    CAD_ASSERT(turns <= kMaxRepetitions);
    const Move* last = lastMove(toolpath);
    const Point3 start = last ? Point3{last->x, last->y, last->z} : Point3{};
    const double startAngle = std::atan2(start.y - centreY, start.x - centreX);
    const double radius = std::hypot(start.x - centreX, start.y - centreY);
    const int arcs = std::max(1, static_cast<int>(std::ceil(2.0 * turns - 1e-9)));
    const double sense = counterClockwise ? 1.0 : -1.0;
    for (int i = 1; i <= arcs; ++i) {
        // Each arc's z from the start rather than added up: the last lands where it should.
        const double reached = std::min(i / 2.0, turns);
        const double angle = startAngle + sense * reached * kTurn;
        const double z = start.z + reached * zPerTurn;
        toolpath.emplace_back(arcMove(counterClockwise, role, centreX + radius * std::cos(angle),
                                      centreY + radius * std::sin(angle), z, centreX, centreY, feed));
    }
}

Result<Toolpath> bore(const Tool& tool, const BoreOptions& options, const Heights& heights,
                      const Feeds& feeds, const Linking& linking, double tolerance,
                      const MaterialBefore* material)
{
    if (options.holes.empty()) {
        return Error{"Pick the holes (or bosses) to bore."};
    }
    const double t = tool.diameter / 2.0;
    const double spacing = options.stepover > 0.0 ? options.stepover : 0.4 * tool.diameter;
    const int passes = std::max(1, options.passes);
    if (options.outside && passes > kMaxRepetitions) {
        return Error{kTooManyPasses};
    }
    const bool ccw = options.outside ? !options.climb : options.climb;
    const double angle = entryAngle(linking.rampAngle);
    Toolpath path;
    path.emplace_back(rapidMove(options.holes.front().x, options.holes.front().y, heights.clearance));
    for (const HelixHole& hole : options.holes) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        if (hole.top < hole.bottom - 1e-9) {
            return Error{"A hole's top is below its bottom."};
        }
        const double r = hole.radius;
        const double outer = options.outside ? r + t + options.allowance : r - t - options.allowance;
        if (!(outer > 1e-6)) {
            return Error{"A " + diameterText(r) + " mm hole is too small for " + tool.description +
                         ": drill it, or use a smaller tool."};
        }
        std::vector<double> rings;
        if (options.outside) {
            for (int i = passes - 1; i >= 0; --i) {
                rings.push_back(outer + i * spacing);
            }
        } else {
            const double count = outer <= t ? 0.0 : std::ceil((outer - t) / spacing - 1e-9);
            if (!(count <= kMaxRepetitions)) {
                return Error{"The stepover is too small: a hole would need more than 10000 rings."};
            }
            for (int i = static_cast<int>(count); i >= 0; --i) {
                rings.push_back(outer - i * spacing);
            }
        }
        double z0 = std::min(heights.feedHeight, hole.top + heights.feedHeight - heights.top);
        // Where the rapid over a ring's start stops: the retract plane, or as far above stock left
        // over the hole by the operations before; the helices then start the feed height over it.
        double above = heights.retract;
        bool raised = false;
        if (material != nullptr) {
            const double reach = options.outside ? rings.front() + t : outer + t;
            const double left = highestMaterial(*material, {hole.x, hole.y}, {hole.x, hole.y}, reach);
            const double start = left + std::max(0.0, heights.feedHeight - heights.top);
            if (left > hole.top + kMaterialTolerance && start > z0) {
                z0 = start;
                above = std::max({heights.retract, z0, left + std::max(0.0, heights.retract - heights.top)});
                raised = true;
            }
        }
        const auto pitchAt = [&](double radius) {
            return options.pitch > 0.0
                       ? options.pitch
                       : std::max(0.05, std::tan(angle * std::numbers::pi / 180.0) * kTurn * radius);
        };
        double totalTurns = 0.0;
        for (double radius : rings) {
            totalTurns += std::max(0.0, (z0 - hole.bottom) / pitchAt(radius));
        }
        if (!(totalTurns <= kMaxRepetitions)) {
            return Error{"The pitch is too small: a hole would need more than 10000 helix turns."};
        }
        for (std::size_t k = 0; k < rings.size(); ++k) {
            const double radius = rings[k];
            const double pitch = pitchAt(radius);
            const double contact = options.outside ? radius - t : radius + t;
            const double cutFeed = arcFeed(feeds.feed, radius, contact);
            const double rampFeed = arcFeed(feeds.rampFeed, radius, contact);
            appendRetract(path, heights);
            path.emplace_back(rapidMove(hole.x + radius, hole.y, above));
            if (!raised || z0 < above) {
                path.emplace_back(lineMove(MoveRole::Plunge, hole.x + radius, hole.y, z0, feeds.plungeFeed));
            }
            helixArcs(path, hole.x, hole.y, (z0 - hole.bottom) / pitch, -pitch, ccw, rampFeed,
                      MoveRole::Entry);
            helixArcs(path, hole.x, hole.y, 1.0, 0.0, ccw, cutFeed, MoveRole::Cut);
            if (options.springPass && k + 1 == rings.size()) {
                helixArcs(path, hole.x, hole.y, 1.0, 0.0, ccw, cutFeed, MoveRole::Cut);
            }
            if (options.outside) {
                path.emplace_back(
                    lineMove(MoveRole::Lead, hole.x + radius + t, hole.y, hole.bottom, feeds.leadOutFeed));
            } else {
                path.emplace_back(
                    lineMove(MoveRole::Lead, hole.x, hole.y, lastMove(path)->z, feeds.leadOutFeed));
            }
            appendRetract(path, heights);
        }
    }
    // The opening rapid takes the first ring's start, so the tool comes down to it straight from
    // the clearance height; the closing one rises over the last move.
    closeFrame(path, heights);
    if (material != nullptr) {
        keepRapidsAboveMaterial(path, *material, heights, t, feeds.plungeFeed);
    }
    return path;
}

Result<Toolpath> threadMill(const Tool& tool, const ThreadMillOptions& options, const Heights& heights,
                            const Feeds& feeds, double tolerance, const MaterialBefore* material)
{
    if (options.holes.empty()) {
        return Error{"Pick the holes (or bosses) to thread."};
    }
    const double pitch = options.pitch > 0.0 ? options.pitch : tool.threadPitch;
    if (!(pitch > 0.0)) {
        return Error{"Give the thread's pitch (the tool has none)."};
    }
    const double t = tool.diameter / 2.0;
    const double depth =
        options.threadDepth > 0.0 ? options.threadDepth : (options.inside ? 0.5413 : 0.6134) * pitch;
    const int passes = std::max(1, options.passes);
    if (passes > kMaxRepetitions) {
        return Error{kTooManyPasses};
    }
    const bool ccw = options.inside ? options.climb : !options.climb;
    const bool climbs = ccw == options.rightHand;
    // Lead arcs turn with the helix inside a hole, against it on a boss.
    const bool leadCcw = options.inside ? ccw : !ccw;
    Toolpath path;
    path.emplace_back(rapidMove(options.holes.front().x, options.holes.front().y, heights.clearance));
    for (const HelixHole& hole : options.holes) {
        if (evaluationTimeIsUp()) {
            return Error{kToolpathTooLong};
        }
        if (!(hole.top > hole.bottom + 1e-9)) {
            return Error{"A thread's top isn't above its bottom."};
        }
        const double r = hole.radius;
        const double z0 = climbs ? hole.bottom : hole.top;
        const double turns = (hole.top - hole.bottom) / pitch;
        std::vector<double> radii;
        for (int i = 1; i <= passes; ++i) {
            const double remaining = (1.0 - static_cast<double>(i) / passes) * depth;
            radii.push_back(options.inside ? r - remaining - t : r - depth + remaining + t);
        }
        if (options.springPass) {
            radii.push_back(radii.back());
        }
        if (!(turns * static_cast<double>(radii.size()) <= kMaxRepetitions)) {
            return Error{"The pitch is too small: a thread would need more than 10000 helix turns."};
        }
        for (double radius : radii) {
            if (!(radius > 1e-6)) {
                return Error{tool.description + " is too big for a " + diameterText(r) + " mm thread."};
            }
            const double cutFeed = arcFeed(feeds.feed, radius, options.inside ? radius + t : radius - t);
            const double leadX = options.inside ? hole.x : hole.x + radius + 2.0 * t;
            appendRetract(path, heights);
            path.emplace_back(rapidMove(leadX, hole.y, heights.retract));
            path.emplace_back(lineMove(MoveRole::Plunge, leadX, hole.y, z0, feeds.plungeFeed));
            // Lead-in: half a circle from the lead point onto the helix's start.
            path.emplace_back(arcMove(leadCcw, MoveRole::Lead, hole.x + radius, hole.y, z0,
                                      (leadX + hole.x + radius) / 2.0, hole.y, feeds.leadInFeed));
            helixArcs(path, hole.x, hole.y, turns, climbs ? pitch : -pitch, ccw, cutFeed, MoveRole::Cut);
            // Lead-out: half a circle from the helix's end to the centre, or 2t further out on a boss.
            const Move end = *lastMove(path);
            double outX = hole.x;
            double outY = hole.y;
            if (!options.inside) {
                const double away = std::hypot(end.x - hole.x, end.y - hole.y);
                outX = end.x + (away > 0.0 ? (end.x - hole.x) / away * 2.0 * t : 2.0 * t);
                outY = end.y + (away > 0.0 ? (end.y - hole.y) / away * 2.0 * t : 0.0);
            }
            path.emplace_back(arcMove(leadCcw, MoveRole::Lead, outX, outY, end.z, (end.x + outX) / 2.0,
                                      (end.y + outY) / 2.0, feeds.leadOutFeed));
            appendRetract(path, heights);
        }
    }
    // The opening rapid takes the first ring's start, so the tool comes down to it straight from
    // the clearance height; the closing one rises over the last move.
    closeFrame(path, heights);
    if (material != nullptr) {
        keepRapidsAboveMaterial(path, *material, heights, t, feeds.plungeFeed);
    }
    return path;
}

}  // namespace cad::cam
