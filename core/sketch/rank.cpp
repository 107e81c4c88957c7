// Rank and null space: the dense SVD, the sparse rank-revealing QR for large groups, and the
// group-by-group analysis of a sketch's Jacobian.
#include "core/sketch/rank.h"

#include <algorithm>
#include <cmath>

#include <Eigen/OrderingMethods>
#include <Eigen/SVD>
#include <Eigen/SparseQR>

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
    const Eigen::MatrixXd finite = j.allFinite() ? j : j.unaryExpr([](double v) { return std::isfinite(v) ? v : 0.0; });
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
    Eigen::SparseQR<Eigen::SparseMatrix<double>, Eigen::COLAMDOrdering<int>> qr;
};

GroupNullSpace::GroupNullSpace(const Eigen::SparseMatrix<double>& j, bool withNullSpace, RankMethod method)
    : columns_(static_cast<std::int32_t>(j.cols()))
{
    const bool dense = method == RankMethod::Dense || (method == RankMethod::Automatic && columns_ <= kDenseRankColumns);
    if (dense || j.rows() == 0) {
        rank_ = rankAndNullSpace(Eigen::MatrixXd(j), withNullSpace ? &dense_ : nullptr);
        return;
    }
    // Q R = Jᵀ P: the first rank columns of Q span J's row space, the others its null space.
    Eigen::SparseMatrix<double> jt = j.transpose();
    jt.makeCompressed();
    double largest = 1.0;
    for (Eigen::Index c = 0; c < jt.cols(); ++c) {
        largest = std::max(largest, jt.col(c).norm());
    }
    sparse_ = std::make_unique<SparseFactor>();
    sparse_->qr.setPivotThreshold(1e-7 * largest);
    sparse_->qr.compute(jt);
    rank_ = sparse_->qr.info() == Eigen::Success ? static_cast<std::int32_t>(sparse_->qr.rank()) : 0;
}

GroupNullSpace::~GroupNullSpace() = default;
GroupNullSpace::GroupNullSpace(GroupNullSpace&&) noexcept = default;
GroupNullSpace& GroupNullSpace::operator=(GroupNullSpace&&) noexcept = default;

Eigen::MatrixXd GroupNullSpace::rows(std::span<const std::int32_t> locals) const
{
    const auto count = static_cast<Eigen::Index>(locals.size());
    Eigen::MatrixXd out(count, nullity());
    if (!sparse_) {
        for (Eigen::Index k = 0; k < count; ++k) {
            out.row(k) = dense_.row(locals[static_cast<std::size_t>(k)]);
        }
        return out;
    }
    Eigen::MatrixXd units = Eigen::MatrixXd::Zero(columns_, count);
    for (Eigen::Index k = 0; k < count; ++k) {
        units(locals[static_cast<std::size_t>(k)], k) = 1.0;
    }
    const Eigen::MatrixXd rotated = sparse_->qr.matrixQ().adjoint() * units;
    out = rotated.bottomRows(nullity()).transpose();
    return out;
}

Eigen::MatrixXd GroupNullSpace::basis() const
{
    if (!sparse_) {
        return dense_;
    }
    Eigen::MatrixXd tail = Eigen::MatrixXd::Zero(columns_, nullity());
    tail.bottomRows(nullity()).setIdentity();
    return sparse_->qr.matrixQ() * tail;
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
    if (static_cast<double>(n) * static_cast<double>(nullity) > kMaxNullSpaceEntries) {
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
