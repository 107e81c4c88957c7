// STL (binary and ASCII) and OBJ scan files into meshes, every facet corner a vertex of its own
// until the reader welds them.
#include <cmath>
#include <cstdint>

#include "core/scan/mesh_parsers.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/scan_text.h"

namespace cad::scan {
namespace {

bool startsWith(std::string_view text, std::string_view word)
{
    return text.substr(0, word.size()) == word;
}

std::string_view skipBlanks(std::string_view line)
{
    std::size_t i = 0;
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    return line.substr(i);
}

Point3f toPoint(const double* xyz)
{
    return {static_cast<float>(xyz[0]), static_cast<float>(xyz[1]), static_cast<float>(xyz[2])};
}

bool isBinaryStl(std::string_view contents)
{
    if (contents.size() < kStlHeaderBytes) return false;
    const std::uint32_t count = stlDeclaredCount(reinterpret_cast<const unsigned char*>(contents.data()));
    return contents.size() == kStlHeaderBytes + kStlRecordBytes * std::uint64_t{count};
}

Result<Mesh> parseBinaryStl(std::string_view contents)
{
    const std::size_t count = (contents.size() - kStlHeaderBytes) / kStlRecordBytes;
    if (count > kMaxScanTriangles) return Error{kTooLargeMessage};
    Mesh mesh;
    mesh.vertices.reserve(3 * count);
    mesh.triangles.reserve(count);
    Result<void> added = appendStlFacets(contents.substr(kStlHeaderBytes), mesh);
    if (!added) return Error{added.error()};
    return mesh;
}

}  // namespace

Result<void> appendStlFacets(std::string_view records, Mesh& mesh)
{
    // The facet normal is not kept: the reader computes normals after welding.
    const bool finite = scanStlRecords(records, [&](std::size_t f, const StlRecord& record) {
        pollDeadline(f);
        const auto first = static_cast<std::uint32_t>(mesh.vertices.size());
        for (const Point3f& p : record.corners) {
            if (!std::isfinite(p[0]) || !std::isfinite(p[1]) || !std::isfinite(p[2])) return false;
            mesh.vertices.push_back(p);
        }
        mesh.triangles.push_back({first, first + 1, first + 2});
        return true;
    });
    if (!finite) return Error{kNotANumberMessage};
    return {};
}

namespace {

Result<Mesh> parseAsciiStl(std::string_view contents)
{
    Mesh mesh;
    std::vector<std::uint32_t> corners;
    LineReader lines(contents);
    while (const auto line = lines.next()) {
        const std::string_view text = skipBlanks(*line);
        if (startsWith(text, "vertex")) {
            double xyz[3];
            if (parseNumbers(text.substr(6), xyz, 3) < 3 || !isStorablePoint(xyz)) {
                return Error{"The STL file has an unreadable vertex."};
            }
            if (!roomForMore(mesh)) return Error{kTooLargeMessage};
            corners.push_back(static_cast<std::uint32_t>(mesh.vertices.size()));
            mesh.vertices.push_back(toPoint(xyz));
        } else if (startsWith(text, "endloop")) {
            for (std::size_t k = 2; k < corners.size(); ++k) {
                if (!roomForMore(mesh)) return Error{kTooLargeMessage};
                mesh.triangles.push_back({corners[0], corners[k - 1], corners[k]});
            }
            corners.clear();
        }
    }
    if (mesh.triangles.empty()) return Error{"The STL file has no triangles."};
    return mesh;
}

// The vertex a face token names, 1-based and resolved against the `defined` vertices so far;
// 0 when the token names none.
std::uint64_t objCorner(std::string_view token, std::uint64_t defined)
{
    std::size_t i = 0;
    const bool negative = !token.empty() && token[0] == '-';
    if (negative) ++i;
    const std::size_t digitsStart = i;
    std::uint64_t magnitude = 0;
    constexpr std::uint64_t kLimit = std::uint64_t{1} << 31;  // beyond the 32-bit signed range
    while (i < token.size() && token[i] >= '0' && token[i] <= '9') {
        magnitude = magnitude * 10 + static_cast<std::uint64_t>(token[i] - '0');
        if (magnitude > kLimit) return 0;
        ++i;
    }
    if (i == digitsStart) return 0;
    if (!negative) return magnitude <= defined && magnitude < kLimit ? magnitude : 0;
    // -1 is the last vertex defined so far.
    return magnitude >= 1 && magnitude <= defined ? defined + 1 - magnitude : 0;
}

}  // namespace

bool isStorablePoint(const double* xyz)
{
    for (int i = 0; i < 3; ++i) {
        if (!std::isfinite(static_cast<float>(xyz[i]))) return false;
    }
    return true;
}

Result<Mesh> parseStl(std::string_view contents)
{
    return isBinaryStl(contents) ? parseBinaryStl(contents) : parseAsciiStl(contents);
}

Result<Mesh> parseObj(std::string_view contents)
{
    Mesh mesh;
    std::vector<std::uint32_t> corners;
    LineReader lines(contents);
    while (const auto line = lines.next()) {
        if (line->size() <= 1 || ((*line)[1] != ' ' && (*line)[1] != '\t')) continue;
        const std::string_view rest = line->substr(2);
        if ((*line)[0] == 'v') {
            double xyz[3];
            if (parseNumbers(rest, xyz, 3) < 3 || !isStorablePoint(xyz)) {
                return Error{"The OBJ file has an unreadable vertex."};
            }
            if (!roomForMore(mesh)) return Error{kTooLargeMessage};
            mesh.vertices.push_back(toPoint(xyz));
        } else if ((*line)[0] == 'f') {
            corners.clear();
            std::size_t i = 0;
            while (i < rest.size()) {
                while (i < rest.size() && (rest[i] == ' ' || rest[i] == '\t')) ++i;
                if (i >= rest.size()) break;
                std::size_t end = i;
                while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') ++end;
                const std::uint64_t corner = objCorner(rest.substr(i, end - i), mesh.vertices.size());
                if (corner == 0) return Error{"The OBJ file has a face with a corner it doesn't define."};
                corners.push_back(static_cast<std::uint32_t>(corner - 1));
                i = end;
            }
            for (std::size_t k = 1; k + 1 < corners.size(); ++k) {
                if (!roomForMore(mesh)) return Error{kTooLargeMessage};
                mesh.triangles.push_back({corners[0], corners[k], corners[k + 1]});
            }
        }
    }
    if (mesh.vertices.empty()) return Error{"The OBJ file has no points."};
    return mesh;
}

}  // namespace cad::scan
