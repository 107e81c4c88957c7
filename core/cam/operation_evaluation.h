// Operation evaluation: an operation's definition turned into its tool, speeds, heights and
// toolpath on its setup, with the notes made on the way; and the strategy names and labels.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/cam/cam_outputs.h"
#include "core/cam/cutting_data.h"
#include "core/cam/material_before.h"
#include "core/cam/selection.h"
#include "core/cam/strategy_run.h"

namespace cad {

class Document;

namespace cam {

/// An evaluated operation: its output and the notes (the same texts as the output's warnings).
struct EvaluatedOperation {
    OperationOutput output;
    std::vector<std::string> notes;
    /// The operations of the setup whose cuts the toolpath was planned around (drilling's travel
    /// over the stock they leave), in document order.
    std::vector<std::string> plannedAround;
};

/// An operation evaluated up to its generator: copies of everything the generator reads, the
/// document's part included, so that the rest can run later and on any thread.
struct PreparedOperation {
    std::string name;
    Json definition;
    std::string strategy;
    SetupOutput setup;
    /// A program stop is evaluated whole while it is prepared.
    std::optional<EvaluatedOperation> stop;
    Tool tool;
    CuttingData data;
    std::vector<std::string> notes;
    Feeds feeds;
    Heights heights;
    StrategySelection selection;
    bool perHoleBottoms = false;
    /// A pocket's `rest_from`: that operation's tool diameter (mm), or why it has none.
    std::optional<Result<double>> restDiameter;
    /// A strategy that plans round the material before the operation (planningStrategy): what that
    /// material is worked out from; null without a setup.
    std::shared_ptr<const MaterialBeforeInputs> materialBefore;
    /// The same strategies: the setup's operations before this one, in document order.
    std::vector<std::string> operationsBefore;
};

/// The 11 strategy words, in the order offered.
std::vector<std::string> strategyNames();
/// "Pocket", "ThreadMill", "VCarve" ...; "Operation" for any other word.
std::string strategyLabel(std::string_view strategy);
/// The drilling cycle code of a cycle word (drill 0, dwell 1, peck 2, chip_break 3, tap 4, bore 5,
/// bore_dwell 6), or none.
std::optional<std::int32_t> drillCycleFromName(std::string_view word);
/// The cycle word a drilling operation that names none uses with a tool of this type: "tap" for a
/// tap, "bore" for a reamer, "drill" for every other tool.
std::string defaultDrillCycle(ToolType type);
/// The work z (mm) a height name gives as a top (`top`) or bottom: "stock_top", "stock_bottom",
/// "model_top", "model_bottom", "work", "selection"; messages without the lead and full stop.
Result<double> heightFrom(std::string_view name, bool top, const SetupOutput& setup,
                          const HeightRange& selection);
/// Raises the cutting feed so a cut at `optimalLoad` (mm; 0 or less: 15% of the diameter) still
/// makes full chips, held to the machine's slowest linear axis; the note when it rose by more than 1%.
std::optional<std::string> applyChipThinning(Feeds& feeds, const Tool& tool, double optimalLoad,
                                             const Machine& machine);

}  // namespace cam

/// Evaluates the operation `name` with `definition` against the document (read only), under the
/// toolpath time limit. Kernel failures become messages.
Result<cam::EvaluatedOperation> evaluateCamOperation(const Document& document, const std::string& name,
                                                     const Json& definition);

/// The part of evaluateCamOperation that reads the document: every check before the generator, and
/// copies of what the generator reads. Fails as evaluateCamOperation does.
Result<cam::PreparedOperation> prepareCamOperation(const Document& document, const std::string& name,
                                                   const Json& definition);

/// The rest of evaluateCamOperation: the generator, reading nothing but `prepared`, under the
/// toolpath time limit; the two together give what evaluateCamOperation gives.
Result<cam::EvaluatedOperation> finishCamOperation(const cam::PreparedOperation& prepared);

}  // namespace cad
