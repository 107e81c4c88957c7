// The binary form in which a project file keeps a scan's mesh: "TQWB", a version, the vertex,
// triangle and normal counts, then the raw little-endian arrays.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// The mesh as a blob: a 32-byte header and 12 bytes per vertex, triangle and stored normal.
/// Normals are stored only for a point cloud with one per vertex.
std::string writeMeshBlob(const Mesh& mesh);

/// The mesh held in `blob`, with normals recomputed for a triangle mesh; "The scan's data is
/// damaged." when the blob is short, has another magic, counts that don't match its length, or
/// a corner index at or above the vertex count. A point cloud's normal array that does not hold
/// one normal per vertex is dropped.
Result<Mesh> readMeshBlob(const std::string& blob);

}  // namespace cad::scan
