// A scan as a scanner hands one over: an open tube of radius 15 mm and length 60 mm whose axis
// leans away from Z, its points moved off the surface by Gaussian noise, as ASCII PLY text of
// 28,000 triangles. Fitting a cylinder to it gives a fit that is drawn with a face and an axis line.
#pragma once

#include <charconv>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <random>
#include <string>

namespace cad::test {

/// The tube's axis passes through (5, -3, 2) along this direction (not normalised).
inline constexpr double kTubeAxis[3] = {0.3, 0.2, 1.0};
inline constexpr double kTubeRadius = 15.0;
inline constexpr double kTubeLength = 60.0;

/// The PLY text: 140 quads around by 100 along, each two triangles; noise of standard
/// deviation `sigma` mm along the surface normal, drawn from `seed`.
inline std::string noisyCylinderPly(double sigma = 0.05, std::uint32_t seed = 7)
{
    constexpr int around = 140;
    constexpr int along = 100;
    const double length = std::hypot(kTubeAxis[0], kTubeAxis[1], kTubeAxis[2]);
    const double w[3] = {kTubeAxis[0] / length, kTubeAxis[1] / length, kTubeAxis[2] / length};
    // u = normalise(w x X), v = w x u: a frame across the axis.
    double u[3] = {0.0, w[2], -w[1]};
    const double uLength = std::hypot(u[0], u[1], u[2]);
    for (double& c : u) c /= uLength;
    const double v[3] = {w[1] * u[2] - w[2] * u[1], w[2] * u[0] - w[0] * u[2], w[0] * u[1] - w[1] * u[0]};
    const double origin[3] = {5.0, -3.0, 2.0};

    std::mt19937 random(seed);
    std::normal_distribution<double> noise(0.0, sigma);
    std::string vertices;
    char buffer[32];
    const auto number = [&](double value) {
        const auto end =
            std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 5).ptr;
        vertices.append(buffer, end);
    };
    for (int i = 0; i < around; ++i) {
        const double angle = 2.0 * std::numbers::pi * i / around;
        const double n[3] = {std::cos(angle) * u[0] + std::sin(angle) * v[0],
                             std::cos(angle) * u[1] + std::sin(angle) * v[1],
                             std::cos(angle) * u[2] + std::sin(angle) * v[2]};
        for (int j = 0; j <= along; ++j) {
            const double t = kTubeLength * j / along;
            const double r = kTubeRadius + noise(random);
            for (int k = 0; k < 3; ++k) {
                number(origin[k] + t * w[k] + r * n[k]);
                vertices += k < 2 ? ' ' : '\n';
            }
        }
    }
    std::string faces;
    const auto at = [](int i, int j) { return std::to_string((i % around) * (along + 1) + j); };
    for (int i = 0; i < around; ++i) {
        for (int j = 0; j < along; ++j) {
            faces += "3 " + at(i, j) + ' ' + at(i + 1, j) + ' ' + at(i + 1, j + 1) + '\n';
            faces += "3 " + at(i, j) + ' ' + at(i + 1, j + 1) + ' ' + at(i, j + 1) + '\n';
        }
    }
    return "ply\nformat ascii 1.0\nelement vertex " + std::to_string(around * (along + 1)) +
           "\nproperty float x\nproperty float y\nproperty float z\nelement face " +
           std::to_string(2 * around * along) + "\nproperty list uchar int vertex_indices\nend_header\n" +
           vertices + faces;
}

}  // namespace cad::test
