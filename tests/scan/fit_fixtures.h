// Synthetic scans for the fitting, segmentation and deviation tests: grid meshes over a surface
// given by a function, points with Gaussian noise on known primitives, and a box mesh.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::test {

/// A mesh of nu x nv quads (two triangles each) over the surface s(u, v), u and v from 0 to 1;
/// vertex (i, j) is s(i / nu, j / nv). Normals computed.
scan::Mesh gridMesh(int nu, int nv, const std::function<scan::Vec3(double u, double v)>& surface);

/// Points on a surface with their true unit normals, moved along those normals by Gaussian noise.
struct NoisyPoints {
    std::vector<scan::Vec3> points;
    std::vector<scan::Vec3> normals;
};

/// `count` points at the parameters (u, v) drawn uniformly from [0, 1]², placed by `surface`
/// (which gives the point and its unit normal), moved by noise of standard deviation `sigma` mm.
NoisyPoints noisySurface(std::size_t count, double sigma, std::uint32_t seed,
                         const std::function<void(double u, double v, scan::Vec3& point, scan::Vec3& normal)>& surface);

/// The points as text, one "x y z" line each with every digit a double holds.
std::string pointLines(const std::vector<scan::Vec3>& points);

/// The closed surface of the axis-aligned box from `low` to `high`, `cuts` x `cuts` quads a face,
/// triangles facing out, corners shared.
scan::Mesh boxMesh(const scan::Vec3& low, const scan::Vec3& high, int cuts);

}  // namespace cad::test
