// How free a sketch still is, and the add-constraint check that refuses conflicting and redundant
// constraints.
#pragma once

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// The freedom analysis of a sketch.
struct Freedom {
    std::int32_t free = 0;  ///< parameters minus the rank of the Jacobian of all residuals and pins
    std::set<std::string> fixedEntities;  ///< entities none of whose parameters can move
    /// Edges of rectangles, polygons and slots ("Rectangle1.bottom") that cannot move while their
    /// entity as a whole can.
    std::set<std::string> fixedEdges;
    /// False when the analysis was cut short (a group so entangled that examining it would take
    /// more than the work limit): the two lists then hold only what was decided before.
    bool complete = true;
};

/// Entries of a rows' factor the freedom analysis may touch in groups whose null space is too
/// large to form (they are examined against the factor instead).
inline constexpr std::int64_t kFreedomWorkLimit = 50'000'000;

/// How the rank of a group of residuals is found.
enum class RankMethod {
    Automatic,  ///< the dense SVD for small groups, the sparse QR for large ones
    Dense,      ///< the singular values of the group's dense Jacobian (Eigen::BDCSVD)
    Sparse,     ///< a rank-revealing row-wise sparse QR (threshold 1e-7 max(1, largest row norm of J))
};

/// Gives an empty id the kind's display name and the smallest free number, solves a copy of the
/// entities with the constraint added, and refuses it as conflicting when that fails or as
/// redundant when it adds fewer independent equations than it has. On success the entities are
/// the solved copy and the constraint is appended; on failure neither list changes.
Result<void> checkAddConstraint(std::vector<Entity>& entities, std::vector<Constraint>& constraints,
                                Constraint constraint);

/// The same check for several constraints at once, all or nothing: ids are given in order, and
/// the batch is refused when it conflicts or when its rows together add fewer independent
/// equations than they have (the message names the first constraint's kind). Accepting a batch
/// means each of its constraints would have been accepted added one after the other.
Result<void> checkAddConstraints(std::vector<Entity>& entities, std::vector<Constraint>& constraints,
                                 std::vector<Constraint> batch);

/// The degrees of freedom left, the fixed entities and the fixed edges. Projected entities count
/// as fixed. Constraints that do not compile give the empty record. `workLimit` bounds the
/// examination of groups whose null space is too large to form; past it the record says it is
/// incomplete.
Freedom analyseFreedom(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                       RankMethod method = RankMethod::Automatic, std::int64_t workLimit = kFreedomWorkLimit);

/// One named edge of an entity ("Rectangle1.top", or the entity's name for a one-edge entity) with
/// five points evenly spread over its curve parameter, in sketch coordinates (millimetres).
struct EdgeSamples {
    std::string name;
    std::array<gp_Pnt2d, 5> points;
};

/// The samples of every edge of the entity's kernel curves; none for an invalid entity or a point.
std::vector<EdgeSamples> edgeSamples(const Entity& entity);

}  // namespace cad::sketch
