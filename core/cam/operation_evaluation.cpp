// Operation evaluation: setup, strategy, tool, cutting data and overrides, selection, heights,
// then the strategy's options and generator.
#include "core/cam/operation_evaluation.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "core/base/json_members.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/cam/cam_objects.h"
#include "core/cam/cutting_data.h"
#include "core/cam/evaluation_clock.h"
#include "core/cam/operation_limits.h"
#include "core/cam/strategy_run.h"
#include "core/document/definition_object.h"
#include "core/document/document.h"
#include "core/features/deadline.h"

namespace cad {
namespace cam {
namespace {

const std::vector<std::string> kAreaGroup{"pocket", "adaptive", "vcarve"};
const std::vector<std::string> kOutlineGroup{"contour", "chamfer", "trace"};
const std::vector<std::string> kHoleGroup{"drilling", "bore", "thread_mill"};

bool inGroup(const std::vector<std::string>& group, const std::string& strategy)
{
    return std::find(group.begin(), group.end(), strategy) != group.end();
}

/// The setup the operation names, evaluated without error.
Result<const CamSetup*> findSetup(const Document& document, const Json& definition)
{
    const std::string name = memberText(definition, "setup");
    const auto* setup = dynamic_cast<const CamSetup*>(document.objectNamed(name));
    if (setup == nullptr) {
        return Error{"No setup named '" + text::excerpt(name) + "'."};
    }
    if (!setup->error.empty()) {
        return Error{setup->name() + ": " + setup->error};
    }
    return setup;
}

/// Refuses a rest_from chain that leads back to the operation itself.
Result<void> checkRestChain(const Document& document, const std::string& name, const Json& definition)
{
    std::string next = memberText(definition, "rest_from");
    std::set<std::string> seen;
    while (!next.empty() && seen.insert(next).second) {
        if (next == name) {
            return Error{"rest_from: " + text::excerpt(name) + " would depend on itself."};
        }
        const auto* operation = dynamic_cast<const CamOperation*>(document.objectNamed(next));
        if (operation == nullptr) {
            break;
        }
        next = memberText(operation->params(), "rest_from");
    }
    return {};
}

/// The tool copy, read without throwing; a damaged copy is named as such.
Result<Tool> readTool(const Json& definition, const std::string& strategy)
{
    const Json* copy = findMember(definition, "tool");
    if (copy == nullptr) {
        return Error{"The operation has no tool."};
    }
    MemberReader reader;
    Result<Tool> tool = toolFromJson(*copy, reader);
    if (!reader.ok()) {
        return Error{"The operation's tool can't be read: " + reader.faultText() + "."};
    }
    if (!tool.ok()) {
        return tool;
    }
    if (strategy != "drilling" && !isMillingTool(tool->type)) {
        return Error{text::excerpt(tool->description) + " isn't a milling tool."};
    }
    if (!(tool->diameter > 0.0)) {
        return Error{text::excerpt(tool->description) + " has no diameter."};
    }
    return tool;
}

/// The cutting data with the operation's own speed and feed in place of the preset's.
Result<CuttingData> cuttingData(const Json& definition, const Tool& tool, const Machine& machine,
                                const std::string& strategy)
{
    CuttingData data = resolveCuttingData(tool, memberText(definition, "preset"), machine, -1);
    const double rpm = memberNumber(definition, "rpm", 0.0);
    const double feed = memberNumber(definition, "feed", 0.0);
    const double plunge = memberNumber(definition, "plunge_feed", 0.0);
    if (rpm > 0.0) {
        data.rpm = rpm;
    }
    if (feed > 0.0) {
        data.feed = data.rampFeed = data.leadInFeed = data.leadOutFeed = feed;
    }
    if (plunge > 0.0) {
        data.plungeFeed = plunge;
    }
    if (feed > 0.0 || (strategy == "drilling" && plunge > 0.0)) {
        std::erase_if(data.notes, [](const std::string& note) {
            return note.find("gives no feed") != std::string::npos;
        });
    }
    if (!(data.rpm > 0.0)) {
        return Error{"No spindle speed: give the tool a preset, or set rpm."};
    }
    const double needed = strategy == "drilling" && data.plungeFeed > 0.0 ? data.plungeFeed : data.feed;
    if (!(needed > 0.0)) {
        return Error{"No feed: give the tool a preset, or set feed."};
    }
    return data;
}

/// Collects the picked geometry into `selection` by the strategy's group.
Result<void> collectSelection(const Document& document, const Json& definition, const std::string& strategy,
                              const SetupOutput& setup, StrategySelection& selection, HeightRange& range)
{
    const std::vector<std::string> references = definitionTexts(definition, "geometry");
    if (inGroup(kAreaGroup, strategy)) {
        Result<RingList> areas = selectAreas(document, references, strategy, setup, range);
        if (!areas.ok()) {
            return Error{areas.error()};
        }
        selection.areas = std::move(areas).value();
    } else if (inGroup(kOutlineGroup, strategy)) {
        Result<OutlineSelection> outlines = selectOutlines(document, references, strategy, setup, range);
        if (!outlines.ok()) {
            return Error{outlines.error()};
        }
        selection.outlines = std::move(outlines).value();
    } else if (inGroup(kHoleGroup, strategy)) {
        Result<std::vector<DrillHole>> holes = selectHoles(document, references, strategy, setup, range);
        if (!holes.ok()) {
            return Error{holes.error()};
        }
        selection.holes = std::move(holes).value();
    }
    return {};
}

/// The heights of steps top_from / bottom_from, offsets, clearance, retract and feed height.
Result<Heights> workOutHeights(const Json& definition, const std::string& strategy, const SetupOutput& setup,
                               const HeightRange& range, bool& perHoleBottoms)
{
    const bool holeGroup = inGroup(kHoleGroup, strategy);
    const bool selectionTop =
        holeGroup || strategy == "chamfer" || strategy == "trace" || strategy == "vcarve";
    std::string bottomDefault = "selection";
    if (strategy == "facing") {
        bottomDefault = "model_top";
    } else if (strategy == "contour" || strategy == "chamfer") {
        bottomDefault = "model_bottom";
    }
    const std::string topFrom = memberText(definition, "top_from", selectionTop ? "selection" : "stock_top");
    const std::string bottomFrom = memberText(definition, "bottom_from", bottomDefault);
    const Result<double> top = heightFrom(topFrom, true, setup, range);
    if (!top.ok()) {
        return Error{"Top: " + top.error() + "."};
    }
    const Result<double> bottom = heightFrom(bottomFrom, false, setup, range);
    if (!bottom.ok()) {
        return Error{"Bottom: " + bottom.error() + "."};
    }
    Heights heights;
    heights.top = *top + memberNumber(definition, "top_offset", 0.0);
    heights.bottom = *bottom + memberNumber(definition, "bottom_offset", 0.0);
    heights.clearance = memberNumber(definition, "clearance", 15.0) + (setup.stockMax.z - setup.workZero.z);
    heights.retract = memberNumber(definition, "retract", 5.0) + heights.top;
    heights.feedHeight = memberNumber(definition, "feed_height", 2.0) + heights.top;
    heights.clearance = std::max(heights.clearance, heights.retract);
    perHoleBottoms = holeGroup && bottomFrom == "selection";
    if (strategy == "trace") {
        const double depth = memberNumber(definition, "depth", 0.0);
        if (depth > 0.0) {
            heights.bottom = heights.top - depth;
        }
        if (memberNumber(definition, "line_width", 0.0) > 0.0) {
            heights.bottom = heights.top - 1.0;
        }
    } else if (strategy == "vcarve") {
        heights.bottom = heights.top - 1.0;
    }
    if (!perHoleBottoms && strategy != "chamfer" && !(heights.bottom < heights.top - 1e-9)) {
        return Error{"The bottom isn't below the top: nothing to cut (top " +
                     units::formatFixed(heights.top, 6) + ", bottom " +
                     units::formatFixed(heights.bottom, 6) + " mm)."};
    }
    if (!perHoleBottoms) {
        if (Result<void> deep = checkBottom(heights.bottom, setup.stockMin.z - setup.workZero.z);
            !deep.ok()) {
            return Error{deep.error()};
        }
    }
    return heights;
}

Result<EvaluatedOperation> stopOperation(const std::string& name, const Json& definition,
                                         const SetupOutput& setup)
{
    EvaluatedOperation out;
    out.output.name = name;
    out.output.stop = true;
    out.output.clearance =
        memberNumber(definition, "clearance", 15.0) + (setup.stockMax.z - setup.workZero.z);
    out.output.optionalStop = memberFlag(definition, "optional_stop", false);
    out.output.stopMessage = memberText(definition, "message");
    return out;
}

/// What the generator of the strategy reads of the document besides the selection: a pocket's
/// rest_from tool, the material and the operations before it of a strategy that plans round them.
void readForGenerator(const Document& document, const Json& definition, PreparedOperation& out)
{
    const std::string restFrom = memberText(definition, "rest_from");
    if (out.strategy == "pocket" && !restFrom.empty()) {
        const auto* before = dynamic_cast<const CamOperation*>(document.objectNamed(restFrom));
        if (before == nullptr) {
            out.restDiameter = Error{"rest_from: no operation named '" + text::excerpt(restFrom) + "'."};
        } else if (!(before->output.tool.diameter > 0.0)) {
            out.restDiameter = Error{"rest_from: " + text::excerpt(restFrom) + " has no tool yet."};
        } else {
            out.restDiameter = before->output.tool.diameter;
        }
    }
    if (!planningStrategy(out.strategy)) {
        return;
    }
    const std::string setupName = memberText(definition, "setup");
    const auto* setup = dynamic_cast<const CamSetup*>(document.objectNamed(setupName));
    if (setup != nullptr) {
        out.materialBefore =
            std::make_shared<const MaterialBeforeInputs>(materialBeforeInputs(document, *setup, out.name));
    }
    for (const CamOperation* before : operationsOfSetup(document, setupName)) {
        if (before->name() == out.name) {
            break;
        }
        out.operationsBefore.push_back(before->name());
    }
}

/// Everything prepare works out, read from `definition` and `setupOutput` where the caller keeps
/// them: `out.definition` and `out.setup` are not touched.
Result<void> prepareFrom(const Document& document, const std::string& name, const Json& definition,
                         const SetupOutput& setupOutput, PreparedOperation& out)
{
    out.name = name;
    out.strategy = memberText(definition, "strategy");
    const std::string& strategy = out.strategy;
    static const std::vector<std::string> strategies = strategyNames();
    if (std::find(strategies.begin(), strategies.end(), strategy) == strategies.end()) {
        return Error{
            "'strategy' must be facing, pocket, adaptive, contour, drilling, chamfer, trace, bore, "
            "thread_mill, vcarve or stop."};
    }
    if (Result<void> chain = checkRestChain(document, name, definition); !chain.ok()) {
        return Error{chain.error()};
    }
    if (Result<void> values = checkOperationValues(definition); !values.ok()) {
        return Error{values.error()};
    }
    if (strategy == "stop") {
        Result<EvaluatedOperation> stop = stopOperation(name, definition, setupOutput);
        if (!stop.ok()) {
            return Error{stop.error()};
        }
        out.stop = std::move(stop).value();
        return {};
    }
    Result<Tool> tool = readTool(definition, strategy);
    if (!tool.ok()) {
        return Error{tool.error()};
    }
    out.tool = std::move(tool).value();
    Result<CuttingData> data = cuttingData(definition, out.tool, setupOutput.machine, strategy);
    if (!data.ok()) {
        return Error{data.error()};
    }
    out.data = std::move(data).value();
    out.notes = out.data.notes;
    out.feeds = {out.data.feed, out.data.plungeFeed, out.data.rampFeed, out.data.leadInFeed,
                 out.data.leadOutFeed};
    if (Result<void> cutting = checkCuttingValues(out.feeds, out.data.rpm, strategy == "drilling");
        !cutting.ok()) {
        return Error{cutting.error()};
    }
    HeightRange range;
    if (Result<void> picked =
            collectSelection(document, definition, strategy, setupOutput, out.selection, range);
        !picked.ok()) {
        return Error{picked.error()};
    }
    Result<Heights> heights = workOutHeights(definition, strategy, setupOutput, range, out.perHoleBottoms);
    if (!heights.ok()) {
        return Error{heights.error()};
    }
    out.heights = *heights;
    readForGenerator(document, definition, out);
    return {};
}

Result<PreparedOperation> prepare(const Document& document, const std::string& name, const Json& definition)
{
    Result<const CamSetup*> setup = findSetup(document, definition);
    if (!setup.ok()) {
        return Error{setup.error()};
    }
    PreparedOperation out;
    out.definition = definition;
    out.setup = (*setup)->output;
    if (Result<void> prepared = prepareFrom(document, name, out.definition, out.setup, out); !prepared.ok()) {
        return Error{prepared.error()};
    }
    return out;
}

/// The generator run on `prepared`, with the definition and the setup's output it was prepared
/// from.
Result<EvaluatedOperation> finishWith(const PreparedOperation& prepared, const Json& definition,
                                      const SetupOutput& setup)
{
    if (prepared.stop) {
        return *prepared.stop;
    }
    StrategyRun run{prepared.name,
                    definition,
                    prepared.strategy,
                    prepared.tool,
                    setup,
                    prepared.data,
                    prepared.restDiameter,
                    prepared.materialBefore,
                    prepared.operationsBefore,
                    prepared.notes,
                    prepared.feeds,
                    prepared.heights,
                    prepared.selection,
                    prepared.perHoleBottoms,
                    {}};
    Result<Toolpath> toolpath = runStrategy(run);
    if (!toolpath.ok()) {
        return Error{toolpath.error()};
    }
    if (Result<void> size = checkToolpathSize(*toolpath); !size.ok()) {
        return Error{size.error()};
    }
    EvaluatedOperation out;
    OperationOutput& output = out.output;
    output.name = prepared.name;
    output.tool = prepared.tool;
    output.rpm = prepared.data.rpm;
    const std::string coolant = memberText(definition, "coolant", "preset");
    output.coolant =
        static_cast<std::int32_t>(coolant == "preset" ? prepared.data.coolant : coolantFromText(coolant));
    output.clearance = run.heights.clearance;
    output.toolpath = std::move(toolpath).value();
    output.warnings = run.notes;
    out.notes = std::move(run.notes);
    out.plannedAround = std::move(run.plannedAround);
    return out;
}

/// The whole evaluation, reading the definition and the setup's output where they are rather than
/// from copies: nothing here runs after the caller's document changes.
Result<EvaluatedOperation> evaluate(const Document& document, const std::string& name, const Json& definition)
{
    Result<const CamSetup*> setup = findSetup(document, definition);
    if (!setup.ok()) {
        return Error{setup.error()};
    }
    const SetupOutput& setupOutput = (*setup)->output;
    PreparedOperation prepared;
    if (Result<void> done = prepareFrom(document, name, definition, setupOutput, prepared); !done.ok()) {
        return Error{done.error()};
    }
    return finishWith(prepared, definition, setupOutput);
}

}  // namespace

std::vector<std::string> strategyNames()
{
    return {"facing", "pocket", "adaptive",    "contour", "drilling", "chamfer",
            "trace",  "bore",   "thread_mill", "vcarve",  "stop"};
}

std::string strategyLabel(std::string_view strategy)
{
    static constexpr std::pair<std::string_view, std::string_view> kLabels[] = {
        {"facing", "Facing"},   {"pocket", "Pocket"},     {"adaptive", "Adaptive"},
        {"contour", "Contour"}, {"drilling", "Drilling"}, {"chamfer", "Chamfer"},
        {"trace", "Trace"},     {"bore", "Bore"},         {"thread_mill", "ThreadMill"},
        {"stop", "Stop"},       {"vcarve", "VCarve"}};
    for (const auto& [word, label] : kLabels) {
        if (word == strategy) {
            return std::string(label);
        }
    }
    return "Operation";
}

std::optional<std::int32_t> drillCycleFromName(std::string_view word)
{
    static constexpr std::pair<std::string_view, std::int32_t> kCycles[] = {
        {"drill", 0}, {"dwell", 1},      {"peck", 2}, {"chip_break", 3},
        {"bore", 5},  {"bore_dwell", 6}, {"tap", 4}};
    for (const auto& [name, code] : kCycles) {
        if (name == word) {
            return code;
        }
    }
    return std::nullopt;
}

std::string defaultDrillCycle(ToolType type)
{
    if (type == ToolType::Tap) {
        return "tap";
    }
    if (type == ToolType::Reamer) {
        return "bore";
    }
    return "drill";
}

Result<double> heightFrom(std::string_view name, bool top, const SetupOutput& setup,
                          const HeightRange& selection)
{
    const double zero = setup.workZero.z;
    if (name == "stock_top") {
        return setup.stockMax.z - zero;
    }
    if (name == "stock_bottom") {
        return setup.stockMin.z - zero;
    }
    if (name == "model_top") {
        return setup.modelMax.z - zero;
    }
    if (name == "model_bottom") {
        return setup.modelMin.z - zero;
    }
    if (name == "work") {
        return 0.0;
    }
    if (name == "selection") {
        if (!selection.any) {
            return Error{"there's no selection to take a height from"};
        }
        return top ? selection.highest : selection.lowest;
    }
    return Error{"unknown height '" + text::excerpt(name) + "'"};
}

std::optional<std::string> applyChipThinning(Feeds& feeds, const Tool& tool, double optimalLoad,
                                             const Machine& machine)
{
    const double diameter = tool.diameter;
    const double load = optimalLoad > 0.0 ? optimalLoad : 0.15 * diameter;
    const double a = std::clamp(1.0 - 2.0 * load / diameter, 0.0, 0.999);
    const double factor = std::min(3.0, 1.0 / std::sqrt(1.0 - a * a));
    const double limit = linearFeedLimit(machine);
    double raised = feeds.feed * factor;
    if (limit > 0.0) {
        raised = std::min(raised, limit);
    }
    if (!(raised > 1.01 * feeds.feed)) {
        return std::nullopt;
    }
    std::string note = "Feed raised from " + std::to_string(std::llround(feeds.feed)) + " to " +
                       std::to_string(std::llround(raised)) + " mm/min for chip thinning.";
    feeds.feed = raised;
    return note;
}

}  // namespace cam

Result<cam::EvaluatedOperation> evaluateCamOperation(const Document& document, const std::string& name,
                                                     const Json& definition)
{
    const cam::EvaluationTimeLimit limit(geometry::kKernelStepLimit);
    return geometry::guardKernel<cam::EvaluatedOperation>(
        "The toolpath couldn't be computed: ", [&] { return cam::evaluate(document, name, definition); });
}

Result<cam::PreparedOperation> prepareCamOperation(const Document& document, const std::string& name,
                                                   const Json& definition)
{
    const cam::EvaluationTimeLimit limit(geometry::kKernelStepLimit);
    return geometry::guardKernel<cam::PreparedOperation>(
        "The toolpath couldn't be computed: ", [&] { return cam::prepare(document, name, definition); });
}

Result<cam::EvaluatedOperation> finishCamOperation(const cam::PreparedOperation& prepared)
{
    const cam::EvaluationTimeLimit limit(geometry::kKernelStepLimit);
    return geometry::guardKernel<cam::EvaluatedOperation>("The toolpath couldn't be computed: ", [&] {
        return cam::finishWith(prepared, prepared.definition, prepared.setup);
    });
}

}  // namespace cad
