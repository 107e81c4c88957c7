// Option records from the definition, and the generator of each strategy.
#include "core/cam/strategy_run.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/cam/drilling.h"
#include "core/cam/helix_milling.h"
#include "core/cam/material_before.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/operation_limits.h"
#include "core/cam/pocket.h"

namespace cad::cam {

Shared sharedValues(const StrategyRun& run)
{
    const double stepover = memberNumber(run.definition, "stepover", 0.0);
    const double stepdown = memberNumber(run.definition, "stepdown", 0.0);
    return {stepover > 0.0 ? stepover : run.data.stepover, stepdown > 0.0 ? stepdown : run.data.stepdown,
            memberText(run.definition, "direction", "climb") != "conventional"};
}

bool planningStrategy(std::string_view strategy)
{
    static constexpr std::string_view kPlanning[] = {"drilling", "bore",  "thread_mill",
                                                     "chamfer",  "trace", "vcarve"};
    return std::find(std::begin(kPlanning), std::end(kPlanning), strategy) != std::end(kPlanning);
}

Linking linking(const Json& definition)
{
    Linking out;
    out.leadRadius = memberNumber(definition, "lead_radius", 0.0);
    out.rampAngle = memberNumber(definition, "ramp_angle", 2.0);
    out.helixRadius = memberNumber(definition, "helix_radius", 0.0);
    out.stayDown = memberFlag(definition, "stay_down", true);
    return out;
}

namespace {

Result<Toolpath> pocketPath(StrategyRun& run)
{
    const Json& json = run.definition;
    const Shared shared = sharedValues(run);
    PocketOptions options;
    options.boundaries = run.selection.areas;
    options.stepover = shared.stepover;
    options.stepdown = shared.stepdown;
    options.allowance = memberNumber(json, "allowance", 0.0);
    options.floorAllowance = memberNumber(json, "floor_allowance", 0.0);
    options.climb = shared.climb;
    const std::optional<EntryKind> entry = entryKindFromWord(memberText(json, "entry", "helix"));
    if (!entry) {
        return Error{"'entry' must be helix, ramp or plunge."};
    }
    options.entry = *entry;
    options.finishWalls = memberFlag(json, "finish_walls", true);
    options.restDiameter = memberNumber(json, "rest_diameter", 0.0);
    if (run.restDiameter) {
        if (!run.restDiameter->ok()) {
            return Error{run.restDiameter->error()};
        }
        options.restDiameter = run.restDiameter->value();
    }
    return pocket(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance);
}

/// What the drill must clear between and over the holes; the stock's top everywhere without a
/// model.
MaterialHeight materialHeight(const StrategyRun& run, const std::shared_ptr<const MaterialBefore>& model)
{
    if (model == nullptr) {
        const double stockTop = run.setup.stockMax.z - run.setup.workZero.z;
        return [stockTop](Point2, Point2, double) { return stockTop; };
    }
    return
        [model](Point2 from, Point2 to, double radius) { return highestMaterial(*model, from, to, radius); };
}

/// The part's top around a hole, cell by cell; nothing without a model.
PartAround partAround(const std::shared_ptr<const MaterialBefore>& model)
{
    if (model == nullptr) {
        return {};
    }
    return [model](Point2 centre, double reach) {
        std::vector<PartSpot> spots;
        forPartAround(*model, centre, reach, [&](double distance, double height) {
            spots.push_back({distance, height});
        });
        return spots;
    };
}

/// Each hole's top and bottom: its own where the selection gives them, else the heights'.
/// With `needSize`, a hole without a diameter (a point) is refused.
Result<std::vector<DrillHole>> finalHoles(const StrategyRun& run, const char* tooShallow, bool needSize)
{
    const bool ownTop = memberText(run.definition, "top_from", "selection") == "selection";
    const double topOffset = memberNumber(run.definition, "top_offset", 0.0);
    const double bottomOffset = memberNumber(run.definition, "bottom_offset", 0.0);
    std::vector<DrillHole> holes = run.selection.holes;
    for (DrillHole& hole : holes) {
        if (needSize && !(hole.diameter > 0.0)) {
            return Error{strategyLabel(run.strategy) +
                         ": pick holes' walls or circles (a point has no size)."};
        }
        hole.top = ownTop ? hole.top + topOffset : run.heights.top;
        hole.bottom = run.perHoleBottoms ? hole.bottom + bottomOffset : run.heights.bottom;
        if (!(hole.bottom < hole.top - 1e-9)) {
            return Error{tooShallow};
        }
        if (Result<void> deep = checkBottom(hole.bottom, run.setup.stockMin.z - run.setup.workZero.z);
            !deep.ok()) {
            return Error{deep.error()};
        }
    }
    return holes;
}

Result<Toolpath> drillingPath(StrategyRun& run)
{
    const Json& json = run.definition;
    const std::optional<std::int32_t> cycle =
        drillCycleFromName(memberText(json, "cycle", defaultDrillCycle(run.tool.type)));
    if (!cycle) {
        return Error{"'cycle' must be drill, dwell, peck, chip_break, bore, bore_dwell or tap."};
    }
    Result<std::vector<DrillHole>> holes = finalHoles(
        run,
        "A hole's bottom isn't below its top: pick the hole's wall, or set bottom_from (e.g. model_bottom).",
        false);
    if (!holes.ok()) {
        return Error{holes.error()};
    }
    DrillingOptions options;
    options.holes = std::move(holes).value();
    options.cycle = static_cast<CycleKind>(*cycle);
    options.peck = memberNumber(json, "peck", 0.0);
    options.dwell = memberNumber(json, "dwell", 0.0);
    if ((options.cycle == CycleKind::Dwell || options.cycle == CycleKind::BoreDwell) &&
        !hasDwell(options.dwell)) {
        // A controller refuses the dwelling cycles without a dwell time: they drill as the plain ones.
        const bool bore = options.cycle == CycleKind::BoreDwell;
        options.cycle = bore ? CycleKind::Bore : CycleKind::Drill;
        run.notes.push_back(std::string("No 'dwell' is given: the holes are ") +
                            (bore ? "bored" : "drilled") + " without a pause at the bottom.");
    }
    options.fullDiameter = memberFlag(json, "full_diameter", false);
    options.spotDiameter = memberNumber(json, "spot_diameter", 0.0);
    options.peckDecrease = memberNumber(json, "peck_decrease", 0.0);
    options.minPeck = memberNumber(json, "min_peck", 0.0);
    options.breakthroughDepth = memberNumber(json, "breakthrough_depth", 0.0);
    options.breakthroughFeed = memberNumber(json, "breakthrough_feed", 0.0);
    double highest = -std::numeric_limits<double>::infinity();
    for (const DrillHole& hole : options.holes) {
        highest = std::max(highest, hole.top);
    }
    run.heights.top = highest;
    run.heights.retract = memberNumber(json, "retract", 5.0) + highest;
    run.heights.clearance = std::max(run.heights.clearance, run.heights.retract);
    const double feed = run.feeds.plungeFeed > 0.0 ? run.feeds.plungeFeed : run.feeds.feed;
    const std::shared_ptr<const MaterialBefore> model =
        materialOf(run, "The part couldn't be meshed: the drill travels above the stock's top.");
    Result<Toolpath> path = drilling(run.tool, options, run.heights, feed, run.data.rpm,
                                     materialHeight(run, model), partAround(model), &run.notes);
    if (path && !path->empty()) {
        // The opening rapid rises above every retract plane and every travel between holes.
        run.heights.clearance = std::max(run.heights.clearance, std::get<Move>(path->front()).z);
    }
    return path;
}

/// The picked holes as helix holes, each with a size.
Result<std::vector<HelixHole>> helixHoles(const StrategyRun& run)
{
    Result<std::vector<DrillHole>> holes = finalHoles(
        run, "A hole's bottom isn't below its top: pick the hole's wall, or set bottom_from.", true);
    if (!holes.ok()) {
        return Error{holes.error()};
    }
    std::vector<HelixHole> out;
    for (const DrillHole& hole : *holes) {
        out.push_back({hole.x, hole.y, hole.diameter / 2.0, hole.top, hole.bottom});
    }
    return out;
}

Result<Toolpath> borePath(StrategyRun& run)
{
    const Json& json = run.definition;
    Result<std::vector<HelixHole>> holes = helixHoles(run);
    if (!holes.ok()) {
        return Error{holes.error()};
    }
    const Shared shared = sharedValues(run);
    BoreOptions options;
    options.holes = std::move(holes).value();
    options.outside = memberText(json, "side", "inside") == "outside";
    options.pitch = memberNumber(json, "pitch", 0.0);
    options.stepover = shared.stepover;
    options.passes = definitionWhole(json, "passes", 1);
    options.allowance = memberNumber(json, "allowance", 0.0);
    options.springPass = memberFlag(json, "spring_pass", false);
    options.climb = shared.climb;
    const std::shared_ptr<const MaterialBefore> model = materialOf(run, kRapidsUnplanned);
    return bore(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance, model.get());
}

Result<Toolpath> threadPath(StrategyRun& run)
{
    const Json& json = run.definition;
    Result<std::vector<HelixHole>> holes = helixHoles(run);
    if (!holes.ok()) {
        return Error{holes.error()};
    }
    ThreadMillOptions options;
    options.holes = std::move(holes).value();
    options.inside = memberText(json, "side", "inside") != "outside";
    const double pitch = memberNumber(json, "pitch", 0.0);
    options.pitch = pitch > 0.0 ? pitch : run.tool.threadPitch;
    options.rightHand = memberText(json, "hand", "right") != "left";
    options.passes = definitionWhole(json, "passes", 1);
    options.threadDepth = memberNumber(json, "thread_depth", 0.0);
    options.springPass = memberFlag(json, "spring_pass", false);
    options.climb = sharedValues(run).climb;
    const double diameter = memberNumber(json, "thread_diameter", 0.0);
    for (HelixHole& hole : options.holes) {
        if (diameter > 0.0) {
            hole.radius = diameter / 2.0;
        } else if (options.inside) {
            hole.radius += 1.0825 * options.pitch / 2.0;
        }
    }
    const std::shared_ptr<const MaterialBefore> model = materialOf(run, kRapidsUnplanned);
    return threadMill(run.tool, options, run.heights, run.feeds, kPathTolerance, model.get());
}

}  // namespace

std::shared_ptr<const MaterialBefore> materialOf(StrategyRun& run, const char* unmeshed)
{
    run.plannedAround.insert(run.plannedAround.end(), run.operationsBefore.begin(),
                             run.operationsBefore.end());
    Result<MaterialBefore> model = run.materialBefore != nullptr ? cad::materialBefore(*run.materialBefore)
                                                                 : Result<MaterialBefore>(Error{"No setup."});
    if (!model) {
        run.notes.emplace_back(unmeshed);
        return nullptr;
    }
    return std::make_shared<const MaterialBefore>(std::move(model).value());
}

std::int32_t definitionWhole(const Json& definition, std::string_view key, std::int32_t fallback)
{
    const double value = std::trunc(memberNumber(definition, key, fallback));
    if (!std::isfinite(value)) {
        return fallback;
    }
    return static_cast<std::int32_t>(
        std::clamp(value, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                   static_cast<double>(std::numeric_limits<std::int32_t>::max())));
}

Result<Toolpath> runStrategy(StrategyRun& run)
{
    if (run.strategy == "pocket") {
        return pocketPath(run);
    }
    if (run.strategy == "drilling") {
        return drillingPath(run);
    }
    if (run.strategy == "bore") {
        return borePath(run);
    }
    if (run.strategy == "thread_mill") {
        return threadPath(run);
    }
    return runOutlineOrAreaStrategy(run);
}

}  // namespace cad::cam
