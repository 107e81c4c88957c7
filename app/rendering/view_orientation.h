// The stored view choices of the 3D view, checked as they are read back (the user's front
// rotation and the home view), and the snapping of a camera to the nearest world axes.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <vector>

#include <QVariant>

#include <gp_Dir.hxx>
#include <gp_Trsf.hxx>
#include <gp_Vec.hxx>

namespace cad::rendering {

/// Settings of the view in the user's default scope.
inline constexpr char kFrontSetting[] = "view/front";
inline constexpr char kHomeSetting[] = "view/home";
inline constexpr char kPerspectiveSetting[] = "view/perspective";

/// A 3 × 3 rotation matrix, row by row (R11, R12, R13, R21, ..., R33).
using Rotation = std::array<double, 9>;

inline constexpr Rotation kIdentityRotation{1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0};

/// A stored list of exactly `count` finite numbers, or nothing. Elements may be numbers or texts;
/// texts are read without the process locale.
std::optional<std::vector<double>> readNumbers(const QVariant& value, std::size_t count);

/// Whether `r` is a proper rotation: R·Rᵀ = I and det R = 1, each entry within 1e-6.
bool isRotation(const Rotation& r);

/// The rotation stored under "view/front" when it holds 9 finite numbers forming a rotation;
/// identity for anything else (absent, wrong count, NaN, singular, scaled, mirrored).
Rotation frontRotationFromSetting(const QVariant& value);

/// The value stored under "view/front": the 9 numbers row by row.
QVariantList rotationToSetting(const Rotation& r);

/// A stored home view: camera direction and up, both unit length.
struct HomeDirections {
    gp_Dir direction;
    gp_Dir up;
};

/// The home stored under "view/home" (direction x, y, z, then up x, y, z) when it holds 6 finite
/// numbers, both vectors longer than 1e-9 and at an angle strictly between 1e-6 and π − 1e-6 rad;
/// nothing otherwise, so that the default home is used.
std::optional<HomeDirections> homeFromSetting(const QVariant& value);

/// The value stored under "view/home".
QVariantList homeToSetting(const gp_Dir& direction, const gp_Dir& up);

/// The world axis nearest to `v`: of +X, −X, +Y, −Y, +Z, −Z in this order, skipping those whose dot
/// product with `excluded` exceeds 0.5 in magnitude, the one with the largest dot product with `v`
/// (the first on a tie); +Z when every axis is skipped.
gp_Dir nearestAxis(const gp_Vec& v, const std::optional<gp_Dir>& excluded = std::nullopt);

/// The front rotation for a camera looking along `direction` with `up`: it takes +Y to the axis
/// nearest to the direction, +Z to the axis nearest to the up (leaving out axes within 60 degrees
/// of the first) and +X to their cross product.
Rotation frontRotationFromView(const gp_Dir& direction, const gp_Dir& up);

/// R × d.
gp_Dir rotated(const Rotation& r, const gp_Dir& d);

/// The kernel transformation made of `r`, without translation. `r` must be a rotation.
gp_Trsf toTransformation(const Rotation& r);

}  // namespace cad::rendering
