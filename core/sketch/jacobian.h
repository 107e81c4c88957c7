// The sparse structure of a sketch's residuals: which parameters each constraint row, pin and drag
// pair reads, the independent groups they fall into, and the numeric Jacobian entry by entry.
// Used by the solve loop and the rank analyses; not meant for callers outside the solver.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include <Eigen/SparseCore>

#include "core/sketch/solver_system.h"

namespace cad::sketch {

/// One source of residuals: a constraint row, a pinned parameter or the drag pair.
struct EquationBlock {
    enum class Source : std::uint8_t { Row, Pin, Drag };
    Source source = Source::Row;
    std::int32_t index = 0;        ///< the row's index, or the pin's position in the pin list
    std::int32_t offset = 0;       ///< its first residual in the residual vector
    std::int32_t count = 0;        ///< how many residuals it has
    std::int32_t firstColumn = 0;  ///< where its parameters start in JacobianLayout::columns
    std::int32_t columnCount = 0;  ///< how many parameters it reads
    std::int32_t firstValue = 0;   ///< where its count x columnCount derivatives start (row-major)

    bool operator==(const EquationBlock&) const = default;
};

/// Blocks that share no parameter with any block outside the group.
struct ResidualGroup {
    std::vector<std::int32_t> blocks;     ///< in residual order
    std::vector<std::int32_t> residuals;  ///< global residual indices, ascending
    std::vector<std::int32_t> params;     ///< global parameter indices, ascending

    bool operator==(const ResidualGroup&) const = default;
};

/// The structure of J for one system and pin set.
struct JacobianLayout {
    std::vector<EquationBlock> blocks;  ///< in residual order
    std::vector<std::int32_t> columns;  ///< the parameters of each block, ascending within a block
    std::int32_t residualCount = 0;
    std::int32_t valueCount = 0;
    /// Independent groups; blocks that read no parameter (a fix on the origin, say) belong to none.
    std::vector<ResidualGroup> groups;

    bool operator==(const JacobianLayout&) const = default;
};

/// The layout at the system's start values. Without splitting, every block that reads a
/// parameter falls into one group.
JacobianLayout jacobianLayout(const SolverSystem& system, const PinSet& pins, bool splitGroups = true);

/// Appends one block's residuals at x.
void blockResiduals(const SolverSystem& system, const PinSet& pins, const EquationBlock& block,
                    std::span<const double> x, std::vector<double>& out);

/// Central differences: for every block and parameter it reads, h = 1e-6 max(|x_i|, 1) and
/// (r(x + h e_i) - r(x - h e_i)) / 2h, exactly the numbers a full dense evaluation would give.
/// `work` is scratch of the parameter count; `values` receives layout.valueCount numbers.
class JacobianEvaluator {
public:
    JacobianEvaluator(const SolverSystem& system, const PinSet& pins, const JacobianLayout& layout);
    void evaluate(std::span<const double> x, std::vector<double>& values);

private:
    const SolverSystem& system_;
    const PinSet& pins_;
    const JacobianLayout& layout_;
    std::vector<double> work_;
    std::vector<double> plus_;
    std::vector<double> minus_;
};

/// One group's Jacobian as a row-major sparse matrix over the group's residuals and parameters
/// (local numbering). Its pattern never changes, and its stored values are the group's blocks'
/// derivatives in the evaluator's order, so a refresh is a copy.
class GroupJacobian {
public:
    using Matrix = Eigen::SparseMatrix<double, Eigen::RowMajor>;
    GroupJacobian(const JacobianLayout& layout, const ResidualGroup& group);
    /// Makes this the Jacobian of another group, keeping the storage it has where it is large
    /// enough. Both must outlive the next assign.
    void assign(const JacobianLayout& layout, const ResidualGroup& group);
    void refresh(const std::vector<double>& values);
    const Matrix& matrix() const { return matrix_; }

private:
    const JacobianLayout* layout_;
    const ResidualGroup* group_;
    Matrix matrix_;
};

}  // namespace cad::sketch
