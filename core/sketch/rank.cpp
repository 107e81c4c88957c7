// Rank and null space: the dense SVD, the sparse rank-revealing QR for large groups, and the
// group-by-group analysis of a sketch's Jacobian.
#include "core/sketch/rank.h"

#include <algorithm>
#include <cmath>

#include <Eigen/QR>
#include <Eigen/SVD>
#include <Eigen/SparseCholesky>

#include "core/sketch/jacobian.h"

namespace cad::sketch {

std::int32_t rankAndNullSpace(const Eigen::MatrixXd& j, Eigen::MatrixXd* nullSpace)
{
    const Eigen::Index n = j.cols();
    if (j.rows() == 0 || n == 0) {
        if (nullSpace != nullptr) {
            *nullSpace = Eigen::MatrixXd::Identity(n, n);
        }
        return 0;
    }
    // Degenerate geometry keeps residuals finite; a non-finite derivative still must not reach the SVD.
    const Eigen::MatrixXd finite =
        j.allFinite() ? j : j.unaryExpr([](double v) { return std::isfinite(v) ? v : 0.0; });
    const Eigen::BDCSVD<Eigen::MatrixXd> svd(finite, nullSpace != nullptr ? Eigen::ComputeFullV : 0);
    const Eigen::VectorXd& s = svd.singularValues();
    const double threshold = 1e-7 * std::max(s.size() > 0 ? s[0] : 0.0, 1.0);
    std::int32_t rank = 0;
    for (Eigen::Index i = 0; i < s.size(); ++i) {
        rank += s[i] > threshold ? 1 : 0;
    }
    if (nullSpace != nullptr) {
        *nullSpace = svd.matrixV().rightCols(n - rank);
    }
    return rank;
}

struct GroupNullSpace::SparseFactor {
    Eigen::SparseMatrix<double> independent;                  ///< J_S, the rows found independent
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> gram;  ///< of J_S J_Sᵀ
    std::vector<std::int32_t> freeColumns;                    ///< the columns without a pivot

    /// (I - J_Sᵀ (J_S J_Sᵀ)⁻¹ J_S) applied to the unit vectors of the given columns.
    Eigen::MatrixXd projectUnits(std::span<const std::int32_t> locals) const
    {
        const auto count = static_cast<Eigen::Index>(locals.size());
        if (count == 0) {
            // No columns asked for: Eigen would step the rows of an empty product from a null
            // data pointer.
            return Eigen::MatrixXd(independent.cols(), 0);
        }
        Eigen::MatrixXd picked(independent.rows(), count);
        for (Eigen::Index k = 0; k < count; ++k) {
            picked.col(k) = independent.col(locals[static_cast<std::size_t>(k)]);
        }
        const Eigen::MatrixXd solved = gram.solve(picked);
        Eigen::MatrixXd out = -(Eigen::MatrixXd(independent.transpose() * solved));
        for (Eigen::Index k = 0; k < count; ++k) {
            out(locals[static_cast<std::size_t>(k)], k) += 1.0;
        }
        return out;
    }
};

GroupNullSpace::GroupNullSpace(const Eigen::SparseMatrix<double, Eigen::RowMajor>& j, bool withNullSpace,
                               RankMethod method)
    : columns_(static_cast<std::int32_t>(j.cols()))
{
    const bool dense =
        method == RankMethod::Dense || (method == RankMethod::Automatic && columns_ <= kDenseRankColumns);
    if (dense || j.rows() == 0) {
        rank_ = rankAndNullSpace(Eigen::MatrixXd(j), withNullSpace ? &dense_ : nullptr);
        hasNullSpace_ = withNullSpace;
        return;
    }
    const Eigen::SparseMatrix<double, Eigen::RowMajor>& rows = j;
    double largest = 1.0;
    for (Eigen::Index k = 0; k < rows.rows(); ++k) {
        largest = std::max(largest, rows.row(k).norm());
    }
    auto factor = std::make_unique<RowQr>(rows, 1e-7 * largest);
    RowQr& qr = *factor;
    std::vector<Eigen::Triplet<double>> kept;
    std::vector<double> perColumn(static_cast<std::size_t>(columns_), 0.0);
    std::int32_t next = 0;
    for (Eigen::Index k = 0; k < rows.rows(); ++k) {
        if (!qr.addRow(rows, k) || !withNullSpace) {
            continue;
        }
        for (Eigen::SparseMatrix<double, Eigen::RowMajor>::InnerIterator it(rows, k); it; ++it) {
            kept.emplace_back(next, static_cast<int>(it.col()), it.value());
            perColumn[static_cast<std::size_t>(it.col())] += 1.0;
        }
        ++next;
    }
    rank_ = qr.rank();
    double gramEntries = 0.0;
    for (const double c : perColumn) {
        gramEntries += c * c;
    }
    if (!withNullSpace) {
        return;
    }
    if (gramEntries > kMaxGramEntries) {
        rows_ = std::move(factor);
        return;
    }
    hasNullSpace_ = true;
    sparse_ = std::make_unique<SparseFactor>();
    sparse_->independent.resize(next, columns_);
    sparse_->independent.setFromTriplets(kept.begin(), kept.end());
    sparse_->gram.compute(sparse_->independent * sparse_->independent.transpose());
    const std::vector<std::int32_t> pivots = qr.pivotColumns();
    for (std::int32_t c = 0, p = 0; c < columns_; ++c) {
        if (p < static_cast<std::int32_t>(pivots.size()) && pivots[static_cast<std::size_t>(p)] == c) {
            ++p;
        } else {
            sparse_->freeColumns.push_back(c);
        }
    }
}

GroupNullSpace::~GroupNullSpace() = default;
GroupNullSpace::GroupNullSpace(GroupNullSpace&&) noexcept = default;
GroupNullSpace& GroupNullSpace::operator=(GroupNullSpace&&) noexcept = default;

Eigen::MatrixXd GroupNullSpace::projector(std::span<const std::int32_t> locals) const
{
    CAD_ASSERT(hasNullSpace_);
    const auto count = static_cast<Eigen::Index>(locals.size());
    if (sparse_) {
        // VᵀV with V = (I - P) E_b equals (I - P)_bb, and its small entries come out accurately
        // as sums of squares rather than as differences from 1.
        const Eigen::MatrixXd projected = sparse_->projectUnits(locals);
        return projected.transpose() * projected;
    }
    if (dense_.cols() == 0) {
        // No free directions: Eigen would step rows of an empty matrix from a null data pointer.
        return Eigen::MatrixXd::Zero(count, count);
    }
    Eigen::MatrixXd rows(count, dense_.cols());
    for (Eigen::Index k = 0; k < count; ++k) {
        rows.row(k) = dense_.row(locals[static_cast<std::size_t>(k)]);
    }
    return rows * rows.transpose();
}

bool GroupNullSpace::movesFreely(std::span<const std::int32_t> locals) const
{
    if (!sparse_) {
        return false;
    }
    const std::vector<std::int32_t>& free = sparse_->freeColumns;
    return std::any_of(locals.begin(), locals.end(),
                       [&](std::int32_t c) { return std::binary_search(free.begin(), free.end(), c); });
}

Eigen::MatrixXd GroupNullSpace::basis() const
{
    CAD_ASSERT(hasNullSpace_);
    if (!sparse_) {
        return dense_;
    }
    // The null space projected onto the unit vectors of the free columns spans it; orthonormalised.
    const Eigen::MatrixXd spanning = sparse_->projectUnits(sparse_->freeColumns);
    const Eigen::HouseholderQR<Eigen::MatrixXd> qr(spanning);
    return qr.householderQ() * Eigen::MatrixXd::Identity(columns_, spanning.cols());
}

std::optional<bool> GroupNullSpace::holdsStill(std::span<const std::pair<std::int32_t, double>> coefficients,
                                               std::int64_t& budget) const
{
    if (rows_ == nullptr) {
        return std::nullopt;
    }
    return rows_->spans(coefficients, budget);
}

GroupedRank groupedRank(const SolverSystem& system, const PinSet& pins, bool withNullSpace,
                        const std::vector<std::int32_t>* wanted, RankMethod method)
{
    GroupedRank out;
    out.groupOf.assign(static_cast<std::size_t>(system.size()), -1);
    const JacobianLayout layout = jacobianLayout(system, pins, true);
    std::vector<char> wantedParam;
    if (wanted != nullptr) {
        wantedParam.assign(static_cast<std::size_t>(system.size()), 0);
        for (const std::int32_t e : *wanted) {
            for (std::int32_t p = system.offsets[static_cast<std::size_t>(e)];
                 p < system.offsets[static_cast<std::size_t>(e) + 1]; ++p) {
                wantedParam[static_cast<std::size_t>(p)] = 1;
            }
        }
    }
    std::vector<double> values;
    JacobianEvaluator evaluator(system, pins, layout);
    evaluator.evaluate(system.start, values);
    for (const ResidualGroup& group : layout.groups) {
        if (wanted != nullptr && std::none_of(group.params.begin(), group.params.end(), [&](std::int32_t p) {
                return wantedParam[static_cast<std::size_t>(p)] != 0;
            })) {
            continue;
        }
        GroupJacobian jacobian(layout, group);
        jacobian.refresh(values);
        const auto index = static_cast<std::int32_t>(out.groups.size());
        for (const std::int32_t p : group.params) {
            out.groupOf[static_cast<std::size_t>(p)] = index;
        }
        out.groups.emplace_back(jacobian.matrix(), withNullSpace, method);
        out.groupParams.push_back(group.params);
        out.rank += out.groups.back().rank();
    }
    return out;
}

std::int32_t jacobianRank(const std::vector<Entity>& entities, const std::vector<Constraint>& constraints,
                          Eigen::MatrixXd* nullSpace)
{
    SolverSystem system(entities);
    if (!buildRows(system, constraints).ok()) {
        return -1;
    }
    const GroupedRank grouped = groupedRank(system, PinSet{}, nullSpace != nullptr);
    if (nullSpace == nullptr) {
        return grouped.rank;
    }
    const Eigen::Index n = system.size();
    const Eigen::Index nullity = n - grouped.rank;
    const bool known = std::all_of(grouped.groups.begin(), grouped.groups.end(),
                                   [](const GroupNullSpace& g) { return g.hasNullSpace(); });
    if (!known || static_cast<double>(n) * static_cast<double>(nullity) > kMaxNullSpaceEntries) {
        nullSpace->resize(0, 0);
        return grouped.rank;
    }
    // Block diagonal: each group's basis on its parameters, then a unit column for every
    // parameter that no residual reads.
    *nullSpace = Eigen::MatrixXd::Zero(n, nullity);
    Eigen::Index column = 0;
    for (std::size_t g = 0; g < grouped.groups.size(); ++g) {
        const Eigen::MatrixXd basis = grouped.groups[g].basis();
        const std::vector<std::int32_t>& params = grouped.groupParams[g];
        // A group without free directions adds no columns (and its empty basis has no rows to
        // step through).
        if (basis.cols() == 0) continue;
        for (std::size_t k = 0; k < params.size(); ++k) {
            nullSpace->row(params[k]).segment(column, basis.cols()) = basis.row(static_cast<Eigen::Index>(k));
        }
        column += basis.cols();
    }
    for (Eigen::Index p = 0; p < n; ++p) {
        if (grouped.groupOf[static_cast<std::size_t>(p)] < 0) {
            (*nullSpace)(p, column++) = 1.0;
        }
    }
    return grouped.rank;
}

}  // namespace cad::sketch
