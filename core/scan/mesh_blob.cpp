// Writing and reading the mesh blob. Every length is checked against the header before any copy.
#include "core/scan/mesh_blob.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace cad::scan {
namespace {

static_assert(std::endian::native == std::endian::little,
              "the blob's arrays are copied as they lie in memory");

constexpr char kMagic[4] = {'T', 'Q', 'W', 'B'};
constexpr std::uint32_t kVersion = 1;
constexpr std::size_t kHeaderBytes = 32;
constexpr std::size_t kRecordBytes = 12;
constexpr std::uint64_t kMaxCount = std::uint64_t{1} << 32;
const char* const kDamaged = "The scan's data is damaged.";

template <class T>
void append(std::string& out, const T& value)
{
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

template <class T>
void appendArray(std::string& out, const std::vector<T>& values)
{
    static_assert(sizeof(T) == kRecordBytes);
    if (!values.empty()) out.append(reinterpret_cast<const char*>(values.data()), values.size() * sizeof(T));
}

std::uint64_t readU64(const std::string& blob, std::size_t at)
{
    std::uint64_t value = 0;
    std::memcpy(&value, blob.data() + at, sizeof value);
    return value;
}

// Copies `count` records starting at byte `at` of the blob.
template <class T>
std::vector<T> copyArray(const std::string& blob, std::size_t at, std::size_t count)
{
    std::vector<T> out(count);
    if (count > 0) std::memcpy(out.data(), blob.data() + at, count * sizeof(T));
    return out;
}

}  // namespace

std::string writeMeshBlob(const Mesh& mesh)
{
    const std::uint64_t vertexCount = mesh.vertices.size();
    const std::uint64_t triangleCount = mesh.triangles.size();
    const bool storeNormals = mesh.triangles.empty() && mesh.normals.size() == mesh.vertices.size();
    const std::uint64_t normalCount = storeNormals ? vertexCount : 0;
    std::string out;
    out.reserve(kHeaderBytes + kRecordBytes * (vertexCount + triangleCount + normalCount));
    out.append(kMagic, sizeof kMagic);
    append(out, kVersion);
    append(out, vertexCount);
    append(out, triangleCount);
    append(out, normalCount);
    appendArray(out, mesh.vertices);
    appendArray(out, mesh.triangles);
    if (storeNormals) appendArray(out, mesh.normals);
    return out;
}

Result<Mesh> readMeshBlob(const std::string& blob)
{
    if (blob.size() < kHeaderBytes || std::memcmp(blob.data(), kMagic, sizeof kMagic) != 0)
        return Error{kDamaged};
    // The version is not examined: every blob is read by the rules of version 1.
    const std::uint64_t vertexCount = readU64(blob, 8);
    const std::uint64_t triangleCount = readU64(blob, 16);
    const std::uint64_t normalCount = readU64(blob, 24);
    if (vertexCount > kMaxCount || triangleCount > kMaxCount) return Error{kDamaged};
    // The length must be exactly 32 + 12 (V + T + N); tested as record counts, which cannot wrap.
    const std::size_t body = blob.size() - kHeaderBytes;
    if (body % kRecordBytes != 0) return Error{kDamaged};
    const std::uint64_t records = body / kRecordBytes;
    if (vertexCount + triangleCount > records || normalCount != records - vertexCount - triangleCount) {
        return Error{kDamaged};
    }

    Mesh mesh;
    std::size_t at = kHeaderBytes;
    mesh.vertices = copyArray<Point3f>(blob, at, vertexCount);
    at += vertexCount * kRecordBytes;
    mesh.triangles = copyArray<Triangle>(blob, at, triangleCount);
    at += triangleCount * kRecordBytes;
    for (const Triangle& tri : mesh.triangles) {
        for (const std::uint32_t corner : tri) {
            if (corner >= vertexCount) return Error{kDamaged};
        }
    }
    // Normals that do not number one per vertex belong to no vertex: they are dropped.
    if (normalCount > 0 && normalCount == vertexCount)
        mesh.normals = copyArray<Point3f>(blob, at, normalCount);
    mesh.computeNormals();
    return mesh;
}

}  // namespace cad::scan
