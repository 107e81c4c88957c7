// Even sampling, principal axes, the axis guess from normals, the circle fit and the solver of
// the primitive fits, over Eigen's symmetric eigen solver, pivoting QR and LDLT.
#include "core/scan/fit_numerics.h"

#include <algorithm>
#include <cmath>

#include <Eigen/Cholesky>
#include <Eigen/Eigenvalues>
#include <Eigen/QR>

namespace cad::scan {

std::vector<std::size_t> sampleIndices(std::size_t n, std::size_t cap)
{
    std::vector<std::size_t> out;
    if (n == 0 || cap == 0) return out;
    const double step = n > cap ? static_cast<double>(n) / static_cast<double>(cap) : 1.0;
    out.reserve(std::min(n, cap) + 1);
    double running = 0.0;
    for (std::size_t index = 0; index < n;) {
        out.push_back(index);
        running += step;
        // Past n (or past what a size_t holds) ends the selection.
        if (!(running < static_cast<double>(n))) break;
        index = static_cast<std::size_t>(running);
    }
    return out;
}

Eigen::Matrix3d principalAxes(const std::vector<Vec3>& points, const std::vector<std::size_t>& selected,
                              Vec3& centroid, Vec3* eigenvalues)
{
    Eigen::Vector3d mean = Eigen::Vector3d::Zero();
    for (const std::size_t i : selected) mean += Eigen::Vector3d(points[i][0], points[i][1], points[i][2]);
    mean /= static_cast<double>(selected.size());
    Eigen::Matrix3d scatter = Eigen::Matrix3d::Zero();
    for (const std::size_t i : selected) {
        const Eigen::Vector3d d = Eigen::Vector3d(points[i][0], points[i][1], points[i][2]) - mean;
        scatter.noalias() += d * d.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(scatter);
    centroid = {mean.x(), mean.y(), mean.z()};
    if (eigenvalues != nullptr) {
        const Eigen::Vector3d& values = solver.eigenvalues();
        *eigenvalues = {values.x(), values.y(), values.z()};
    }
    return solver.eigenvectors();
}

std::optional<Vec3> axisFromNormals(const std::vector<Vec3>& normals)
{
    if (normals.size() <= 6) return std::nullopt;
    Eigen::Matrix3d sum = Eigen::Matrix3d::Zero();
    for (const std::size_t i : sampleIndices(normals.size(), 4000)) {
        const Eigen::Vector3d n(normals[i][0], normals[i][1], normals[i][2]);
        sum.noalias() += n * n.transpose();
    }
    const Eigen::SelfAdjointEigenSolver<Eigen::Matrix3d> solver(sum);
    const Eigen::Vector3d& values = solver.eigenvalues();
    // Normals that spread in one direction only (nearly parallel ones, as on a plane) give no axis.
    if (!(0.02 * values.z() <= values.y())) return std::nullopt;
    const Eigen::Vector3d axis = solver.eigenvectors().col(0);
    return Vec3{axis.x(), axis.y(), axis.z()};
}

std::optional<Circle2d> fitCircle2d(const std::vector<std::array<double, 2>>& points)
{
    if (points.size() < 3) return std::nullopt;
    const auto n = static_cast<Eigen::Index>(points.size());
    Eigen::MatrixXd rows(n, 3);
    Eigen::VectorXd right(n);
    for (Eigen::Index i = 0; i < n; ++i) {
        const auto& [x, y] = points[static_cast<std::size_t>(i)];
        rows.row(i) << x, y, 1.0;
        right(i) = -(x * x + y * y);
    }
    const Eigen::Vector3d def = rows.colPivHouseholderQr().solve(right);
    Circle2d circle;
    circle.cx = -def(0) / 2.0;
    circle.cy = -def(1) / 2.0;
    const double squared = circle.cx * circle.cx + circle.cy * circle.cy - def(2);
    if (!(squared > 0.0) || !std::isfinite(squared)) return std::nullopt;
    circle.r = std::sqrt(squared);
    return circle;
}

namespace {

// Parameters 3 to 5 replaced by their normalised direction.
void normaliseAxis(Eigen::VectorXd& x)
{
    const Vec3 axis = normalized({x(3), x(4), x(5)});
    x(3) = axis[0];
    x(4) = axis[1];
    x(5) = axis[2];
}

}  // namespace

void levenbergMarquardt(Eigen::VectorXd& parameters, Eigen::Index m, const ResidualFunction& residuals,
                        int maxIterations, bool axisAt3)
{
    Eigen::VectorXd& x = parameters;
    const Eigen::Index k = x.size();
    Eigen::VectorXd r = residuals(x);
    double cost = r.squaredNorm();
    double lambda = 0.001;
    int accepted = 0;
    if (maxIterations <= 0) return;
    Eigen::MatrixXd jacobian(m, k);
    while (true) {
        for (Eigen::Index j = 0; j < k; ++j) {
            const double h = 1e-6 * std::max(std::abs(x(j)), 1.0);
            Eigen::VectorXd moved = x;
            moved(j) += h;
            jacobian.col(j) = (residuals(moved) - r) / h;
        }
        const Eigen::MatrixXd normal = jacobian.transpose() * jacobian;
        const Eigen::VectorXd gradient = jacobian.transpose() * r;
        bool stepped = false;
        Eigen::VectorXd next;
        Eigen::VectorXd nextResiduals;
        double nextCost = 0.0;
        for (int attempt = 0; attempt < 8; ++attempt) {
            Eigen::MatrixXd damped = normal;
            for (Eigen::Index j = 0; j < k; ++j) damped(j, j) += lambda * std::max(normal(j, j), 1e-12);
            next = x + damped.ldlt().solve(-gradient);
            if (axisAt3) normaliseAxis(next);
            nextResiduals = residuals(next);
            nextCost = nextResiduals.squaredNorm();
            if (std::isfinite(nextCost) && nextCost < cost) {
                stepped = true;
                break;
            }
            lambda *= 10.0;
        }
        if (!stepped) return;
        x = next;
        r = nextResiduals;
        if (cost - nextCost < 1e-14 * std::max(nextCost, 1.0)) return;
        lambda = std::max(0.3 * lambda, 1e-12);
        if (++accepted >= maxIterations) return;
        cost = nextCost;
    }
}

}  // namespace cad::scan
