// Scans for the repair and meshing tests: a closed sphere mesh, points on a sphere, a drilled
// plate scanned with its bottom open, and volumes and writers that the checks share.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/scan/mesh.h"

namespace cad::test {

/// A closed sphere about `centre` of `around` x `rings` bands (2 x around x (rings - 1)
/// triangles), facing out, poles shared.
scan::Mesh uvSphere(const scan::Vec3& centre, double radius, int around, int rings);

/// `count` points spread evenly over a sphere (a Fibonacci lattice), without normals.
scan::Mesh sphereCloud(std::size_t count, double radius);

/// A 40 x 30 x 5 mm plate with two through-holes of 8 mm, tessellated by the kernel, its bottom
/// face left out: three holes (the open bottom and the two bores' lower rims).
scan::Mesh drilledPlateOpenBelow();

/// A strip, its outline and its bores' rims walls `rows` x 0.1 mm high with both rims open.
struct BoredStrip {
    scan::Mesh mesh;
    std::uint64_t bottom = 0;  ///< the hole number of the strip's lower rim
    std::uint64_t top = 0;     ///< the hole number of the strip's upper rim
};

/// A strip 2 mm wide with a vertex every 0.1 mm, `side` vertices along each long side
/// (2 x side + 40 in all), and ten 1 mm bores along its middle, 32 vertices round each: the
/// strip's rims are outlines, the bores' rims their openings.
BoredStrip stripWithBores(int side, int rows);

/// Six times the signed volume enclosed by the triangles about the origin, divided by six.
double signedVolume(const scan::Mesh& mesh);

/// The mesh as a binary STL.
std::string stlBytes(const scan::Mesh& mesh);

/// Whether python3-open3d finds the mesh, written as an STL file into `folder` and its equal
/// corners joined, watertight and orientable: "True True" when it is both; else what it printed.
std::string open3dClosure(const std::filesystem::path& folder, const scan::Mesh& mesh);

}  // namespace cad::test
