// Numerical rank and null space of constraint Jacobians: of a dense matrix, and of a sketch's
// constraints taken group by group so that large sketches never need one dense matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/freedom.h"
#include "core/sketch/solver_system.h"

namespace cad::sketch {

/// The number of singular values of J above 1e-7 max(s1, 1) (Eigen::BDCSVD); when asked, the
/// n x (n - rank) null space from the full V. A matrix without rows has rank 0 and null space I.
std::int32_t rankAndNullSpace(const Eigen::MatrixXd& j, Eigen::MatrixXd* nullSpace = nullptr);

/// The rank of the constraints' Jacobian at the entities' current values, rows only; -1 when the
/// constraints do not compile. When asked, the null space, unless it would hold more than
/// kMaxNullSpaceEntries numbers: then the output is left empty.
std::int32_t jacobianRank(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                          Eigen::MatrixXd* nullSpace = nullptr);

inline constexpr double kMaxNullSpaceEntries = 3.2e7;

/// Groups of at most this many parameters are ranked by the dense SVD in the automatic mode.
inline constexpr int kDenseRankColumns = 64;

/// Rank and null space of one independent group's Jacobian (local parameter numbering).
class GroupNullSpace {
public:
    GroupNullSpace(const Eigen::SparseMatrix<double>& j, bool withNullSpace, RankMethod method);
    ~GroupNullSpace();
    GroupNullSpace(GroupNullSpace&&) noexcept;
    GroupNullSpace& operator=(GroupNullSpace&&) noexcept;

    std::int32_t rank() const { return rank_; }
    std::int32_t nullity() const { return columns_ - rank_; }
    /// The rows of an orthonormal null-space basis for the given local parameters.
    Eigen::MatrixXd rows(std::span<const std::int32_t> locals) const;
    /// The whole basis, columns_ x nullity().
    Eigen::MatrixXd basis() const;

private:
    struct SparseFactor;
    std::int32_t columns_ = 0;
    std::int32_t rank_ = 0;
    Eigen::MatrixXd dense_;  ///< the dense basis, when the SVD was used
    std::unique_ptr<SparseFactor> sparse_;
};

/// A system's Jacobian split into independent groups, each with its rank (and null space).
struct GroupedRank {
    std::vector<std::int32_t> groupOf;  ///< for every parameter its group; -1 when no residual reads it
                                        ///< or its group was not asked for
    std::vector<std::vector<std::int32_t>> groupParams;  ///< each group's parameters, ascending
    std::vector<GroupNullSpace> groups;
    std::int32_t rank = 0;  ///< the sum of the groups' ranks
};

/// Ranks the groups of the system's rows and pins; `wanted`, when given, limits the work to the
/// groups that hold one of those entities (the rank then counts only those).
GroupedRank groupedRank(const SolverSystem& system, const PinSet& pins, bool withNullSpace,
                        const std::vector<std::int32_t>* wanted = nullptr, RankMethod method = RankMethod::Automatic);

}  // namespace cad::sketch
