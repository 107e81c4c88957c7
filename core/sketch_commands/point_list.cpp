// Writing and reading the points text of spline arguments.
#include "core/sketch_commands/point_list.h"

#include <charconv>
#include <cmath>
#include <system_error>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/sketch/entity.h"

namespace cad::sketch {
namespace {

constexpr std::size_t kNoLimit = std::string_view::npos;

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimBlanks(std::string_view text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && isBlank(text[begin])) {
        ++begin;
    }
    while (end > begin && isBlank(text[end - 1])) {
        --end;
    }
    return text.substr(begin, end - begin);
}

// One coordinate. A plain finite number in any notation the writer uses (fixed or exponent) is
// read exactly; everything else goes to the unit-expression parser, whose bare numbers are mm.
Result<double> readCoordinate(std::string_view part)
{
    const std::string_view trimmed = trimBlanks(part);
    double value = 0.0;
    const char* end = trimmed.data() + trimmed.size();
    const auto res = std::from_chars(trimmed.data(), end, value, std::chars_format::general);
    if (!trimmed.empty() && res.ec == std::errc() && res.ptr == end && std::isfinite(value)) {
        return value;
    }
    return units::parseLength(part, units::Length::Millimeters);
}

}  // namespace

std::string formatPointList(const std::vector<gp_Pnt2d>& points)
{
    std::string out;
    for (const gp_Pnt2d& point : points) {
        if (!out.empty()) {
            out += "; ";
        }
        // Adding 0.0 turns -0 into +0 and leaves every other value as it is.
        out += text::formatNumber(point.X() + 0.0);
        out += ',';
        out += text::formatNumber(point.Y() + 0.0);
    }
    return out;
}

Result<std::vector<gp_Pnt2d>> parsePointList(std::string_view text)
{
    std::vector<gp_Pnt2d> points;
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t stop = text.find(';', start);
        if (stop == kNoLimit) {
            stop = text.size();
        }
        const std::string_view item = text.substr(start, stop - start);
        start = stop + 1;
        if (trimBlanks(item).empty()) {
            continue;
        }
        const std::size_t comma = item.find(',');
        if (comma == kNoLimit || item.find(',', comma + 1) != kNoLimit) {
            return Error{"points: expected \"x,y; x,y; ...\" but found \"" + text::excerpt(item) + "\"."};
        }
        Result<double> x = readCoordinate(item.substr(0, comma));
        Result<double> y = readCoordinate(item.substr(comma + 1));
        if (!x) {
            return Error{"points: " + x.error()};
        }
        if (!y) {
            return Error{"points: " + y.error()};
        }
        // A closed spline may repeat its first point at the end, so one point more is let through;
        // the entity check counts the points as the spline reads them.
        if (points.size() > kMaxSplinePoints) {
            return Error{"points: a spline takes at most " + std::to_string(kMaxSplinePoints) + " points."};
        }
        points.emplace_back(*x, *y);
    }
    return points;
}

}  // namespace cad::sketch
