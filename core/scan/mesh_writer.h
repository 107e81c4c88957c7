// Writing a scan mesh to a file whose extension picks the format: binary STL, binary
// little-endian PLY, OBJ text or XYZ text.
#pragma once

#include <filesystem>

#include "core/base/result.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// Writes `mesh` (coordinates unchanged, millimetres) to `path` by its extension in any letter
/// case: .stl, .ply, .obj or .xyz. The bytes go to a temporary file beside it that replaces the
/// old file only once complete, so a failed write leaves the old file as it was. Messages: "A
/// point cloud has no triangles to write as STL.", "Scans are saved as STL, PLY, OBJ or XYZ."
/// (both before any file is touched), "Couldn't write <file name>.".
Result<bool> writeMeshFile(const Mesh& mesh, const std::filesystem::path& path);

}  // namespace cad::scan
