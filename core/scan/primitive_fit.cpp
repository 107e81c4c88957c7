// The plane, cylinder, cone and sphere fits: a starting guess from principal axes, normals or an
// algebraic fit over evenly sampled points, refined by the damped least-squares solver, with the
// error measured over every point.
#include "core/scan/primitive_fit.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include <Eigen/Cholesky>
#include <Eigen/QR>

#include "core/scan/fit_numerics.h"
#include "core/scan/triangle_ray_index.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

constexpr std::size_t kPlaneSamples = 50000;
constexpr std::size_t kSamples = 4000;
constexpr int kSolverSteps = 30;

Vec3 column(const Eigen::Matrix3d& m, int c)
{
    return {m(0, c), m(1, c), m(2, c)};
}
Vec3 triple(const Eigen::VectorXd& x, Eigen::Index at)
{
    return {x(at), x(at + 1), x(at + 2)};
}

Fit fitOfKind(FitKind kind)
{
    Fit fit;
    fit.kind = static_cast<std::int32_t>(kind);
    return fit;
}

// The distance from the axis through `q` along unit `axis`, and the coordinate along it.
std::pair<double, double> radialAndAxial(const Vec3& p, const Vec3& q, const Vec3& axis)
{
    const Vec3 d = minus(p, q);
    const double h = dot(d, axis);
    return {length(minus(d, scaled(axis, h))), h};
}

// A unit vector perpendicular to unit `a`.
Vec3 perpendicular(const Vec3& a)
{
    Vec3 u;
    if (std::abs(a[0]) <= 1e-12 * std::abs(a[2]) && std::abs(a[1]) <= 1e-12 * std::abs(a[2])) {
        const double l = std::sqrt(a[1] * a[1] + a[2] * a[2]);
        u = {0.0, -a[2] / l, a[1] / l};
    } else {
        const double l = std::sqrt(a[0] * a[0] + a[1] * a[1]);
        u = {-a[1] / l, a[0] / l, 0.0};
    }
    return normalized(u);
}

// The cylinder refined from the starting axis `start` through the sample's centroid, if the
// cross-section gives a circle.
std::optional<Fit> cylinderFrom(const Vec3& start, const Vec3& centroid, const std::vector<Vec3>& points,
                                const std::vector<std::size_t>& samples)
{
    const Vec3 a = normalized(start);
    const Vec3 u = perpendicular(a);
    const Vec3 w = cross(a, u);
    std::vector<std::array<double, 2>> section;
    section.reserve(samples.size());
    for (const std::size_t i : samples) {
        const Vec3 d = minus(points[i], centroid);
        section.push_back({dot(d, u), dot(d, w)});
    }
    const std::optional<Circle2d> circle = fitCircle2d(section);
    if (!circle) return std::nullopt;
    const Vec3 q = plus(centroid, plus(scaled(u, circle->cx), scaled(w, circle->cy)));
    Eigen::VectorXd x(7);
    x << q[0], q[1], q[2], a[0], a[1], a[2], circle->r;
    levenbergMarquardt(x, static_cast<Eigen::Index>(samples.size()), CylinderResiduals{&samples, &points},
                       kSolverSteps, true);
    Fit fit = fitOfKind(FitKind::Cylinder);
    fit.origin = triple(x, 0);
    fit.axis = normalized(triple(x, 3));
    fit.radius = std::abs(x(6));
    fit.measureError(points);
    return fit;
}

}  // namespace

Eigen::VectorXd CylinderResiduals::operator()(const Eigen::VectorXd& x) const
{
    const Vec3 q = triple(x, 0);
    const Vec3 a = normalized(triple(x, 3));
    Eigen::VectorXd out(static_cast<Eigen::Index>(samples->size()));
    Eigen::Index row = 0;
    for (const std::size_t i : *samples) out(row++) = radialAndAxial((*points)[i], q, a).first - x(6);
    return out;
}

Eigen::VectorXd ConeResiduals::operator()(const Eigen::VectorXd& x) const
{
    const Vec3 apex = triple(x, 0);
    const Vec3 a = normalized(triple(x, 3));
    const double c = std::cos(x(6));
    const double s = std::sin(x(6));
    Eigen::VectorXd out(static_cast<Eigen::Index>(samples->size()));
    Eigen::Index row = 0;
    for (const std::size_t i : *samples) {
        const auto [rho, h] = radialAndAxial((*points)[i], apex, a);
        out(row++) = rho * c - h * s;
    }
    return out;
}

Eigen::VectorXd SphereResiduals::operator()(const Eigen::VectorXd& x) const
{
    const Vec3 centre = triple(x, 0);
    Eigen::VectorXd out(static_cast<Eigen::Index>(samples->size()));
    Eigen::Index row = 0;
    for (const std::size_t i : *samples) out(row++) = length(minus((*points)[i], centre)) - x(3);
    return out;
}

Result<Fit> fitPlane(const std::vector<Vec3>& points)
{
    if (points.size() < 3) return Error{"Too few points to fit a plane."};
    Vec3 centroid;
    Vec3 values;
    const Eigen::Matrix3d axes =
        principalAxes(points, sampleIndices(points.size(), kPlaneSamples), centroid, &values);
    // The middle eigenvalue of points on a line is zero only up to rounding of the largest one.
    if (!(values[1] > std::max(1e-18, 1e-14 * values[2]))) {
        return Error{"The points lie on a line: no plane through them."};
    }
    Fit fit = fitOfKind(FitKind::Plane);
    fit.origin = centroid;
    fit.axis = unitOrZero(column(axes, 0));
    fit.measureError(points);
    return fit;
}

Result<Fit> fitCylinder(const std::vector<Vec3>& points, const std::vector<Vec3>& normals)
{
    if (points.size() < 6) return Error{"Too few points to fit a cylinder."};
    const std::vector<std::size_t> samples = sampleIndices(points.size(), kSamples);
    Vec3 centroid;
    const Eigen::Matrix3d axes = principalAxes(points, samples, centroid);
    std::vector<Vec3> starts;
    if (const std::optional<Vec3> fromNormals = axisFromNormals(normals)) starts.push_back(*fromNormals);
    starts.push_back(column(axes, 2));
    double bestRms = 1e300;
    std::optional<Fit> best;
    for (const Vec3& start : starts) {
        const std::optional<Fit> candidate = cylinderFrom(start, centroid, points, samples);
        if (candidate && candidate->rms < bestRms && std::isfinite(candidate->radius)) {
            best = candidate;
            bestRms = candidate->rms;
        }
    }
    if (!best) return Error{"No cylinder fits these points."};
    return *best;
}

Result<Fit> fitCone(const std::vector<Vec3>& points, const std::vector<Vec3>& normals)
{
    static const Error notACone{"These points aren't on a cone."};
    if (points.size() < 8 || normals.size() != points.size()) return Error{"Too few points to fit a cone."};
    const std::vector<std::size_t> samples = sampleIndices(points.size(), kSamples);
    Vec3 meanNormal;
    const Eigen::Matrix3d axes = principalAxes(normals, samples, meanNormal);
    Vec3 a = normalized(column(axes, 0));
    double g = -dot(a, meanNormal);
    if (g < 0.0) {
        a = scaled(a, -1.0);
        g = -g;
    }
    if (!(g >= std::sin(std::numbers::pi / 180.0) && g <= std::sin(85.0 * std::numbers::pi / 180.0))) {
        return notACone;
    }

    // The apex: where the tangent planes n . x = n . p meet, in the least-squares sense.
    Eigen::Matrix3d tangents = Eigen::Matrix3d::Zero();
    Eigen::Vector3d right = Eigen::Vector3d::Zero();
    for (const std::size_t i : samples) {
        const Eigen::Vector3d n(normals[i][0], normals[i][1], normals[i][2]);
        tangents.noalias() += n * n.transpose();
        right += dot(normals[i], points[i]) * n;
    }
    const Eigen::Vector3d apex = tangents.ldlt().solve(right);
    if (!apex.allFinite()) return notACone;
    const Vec3 x0{apex.x(), apex.y(), apex.z()};
    double along = 0.0;
    for (const std::size_t i : samples) along += dot(minus(points[i], x0), a);
    if (along < 0.0) a = scaled(a, -1.0);

    Eigen::VectorXd x(7);
    x << x0[0], x0[1], x0[2], a[0], a[1], a[2], std::asin(std::clamp(g, 0.0, 1.0));
    levenbergMarquardt(x, static_cast<Eigen::Index>(samples.size()), ConeResiduals{&samples, &points},
                       kSolverSteps, true);
    Fit fit = fitOfKind(FitKind::Cone);
    fit.origin = triple(x, 0);
    fit.axis = normalized(triple(x, 3));
    fit.angle = std::abs(x(6));
    if (!(fit.angle > 0.001 && fit.angle < std::numbers::pi / 2.0 - 0.001)) return notACone;
    fit.measureError(points);
    return fit;
}

Result<Fit> fitSphere(const std::vector<Vec3>& points)
{
    if (points.size() < 4) return Error{"Too few points to fit a sphere."};
    const std::vector<std::size_t> samples = sampleIndices(points.size(), kSamples);
    const auto n = static_cast<Eigen::Index>(samples.size());
    Eigen::MatrixXd rows(n, 4);
    Eigen::VectorXd right(n);
    for (Eigen::Index row = 0; row < n; ++row) {
        const Vec3& p = points[samples[static_cast<std::size_t>(row)]];
        rows.row(row) << 2.0 * p[0], 2.0 * p[1], 2.0 * p[2], 1.0;
        right(row) = dot(p, p);
    }
    const Eigen::Vector4d solution = rows.colPivHouseholderQr().solve(right);
    const double squared = solution.head<3>().squaredNorm() + solution(3);
    if (!(squared > 0.0) || !std::isfinite(squared)) return Error{"No sphere fits these points."};
    Eigen::VectorXd x(4);
    x << solution(0), solution(1), solution(2), std::sqrt(squared);
    levenbergMarquardt(x, n, SphereResiduals{&samples, &points}, kSolverSteps, false);
    Fit fit = fitOfKind(FitKind::Sphere);
    fit.origin = triple(x, 0);
    fit.radius = std::abs(x(3));
    fit.measureError(points);
    return fit;
}

Result<Fit> fitPrimitive(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList, std::int32_t kind)
{
    FitScratch scratch;
    return fitPrimitive(mesh, triangleList, kind, scratch);
}

Result<Fit> fitPrimitive(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList, std::int32_t kind,
                         FitScratch& scratch)
{
    // A long list stands for a plane by its centroids alone: they are gone through where they lie.
    if (kind == static_cast<std::int32_t>(FitKind::Plane) && triangleList.size() >= kCentroidsOnlyFrom) {
        return fitPlaneToTriangles(mesh, triangleList);
    }
    std::vector<Vec3>& points = scratch.points;
    std::vector<Vec3>& normals = scratch.normals;
    // Only the cylinder and the cone read normals.
    const bool normalsRead = kind == static_cast<std::int32_t>(FitKind::Cylinder) ||
                             kind == static_cast<std::int32_t>(FitKind::Cone);
    collectFitPoints(mesh, triangleList, points, normalsRead ? &normals : nullptr);
    Result<Fit> fit = Error{"Freeform regions aren't fitted."};
    switch (kind) {
        case static_cast<std::int32_t>(FitKind::Plane):
            fit = fitPlane(points);
            break;
        case static_cast<std::int32_t>(FitKind::Cylinder):
            fit = fitCylinder(points, normals);
            break;
        case static_cast<std::int32_t>(FitKind::Cone):
            fit = fitCone(points, normals);
            break;
        case static_cast<std::int32_t>(FitKind::Sphere):
            fit = fitSphere(points);
            break;
        default:
            break;
    }
    if (!fit.ok()) return fit;
    if (kind == static_cast<std::int32_t>(FitKind::Plane)) {
        Vec3 facing{0.0, 0.0, 0.0};
        for (const std::uint32_t t : triangleList) facing = plus(facing, mesh.triangleNormal(t));
        if (dot(facing, fit->axis) < 0.0) fit->axis = scaled(fit->axis, -1.0);
    }
    fit->computeExtent(points);
    return fit;
}

std::optional<std::pair<std::uint32_t, double>> pickTriangle(const Mesh& mesh, const Vec3& origin,
                                                             const Vec3& direction)
{
    std::optional<std::pair<std::uint32_t, double>> hit;
    double best = 1e300;
    for (std::size_t i = 0; i < mesh.triangles.size(); ++i) {
        const std::optional<double> t = rayTriangleHit(mesh, i, origin, direction);
        if (t && *t < best) {
            best = *t;
            hit = std::make_pair(static_cast<std::uint32_t>(i), *t);
        }
    }
    return hit;
}

}  // namespace cad::scan
