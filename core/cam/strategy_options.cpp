// Option records of facing and of the outline and area strategies (other than pocket), filled from
// the definition and the selection, and their generators run.
#include <cmath>
#include <numbers>

#include "core/base/json_members.h"
#include "core/cam/adaptive.h"
#include "core/cam/contour.h"
#include "core/cam/engraving.h"
#include "core/cam/facing.h"
#include "core/cam/operation_evaluation.h"
#include "core/cam/strategy_run.h"

namespace cad::cam {
namespace {

/// The stock's outline in work coordinates: a 360-gon for a cylinder, else the box's rectangle.
RingList stockOutline(const SetupOutput& setup)
{
    const double x0 = setup.stockMin.x - setup.workZero.x;
    const double y0 = setup.stockMin.y - setup.workZero.y;
    const double x1 = setup.stockMax.x - setup.workZero.x;
    const double y1 = setup.stockMax.y - setup.workZero.y;
    if (!setup.cylinder) {
        return {{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    }
    Ring ring;
    const double cx = (x0 + x1) / 2.0;
    const double cy = (y0 + y1) / 2.0;
    for (int i = 0; i < 360; ++i) {
        const double a = i * 2.0 * std::numbers::pi / 360.0;
        ring.push_back({cx + setup.cylinderRadius * std::cos(a), cy + setup.cylinderRadius * std::sin(a)});
    }
    return {ring};
}

Result<Toolpath> facingPath(const StrategyRun& run)
{
    const Json& json = run.definition;
    const std::optional<FacingPattern> pattern = facingPatternFromWord(memberText(json, "pattern", "spiral"));
    if (!pattern) {
        return Error{"'pattern' must be spiral, zigzag or one_way."};
    }
    const Shared shared = sharedValues(run);
    FacingOptions options;
    options.boundary = stockOutline(run.setup);
    options.pattern = *pattern;
    options.stepover = shared.stepover;
    options.stepdown = shared.stepdown;
    options.pastEdge = memberNumber(json, "past_edge", -1.0);
    options.angle = memberNumber(json, "angle", 0.0);
    options.climb = shared.climb;
    options.fromCenter = memberFlag(json, "from_center", false);
    options.cornerRadius = memberNumber(json, "corner_radius", -1.0);
    return facing(run.tool, options, run.heights, run.feeds, kPathTolerance);
}

Result<CutSide> sideOf(const Json& json)
{
    const std::optional<CutSide> side = cutSideFromWord(memberText(json, "side", "outside"));
    if (!side) {
        return Error{"'side' must be outside, inside or on."};
    }
    return *side;
}

Result<Toolpath> contourPath(StrategyRun& run)
{
    const Json& json = run.definition;
    const Result<CutSide> side = sideOf(json);
    if (!side) {
        return Error{side.error()};
    }
    const std::optional<CompensationMode> mode =
        compensationModeFromWord(memberText(json, "compensation", "computer"));
    if (!mode) {
        return Error{"'compensation' must be computer, control or wear."};
    }
    if (*mode == CompensationMode::Control) {
        run.notes.emplace_back(
            "Compensation in the control: the path shown is the wall itself; the machine offsets it by the "
            "tool "
            "table's radius.");
    }
    const Shared shared = sharedValues(run);
    ContourOptions options;
    options.loops = run.selection.outlines.loops;
    options.chains = run.selection.outlines.chains;
    options.side = *side;
    options.stepdown = shared.stepdown;
    options.allowance = memberNumber(json, "allowance", 0.0);
    options.finishStock = memberNumber(json, "finish_stock", 0.0);
    options.finishPasses = definitionWhole(json, "finish_passes", 1);
    options.springPass = memberFlag(json, "spring_pass", false);
    options.rampEntry = memberText(json, "entry", "plunge") == "ramp";
    options.leadLength = memberNumber(json, "lead_length", 0.0);
    options.compensation = *mode;
    options.climb = shared.climb;
    options.tabs = definitionWhole(json, "tabs", 0);
    options.tabSpacing = memberNumber(json, "tab_spacing", 0.0);
    options.tabWidth = memberNumber(json, "tab_width", 5.0);
    options.tabHeight = memberNumber(json, "tab_height", 1.5);
    options.triangleTabs = memberText(json, "tab_shape", "flat") == "triangle";
    options.islands = run.selection.outlines.innerLoops;
    return contour(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance, &run.notes);
}

Result<Toolpath> chamferPath(StrategyRun& run)
{
    const Json& json = run.definition;
    const Result<CutSide> side = sideOf(json);
    if (!side) {
        return Error{side.error()};
    }
    ChamferOptions options;
    options.loops = run.selection.outlines.loops;
    options.chains = run.selection.outlines.chains;
    options.innerLoops = run.selection.outlines.innerLoops;
    options.risingEdges = run.selection.outlines.risingEdges;
    options.side = *side;
    options.chamferWidth = memberNumber(json, "chamfer_width", 0.5);
    options.tipOffset = memberNumber(json, "tip_offset", 0.2);
    options.stepdown = memberNumber(json, "stepdown", 0.0);
    options.climb = sharedValues(run).climb;
    const std::shared_ptr<const MaterialBefore> model = materialOf(
        run,
        "The part couldn't be meshed: the chamfer is not checked against the part beside the edges, "
        "and the rapids are not planned round the stock left.");
    return chamfer(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance, model.get(),
                   &run.notes);
}

Result<Toolpath> tracePath(StrategyRun& run)
{
    const Json& json = run.definition;
    const Shared shared = sharedValues(run);
    TraceOptions options;
    options.loops = run.selection.outlines.loops;
    options.chains = run.selection.outlines.chains;
    options.stepdown = shared.stepdown;
    options.ramp = memberFlag(json, "ramp", true);
    options.lineWidth = memberNumber(json, "line_width", 0.0);
    options.climb = shared.climb;
    const std::shared_ptr<const MaterialBefore> model = materialOf(run, kRapidsUnplanned);
    return trace(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance, model.get());
}

Result<Toolpath> vcarvePath(StrategyRun& run)
{
    const Json& json = run.definition;
    VCarveOptions options;
    options.boundaries = run.selection.areas;
    options.maxDepth = memberNumber(json, "max_depth", 0.0);
    options.stepover = memberNumber(json, "stepover", 0.0);
    options.climb = sharedValues(run).climb;
    const std::shared_ptr<const MaterialBefore> model = materialOf(run, kRapidsUnplanned);
    return vcarve(run.tool, options, run.heights, run.feeds, kPathTolerance, model.get());
}

Result<Toolpath> adaptivePath(StrategyRun& run)
{
    const Json& json = run.definition;
    if (memberFlag(json, "chip_thinning", false)) {
        if (std::optional<std::string> note = applyChipThinning(
                run.feeds, run.tool, memberNumber(json, "optimal_load", 0.0), run.setup.machine)) {
            run.notes.push_back(std::move(*note));
        }
    }
    const Shared shared = sharedValues(run);
    AdaptiveOptions options;
    options.boundaries = run.selection.areas;
    options.optimalLoad = memberNumber(json, "optimal_load", 0.0);
    options.stepdown = shared.stepdown;
    options.allowance = memberNumber(json, "allowance", 0.0);
    options.floorAllowance = memberNumber(json, "floor_allowance", 0.0);
    options.climb = shared.climb;
    AdaptiveReport report;
    Result<Toolpath> path =
        adaptive(run.tool, options, run.heights, run.feeds, linking(json), kPathTolerance, &report);
    run.notes.insert(run.notes.end(), report.notes.begin(), report.notes.end());
    return path;
}

}  // namespace

Result<Toolpath> runOutlineOrAreaStrategy(StrategyRun& run)
{
    if (run.strategy == "facing") {
        return facingPath(run);
    }
    if (run.strategy == "contour") {
        return contourPath(run);
    }
    if (run.strategy == "chamfer") {
        return chamferPath(run);
    }
    if (run.strategy == "trace") {
        return tracePath(run);
    }
    if (run.strategy == "vcarve") {
        return vcarvePath(run);
    }
    if (run.strategy == "adaptive") {
        return adaptivePath(run);
    }
    return Error{strategyLabel(run.strategy) + " toolpaths aren't available yet."};
}

}  // namespace cad::cam
