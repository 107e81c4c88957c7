// DXF group pairs: splitting the text into trimmed code and value lines, the header's unit, the
// block definitions and the entity lists, and the entities' lookups by group code.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

#include "core/exchange/dxf_curves.h"

namespace cad::dxf {
namespace {

constexpr std::string_view kSpace = " \t\r\n\v\f";
constexpr std::string_view kBinarySentinel = "AutoCAD Binary DXF";
constexpr const char* kNotDxf = "This doesn't look like an ASCII DXF file.";

std::string_view trimmed(std::string_view text)
{
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

/// The leading whole number of a text as the C library's atoi reads it (0 when there is none);
/// nothing when it does not fit 64 bits.
std::optional<std::int64_t> leadingInteger(std::string_view text)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return std::nullopt;
    if (error != std::errc()) return 0;
    (void)end;
    return value;
}

/// Whether pairs[i] is the code-0 pair with that value.
bool isMarker(std::span<const Pair> pairs, std::size_t i, std::string_view value)
{
    return i < pairs.size() && pairs[i].code == 0 && pairs[i].value == value;
}

/// The index of the next code-0 pair at or after `i`, or the end.
std::size_t nextEntityStart(std::span<const Pair> pairs, std::size_t i)
{
    while (i < pairs.size() && pairs[i].code != 0) ++i;
    return i;
}

/// The header from `i` up to ENDSEC; the index of the ENDSEC pair (or the end).
std::size_t readHeader(std::span<const Pair> pairs, std::size_t i, Document& document)
{
    for (; i < pairs.size() && !isMarker(pairs, i, "ENDSEC"); ++i) {
        if (pairs[i].code == 9 && pairs[i].value == "$INSUNITS" && i + 1 < pairs.size()) {
            document.unitScale = unitScaleOf(leadingInteger(pairs[i + 1].value).value_or(0));
        }
    }
    return i;
}

/// The BLOCKS section from `i` up to ENDSEC; the index where it stopped.
std::size_t readBlocks(std::span<const Pair> pairs, std::size_t i, Document& document, std::uint64_t& count)
{
    while (i < pairs.size() && !isMarker(pairs, i, "ENDSEC")) {
        if (!isMarker(pairs, i, "BLOCK")) {
            ++i;
            continue;
        }
        const std::size_t own = i + 1;
        i = nextEntityStart(pairs, own);
        const Entity header{"BLOCK", pairs.subspan(own, i - own), {}};
        Block block;
        block.basePoint = gp_Pnt2d(header.number(10), header.number(20));
        if (!readEntities(pairs, i, "ENDBLK", block.entities, count)) {
            document.tooLarge = true;
            return pairs.size();
        }
        document.blocks.insert_or_assign(std::string(header.text(2)), std::move(block));
        while (i < pairs.size() && !isMarker(pairs, i, "BLOCK") && !isMarker(pairs, i, "ENDSEC")) ++i;
    }
    return i;
}

}  // namespace

double parseNumber(std::string_view text)
{
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return std::numeric_limits<double>::quiet_NaN();
    if (error != std::errc()) return 0.0;
    (void)end;
    return value;
}

double Entity::number(std::int32_t code, double fallback) const
{
    for (const Pair& pair : pairs) {
        if (pair.code == code) return parseNumber(pair.value);
    }
    return fallback;
}

std::vector<double> Entity::numbers(std::int32_t code) const
{
    std::vector<double> values;
    for (const Pair& pair : pairs) {
        if (pair.code == code) values.push_back(parseNumber(pair.value));
    }
    return values;
}

std::string_view Entity::text(std::int32_t code) const
{
    for (const Pair& pair : pairs) {
        if (pair.code == code) return pair.value;
    }
    return {};
}

double unitScaleOf(std::int64_t insunits)
{
    switch (insunits) {
        case 1:
            return 25.4;
        case 2:
            return 304.8;
        case 5:
            return 10.0;
        case 6:
            return 1000.0;
        case 8:
            return 2.54e-5;
        case 9:
            return 0.0254;
        case 10:
            return 914.4;
        case 14:
            return 100.0;
        default:
            return 1.0;
    }
}

bool readEntities(std::span<const Pair> pairs, std::size_t& index, std::string_view terminator,
                  std::vector<Entity>& out, std::uint64_t& entityCount)
{
    while (index < pairs.size()) {
        const Pair& start = pairs[index];
        if (start.code != 0) {
            ++index;
            continue;
        }
        if (start.value == terminator || start.value == "ENDSEC") return true;
        if (++entityCount > kMaxDrawingPieces) return false;
        const std::size_t own = index + 1;
        index = nextEntityStart(pairs, own);
        Entity entity{start.value, pairs.subspan(own, index - own), {}};
        if (entity.type == "POLYLINE") {
            while (isMarker(pairs, index, "VERTEX")) {
                if (++entityCount > kMaxDrawingPieces) return false;
                const std::size_t vertexOwn = index + 1;
                index = nextEntityStart(pairs, vertexOwn);
                entity.vertices.push_back({"VERTEX", pairs.subspan(vertexOwn, index - vertexOwn), {}});
            }
            if (isMarker(pairs, index, "SEQEND")) index = nextEntityStart(pairs, index + 1);
        }
        out.push_back(std::move(entity));
    }
    return true;
}

Result<Document> parseDocument(const std::string& text)
{
    if (text.size() >= kBinarySentinel.size() &&
        text.compare(0, kBinarySentinel.size(), kBinarySentinel) == 0) {
        return Error{"Binary DXF isn't supported; save it as ASCII DXF."};
    }
    Document document;
    const std::string_view all(text);
    document.pairs.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n')) / 2 + 1);
    std::size_t at = 0;
    while (at < all.size()) {
        const std::size_t codeEnd = all.find('\n', at);
        if (codeEnd == std::string_view::npos) break;  // a code line without its value line
        const std::size_t valueEnd = std::min(all.find('\n', codeEnd + 1), all.size());
        const std::string_view codeLine = trimmed(all.substr(at, codeEnd - at));
        if (codeLine.empty() || codeLine.find_first_not_of("0123456789-") != std::string_view::npos) {
            return Error{kNotDxf};
        }
        const std::optional<std::int64_t> code = leadingInteger(codeLine);
        if (!code || *code < std::numeric_limits<std::int16_t>::min() ||
            *code > std::numeric_limits<std::int16_t>::max()) {
            return Error{kNotDxf};
        }
        document.pairs.push_back(
            {static_cast<std::int32_t>(*code), trimmed(all.substr(codeEnd + 1, valueEnd - codeEnd - 1))});
        at = valueEnd + 1;
    }

    const std::span<const Pair> pairs(document.pairs);
    std::uint64_t entityCount = 0;
    std::size_t i = 0;
    while (i < pairs.size()) {
        if (!(isMarker(pairs, i, "SECTION") && i + 1 < pairs.size() && pairs[i + 1].code == 2)) {
            ++i;
            continue;
        }
        const std::string_view name = pairs[i + 1].value;
        i += 2;
        if (name == "HEADER") {
            i = readHeader(pairs, i, document);
        } else if (name == "BLOCKS") {
            i = readBlocks(pairs, i, document, entityCount);
        } else if (name == "ENTITIES") {
            if (!readEntities(pairs, i, "ENDSEC", document.entities, entityCount)) {
                document.tooLarge = true;
                break;
            }
        } else {
            while (i < pairs.size() && !isMarker(pairs, i, "ENDSEC")) ++i;
        }
        if (document.tooLarge) break;
    }
    return document;  // moved: a copy would leave its entities viewing the pairs of this one
}

}  // namespace cad::dxf
