// Adding constraints to a sketch: default ids, refusal when they conflict (the sketch cannot be
// solved with them) or are redundant (they add fewer independent equations than they have).
#include <unordered_set>

#include "core/sketch/freedom.h"
#include "core/sketch/rank.h"
#include "core/sketch/solve.h"

namespace cad::sketch {

namespace {

/// Gives each constraint of the batch without an id its kind's display name and the smallest
/// number that neither the sketch's constraints nor the batch's earlier ones use.
void assignIds(const std::vector<Constraint>& constraints, std::vector<Constraint>& batch)
{
    std::unordered_set<std::string> ids;
    for (const Constraint& c : constraints) {
        ids.insert(c.id);
    }
    for (const Constraint& c : batch) {
        ids.insert(c.id);
    }
    for (Constraint& c : batch) {
        if (!c.id.empty()) {
            continue;
        }
        const std::string stem(constraintDisplayName(c.kind));
        for (long long n = 1;; ++n) {
            std::string id = stem + std::to_string(n);
            if (!ids.contains(id)) {
                ids.insert(id);
                c.id = std::move(id);
                break;
            }
        }
    }
}

}  // namespace

Result<void> checkAddConstraints(std::vector<Entity>& entities, std::vector<Constraint>& constraints,
                                 std::vector<Constraint> batch)
{
    if (batch.empty()) {
        return {};
    }
    assignIds(constraints, batch);
    const std::string name(constraintKindName(batch.front().kind));
    const std::size_t added = batch.size();
    std::vector<Constraint> trial;
    trial.reserve(constraints.size() + added);
    trial.insert(trial.end(), constraints.begin(), constraints.end());
    trial.insert(trial.end(), std::make_move_iterator(batch.begin()), std::make_move_iterator(batch.end()));
    std::vector<Entity> solved = entities;
    if (Result<void> solvedTrial = solve(solved, trial); !solvedTrial.ok()) {
        // A sketch too large to solve says so rather than blaming the new constraint.
        if (solvedTrial.error() == kSketchTooLargeMessage) {
            return solvedTrial;
        }
        return Error{"That " + name + " conflicts with the sketch's other constraints."};
    }

    // Ranks with and without the new rows, at the solved positions. Groups of residuals that share
    // no entity with the new constraints have the same rank in both and are left out.
    SolverSystem before(solved);
    SolverSystem after(solved);
    const bool compiled = buildRows(before, constraints).ok() && buildRows(after, trial).ok();
    CAD_ASSERT(compiled);
    CAD_ASSERT(after.rows.size() >= added);
    std::size_t own = 0;
    std::vector<double> residuals;
    std::vector<std::int32_t> touched;
    for (std::size_t r = after.rows.size() - added; r < after.rows.size(); ++r) {
        residuals.clear();
        after.rows[r].residuals(after, after.start, residuals);
        own += residuals.size();
        for (const ResolvedRef& ref : after.rows[r].refs) {
            if (ref.entity >= 0) {
                touched.push_back(ref.entity);
            }
        }
    }
    const std::int32_t g = groupedRank(before, PinSet{}, false, &touched).rank;
    const std::int32_t h = groupedRank(after, PinSet{}, false, &touched).rank;
    if (h - g < static_cast<std::int32_t>(own)) {
        return Error{"That " + name + " is redundant: the sketch's other constraints already determine it."};
    }
    entities = std::move(solved);
    constraints = std::move(trial);
    return {};
}

Result<void> checkAddConstraint(std::vector<Entity>& entities, std::vector<Constraint>& constraints,
                                Constraint constraint)
{
    std::vector<Constraint> one;
    one.push_back(std::move(constraint));
    return checkAddConstraints(entities, constraints, std::move(one));
}

}  // namespace cad::sketch
