// PLY scans in the three encodings: the header's elements and properties, then every item of
// every element read in order, keeping the vertex positions (and a point cloud's normals) and
// fanning the face lists into triangles; everything else is read over.
#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <system_error>

#include "core/base/text_utils.h"
#include "core/scan/mesh_parsers.h"
#include "core/scan/mesh_readers.h"
#include "core/scan/scan_deadline.h"
#include "core/scan/scan_text.h"

namespace cad::scan {
namespace {

const char* const kEndsEarly = "The PLY file ends early.";

enum class Encoding { Ascii, LittleEndian, BigEndian };

/// The scalar types of a binary body; Invalid for a name outside the table.
enum class Scalar { Invalid, Int8, UInt8, Int16, UInt16, Int32, UInt32, Float32, Float64 };

Scalar scalarOf(const std::string& type)
{
    if (type == "char" || type == "int8") return Scalar::Int8;
    if (type == "uchar" || type == "uint8") return Scalar::UInt8;
    if (type == "short" || type == "int16") return Scalar::Int16;
    if (type == "ushort" || type == "uint16") return Scalar::UInt16;
    if (type == "int" || type == "int32") return Scalar::Int32;
    if (type == "uint" || type == "uint32") return Scalar::UInt32;
    if (type == "float" || type == "float32") return Scalar::Float32;
    if (type == "double" || type == "float64") return Scalar::Float64;
    return Scalar::Invalid;
}

std::size_t scalarSize(Scalar scalar)
{
    switch (scalar) {
        case Scalar::Int8:
        case Scalar::UInt8:
            return 1;
        case Scalar::Int16:
        case Scalar::UInt16:
            return 2;
        case Scalar::Int32:
        case Scalar::UInt32:
        case Scalar::Float32:
            return 4;
        case Scalar::Float64:
            return 8;
        case Scalar::Invalid:
            break;
    }
    return 0;
}

struct Header {
    std::string format;
    std::vector<PlyElement> elements;
    std::size_t bodyStart = 0;
};

std::vector<std::string_view> splitWords(std::string_view line)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && text::isSpace(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !text::isSpace(line[end])) ++end;
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

// An element's item count; 0 when the word is not a whole unsigned integer.
std::uint64_t parseCount(std::string_view word)
{
    std::uint64_t count = 0;
    const auto [ptr, error] = std::from_chars(word.data(), word.data() + word.size(), count);
    return error == std::errc() && ptr == word.data() + word.size() ? count : 0;
}

// The header after the first line; the body starts after "end_header" (or is empty without one).
Header readHeader(LineReader& lines, std::size_t size)
{
    Header header;
    header.bodyStart = size;
    const auto word = [](const std::vector<std::string_view>& words, std::size_t i) {
        return i < words.size() ? std::string(words[i]) : std::string();
    };
    while (const auto line = lines.next()) {
        const std::vector<std::string_view> words = splitWords(*line);
        if (words.empty()) continue;
        if (words[0] == "format") {
            header.format = word(words, 1);
        } else if (words[0] == "element") {
            header.elements.push_back({word(words, 1), words.size() > 2 ? parseCount(words[2]) : 0, {}});
        } else if (words[0] == "property") {
            if (header.elements.empty()) continue;
            if (word(words, 1) == "list") {
                header.elements.back().properties.push_back({word(words, 4), word(words, 3), word(words, 2)});
            } else {
                header.elements.back().properties.push_back({word(words, 2), word(words, 1), {}});
            }
        } else if (words[0] == "end_header") {
            header.bodyStart = lines.position();
            break;
        }
    }
    return header;
}

// Values from an ASCII body: the numbers of one line at a time (at most 64), lines without
// numbers passed over.
class AsciiValues {
public:
    explicit AsciiValues(std::string_view body) : lines_(body), size_(body.size()) {}

    bool read(Scalar, double& out)
    {
        while (next_ == count_) {
            const auto line = lines_.next();
            if (!line) return false;
            count_ = parseNumbers(*line, queue_, kQueue);
            next_ = 0;
        }
        out = queue_[next_++];
        return true;
    }
    /// Each item starts on a line of its own.
    void endItem() { next_ = count_; }
    /// At most how many more items of `minBytes` each the body can hold (one number and a line end).
    std::uint64_t itemsLeft(std::uint64_t) const
    {
        return (size_ - std::min(size_, lines_.position())) / 2 + 1;
    }
    /// Whether `count` values of the type can still be there.
    bool mayHold(std::uint64_t, Scalar) const { return true; }

private:
    static constexpr std::size_t kQueue = 64;
    LineReader lines_;
    std::size_t size_;
    double queue_[kQueue] = {};
    std::size_t count_ = 0;
    std::size_t next_ = 0;
};

// Values decoded straight from a binary body's bytes.
class BinaryValues {
public:
    BinaryValues(std::string_view body, bool bigEndian) : body_(body), bigEndian_(bigEndian) {}

    bool read(Scalar scalar, double& out)
    {
        const std::size_t size = scalarSize(scalar);
        if (size == 0 || body_.size() - position_ < size) return false;
        std::uint64_t bits = 0;
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<std::uint64_t>(static_cast<unsigned char>(body_[position_ + i]));
            bits |= byte << (8 * (bigEndian_ ? size - 1 - i : i));
        }
        position_ += size;
        out = decode(scalar, bits);
        return true;
    }
    void endItem() {}
    std::uint64_t itemsLeft(std::uint64_t minBytes) const
    {
        return minBytes == 0 ? 0 : (body_.size() - position_) / minBytes;
    }
    bool mayHold(std::uint64_t count, Scalar scalar) const
    {
        const std::size_t size = scalarSize(scalar);
        return size != 0 && count <= (body_.size() - position_) / size;
    }

private:
    static double decode(Scalar scalar, std::uint64_t bits)
    {
        switch (scalar) {
            case Scalar::Int8:
                return static_cast<std::int8_t>(bits);
            case Scalar::UInt8:
                return static_cast<std::uint8_t>(bits);
            case Scalar::Int16:
                return static_cast<std::int16_t>(bits);
            case Scalar::UInt16:
                return static_cast<std::uint16_t>(bits);
            case Scalar::Int32:
                return static_cast<std::int32_t>(bits);
            case Scalar::UInt32:
                return static_cast<std::uint32_t>(bits);
            case Scalar::Float32:
                return std::bit_cast<float>(static_cast<std::uint32_t>(bits));
            case Scalar::Float64:
                return std::bit_cast<double>(bits);
            case Scalar::Invalid:
                break;
        }
        return 0.0;
    }

    std::string_view body_;
    bool bigEndian_;
    std::size_t position_ = 0;
};

// A list's length as a count of values: truncated, none below 1 (or for NaN), saturated above.
std::uint64_t listLength(double value)
{
    if (!(value >= 1.0)) return 0;
    if (value >= 18446744073709551616.0) return UINT64_MAX;
    return static_cast<std::uint64_t>(value);
}

// A face corner: the value truncated to a 64-bit integer, its low 32 bits. A value that is not a
// number or lies outside the 64-bit range names no vertex.
std::uint32_t cornerIndex(double value)
{
    constexpr double kTwoTo63 = 9223372036854775808.0;
    if (!(value >= -kTwoTo63 && value < kTwoTo63)) return 0xFFFFFFFFu;
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(static_cast<std::int64_t>(value)));
}

struct ResolvedProperty {
    Scalar type = Scalar::Invalid;
    Scalar countType = Scalar::Invalid;
    bool isList = false;
};

// Reads every element of the body in header order into `mesh`; the first failure's message.
template <class Values>
Result<bool> readElements(const Header& header, Values& values, Mesh& mesh)
{
    bool normalsMatch = true;
    for (const PlyElement& element : header.elements) {
        const std::size_t propertyCount = element.properties.size();
        std::vector<ResolvedProperty> resolved(propertyCount);
        int x = -1, y = -1, z = -1, nx = -1, ny = -1, nz = -1, indexList = -1;
        std::uint64_t minItemBytes = 0;
        for (std::size_t p = 0; p < propertyCount; ++p) {
            const PlyProperty& property = element.properties[p];
            ResolvedProperty& r = resolved[p];
            r.isList = !property.countType.empty();
            r.type = scalarOf(property.type);
            r.countType = scalarOf(property.countType);
            minItemBytes += scalarSize(r.isList ? r.countType : r.type);
            const int at = static_cast<int>(p);
            if (property.name == "x") x = at;
            if (property.name == "y") y = at;
            if (property.name == "z") z = at;
            if (property.name == "nx") nx = at;
            if (property.name == "ny") ny = at;
            if (property.name == "nz") nz = at;
            if (r.isList && (property.name == "vertex_indices" || property.name == "vertex_index"))
                indexList = at;
        }
        const bool isVertex = element.name == "vertex";
        const bool isFace = element.name == "face";
        if (isVertex && (x < 0 || y < 0 || z < 0)) return Error{"The PLY file's points have no x, y and z."};
        const bool carriesNormals = isVertex && nx >= 0 && ny >= 0 && nz >= 0;
        if (isVertex && !carriesNormals) normalsMatch = false;
        if (propertyCount == 0) {
            // Items without properties read nothing; only the line an item would end is dropped.
            if (element.count > 0) values.endItem();
            continue;
        }
        if (isVertex) {
            // The declared count is trusted only as far as the rest of the body can back it.
            const std::uint64_t room = std::min(element.count, values.itemsLeft(minItemBytes));
            mesh.vertices.reserve(mesh.vertices.size() + room);
            if (carriesNormals) mesh.normals.reserve(mesh.normals.size() + room);
        }
        std::vector<double> slots(propertyCount, 0.0);
        for (std::uint64_t item = 0; item < element.count; ++item) {
            pollDeadline(item);
            for (std::size_t p = 0; p < propertyCount; ++p) {
                const ResolvedProperty& r = resolved[p];
                if (!r.isList) {
                    if (!values.read(r.type, slots[p])) return Error{kEndsEarly};
                    continue;
                }
                double lengthValue = 0.0;
                if (!values.read(r.countType, lengthValue)) return Error{kEndsEarly};
                const std::uint64_t length = listLength(lengthValue);
                if (length > 0 && !values.mayHold(length, r.type)) return Error{kEndsEarly};
                const bool corners = isFace && static_cast<int>(p) == indexList;
                bool undefinedCorner = false;
                std::uint32_t first = 0;
                std::uint32_t previous = 0;
                for (std::uint64_t k = 0; k < length; ++k) {
                    double value = 0.0;
                    if (!values.read(r.type, value)) return Error{kEndsEarly};
                    if (!corners) continue;
                    const std::uint32_t corner = cornerIndex(value);
                    undefinedCorner = undefinedCorner || corner >= mesh.vertices.size();
                    if (undefinedCorner) continue;
                    if (k == 0) first = corner;
                    if (k >= 2) {
                        if (!roomForMore(mesh)) return Error{kTooLargeMessage};
                        mesh.triangles.push_back({first, previous, corner});
                    }
                    previous = corner;
                }
                if (undefinedCorner) return Error{"The PLY file has a face with a corner it doesn't define."};
            }
            values.endItem();
            if (!isVertex) continue;
            const double point[3] = {slots[static_cast<std::size_t>(x)], slots[static_cast<std::size_t>(y)],
                                     slots[static_cast<std::size_t>(z)]};
            if (!isStorablePoint(point)) return Error{kNotANumberMessage};
            if (!roomForMore(mesh)) return Error{kTooLargeMessage};
            mesh.vertices.push_back(
                {static_cast<float>(point[0]), static_cast<float>(point[1]), static_cast<float>(point[2])});
            if (!carriesNormals) continue;
            const double n[3] = {slots[static_cast<std::size_t>(nx)], slots[static_cast<std::size_t>(ny)],
                                 slots[static_cast<std::size_t>(nz)]};
            if (!std::isfinite(n[0]) || !std::isfinite(n[1]) || !std::isfinite(n[2]))
                return Error{kNotANumberMessage};
            const double length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            const auto component = [&](int i) {
                return length > 0.0 ? static_cast<float>(n[i] / length) : 0.0f;
            };
            mesh.normals.push_back({component(0), component(1), component(2)});
        }
    }
    return normalsMatch;
}

}  // namespace

std::size_t plyTypeSize(const std::string& type)
{
    return scalarSize(scalarOf(type));
}

Result<Mesh> parsePly(std::string_view contents)
{
    LineReader lines(contents);
    const auto first = lines.next();
    if (!first || *first != "ply") return Error{"Not a PLY file."};
    const Header header = readHeader(lines, contents.size());
    Encoding encoding = Encoding::Ascii;
    if (header.format == "binary_little_endian") {
        encoding = Encoding::LittleEndian;
    } else if (header.format == "binary_big_endian") {
        encoding = Encoding::BigEndian;
    } else if (header.format != "ascii") {
        return Error{"The PLY file's format isn't one KestravaCAD reads."};
    }

    const std::string_view body = contents.substr(header.bodyStart);
    Mesh mesh;
    Result<bool> read = Error{kEndsEarly};
    if (encoding == Encoding::Ascii) {
        AsciiValues values(body);
        read = readElements(header, values, mesh);
    } else {
        BinaryValues values(body, encoding == Encoding::BigEndian);
        read = readElements(header, values, mesh);
    }
    if (!read.ok()) return Error{read.error()};
    if (mesh.vertices.empty()) return Error{"The PLY file has no points."};
    // A triangle mesh takes its normals from its triangles; a point cloud keeps the file's when
    // every point has one.
    if (!mesh.triangles.empty() || !*read || mesh.normals.size() != mesh.vertices.size()) mesh.normals = {};
    return mesh;
}

}  // namespace cad::scan
