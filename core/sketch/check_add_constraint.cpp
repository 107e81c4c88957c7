// Adding a constraint to a sketch: a default id, refusal when it conflicts (the sketch cannot be
// solved with it) or is redundant (it adds fewer independent equations than it has).
#include <unordered_set>

#include "core/sketch/freedom.h"
#include "core/sketch/rank.h"
#include "core/sketch/solve.h"

namespace cad::sketch {

namespace {

std::string defaultId(const std::vector<Constraint>& constraints, ConstraintKind kind)
{
    std::unordered_set<std::string_view> ids;
    for (const Constraint& c : constraints) {
        ids.insert(c.id);
    }
    const std::string stem(constraintDisplayName(kind));
    for (long long n = 1;; ++n) {
        std::string id = stem + std::to_string(n);
        if (!ids.contains(id)) {
            return id;
        }
    }
}

}  // namespace

Result<void> checkAddConstraint(std::vector<Entity>& entities, std::vector<Constraint>& constraints,
                                Constraint constraint)
{
    if (constraint.id.empty()) {
        constraint.id = defaultId(constraints, constraint.kind);
    }
    const std::string name(constraintKindName(constraint.kind));
    std::vector<Constraint> trial = constraints;
    trial.push_back(std::move(constraint));
    std::vector<Entity> solved = entities;
    if (Result<void> solvedTrial = solve(solved, trial); !solvedTrial.ok()) {
        // A sketch too large to solve says so rather than blaming the new constraint.
        if (solvedTrial.error() == kSketchTooLargeMessage) {
            return solvedTrial;
        }
        return Error{"That " + name + " conflicts with the sketch's other constraints."};
    }

    // Ranks with and without the new rows, at the solved positions. Groups of residuals that share
    // no entity with the new constraint have the same rank in both and are left out.
    SolverSystem before(solved);
    SolverSystem after(solved);
    const bool compiled = buildRows(before, constraints).ok() && buildRows(after, trial).ok();
    CAD_ASSERT(compiled);
    std::vector<double> own;
    after.rows.back().residuals(after, after.start, own);
    std::vector<std::int32_t> touched;
    for (const ResolvedRef& ref : after.rows.back().refs) {
        if (ref.entity >= 0) {
            touched.push_back(ref.entity);
        }
    }
    const std::int32_t g = groupedRank(before, PinSet{}, false, &touched).rank;
    const std::int32_t h = groupedRank(after, PinSet{}, false, &touched).rank;
    if (h - g < static_cast<std::int32_t>(own.size())) {
        return Error{"That " + name + " is redundant: the sketch's other constraints already determine it."};
    }
    entities = std::move(solved);
    constraints = std::move(trial);
    return {};
}

}  // namespace cad::sketch
