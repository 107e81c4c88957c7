// The damped least-squares loop that moves a sketch's parameters until every residual vanishes:
// Levenberg-Marquardt in its least-norm form, each step solved in residual space.
#pragma once

#include <Eigen/Core>

#include "core/sketch/solver_system.h"

namespace cad::sketch {

/// How the damped step systems J Jᵀ + mu I are factored.
enum class StepFactor {
    Automatic,  ///< dense LDLT for small groups, sparse LDLT for large ones
    Dense,      ///< Eigen::LDLT on every group
    Sparse,     ///< Eigen::SimplicialLDLT on every group
};

struct LmOptions {
    StepFactor factor = StepFactor::Automatic;
    /// Solve the independent groups of residuals as separate blocks (the same steps as one whole
    /// system, in less memory); false treats every residual as one block.
    bool splitGroups = true;
    /// Keep the work buffers (residuals, derivatives, each group's J, J Jᵀ and its factorisation)
    /// of this thread's last run and reuse them when the next run has the same structure, as in a
    /// drag or a repeated solve; false gives this run buffers of its own (a baseline to measure).
    bool reuseBuffers = true;
};

/// Groups with at most this many residuals are factored densely in the automatic mode.
inline constexpr int kDenseStepRows = 64;

enum class LmStatus {
    Converged,
    NotConverged,
    TooLarge,  ///< a group's step system would need more memory than a sketch may take
};

/// Frees the work buffers this thread kept from its last run and the column orders of its last
/// factorings (when its document is closed).
void releaseSolverBuffers();

/// The m x n numeric Jacobian at x by central differences (m must be the residual count).
Eigen::MatrixXd numericJacobian(const SolverSystem& system, const PinSet& pins, const Eigen::VectorXd& x,
                                int m);

/// Runs the loop from x; true when the largest residual fell to scale x 1e-9 or below. x changes
/// only by accepted steps, so after a failure it holds the last accepted iterate.
bool levenbergMarquardt(const SolverSystem& system, const PinSet& pins, Eigen::VectorXd& x,
                        const LmOptions& options = {});

/// The same, telling a sketch too large to solve apart from one that does not converge.
LmStatus runLevenbergMarquardt(const SolverSystem& system, const PinSet& pins, Eigen::VectorXd& x,
                               const LmOptions& options = {});

}  // namespace cad::sketch
