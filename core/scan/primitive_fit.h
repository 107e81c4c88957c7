// Fitting a plane, cylinder, cone or sphere to points of a scan, or a chosen kind to a list of
// its triangles; and two mesh queries the fitting relies on (the triangle a ray hits first).
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <Eigen/Core>

#include "core/base/result.h"
#include "core/scan/fit.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// Residuals of a cylinder (parameters: a point on the axis, the axis, the radius) at the sampled
/// points: distance from the axis minus the radius.
struct CylinderResiduals {
    const std::vector<std::size_t>* samples = nullptr;
    const std::vector<Vec3>* points = nullptr;
    Eigen::VectorXd operator()(const Eigen::VectorXd& parameters) const;
};

/// Residuals of a cone (parameters: apex, axis, half angle in radians) at the sampled points:
/// rho cos(angle) - h sin(angle) with h along the axis from the apex and rho across it.
struct ConeResiduals {
    const std::vector<std::size_t>* samples = nullptr;
    const std::vector<Vec3>* points = nullptr;
    Eigen::VectorXd operator()(const Eigen::VectorXd& parameters) const;
};

/// Residuals of a sphere (parameters: centre, radius) at the sampled points: distance from the
/// centre minus the radius.
struct SphereResiduals {
    const std::vector<std::size_t>* samples = nullptr;
    const std::vector<Vec3>* points = nullptr;
    Eigen::VectorXd operator()(const Eigen::VectorXd& parameters) const;
};

/// The least-squares plane through `points` (at least three, not on a line), its normal's sign
/// as it falls, origin at their centroid.
Result<Fit> fitPlane(const std::vector<Vec3>& points);
/// The cylinder through `points` (at least six) with unit `normals` of the same count, started
/// from the axis the normals suggest and from the points' direction of largest spread.
Result<Fit> fitCylinder(const std::vector<Vec3>& points, const std::vector<Vec3>& normals);
/// The cone through `points` (at least eight) with their unit `normals`, half angle between
/// 1 and 85 degrees at the start; the axis points from the apex into the points.
Result<Fit> fitCone(const std::vector<Vec3>& points, const std::vector<Vec3>& normals);
/// The sphere through `points` (at least four).
Result<Fit> fitSphere(const std::vector<Vec3>& points);

/// Fits `kind` (a `FitKind`: plane, cylinder, cone or sphere) to the listed triangles of `mesh`:
/// the plane's normal turned to the side the triangles face, the extent, frame and half sizes set.
Result<Fit> fitPrimitive(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList, std::int32_t kind);

/// From this many triangles on, a list's fit points are its centroids alone; a shorter list's
/// corners join them.
inline constexpr std::size_t kCentroidsOnlyFrom = 200;

/// The plane fitPrimitive gives for a list of 200 or more triangles (whose fit points are their
/// centroids), worked out without gathering the points first.
Result<Fit> fitPlaneToTriangles(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList);

/// The points of the listed triangles as `Mesh::fitPoints` makes them, and their normals only
/// when `pointNormals` is not null; a long list is worked on several threads.
void collectFitPoints(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList,
                      std::vector<Vec3>& points, std::vector<Vec3>* pointNormals);

/// Room for the points of fits, kept by a caller that fits again and again (a growing region).
struct FitScratch {
    std::vector<Vec3> points;
    std::vector<Vec3> normals;
};
/// The same fit, its points made in `scratch`.
Result<Fit> fitPrimitive(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList, std::int32_t kind,
                         FitScratch& scratch);

/// The nearest triangle in front of `origin` along `direction` and the ray parameter (in units of
/// the direction's length) of the hit; the lower index among equal hits; nothing when none is hit.
std::optional<std::pair<std::uint32_t, double>> pickTriangle(const Mesh& mesh, const Vec3& origin,
                                                             const Vec3& direction);

}  // namespace cad::scan
