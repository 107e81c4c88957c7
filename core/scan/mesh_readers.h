// Reading scan files: STL (binary and ASCII), OBJ, PLY and point text (.xyz, .asc, .txt, .csv,
// .pts), chosen by the file's extension. Triangle meshes come back welded with their normals
// computed from the triangles; point clouds keep the normals their format carries.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/scan/mesh.h"

namespace cad::scan {

/// The largest scan file that is read, bytes (1 GiB).
inline constexpr std::uint64_t kMaxScanFileBytes = std::uint64_t{1} << 30;

/// The scan in the regular file at `path`, read by its extension. Messages name the file by its
/// last path component: "Couldn't open <name>." (also for a folder, pipe or device), "<name> is
/// larger than 1 GB, ...", or a reader's message. A binary STL goes into the mesh a piece at a
/// time, other files are read whole first; every reader polls the running command's deadline and
/// stops past it ("Reading the scan took too long (more than 60 s); reduce it first.").
Result<Mesh> readMeshFile(const std::filesystem::path& path);

/// The scan held in `contents`, read by `extension` (with its dot, any letter case) alone: "KestravaCAD
/// doesn't read <extension> scans." for another one, "The scan is empty." when the reader finds no point. The
/// contents are released before the mesh is welded.
Result<Mesh> readMeshData(std::string contents, const std::string& extension);

/// Whether the extension of `path`, in any letter case, is one that readMeshFile reads.
bool isScanFileExtension(const std::filesystem::path& path);

/// Binary STL when the length is 84 + 50 x the facet count at offset 80, ASCII otherwise.
Result<Mesh> readStl(const std::string& contents);
/// OBJ: "v" points and "f" faces (fanned into triangles); a point cloud without faces.
Result<Mesh> readObj(const std::string& contents);
/// Points, a line each: x y z, with a normal in columns 4 to 6 when every point line has one.
Result<Mesh> readPointText(const std::string& contents);
/// PLY in the ascii, binary_little_endian or binary_big_endian encoding.
Result<Mesh> readPly(const std::string& contents);

/// A property of a PLY element as its header declares it.
struct PlyProperty {
    std::string name;
    /// The scalar type, or the item type of a list.
    std::string type;
    /// The type of a list's length; empty for a scalar property.
    std::string countType;
};

/// An element of a PLY header: its name, item count and properties in header order.
struct PlyElement {
    std::string name;
    std::uint64_t count = 0;
    std::vector<PlyProperty> properties;
};

/// The byte count of a PLY scalar type name ("uchar" 1, "float32" 4, "double" 8, ...); 0 for a
/// name outside the PLY types.
std::size_t plyTypeSize(const std::string& type);

}  // namespace cad::scan
