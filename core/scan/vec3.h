// Small double-precision vector arithmetic over the scan code's (x, y, z) arrays.
#pragma once

#include <cmath>

#include "core/scan/mesh.h"

namespace cad::scan {

/// `p` widened to double.
inline Vec3 toDouble(const Point3f& p)
{
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
}

/// `v` narrowed to float.
inline Point3f toFloat(const Vec3& v)
{
    return {static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2])};
}

inline Vec3 plus(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}
inline Vec3 minus(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}
inline Vec3 scaled(const Vec3& v, double s)
{
    return {v[0] * s, v[1] * s, v[2] * s};
}
inline double dot(const Vec3& a, const Vec3& b)
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}
inline Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
inline double length(const Vec3& v)
{
    return std::sqrt(dot(v, v));
}

/// `v` divided by its length; the zero vector when that length is 0 (or not a number).
inline Vec3 unitOrZero(const Vec3& v)
{
    const double l = length(v);
    if (!(l > 0.0)) return {0.0, 0.0, 0.0};
    return {v[0] / l, v[1] / l, v[2] / l};
}

}  // namespace cad::scan
