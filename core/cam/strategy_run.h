// The last steps of operation evaluation: a strategy's option record filled from the definition
// and the selection, and its toolpath generator run.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/cam/cam_outputs.h"
#include "core/cam/material_before.h"
#include "core/cam/selection.h"
#include "core/cam/strategy_inputs.h"

namespace cad::cam {

/// What the selection step collected, by the strategy's group.
struct StrategySelection {
    RingList areas;
    OutlineSelection outlines;
    std::vector<DrillHole> holes;
};

/// One operation's evaluation state on its way into the generator; what it needs of the document
/// was read beforehand.
struct StrategyRun {
    const std::string& operation;  ///< the operation's name
    const Json& definition;
    const std::string& strategy;
    const Tool& tool;
    const SetupOutput& setup;
    const CuttingData& data;
    /// A pocket's `rest_from`: that operation's tool diameter (mm), or why it has none.
    const std::optional<Result<double>>& restDiameter;
    /// The strategies that plan around the material before the operation (planningStrategy): what
    /// it is worked out from; null without a setup.
    const std::shared_ptr<const MaterialBeforeInputs>& materialBefore;
    /// The same strategies: the setup's operations before this one, in document order.
    const std::vector<std::string>& operationsBefore;
    std::vector<std::string> notes;  ///< grows with the strategy's own notes
    Feeds feeds;
    Heights heights;  ///< drilling raises the top, retract and clearance to the holes'
    StrategySelection selection;
    bool perHoleBottoms = false;             ///< holes keep their own bottoms
    std::vector<std::string> plannedAround;  ///< the operations whose cuts the toolpath reads
};

/// The path tolerance every milling generator gets: arc fitting and round offsets, mm.
inline constexpr double kPathTolerance = 0.005;

/// Fills the strategy's options and runs its generator.
Result<Toolpath> runStrategy(StrategyRun& run);

/// The same for facing and the outline and area strategies other than pocket (in their own file).
Result<Toolpath> runOutlineOrAreaStrategy(StrategyRun& run);

/// The values several strategies share: stepover and stepdown (the definition's when above 0, else
/// the preset's), mm, and climb milling.
struct Shared {
    double stepover = 0.0;
    double stepdown = 0.0;
    bool climb = true;
};
Shared sharedValues(const StrategyRun& run);

/// Whether the strategy plans its moves around the stock the setup's operations before it leave
/// and the part: drilling, bore, thread_mill, chamfer, trace and vcarve.
bool planningStrategy(std::string_view strategy);

/// The material the run's operation starts from, its operations before noted in `plannedAround`;
/// none, with the note `unmeshed`, when the part can't be meshed (or there is no setup).
std::shared_ptr<const MaterialBefore> materialOf(StrategyRun& run, const char* unmeshed);

/// The note of a strategy whose rapids can't be planned round the material.
inline constexpr const char* kRapidsUnplanned =
    "The part couldn't be meshed: the rapids are not planned round the stock left and the part.";

/// The linking record from `lead_radius`, `ramp_angle`, `helix_radius` and `stay_down`.
Linking linking(const Json& definition);

/// A whole-number field: the number truncated toward zero and held to 32 bits, else `fallback`.
std::int32_t definitionWhole(const Json& definition, std::string_view key, std::int32_t fallback);

}  // namespace cad::cam
