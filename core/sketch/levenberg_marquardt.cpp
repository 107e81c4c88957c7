// The Levenberg-Marquardt loop. Each step solves (J Jᵀ + mu I) y = r and moves x by -Jᵀ y, the
// least-norm change that cancels the linearised residuals. J Jᵀ is block diagonal over the
// independent groups of residuals, so each group is factored on its own: the step is the one the
// whole system would take, without ever forming a matrix of the whole sketch.
#include "core/sketch/levenberg_marquardt.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <span>

#include <Eigen/Cholesky>
#include <Eigen/OrderingMethods>
#include <Eigen/SparseCholesky>

#include "core/sketch/jacobian.h"
#include "core/sketch/row_qr.h"

namespace cad::sketch {

namespace {

/// Upper bound on the entries of one group's J Jᵀ (about 1 GB with its factor).
constexpr double kMaxStepEntries = 4e7;
/// Largest group the dense factorisation may take even when asked to.
constexpr int kMaxDenseRows = 6000;

/// max |v_k|, infinite when an entry is NaN; 0 for an empty vector.
double maxAbs(const std::vector<double>& v)
{
    double m = 0.0;
    for (const double a : v) {
        if (std::isnan(a)) {
            return std::numeric_limits<double>::infinity();
        }
        m = std::max(m, std::abs(a));
    }
    return m;
}

/// True when the rows' own order already keeps a factor of the symmetric `product` small: the
/// envelope of its pattern (over each column, the distance from the first entry to the
/// diagonal), which bounds the factor's fill, within twice its entries, as for chains and loops
/// drawn in order. Such a product is factored in that order, without a minimum degree search
/// or a permuted copy.
bool bandedInOrder(const Eigen::SparseMatrix<double>& product)
{
    Eigen::Index envelope = 0;
    for (Eigen::Index j = 0; j < product.outerSize(); ++j) {
        Eigen::Index first = j;
        for (Eigen::SparseMatrix<double>::InnerIterator it(product, j); it; ++it) {
            first = std::min<Eigen::Index>(first, it.index());
        }
        envelope += j - first;
    }
    return envelope <= 2 * product.nonZeros();
}

/// One independent group: its Jacobian, J Jᵀ and the factorisation of the damped system.
class GroupStep {
public:
    GroupStep(const JacobianLayout& layout, const ResidualGroup& group, bool dense)
        : group_(&group), jacobian_(layout, group), dense_(dense)
    {
    }

    /// Makes this the step of another group, keeping whatever storage its matrices still have;
    /// the next prepare analyses the new pattern.
    void assign(const JacobianLayout& layout, const ResidualGroup& group, bool dense)
    {
        group_ = &group;
        jacobian_.assign(layout, group);
        dense_ = dense;
        analysed_ = false;
        patternSize_ = 0;
    }

    /// Refreshes J from the values and forms J Jᵀ; answers its largest diagonal entry.
    double prepare(const std::vector<double>& values)
    {
        jacobian_.refresh(values);
        const GroupJacobian::Matrix& j = jacobian_.matrix();
        product_ = j * j.transpose();
        if (dense_) {
            denseProduct_ = Eigen::MatrixXd(product_);
        } else if (!analysed_ || product_.nonZeros() != patternSize_) {
            banded_ = bandedInOrder(product_);
            if (banded_) {
                bandLdlt_.analyzePattern(product_);
            } else {
                sparseLdlt_.analyzePattern(product_);
            }
            analysed_ = true;
            patternSize_ = product_.nonZeros();
        }
        return product_.rows() > 0 ? product_.diagonal().maxCoeff() : 0.0;
    }

    /// Subtracts Jᵀ y from the group's parameters of `trial`, y solving (J Jᵀ + mu I) y = r;
    /// false when the factorisation fails or a parameter comes out infinite or NaN.
    bool step(double mu, const std::vector<double>& r, Eigen::VectorXd& trial)
    {
        rg_.resize(static_cast<Eigen::Index>(group_->residuals.size()));
        for (std::size_t k = 0; k < group_->residuals.size(); ++k) {
            rg_[static_cast<Eigen::Index>(k)] = r[static_cast<std::size_t>(group_->residuals[k])];
        }
        if (dense_) {
            damped_ = denseProduct_;
            damped_.diagonal().array() += mu;
            denseLdlt_.compute(damped_);
            y_ = denseLdlt_.solve(rg_);
        } else if (banded_) {
            if (!factorSparse(bandLdlt_, mu)) {
                return false;
            }
        } else if (!factorSparse(sparseLdlt_, mu)) {
            return false;
        }
        dx_ = jacobian_.matrix().transpose() * y_;
        bool finite = true;
        for (std::size_t c = 0; c < group_->params.size(); ++c) {
            double& p = trial[group_->params[c]];
            p -= dx_[static_cast<Eigen::Index>(c)];
            finite = finite && std::isfinite(p);
        }
        return finite;
    }

private:
    /// Factors the damped product with `ldlt` and solves for y; false when the factoring fails.
    template <class Ldlt>
    bool factorSparse(Ldlt& ldlt, double mu)
    {
        ldlt.setShift(mu);
        ldlt.factorize(product_);
        if (ldlt.info() != Eigen::Success) {
            return false;
        }
        y_ = ldlt.solve(rg_);
        return true;
    }

    const ResidualGroup* group_;
    GroupJacobian jacobian_;
    bool dense_;
    Eigen::SparseMatrix<double> product_;
    Eigen::MatrixXd denseProduct_;
    Eigen::MatrixXd damped_;
    Eigen::LDLT<Eigen::MatrixXd> denseLdlt_;
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>> sparseLdlt_;
    // The product is stored whole, so its upper half serves a factoring in the rows' order as it is.
    Eigen::SimplicialLDLT<Eigen::SparseMatrix<double>, Eigen::Upper, Eigen::NaturalOrdering<int>> bandLdlt_;
    bool banded_ = false;
    bool analysed_ = false;
    Eigen::Index patternSize_ = 0;
    Eigen::VectorXd rg_;
    Eigen::VectorXd y_;
    Eigen::VectorXd dx_;
};

/// An upper bound on the entries of the group's J Jᵀ: the sum over its parameters of the square of
/// the number of residuals reading each.
double stepEntriesBound(const JacobianLayout& layout, const ResidualGroup& group,
                        std::vector<double>& perParam)
{
    for (const std::int32_t b : group.blocks) {
        const EquationBlock& block = layout.blocks[static_cast<std::size_t>(b)];
        for (std::int32_t c = 0; c < block.columnCount; ++c) {
            perParam[static_cast<std::size_t>(
                layout.columns[static_cast<std::size_t>(block.firstColumn + c)])] += block.count;
        }
    }
    double bound = 0.0;
    for (const std::int32_t p : group.params) {
        bound += perParam[static_cast<std::size_t>(p)] * perParam[static_cast<std::size_t>(p)];
        perParam[static_cast<std::size_t>(p)] = 0.0;
    }
    return bound;
}

/// The buffers of one run. A thread keeps the last run's set: a run with the same layout (the
/// same sketch solved again, or dragged) finds its groups' matrices, their sparse analysis and
/// every vector as they were; a run of another layout (a new sketch) takes the kept group steps
/// over in order and refills them, so it maps no new pages where the storage of earlier runs is
/// large enough. The set only grows until releaseSolverBuffers.
struct LmBuffers {
    JacobianLayout layout;
    /// The first `active` steps are the groups of `layout`; the rest wait for a larger layout.
    std::vector<std::unique_ptr<GroupStep>> groups;
    std::size_t active = 0;
    StepFactor factor = StepFactor::Automatic;
    std::vector<double> r;
    std::vector<double> rTrial;
    std::vector<double> values;
    std::vector<double> perParam;
    Eigen::VectorXd trial;
};

/// Fills `buffers.groups` for `buffers.layout`; false when a group's step system is too large.
bool makeGroups(LmBuffers& buffers, StepFactor factor, int parameterCount)
{
    buffers.active = 0;
    buffers.factor = factor;
    buffers.perParam.assign(static_cast<std::size_t>(parameterCount), 0.0);
    for (const ResidualGroup& group : buffers.layout.groups) {
        const auto rows = static_cast<int>(group.residuals.size());
        if (stepEntriesBound(buffers.layout, group, buffers.perParam) > kMaxStepEntries) {
            return false;
        }
        const bool dense =
            factor == StepFactor::Dense || (factor == StepFactor::Automatic && rows <= kDenseStepRows);
        if (dense && rows > kMaxDenseRows) {
            return false;
        }
        if (buffers.active < buffers.groups.size()) {
            buffers.groups[buffers.active]->assign(buffers.layout, group, dense);
        } else {
            buffers.groups.push_back(std::make_unique<GroupStep>(buffers.layout, group, dense));
        }
        ++buffers.active;
    }
    return true;
}

/// This thread's buffers for a run over `layout`: the kept set when its layout is the same (its
/// groups then come as they were), else a set built for the layout. Null when a group is too large.
std::unique_ptr<LmBuffers>& keptBuffers()
{
    thread_local std::unique_ptr<LmBuffers> kept;
    return kept;
}

LmBuffers* buffersFor(JacobianLayout layout, const LmOptions& options, int parameterCount,
                      std::unique_ptr<LmBuffers>& own)
{
    std::unique_ptr<LmBuffers>& kept = keptBuffers();
    if (!options.reuseBuffers) {
        own = std::make_unique<LmBuffers>();
        own->layout = std::move(layout);
        return makeGroups(*own, options.factor, parameterCount) ? own.get() : nullptr;
    }
    if (kept != nullptr && kept->factor == options.factor && kept->layout == layout &&
        kept->active == kept->layout.groups.size()) {
        return kept.get();
    }
    if (kept == nullptr) {
        kept = std::make_unique<LmBuffers>();
    }
    kept->layout = std::move(layout);
    if (!makeGroups(*kept, options.factor, parameterCount)) {
        // The steps made so far stay for later runs; none of them counts for this layout.
        kept->active = 0;
        return nullptr;
    }
    return kept.get();
}

}  // namespace

Eigen::MatrixXd numericJacobian(const SolverSystem& system, const PinSet& pins, const Eigen::VectorXd& x,
                                int m)
{
    const JacobianLayout layout = jacobianLayout(system, pins, false);
    CAD_ASSERT(m == layout.residualCount);
    std::vector<double> values;
    JacobianEvaluator evaluator(system, pins, layout);
    evaluator.evaluate(std::span<const double>(x.data(), static_cast<std::size_t>(x.size())), values);
    Eigen::MatrixXd j = Eigen::MatrixXd::Zero(m, system.size());
    for (const EquationBlock& block : layout.blocks) {
        for (std::int32_t k = 0; k < block.count; ++k) {
            for (std::int32_t c = 0; c < block.columnCount; ++c) {
                j(block.offset + k, layout.columns[static_cast<std::size_t>(block.firstColumn + c)]) =
                    values[static_cast<std::size_t>(block.firstValue + k * block.columnCount + c)];
            }
        }
    }
    return j;
}

void releaseSolverBuffers()
{
    keptBuffers().reset();
    releaseColumnOrders();
}

bool levenbergMarquardt(const SolverSystem& system, const PinSet& pins, Eigen::VectorXd& x,
                        const LmOptions& options)
{
    return runLevenbergMarquardt(system, pins, x, options) == LmStatus::Converged;
}

LmStatus runLevenbergMarquardt(const SolverSystem& system, const PinSet& pins, Eigen::VectorXd& x,
                               const LmOptions& options)
{
    CAD_ASSERT(x.size() == system.size());
    const auto view = [](const Eigen::VectorXd& v) {
        return std::span<const double>(v.data(), static_cast<std::size_t>(v.size()));
    };
    std::vector<double> ownResiduals;
    thread_local std::vector<double> keptResiduals;
    std::vector<double>& firstR = options.reuseBuffers ? keptResiduals : ownResiduals;
    residuals(system, pins, view(x), firstR);
    const double tol = system.scale * 1e-9;
    if (maxAbs(firstR) <= tol) {
        return LmStatus::Converged;
    }

    std::unique_ptr<LmBuffers> own;
    LmBuffers* buffers = buffersFor(jacobianLayout(system, pins, options.splitGroups), options,
                                    static_cast<int>(system.size()), own);
    if (buffers == nullptr) {
        return LmStatus::TooLarge;
    }
    const JacobianLayout& layout = buffers->layout;
    const std::span<const std::unique_ptr<GroupStep>> groups(buffers->groups.data(), buffers->active);
    std::vector<double>& r = buffers->r;
    r.swap(firstR);

    JacobianEvaluator evaluator(system, pins, layout);
    std::vector<double>& values = buffers->values;
    std::vector<double>& rTrial = buffers->rTrial;
    rTrial.reserve(r.size());
    Eigen::VectorXd& trial = buffers->trial;
    trial.resize(x.size());
    double lambda = 1e-9;
    for (int iteration = 0; iteration < 200; ++iteration) {
        const double e = maxAbs(r);
        if (e <= tol) {
            return LmStatus::Converged;
        }
        evaluator.evaluate(view(x), values);
        double maxDiagonal = 0.0;
        for (const auto& group : groups) {
            maxDiagonal = std::max(maxDiagonal, group->prepare(values));
        }
        if (lambda >= 1e12) {
            return LmStatus::NotConverged;
        }
        for (;;) {
            const double mu = lambda * std::max(1.0, maxDiagonal);
            trial = x;
            bool factored = true;
            for (const auto& group : groups) {
                factored = factored && group->step(mu, r, trial);
            }
            // Parameters that no residual reads never change, so only the groups' are checked.
            if (factored) {
                residuals(system, pins, view(trial), rTrial);
                if (maxAbs(rTrial) < e) {
                    x.swap(trial);
                    r.swap(rTrial);
                    lambda = std::max(lambda * 0.1, 1e-12);
                    break;
                }
            }
            lambda *= 10.0;
            if (lambda >= 1e12) {
                return LmStatus::NotConverged;
            }
        }
    }
    return maxAbs(r) <= tol ? LmStatus::Converged : LmStatus::NotConverged;
}

}  // namespace cad::sketch
