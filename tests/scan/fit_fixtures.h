// Synthetic scans for the fitting, segmentation and deviation tests: grid meshes over a surface
// given by a function, points with Gaussian noise on known primitives, and a box mesh.
#pragma once

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "core/scan/fit.h"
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
NoisyPoints noisySurface(
    std::size_t count, double sigma, std::uint32_t seed,
    const std::function<void(double u, double v, scan::Vec3& point, scan::Vec3& normal)>& surface);

/// The points as text, one "x y z" line each with every digit a double holds.
std::string pointLines(const std::vector<scan::Vec3>& points);

/// The closed surface of the axis-aligned box from `low` to `high`, `cuts` x `cuts` quads a face,
/// triangles facing out, corners shared.
scan::Mesh boxMesh(const scan::Vec3& low, const scan::Vec3& high, int cuts);

}  // namespace cad::test

namespace cad::test {

/// The surface kinds of a kernel part's faces, as the fits name them.
struct TessellatedPart {
    scan::Mesh mesh;
    /// Per triangle: the face it came from.
    std::vector<int> faceOf;
    /// Per face: its surface's kind (plane, cylinder, cone or sphere; freeform for others).
    std::vector<scan::FitKind> faceKind;
};

/// A 60 x 40 x 20 mm block with a drilled 10 mm hole chamfered 3 mm at its mouth and a spherical
/// cap (radius 12 mm, 6 mm high) on top, meshed by the kernel at 0.05 mm deflection, corners
/// shared, and its triangles split until no edge is longer than `maxEdge` mm, as a scan would be.
TessellatedPart drilledBlockWithCap(double maxEdge);

}  // namespace cad::test
