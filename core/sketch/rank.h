// Numerical rank and null space of constraint Jacobians: of a dense matrix, and of a sketch's
// constraints taken group by group so that large sketches never need one dense matrix.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include <Eigen/Core>
#include <Eigen/SparseCore>

#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/freedom.h"
#include "core/sketch/row_qr.h"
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
/// Upper bound on the entries of J_S J_Sᵀ that the sparse null space may factor.
inline constexpr double kMaxGramEntries = 2e7;

/// Groups of at most this many parameters are ranked by the dense SVD in the automatic mode.
inline constexpr int kDenseRankColumns = 64;

/// Rank and null space of one independent group's Jacobian (local parameter numbering). Small
/// groups take the dense SVD; large ones a sparse row-wise QR that picks the independent rows S,
/// with the projector onto the null space I - J_Sᵀ (J_S J_Sᵀ)⁻¹ J_S.
class GroupNullSpace {
public:
    GroupNullSpace(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, bool withNullSpace,
                   RankMethod method);
    ~GroupNullSpace();
    GroupNullSpace(GroupNullSpace&&) noexcept;
    GroupNullSpace& operator=(GroupNullSpace&&) noexcept;

    std::int32_t rank() const { return rank_; }
    std::int32_t nullity() const { return columns_ - rank_; }
    /// False when the null space was not asked for, or when so many rows share parameters that
    /// J_S J_Sᵀ would take more memory than a sketch may: then only the rank is known.
    bool hasNullSpace() const { return hasNullSpace_; }
    /// N_b N_bᵀ for the given local parameters b, N an orthonormal null-space basis: the block of
    /// the projector onto the null space. Its diagonal holds the squared row norms of N.
    Eigen::MatrixXd projector(std::span<const std::int32_t> locals) const;
    /// True when one of the local parameters is known to move without changing any residual: it
    /// holds no pivot of the sparse factor (a pivot-free column's unit vector lies outside the
    /// rows' span). False when unknown.
    bool movesFreely(std::span<const std::int32_t> locals) const;
    /// An orthonormal basis of the null space, columns_ x nullity().
    Eigen::MatrixXd basis() const;
    /// For a group whose null space was asked for but was too large to form: whether the linear
    /// function with these coefficients on the local parameters keeps its value along every
    /// null-space direction (its coefficients lie in the span of the rows). Nothing when that is
    /// not known here, or when `budget` (factor entries to touch) runs out.
    std::optional<bool> holdsStill(std::span<const std::pair<std::int32_t, double>> coefficients,
                                   std::int64_t& budget) const;

private:
    struct SparseFactor;
    std::int32_t columns_ = 0;
    std::int32_t rank_ = 0;
    Eigen::MatrixXd dense_;  ///< the basis, when the SVD was used
    std::unique_ptr<SparseFactor> sparse_;
    std::unique_ptr<RowQr> rows_;  ///< the factor, when the null space was too large to form
    bool hasNullSpace_ = false;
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
                        const std::vector<std::int32_t>* wanted = nullptr,
                        RankMethod method = RankMethod::Automatic);

}  // namespace cad::sketch
