// The numerical tools that the primitive fits share: even sampling, principal axes, a cylinder
// axis from surface normals, an algebraic circle fit and a damped least-squares solver.
#pragma once

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

#include <Eigen/Core>

#include "core/scan/mesh.h"

namespace cad::scan {

/// About `cap` indices spread evenly over 0 to n - 1 (all of them when n <= cap), increasing:
/// 0, floor(s), floor(2s), ... with s = n / cap. Nothing for n = 0 or cap = 0.
std::vector<std::size_t> sampleIndices(std::size_t n, std::size_t cap);

/// Principal axes of the `selected` points (at least one): sets `centroid` to their mean and, when
/// given, `eigenvalues` to those of their scatter matrix (sums, not means) in ascending order;
/// gives the unit eigenvectors as columns in that order.
Eigen::Matrix3d principalAxes(const std::vector<Vec3>& points, const std::vector<std::size_t>& selected,
                              Vec3& centroid, Vec3* eigenvalues = nullptr);

/// The direction most nearly perpendicular to all the unit `normals` (a cylinder's axis from
/// its surface normals); nothing for six or fewer normals or normals that do not spread in two
/// directions.
std::optional<Vec3> axisFromNormals(const std::vector<Vec3>& normals);

/// A circle in a plane, millimetres.
struct Circle2d {
    double cx = 0.0;
    double cy = 0.0;
    double r = 0.0;
};

/// The algebraic least-squares circle through `points`; nothing for fewer than three points or
/// when no real circle results.
std::optional<Circle2d> fitCircle2d(const std::vector<std::array<double, 2>>& points);

/// Residuals of a parameter vector: one value per sampled point, in sample order.
using ResidualFunction = std::function<Eigen::VectorXd(const Eigen::VectorXd& parameters)>;

/// Refines `parameters` by damped Gauss-Newton steps (forward-difference Jacobian) against the `m`
/// residuals of `residuals`, with at most `maxIterations` accepted steps. With `axisAt3`,
/// parameters 3 to 5 are an axis, normalised after every step. Never raises the sum of squared
/// residuals; leaves the parameters unchanged when no step lowers it.
void levenbergMarquardt(Eigen::VectorXd& parameters, Eigen::Index m, const ResidualFunction& residuals,
                        int maxIterations, bool axisAt3);

}  // namespace cad::scan
