// STL files at the level of their records, for models and scans alike: the binary header and the
// 50-byte facet records read from bytes, and one writer of binary and ASCII files from facets the
// caller computes (each caller keeps its own normals and its own rules of what it accepts).
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace cad {

/// A binary STL's header: 80 bytes of text, then the facet count as a 32-bit little-endian number.
inline constexpr std::size_t kStlHeaderBytes = 84;
/// A binary STL facet record: the normal and three corners as 32-bit floats, and two bytes.
inline constexpr std::size_t kStlRecordBytes = 50;

/// One facet as a binary record holds it.
struct StlRecord {
    std::array<float, 3> normal{};
    std::array<std::array<float, 3>, 3> corners{};
};
static_assert(sizeof(StlRecord) == 48, "a record's twelve numbers lie together");

static_assert(std::endian::native == std::endian::little, "STL numbers are read as they lie in memory");

/// The facet count a binary header declares (`header` holds at least kStlHeaderBytes bytes).
inline std::uint32_t stlDeclaredCount(const unsigned char* header)
{
    std::uint32_t count = 0;
    std::memcpy(&count, header + 80, sizeof count);
    return count;
}

/// The facet record at `record` (at least kStlRecordBytes bytes).
inline StlRecord readStlRecord(const unsigned char* record)
{
    StlRecord out;
    std::memcpy(out.normal.data(), record, sizeof out.normal);
    std::memcpy(out.corners.data(), record + sizeof out.normal, sizeof out.corners);
    return out;
}

/// Calls `visit(index, record)` with each whole record of `records` in order (a part record at
/// the end is left out); stops at the first call that returns false, and then returns false.
template <class Visit>
bool scanStlRecords(std::string_view records, Visit&& visit)
{
    const std::size_t count = records.size() / kStlRecordBytes;
    const auto* bytes = reinterpret_cast<const unsigned char*>(records.data());
    for (std::size_t i = 0; i < count; ++i) {
        if (!visit(i, readStlRecord(bytes + i * kStlRecordBytes))) return false;
    }
    return true;
}

/// One facet to write: its normal and corners in the file's numbers.
struct StlFacet {
    std::array<double, 3> normal{};
    std::array<std::array<double, 3>, 3> corners{};
};

/// How an STL file is written.
struct StlEncoding {
    /// Binary when true, ASCII when false.
    bool binary = true;
    /// The binary header's text (at most 80 bytes, the rest filled with zero bytes), or the name
    /// after "solid" in an ASCII file.
    std::string_view title;
};

/// The bytes of an STL file of `count` facets, the facet `facetAt(i)` in the i-th place. Binary:
/// the header, then each facet's numbers as 32-bit floats and two zero bytes. ASCII: "solid
/// <title>", each facet as "facet normal", "outer loop", three "vertex" lines, "endloop" and
/// "endfacet" with every number as C's "% 12e" writes it (whatever the locale), and "endsolid".
std::string stlFileBytes(std::size_t count, const std::function<StlFacet(std::size_t)>& facetAt,
                         const StlEncoding& encoding);

}  // namespace cad
