// Reading a scan file: the bounded file read, the choice of reader by extension, and the weld
// that finishes every triangle mesh.
#include "core/scan/mesh_readers.h"

#include <array>
#include <string_view>

#include "core/base/text_utils.h"
#include "core/document/file_names.h"
#include "core/document/regular_file.h"
#include "core/scan/mesh_parsers.h"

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
    Result<Mesh> parsed = [&]() -> Result<Mesh> {
        if (lower == ".stl") return parseStl(contents);
        if (lower == ".obj") return parseObj(contents);
        if (lower == ".ply") return parsePly(contents);
        if (isPointTextExtension(lower)) return readPointText(contents);
        return Error{"KestravaCAD doesn't read " + text::excerpt(extension) + " scans."};
    }();
    // The file's bytes are not needed past parsing: give their memory back before welding.
    contents = std::string();
    if (!parsed.ok()) return parsed;
    parsed->weldAndComputeNormals();
    if (parsed->vertices.empty()) return Error{"The scan is empty."};
    return parsed;
}

Result<Mesh> readMeshFile(const std::filesystem::path& path)
{
    const std::string shown = text::excerpt(fileName(path.native()));
    FileRead file = readRegularFile(path, kMaxScanFileBytes);
    if (file.status == FileReadStatus::TooLarge) {
        return Error{shown + " is larger than 4 GB; a scan file can be 4 GB at most."};
    }
    if (file.status != FileReadStatus::Read) return Error{"Couldn't open " + shown + "."};
    return readMeshData(std::move(file.bytes), fileExtension(path.native()));
}

}  // namespace cad::scan
