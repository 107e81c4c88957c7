// Reading and writing B-rep text: the check of a text's geometry tables against what the rest of
// the text holds, then the kernel's reader over the text in place, under the kernel guard.
#include "core/features/brep_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <ios>
#include <istream>
#include <locale>
#include <optional>
#include <sstream>
#include <streambuf>
#include <vector>

#include <BRepTools.hxx>
#include <BRepTools_ShapeSet.hxx>
#include <BRep_Builder.hxx>
#include <Standard_CLocaleSentry.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>

#include "core/base/kernel_error.h"

namespace cad::geometry {
namespace {

/// Words longer than this could overrun the kernel's fixed read buffers (255 bytes).
constexpr std::size_t kLongestWord = 200;
/// Curves and surfaces inside trimmed, offset, extruded and revolved ones.
constexpr int kDeepestNesting = 16;
/// The kernel's highest degree of a Bezier or B-spline curve or surface.
constexpr std::int64_t kHighestDegree = 25;
/// The highest power of a location, and the most items one location may expand to.
constexpr std::int64_t kHighestPower = 1000;
constexpr std::int64_t kMostLocationItems = 100'000;

/// The words of the text, one after another, with the number still to come.
class Words {
public:
    explicit Words(std::string_view text) : text_(text)
    {
        std::size_t at = 0;
        while (true) {
            const std::optional<std::string_view> word = scan(at);
            if (!word) break;
            ++left_;
            if (word->size() > kLongestWord) tooLong_ = true;
        }
    }

    bool tooLong() const { return tooLong_; }
    std::int64_t left() const { return left_; }

    std::optional<std::string_view> next()
    {
        std::optional<std::string_view> word = scan(at_);
        if (word) --left_;
        return word;
    }

    /// Skips n words; false when fewer are left.
    bool skip(std::int64_t n)
    {
        if (n < 0 || n > left_) return false;
        for (std::int64_t i = 0; i < n; ++i) next();
        return true;
    }

    /// The next word as a whole number.
    std::optional<std::int64_t> integer()
    {
        std::optional<std::string_view> word = next();
        if (!word) return std::nullopt;
        std::string_view digits = *word;
        if (digits.starts_with('+')) digits.remove_prefix(1);
        std::int64_t value = 0;
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
        if (error != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
        return value;
    }

    /// The next word as a flag, 0 or 1.
    std::optional<bool> flag()
    {
        const std::optional<std::int64_t> value = integer();
        if (!value || (*value != 0 && *value != 1)) return std::nullopt;
        return *value == 1;
    }

private:
    static bool blank(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
    }

    std::optional<std::string_view> scan(std::size_t& at) const
    {
        while (at < text_.size() && blank(text_[at])) ++at;
        if (at >= text_.size()) return std::nullopt;
        const std::size_t start = at;
        while (at < text_.size() && !blank(text_[at])) ++at;
        return text_.substr(start, at - start);
    }

    std::string_view text_;
    std::size_t at_ = 0;
    std::int64_t left_ = 0;
    bool tooLong_ = false;
};

/// A count of items of `wordsEach` words that the rest of the text can hold.
bool fits(const Words& words, std::int64_t count, std::int64_t wordsEach)
{
    return count >= 0 && (count == 0 || count <= words.left() / std::max<std::int64_t>(wordsEach, 1));
}

std::optional<std::int64_t> countOf(Words& words, std::int64_t wordsEach)
{
    const std::optional<std::int64_t> count = words.integer();
    if (!count || !fits(words, *count, wordsEach)) return std::nullopt;
    return count;
}

/// Poles of `dimension` coordinates (and a weight when rational), then knots with multiplicities.
bool poles(Words& words, std::int64_t count, int dimension, bool rational)
{
    const std::int64_t each = dimension + (rational ? 1 : 0);
    return fits(words, count, each) && words.skip(count * each);
}

bool degreeFits(std::optional<std::int64_t> degree)
{
    return degree && *degree >= 0 && *degree <= kHighestDegree;
}

/// One curve record of the 3D (dimension 3) or 2D (dimension 2) curve table.
bool curve(Words& words, int dimension, int depth)
{
    if (depth > kDeepestNesting) return false;
    const std::optional<std::int64_t> type = words.integer();
    if (!type) return false;
    const int frame = dimension == 3 ? 12 : 6;  // location and axes of a conic
    switch (*type) {
        case 1:  // line: point, direction
            return words.skip(2 * dimension);
        case 2:  // circle: frame, radius
        case 4:  // parabola: frame, focal length
            return words.skip(frame + 1);
        case 3:  // ellipse: frame, two radii
        case 5:  // hyperbola
            return words.skip(frame + 2);
        case 6: {  // Bezier: rational, degree, degree + 1 poles
            const std::optional<bool> rational = words.flag();
            const std::optional<std::int64_t> degree = words.integer();
            return rational && degreeFits(degree) && poles(words, *degree + 1, dimension, *rational);
        }
        case 7: {  // B-spline: rational, periodic, degree, poles, knots
            const std::optional<bool> rational = words.flag();
            const std::optional<bool> periodic = words.flag();
            const std::optional<std::int64_t> degree = words.integer();
            const std::optional<std::int64_t> poleCount = words.integer();
            const std::optional<std::int64_t> knotCount = words.integer();
            return rational && periodic && degreeFits(degree) && poleCount && knotCount &&
                   poles(words, *poleCount, dimension, *rational) && fits(words, *knotCount, 2) &&
                   words.skip(*knotCount * 2);
        }
        case 8:  // trimmed: two parameters, the basis curve
            return words.skip(2) && curve(words, dimension, depth + 1);
        case 9:  // offset: distance (and a direction in 3D), the basis curve
            return words.skip(dimension == 3 ? 4 : 1) && curve(words, dimension, depth + 1);
        default:
            return false;
    }
}

/// One surface record of the surface table.
bool surface(Words& words, int depth)
{
    if (depth > kDeepestNesting) return false;
    const std::optional<std::int64_t> type = words.integer();
    if (!type) return false;
    switch (*type) {
        case 1:  // plane: location and axes
            return words.skip(12);
        case 2:  // cylinder: frame, radius
        case 4:  // sphere
            return words.skip(13);
        case 3:  // cone: frame, radius, angle
        case 5:  // torus: frame, two radii
            return words.skip(14);
        case 6:  // extrusion: direction, the basis curve
            return words.skip(3) && curve(words, 3, depth + 1);
        case 7:  // revolution: location, direction, the basis curve
            return words.skip(6) && curve(words, 3, depth + 1);
        case 8: {  // Bezier: u and v rational, u and v degree
            const std::optional<bool> uRational = words.flag();
            const std::optional<bool> vRational = words.flag();
            const std::optional<std::int64_t> uDegree = words.integer();
            const std::optional<std::int64_t> vDegree = words.integer();
            if (!uRational || !vRational || !degreeFits(uDegree) || !degreeFits(vDegree)) return false;
            return poles(words, (*uDegree + 1) * (*vDegree + 1), 3, *uRational || *vRational);
        }
        case 9: {  // B-spline: rational and periodic flags, degrees, pole and knot counts
            std::array<std::optional<bool>, 4> flags;
            for (auto& flag : flags) flag = words.flag();
            const std::optional<std::int64_t> uDegree = words.integer();
            const std::optional<std::int64_t> vDegree = words.integer();
            std::array<std::optional<std::int64_t>, 4> counts;
            for (auto& count : counts) count = words.integer();
            for (const auto& flag : flags) {
                if (!flag) return false;
            }
            for (const auto& count : counts) {
                if (!count || !fits(words, *count, 1)) return false;
            }
            if (!degreeFits(uDegree) || !degreeFits(vDegree)) return false;
            const std::int64_t uPoles = *counts[0];
            const std::int64_t vPoles = *counts[1];
            if (vPoles > 0 && uPoles > words.left() / vPoles) return false;
            return poles(words, uPoles * vPoles, 3, *flags[0] || *flags[1]) && fits(words, *counts[2], 2) &&
                   words.skip(*counts[2] * 2) && fits(words, *counts[3], 2) && words.skip(*counts[3] * 2);
        }
        case 10:  // trimmed: four parameters, the basis surface
            return words.skip(4) && surface(words, depth + 1);
        case 11:  // offset: distance, the basis surface
            return words.skip(1) && surface(words, depth + 1);
        default:
            return false;
    }
}

/// The table's heading word and its count of items, each of at least `wordsEach` words.
std::optional<std::int64_t> heading(Words& words, std::string_view name, std::int64_t wordsEach)
{
    const std::optional<std::string_view> word = words.next();
    if (!word || *word != name) return std::nullopt;
    return countOf(words, wordsEach);
}

bool locations(Words& words)
{
    const std::optional<std::int64_t> count = heading(words, "Locations", 2);
    if (!count) return false;
    std::vector<std::int64_t> items;  // how many elementary items each location expands to
    items.reserve(static_cast<std::size_t>(*count));
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> type = words.integer();
        if (type == 1) {
            if (!words.skip(12)) return false;  // a 3 x 4 matrix
            items.push_back(1);
            continue;
        }
        if (type != 2) return false;
        std::int64_t total = 0;
        while (true) {
            const std::optional<std::int64_t> index = words.integer();
            if (!index || *index < 0 || *index > static_cast<std::int64_t>(items.size())) return false;
            if (*index == 0) break;
            const std::optional<std::int64_t> power = words.integer();
            if (!power || *power < -kHighestPower || *power > kHighestPower) return false;
            const std::int64_t each = items[static_cast<std::size_t>(*index - 1)];
            total += each <= 1 ? each : each * (*power < 0 ? -*power : *power);
            if (total > kMostLocationItems) return false;
        }
        items.push_back(total);
    }
    return true;
}

bool curveTable(Words& words, std::string_view name, int dimension)
{
    const std::optional<std::int64_t> count = heading(words, name, 2 * dimension + 1);
    if (!count) return false;
    for (std::int64_t i = 0; i < *count; ++i) {
        if (!curve(words, dimension, 0)) return false;
    }
    return true;
}

bool polygons(Words& words)
{
    const std::optional<std::int64_t> count = heading(words, "Polygon3D", 3);
    if (!count) return false;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> nodes = words.integer();
        const std::optional<bool> parameters = words.flag();
        if (!nodes || !parameters || !fits(words, *nodes, 3) || !words.skip(1 + 3 * *nodes)) return false;
        if (*parameters && !words.skip(*nodes)) return false;
    }
    return true;
}

bool polygonsOnTriangulations(Words& words)
{
    const std::optional<std::int64_t> count = heading(words, "PolygonOnTriangulations", 4);
    if (!count) return false;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> nodes = countOf(words, 1);
        if (!nodes || !words.skip(*nodes) || words.next() != std::optional<std::string_view>("p"))
            return false;
        if (!words.skip(1)) return false;  // deflection
        const std::optional<bool> parameters = words.flag();
        if (!parameters || (*parameters && !words.skip(*nodes))) return false;
    }
    return true;
}

bool surfaceTable(Words& words)
{
    const std::optional<std::int64_t> count = heading(words, "Surfaces", 13);
    if (!count) return false;
    for (std::int64_t i = 0; i < *count; ++i) {
        if (!surface(words, 0)) return false;
    }
    return true;
}

bool triangulations(Words& words, bool withNormals)
{
    const std::optional<std::int64_t> count = heading(words, "Triangulations", 4);
    if (!count) return false;
    for (std::int64_t i = 0; i < *count; ++i) {
        const std::optional<std::int64_t> nodes = words.integer();
        const std::optional<std::int64_t> triangles = words.integer();
        const std::optional<bool> uv = words.flag();
        const std::optional<bool> normals = withNormals ? words.flag() : std::optional<bool>(false);
        if (!nodes || !triangles || !uv || !normals || !words.skip(1)) return false;
        const std::int64_t perNode = 3 + (*uv ? 2 : 0) + (*normals ? 3 : 0);
        if (!fits(words, *nodes, perNode) || !words.skip(*nodes * (3 + (*uv ? 2 : 0)))) return false;
        if (!fits(words, *triangles, 3) || !words.skip(*triangles * 3)) return false;
        if (*normals && !words.skip(*nodes * 3)) return false;
    }
    return true;
}

/// Where the geometry tables start: just past the version line, which the kernel's reader looks
/// for line by line. Nothing when there is none; `version3` tells whether the format writes the
/// normals flag of triangulations.
std::optional<std::size_t> afterVersionLine(std::string_view text, bool& version3)
{
    static constexpr std::array<std::string_view, 3> kVersions = {"CASCADE Topology V1, (c) Matra-Datavision",
                                                                  "CASCADE Topology V2, (c) Matra-Datavision",
                                                                  "CASCADE Topology V3, (c) Open Cascade"};
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        while (line.ends_with('\r')) line.remove_suffix(1);
        at = end + 1;
        for (std::size_t i = 0; i < kVersions.size(); ++i) {
            if (line == kVersions[i]) {
                version3 = i == 2;
                return std::min(at, text.size());
            }
        }
    }
    return std::nullopt;
}

/// A read-only stream buffer over text that stays alive while the stream reads it.
class TextBuffer : public std::streambuf {
public:
    explicit TextBuffer(std::string_view text)
    {
        char* begin = const_cast<char*>(text.data());  // only ever read
        setg(begin, begin, begin + text.size());
    }
};

}  // namespace

bool brepTextFits(std::string_view text)
{
    bool version3 = false;
    const std::optional<std::size_t> tables = afterVersionLine(text, version3);
    if (!tables) return false;
    Words words(text.substr(*tables));
    if (words.tooLong()) return false;
    if (!locations(words) || !curveTable(words, "Curve2ds", 2) || !curveTable(words, "Curves", 3) ||
        !polygons(words) || !polygonsOnTriangulations(words) || !surfaceTable(words) ||
        !triangulations(words, version3)) {
        return false;
    }
    // Each shape takes at least its kind, its flags and the end of its list of parts.
    return heading(words, "TShapes", 3).has_value();
}

Result<TopoDS_Shape> readBrepText(std::string_view text, std::string_view subject)
{
    const std::string unreadable = std::string(subject) + " couldn't be read.";
    if (text.size() > kMaxBrepText || !brepTextFits(text)) return Error{unreadable};
    return withKernelGuard(
        [&]() -> Result<TopoDS_Shape> {
            const Standard_CLocaleSentry cLocale;
            TextBuffer buffer(text);
            std::istream stream(&buffer);
            stream.imbue(std::locale::classic());
            // A text cut short would leave the kernel's reader looping on a failed stream, adding
            // empty parts until memory runs out: a failed read ends the read instead.
            stream.exceptions(std::ios::failbit | std::ios::badbit);
            TopoDS_Shape shape;
            BRep_Builder builder;
            try {
                BRepTools::Read(shape, stream, builder);
            } catch (const std::ios_base::failure&) {
                return Error{unreadable};
            }
            if (shape.IsNull()) return Error{unreadable};
            return shape;
        },
        [&](const std::string& failure) -> Result<TopoDS_Shape> {
            return Error{std::string(subject) + " couldn't be read: " + failure};
        });
}

std::string writeBrepText(const TopoDS_Shape& shape)
{
    const Standard_CLocaleSentry cLocale;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    BRepTools::Write(shape, out, Standard_True, Standard_False, TopTools_FormatVersion_VERSION_3);
    return std::move(out).str();
}

}  // namespace cad::geometry

namespace cad::geometry {
namespace {

/// The kernel's writer with the numbers of each vertex, edge and face in 17 digits: its own
/// writer sets the stream to 15 digits for them (its curves and surfaces already take 17).
class ExactShapeSet : public BRepTools_ShapeSet {
public:
    ExactShapeSet() : BRepTools_ShapeSet(Standard_False, Standard_False) {}
    using BRepTools_ShapeSet::WriteGeometry;
    void WriteGeometry(const TopoDS_Shape& shape, Standard_OStream& stream) const override
    {
        stream.precision(17);
        BRepTools_ShapeSet::WriteGeometry(shape, stream);
    }
};

constexpr char kHexDigits[] = "0123456789abcdef";

int hexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

/// The flags of one part as a number below 256, in a fixed order of our own.
int flagsOf(const TopoDS_Shape& part)
{
    return (part.Free() ? 1 : 0) | (part.Modified() ? 2 : 0) | (part.Checked() ? 4 : 0) |
           (part.Orientable() ? 8 : 0) | (part.Closed() ? 16 : 0) | (part.Infinite() ? 32 : 0) |
           (part.Convex() ? 64 : 0) | (part.Locked() ? 128 : 0);
}

void setFlags(TopoDS_Shape& part, int flags)
{
    // Marking a part modified clears its checked flag, so the checked flag comes after it.
    part.Modified((flags & 2) != 0);
    part.Free((flags & 1) != 0);
    part.Checked((flags & 4) != 0);
    part.Orientable((flags & 8) != 0);
    part.Closed((flags & 16) != 0);
    part.Infinite((flags & 32) != 0);
    part.Convex((flags & 64) != 0);
    part.Locked((flags & 128) != 0);
}

}  // namespace

namespace {

/// The text and flags of a shape, unchecked.
ExactBrepText exactTextOf(const TopoDS_Shape& shape)
{
    const Standard_CLocaleSentry cLocale;
    ExactShapeSet set;
    set.SetFormatNb(TopTools_FormatVersion_VERSION_3);
    set.Add(shape);
    std::ostringstream out;
    out.imbue(std::locale::classic());
    set.Write(out);
    set.Write(shape, out);
    ExactBrepText exact{std::move(out).str(), {}};
    TopTools_IndexedMapOfShape parts;
    TopExp::MapShapes(shape, parts);
    exact.flags.reserve(static_cast<std::size_t>(parts.Extent()) * 2);
    for (int i = 1; i <= parts.Extent(); ++i) {
        const int flags = flagsOf(parts(i));
        exact.flags.push_back(kHexDigits[flags >> 4]);
        exact.flags.push_back(kHexDigits[flags & 15]);
    }
    return exact;
}

}  // namespace

std::optional<ExactBrepText> writeExactBrepText(const TopoDS_Shape& shape)
{
    if (shape.IsNull()) return std::nullopt;
    return withKernelGuard([&]() -> std::optional<ExactBrepText> { return exactTextOf(shape); },
                           [](const std::string&) -> std::optional<ExactBrepText> { return std::nullopt; });
}

Result<TopoDS_Shape> readExactBrepText(std::string_view text, std::string_view flags)
{
    Result<TopoDS_Shape> read = readBrepText(text);
    if (!read.ok()) return read;
    const std::string misfit = "The shape's flags do not fit its parts.";
    return withKernelGuard(
        [&]() -> Result<TopoDS_Shape> {
            TopTools_IndexedMapOfShape parts;
            TopExp::MapShapes(read.value(), parts);
            if (flags.size() != static_cast<std::size_t>(parts.Extent()) * 2) return Error{misfit};
            for (int i = 1; i <= parts.Extent(); ++i) {
                const std::size_t at = static_cast<std::size_t>(i - 1) * 2;
                const int high = hexValue(flags[at]);
                const int low = hexValue(flags[at + 1]);
                if (high < 0 || low < 0) return Error{misfit};
                TopoDS_Shape part = parts(i);
                setFlags(part, high * 16 + low);
            }
            return std::move(read).value();
        },
        [](const std::string& failure) -> Result<TopoDS_Shape> {
            return Error{"The shape couldn't be read: " + failure};
        });
}

}  // namespace cad::geometry
