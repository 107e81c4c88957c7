// Kind names of fitted primitives, and a fit's signed distance, error measure and extent.
#include "core/scan/fit.h"

#include <algorithm>
#include <cmath>

#include "core/scan/vec3.h"

namespace cad::scan {

namespace {

constexpr std::string_view kKindNames[] = {"plane", "cylinder", "cone", "sphere", "freeform"};

bool isKind(const Fit& fit, FitKind kind)
{
    return fit.kind == static_cast<std::int32_t>(kind);
}

// A plane's extent, its in-plane direction of largest spread, the half sizes of the points'
// bounding rectangle along it and across it, and the origin moved to that rectangle's centre.
void planeExtent(Fit& fit, const std::vector<Vec3>& points)
{
    const Vec3& normal = fit.axis;
    const Vec3 start = std::abs(normal[0]) > 0.9 ? Vec3{0.0, 1.0, 0.0} : Vec3{1.0, 0.0, 0.0};
    const Vec3 x = unitOrZero(minus(start, scaled(normal, dot(start, normal))));
    const Vec3 y = cross(normal, x);
    // One pass for the spread about the normal and the in-plane second moments.
    double sumRadial = 0.0;
    double suu = 0.0;
    double svv = 0.0;
    double suv = 0.0;
    for (const Vec3& p : points) {
        const Vec3 d = minus(p, fit.origin);
        const Vec3 radial = minus(d, scaled(normal, dot(d, normal)));
        sumRadial += dot(radial, radial);
        const double u = dot(d, x);
        const double v = dot(d, y);
        suu += u * u;
        svv += v * v;
        suv += u * v;
    }
    const double r = points.empty() ? 0.0 : std::sqrt(sumRadial / static_cast<double>(points.size()));
    fit.extent = {-1.5 * r, 1.5 * r};
    const double theta = std::atan2(2.0 * suv, suu - svv) / 2.0;
    const Vec3 spread = plus(scaled(x, std::cos(theta)), scaled(y, std::sin(theta)));
    const Vec3 across = cross(normal, spread);
    if (points.empty()) return;
    double uMin = 1e300;
    double uMax = -1e300;
    double vMin = 1e300;
    double vMax = -1e300;
    for (const Vec3& p : points) {
        const Vec3 d = minus(p, fit.origin);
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
}

}  // namespace

std::optional<FitKind> parseFitKind(std::string_view text)
{
    for (std::size_t i = 0; i < std::size(kKindNames); ++i) {
        if (text == kKindNames[i]) return static_cast<FitKind>(i);
    }
    return std::nullopt;
}

std::string_view fitKindName(FitKind kind)
{
    const auto index = static_cast<std::int32_t>(kind);
    if (index < 0 || index > 3) return kKindNames[4];
    return kKindNames[index];
}

double Fit::distance(const Vec3& p) const
{
    const Vec3 d = minus(p, origin);
    const double h = dot(d, axis);
    // The distance across the axis only where the kind needs it.
    const auto rho = [&] { return length(minus(d, scaled(axis, h))); };
    switch (static_cast<FitKind>(kind)) {
        case FitKind::Plane:
            return h;
        case FitKind::Cylinder:
            return rho() - radius;
        case FitKind::Cone:
            return rho() * std::cos(angle) - h * std::sin(angle);
        case FitKind::Sphere:
            return length(d) - radius;
        default:
            return 0.0;
    }
}

void Fit::measureError(const std::vector<Vec3>& points)
{
    rms = 0.0;
    maxError = 0.0;
    if (points.empty()) return;
    double sum = 0.0;
    for (const Vec3& p : points) {
        const double d = distance(p);
        sum += d * d;
        maxError = std::max(maxError, std::abs(d));
    }
    rms = std::sqrt(sum / static_cast<double>(points.size()));
}

void Fit::computeExtent(const std::vector<Vec3>& points)
{
    if (isKind(*this, FitKind::Plane)) {
        planeExtent(*this, points);
        return;
    }
    if (isKind(*this, FitKind::Sphere)) {
        extent = {-radius, radius};
        return;
    }
    double hMin = 0.0;
    double hMax = 0.0;
    if (!points.empty()) {
        hMin = 1e300;
        hMax = -1e300;
        for (const Vec3& p : points) {
            const double h = dot(minus(p, origin), axis);
            hMin = std::min(hMin, h);
            hMax = std::max(hMax, h);
        }
    }
    if (isKind(*this, FitKind::Cylinder)) {
        const double mid = (hMin + hMax) / 2.0;
        origin = plus(origin, scaled(axis, mid));
        extent = {hMin - mid, hMax - mid};
        return;
    }
    extent = {hMin, hMax};
}

}  // namespace cad::scan
