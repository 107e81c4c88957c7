// Reading a scan file: the bounded file read, the choice of reader by extension, and the weld
// that finishes every triangle mesh.
#include "core/scan/mesh_readers.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/document/file_names.h"
#include "core/document/regular_file.h"
#include "core/exchange/kernel_calls.h"
#include "core/scan/mesh_parsers.h"
#include "core/scan/scan_deadline.h"

namespace cad::scan {
namespace {

constexpr std::array<std::string_view, 5> kPointTextExtensions{".xyz", ".asc", ".txt", ".csv", ".pts"};

bool isPointTextExtension(const std::string& lower)
{
    for (const std::string_view known : kPointTextExtensions) {
        if (lower == known) return true;
    }
    return false;
}

std::string timeUpMessage()
{
    return "Reading the scan took too long " + limitText(geometry::kCommandKernelLimit) +
           "; reduce it first.";
}

/// A parsed mesh welded, with its normals, and refused when empty.
Result<Mesh> finished(Result<Mesh> parsed)
{
    if (!parsed.ok()) return parsed;
    parsed->weldAndComputeNormals();
    if (parsed->vertices.empty()) return Error{"The scan is empty."};
    return parsed;
}

/// The `count` facets after a binary STL's header, read from the file a few thousand at a time.
Result<Mesh> readBinaryStlRecords(RegularFileReader& file, std::uint32_t count)
{
    if (count > kMaxScanTriangles) return Error{kTooLargeMessage};
    Mesh mesh;
    mesh.vertices.reserve(3 * std::size_t{count});
    mesh.triangles.reserve(count);
    std::string records(kStlRecordBytes * 65536, '\0');
    std::uint64_t left = count;
    while (left > 0) {
        const std::size_t take = static_cast<std::size_t>(std::min<std::uint64_t>(left, 65536));
        if (file.read(records.data(), take * kStlRecordBytes) != take * kStlRecordBytes) {
            return Error{"The STL file has an unreadable vertex."};
        }
        Result<void> added = appendStlFacets(std::string_view(records.data(), take * kStlRecordBytes), mesh);
        if (!added) return Error{added.error()};
        left -= take;
    }
    return mesh;
}

Result<Mesh> welded(Result<Mesh> parsed)
{
    if (parsed.ok()) parsed->weldAndComputeNormals();
    return parsed;
}

}  // namespace

Result<Mesh> readStl(const std::string& contents)
{
    return welded(parseStl(contents));
}
Result<Mesh> readObj(const std::string& contents)
{
    return welded(parseObj(contents));
}
Result<Mesh> readPly(const std::string& contents)
{
    return welded(parsePly(contents));
}

bool isScanFileExtension(const std::filesystem::path& path)
{
    const std::string lower = fileExtensionLower(path.native());
    return lower == ".stl" || lower == ".obj" || lower == ".ply" || isPointTextExtension(lower);
}

Result<Mesh> readMeshData(std::string contents, const std::string& extension)
{
    const std::string lower = toLowerAscii(extension);
    try {
        Result<Mesh> parsed = [&]() -> Result<Mesh> {
            if (lower == ".stl") return parseStl(contents);
            if (lower == ".obj") return parseObj(contents);
            if (lower == ".ply") return parsePly(contents);
            if (isPointTextExtension(lower)) return readPointText(contents);
            return Error{"KestravaCAD doesn't read " + text::excerpt(extension) + " scans."};
        }();
        // The file's bytes are not needed past parsing: give their memory back before welding.
        contents = std::string();
        return finished(std::move(parsed));
    } catch (const ScanTimeUp&) {
        return Error{timeUpMessage()};
    }
}

Result<Mesh> readMeshFile(const std::filesystem::path& path)
{
    const std::string shown = text::excerpt(fileName(path.native()));
    RegularFileReader file(path, kMaxScanFileBytes);
    if (file.status() == FileReadStatus::TooLarge) {
        return Error{shown + " is larger than 1 GB; a scan file can be 1 GB at most."};
    }
    if (file.status() != FileReadStatus::Read) return Error{"Couldn't open " + shown + "."};
    const std::string extension = fileExtension(path.native());
    std::string bytes;
    if (toLowerAscii(extension) == ".stl" && file.size() >= kStlHeaderBytes) {
        // A binary STL is read a piece at a time into the mesh: its bytes are never held whole
        // beside the mesh they become.
        bytes.resize(kStlHeaderBytes);
        bytes.resize(file.read(bytes.data(), bytes.size()));
        std::uint32_t count = 0;
        if (bytes.size() == kStlHeaderBytes)
            count = stlDeclaredCount(reinterpret_cast<const unsigned char*>(bytes.data()));
        if (bytes.size() == kStlHeaderBytes &&
            file.size() == kStlHeaderBytes + kStlRecordBytes * std::uint64_t{count}) {
            try {
                return finished(readBinaryStlRecords(file, count));
            } catch (const ScanTimeUp&) {
                return Error{timeUpMessage()};
            }
        }
    }
    file.readRest(bytes);
    if (file.status() != FileReadStatus::Read) return Error{"Couldn't open " + shown + "."};
    return readMeshData(std::move(bytes), extension);
}

}  // namespace cad::scan
