// The scan writers: each format built whole in memory, then written in one go through a
// temporary file.
#include "core/scan/mesh_writer.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <string>

#include "core/base/atomic_file.h"
#include "core/base/text_utils.h"
#include "core/document/file_names.h"
#include "core/exchange/stl_records.h"

namespace cad::scan {
namespace {

static_assert(std::endian::native == std::endian::little, "binary records are copied as they lie in memory");

template <class T>
void append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

std::string stlBytes(const Mesh& mesh)
{
    const auto facetAt = [&](std::size_t t) {
        const Vec3 n = mesh.triangleNormal(t);
        const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
        StlFacet facet;
        for (std::size_t i = 0; i < 3; ++i) facet.normal[i] = length > 0.0 ? n[i] / length : 0.0;
        for (std::size_t c = 0; c < 3; ++c) {
            const Point3f& corner = mesh.vertices[mesh.triangles[t][c]];
            facet.corners[c] = {corner[0], corner[1], corner[2]};
        }
        return facet;
    };
    return stlFileBytes(mesh.triangles.size(), facetAt, {true, "KestravaCAD scan"});
}

std::string plyBytes(const Mesh& mesh)
{
    const bool withNormals = !mesh.normals.empty() && mesh.normals.size() == mesh.vertices.size();
    std::string out = "ply\nformat binary_little_endian 1.0\ncomment KestravaCAD scan\nelement vertex " +
                      std::to_string(mesh.vertices.size()) +
                      "\nproperty float x\nproperty float y\nproperty float z\n";
    if (withNormals) out += "property float nx\nproperty float ny\nproperty float nz\n";
    if (!mesh.triangles.empty()) {
        out += "element face " + std::to_string(mesh.triangles.size()) +
               "\nproperty list uchar int vertex_indices\n";
    }
    out += "end_header\n";
    out.reserve(out.size() + mesh.vertices.size() * (withNormals ? 24 : 12) + mesh.triangles.size() * 13);
    for (std::size_t v = 0; v < mesh.vertices.size(); ++v) {
        append(out, mesh.vertices[v]);
        if (withNormals) append(out, mesh.normals[v]);
    }
    for (const Triangle& tri : mesh.triangles) {
        out.push_back(static_cast<char>(3));
        append(out, tri);
    }
    return out;
}

// Appends `value` as printf's "%.7g" writes it, with '.' whatever the locale.
void appendNumber(std::string& out, float value)
{
    char buffer[32];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<double>(value),
                                       std::chars_format::general, 7);
    out.append(buffer, written.ptr);
}

// OBJ ("v x y z" lines, then "f a b c" lines numbered from 1) or XYZ ("x y z" lines).
std::string textBytes(const Mesh& mesh, bool obj)
{
    std::string out;
    for (const Point3f& p : mesh.vertices) {
        if (obj) out += "v ";
        appendNumber(out, p[0]);
        out += ' ';
        appendNumber(out, p[1]);
        out += ' ';
        appendNumber(out, p[2]);
        out += '\n';
    }
    if (!obj) return out;
    for (const Triangle& tri : mesh.triangles) {
        out += "f " + std::to_string(std::uint64_t{tri[0]} + 1) + ' ' +
               std::to_string(std::uint64_t{tri[1]} + 1) + ' ' + std::to_string(std::uint64_t{tri[2]} + 1) +
               '\n';
    }
    return out;
}

}  // namespace

Result<bool> writeMeshFile(const Mesh& mesh, const std::filesystem::path& path)
{
    const std::string extension = fileExtensionLower(path.native());
    std::string bytes;
    if (extension == ".stl") {
        if (mesh.triangles.empty()) return Error{"A point cloud has no triangles to write as STL."};
        bytes = stlBytes(mesh);
    } else if (extension == ".ply") {
        bytes = plyBytes(mesh);
    } else if (extension == ".obj" || extension == ".xyz") {
        bytes = textBytes(mesh, extension == ".obj");
    } else {
        return Error{"Scans are saved as STL, PLY, OBJ or XYZ."};
    }
    if (writeFileAtomically(path, bytes) != AtomicWriteStatus::Written) {
        return Error{"Couldn't write " + text::excerpt(fileName(path.native())) + "."};
    }
    return true;
}

}  // namespace cad::scan
