// The plane through the centroids of a long list of triangles, worked out while going through the
// list instead of from a gathered copy of its points: the same sums in the same order as
// fitPlane, the facing test and the plane's extent over those points, in two passes.
#include <algorithm>
#include <cmath>

#include "core/scan/fit_numerics.h"
#include "core/scan/prefetch.h"
#include "core/scan/primitive_fit.h"
#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

constexpr std::size_t kPlaneSamples = 50000;

/// A triangle's centroid and (unnormalised) normal, as Mesh::triangleCentroid and
/// Mesh::triangleNormal give them, from one read of its corners.
struct CornerSums {
    Vec3 centroid;
    Vec3 normal;
};

inline Vec3 centroidOf(const Mesh& mesh, std::uint32_t t)
{
    const Triangle& tri = mesh.triangles[t];
    const Vec3 a = toDouble(mesh.vertices[tri[0]]);
    const Vec3 b = toDouble(mesh.vertices[tri[1]]);
    const Vec3 c = toDouble(mesh.vertices[tri[2]]);
    return {(a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0, (a[2] + b[2] + c[2]) / 3.0};
}

inline CornerSums cornerSumsOf(const Mesh& mesh, std::uint32_t t)
{
    const Triangle& tri = mesh.triangles[t];
    const Vec3 a = toDouble(mesh.vertices[tri[0]]);
    const Vec3 b = toDouble(mesh.vertices[tri[1]]);
    const Vec3 c = toDouble(mesh.vertices[tri[2]]);
    return {{(a[0] + b[0] + c[0]) / 3.0, (a[1] + b[1] + c[1]) / 3.0, (a[2] + b[2] + c[2]) / 3.0},
            cross(minus(b, a), minus(c, a))};
}

}  // namespace

Result<Fit> fitPlaneToTriangles(const Mesh& mesh, const std::vector<std::uint32_t>& triangleList)
{
    CAD_ASSERT(triangleList.size() >= 3);
    const std::size_t count = triangleList.size();
    // The principal axes of the sampled centroids, summed in sample order.
    const std::vector<std::size_t> samples = sampleIndices(count, kPlaneSamples);
    std::vector<Vec3> sampled;
    sampled.reserve(samples.size());
    for (std::size_t k = 0; k < samples.size(); ++k) {
        if (k + kPrefetchAhead < samples.size())
            prefetch(&mesh.triangles[triangleList[samples[k + kPrefetchAhead]]]);
        if (k + kPrefetchAhead / 2 < samples.size())
            prefetchCorners(mesh, triangleList[samples[k + kPrefetchAhead / 2]]);
        sampled.push_back(centroidOf(mesh, triangleList[samples[k]]));
    }
    Vec3 centroid;
    Vec3 values;
    const Eigen::Matrix3d axes =
        principalAxes(sampled, sampleIndices(sampled.size(), sampled.size()), centroid, &values);
    if (!(values[1] > std::max(1e-18, 1e-14 * values[2]))) {
        return Error{"The points lie on a line: no plane through them."};
    }
    Fit fit;
    fit.kind = static_cast<std::int32_t>(FitKind::Plane);
    fit.origin = centroid;
    fit.axis = unitOrZero({axes(0, 0), axes(1, 0), axes(2, 0)});

    // First pass: the distances' squares and largest size, the triangles' facing, and the spread
    // about the normal and in the plane. Sums taken with the normal either way round differ only
    // in the sign of the mixed in-plane moment, exactly: it is turned once the facing is known.
    const Vec3 normal = fit.axis;
    const Vec3 start = std::abs(normal[0]) > 0.9 ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
    const Vec3 x = unitOrZero(minus(start, scaled(normal, dot(start, normal))));
    const Vec3 y = cross(normal, x);
    double squares = 0.0;
    double largest = 0.0;
    Vec3 facing{0.0, 0.0, 0.0};
    double sumRadial = 0.0;
    double suu = 0.0;
    double svv = 0.0;
    double suv = 0.0;
    for (std::size_t i = 0; i < count; ++i) {
        prefetchListed(mesh, triangleList, i);
        const CornerSums corners = cornerSumsOf(mesh, triangleList[i]);
        facing = plus(facing, corners.normal);
        const Vec3 d = minus(corners.centroid, fit.origin);
        const double h = dot(d, normal);
        squares += h * h;
        largest = std::max(largest, std::abs(h));
        const Vec3 radial = minus(d, scaled(normal, h));
        sumRadial += dot(radial, radial);
        const double u = dot(d, x);
        const double v = dot(d, y);
        suu += u * u;
        svv += v * v;
        suv += u * v;
    }
    fit.rms = std::sqrt(squares / static_cast<double>(count));
    fit.maxError = largest;
    if (dot(facing, fit.axis) < 0.0) {
        fit.axis = scaled(fit.axis, -1.0);
        suv = -suv;
    }

    // The extent as Fit::computeExtent has it, over the same points.
    const Vec3& axis = fit.axis;
    const double r = std::sqrt(sumRadial / static_cast<double>(count));
    fit.extent = {-1.5 * r, 1.5 * r};
    const double theta = std::atan2(2.0 * suv, suu - svv) / 2.0;
    const Vec3 spread = plus(scaled(x, std::cos(theta)), scaled(cross(axis, x), std::sin(theta)));
    const Vec3 across = cross(axis, spread);
    double uMin = 1e300;
    double uMax = -1e300;
    double vMin = 1e300;
    double vMax = -1e300;
    for (std::size_t i = 0; i < count; ++i) {
        prefetchListed(mesh, triangleList, i);
        const Vec3 d = minus(centroidOf(mesh, triangleList[i]), fit.origin);
        const double u = dot(d, spread);
        const double v = dot(d, across);
        uMin = std::min(uMin, u);
        uMax = std::max(uMax, u);
        vMin = std::min(vMin, v);
        vMax = std::max(vMax, v);
    }
    fit.origin =
        plus(fit.origin, plus(scaled(spread, (uMin + uMax) / 2.0), scaled(across, (vMin + vMax) / 2.0)));
    fit.frame = spread;
    fit.half = {(uMax - uMin) / 2.0, (vMax - vMin) / 2.0};
    return fit;
}

}  // namespace cad::scan
