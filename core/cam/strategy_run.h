// The last steps of operation evaluation: a strategy's option record filled from the definition
// and the selection, and its toolpath generator run.
#pragma once

#include <string>
#include <vector>

#include "core/cam/cam_outputs.h"
#include "core/cam/selection.h"
#include "core/cam/strategy_inputs.h"
#include "core/document/json.h"
#include "core/document/result.h"

namespace cad {
class Document;
}

namespace cad::cam {

/// What the selection step collected, by the strategy's group.
struct StrategySelection {
    RingList areas;
    OutlineSelection outlines;
    std::vector<DrillHole> holes;
};

/// One operation's evaluation state on its way into the generator.
struct StrategyRun {
    const Document& document;
    const Json& definition;
    const std::string& strategy;
    const Tool& tool;
    const SetupOutput& setup;
    const CuttingData& data;
    std::vector<std::string> notes;  ///< grows with the strategy's own notes
    Feeds feeds;
    Heights heights;  ///< drilling raises the top, retract and clearance to the holes'
    StrategySelection selection;
    bool perHoleBottoms = false;  ///< holes keep their own bottoms
};

/// Fills the strategy's options and runs its generator; "<Label> toolpaths aren't available
/// yet." for a strategy without one.
Result<Toolpath> runStrategy(StrategyRun& run);

/// A whole-number field: the number truncated toward zero and held to 32 bits, else `fallback`.
std::int32_t definitionWhole(const Json& definition, std::string_view key, std::int32_t fallback);

}  // namespace cad::cam
