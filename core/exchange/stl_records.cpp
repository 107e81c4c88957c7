// Reading binary STL records and writing STL files from facets.
#include "core/exchange/stl_records.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstring>

namespace cad {
namespace {

void appendLittleEndian32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8) out.push_back(static_cast<char>((value >> shift) & 0xffu));
}

void appendFloat(std::string& out, double value)
{
    appendLittleEndian32(out, std::bit_cast<std::uint32_t>(static_cast<float>(value)));
}

/// `value` as C's printf writes it with "% 12e": a blank or a minus, the digits in scientific
/// notation with six decimals, padded on the left to twelve characters.
void appendScientific(std::string& out, double value)
{
    char digits[40];
    const auto written =
        std::to_chars(digits, digits + sizeof digits, value, std::chars_format::scientific, 6);
    std::string_view text(digits, static_cast<std::size_t>(written.ptr - digits));
    std::string number;
    if (!text.empty() && text.front() == '-') {
        number = text;
    } else {
        number = ' ';
        number += text;
    }
    if (number.size() < 12) out.append(12 - number.size(), ' ');
    out += number;
}

void appendPoint(std::string& out, const char* lead, const std::array<double, 3>& xyz)
{
    out += lead;
    for (std::size_t i = 0; i < 3; ++i) {
        if (i > 0) out += ' ';
        appendScientific(out, xyz[i]);
    }
    out += '\n';
}

}  // namespace

std::string stlFileBytes(std::size_t count, const std::function<StlFacet(std::size_t)>& facetAt,
                         const StlEncoding& encoding)
{
    std::string out;
    if (encoding.binary) {
        out.reserve(kStlHeaderBytes + kStlRecordBytes * count);
        const std::string_view title = encoding.title.substr(0, 80);
        out.append(title);
        out.append(80 - title.size(), '\0');
        appendLittleEndian32(out, static_cast<std::uint32_t>(count));
        for (std::size_t t = 0; t < count; ++t) {
            const StlFacet facet = facetAt(t);
            for (const double n : facet.normal) appendFloat(out, n);
            for (const auto& corner : facet.corners) {
                for (const double x : corner) appendFloat(out, x);
            }
            out.append(2, '\0');
        }
        return out;
    }
    out.append("solid ").append(encoding.title).append("\n");
    for (std::size_t t = 0; t < count; ++t) {
        const StlFacet facet = facetAt(t);
        appendPoint(out, " facet normal ", facet.normal);
        out += "   outer loop\n";
        for (const auto& corner : facet.corners) appendPoint(out, "     vertex ", corner);
        out += "   endloop\n endfacet\n";
    }
    out += "endsolid\n";
    return out;
}

}  // namespace cad
