// Unit conversion, rounding, shape descriptions and argument readers of the reading tools.
#include "core/mcp/report_json.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <variant>

#include "core/base/text_utils.h"

namespace cad::mcp {
namespace {

/// How many bytes of a client's text a message quotes.
constexpr std::size_t kQuotedBytes = 120;

std::string decimal(std::int64_t value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

double snapped(double value, double epsilon)
{
    return std::abs(value) < epsilon ? 0.0 : value;
}

}  // namespace

double tidy(double value)
{
    if (!std::isfinite(value) || value == 0.0) {
        return value == 0.0 ? 0.0 : value;  // -0 is written as 0
    }
    char buffer[40];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 12);
    double out = value;
    std::from_chars(buffer, written.ptr, out);
    return out;
}

Json readReportHead(units::Length displayUnit)
{
    Json head = Json::object();
    head["units"] = units::unitSuffix(units::Length::Millimeters);
    head["displayUnit"] = units::unitSuffix(displayUnit);
    return head;
}

UnitWriter::UnitWriter(units::Length unit) : unit_(unit), scale_(units::toMillimeters(unit)) {}

double UnitWriter::length(double millimeters) const
{
    return tidy(millimeters / scale_);
}

double UnitWriter::area(double squareMillimeters) const
{
    return tidy(squareMillimeters / (scale_ * scale_));
}

double UnitWriter::volume(double cubicMillimeters) const
{
    return tidy(cubicMillimeters / (scale_ * scale_ * scale_));
}

Json UnitWriter::point(const gp_Pnt& p) const
{
    return Json::array(
        {snapped(length(p.X()), 1e-9), snapped(length(p.Y()), 1e-9), snapped(length(p.Z()), 1e-9)});
}

Json UnitWriter::point(const gp_Pnt2d& p) const
{
    return Json::array({snapped(length(p.X()), 1e-9), snapped(length(p.Y()), 1e-9)});
}

Json UnitWriter::direction(const gp_Dir& d)
{
    return Json::array(
        {snapped(tidy(d.X()), 1e-12), snapped(tidy(d.Y()), 1e-12), snapped(tidy(d.Z()), 1e-12)});
}

Json descriptionJson(const geometry::ShapeDescription& d, const UnitWriter& units)
{
    Json out = Json::object();
    out["kind"] = d.kind;
    if (!d.geometry.empty()) {
        out["geometry"] = d.geometry;
    }
    if (d.length) {
        out["length"] = units.length(*d.length);
    }
    if (d.area) {
        out["area"] = units.area(*d.area);
    }
    if (d.volume) {
        out["volume"] = units.volume(*d.volume);
    }
    if (d.radius) {
        out["radius"] = units.length(*d.radius);
        out["wholeCircle"] = d.wholeCircle;
    }
    if (d.center) {
        out["center"] = units.point(*d.center);
    }
    if (d.axis) {
        out["axis"] = {{"origin", units.point(d.axis->Location())},
                       {"direction", UnitWriter::direction(d.axis->Direction())}};
    }
    if (d.plane) {
        out["plane"] = {{"origin", units.point(d.plane->Location())},
                        {"normal", UnitWriter::direction(d.plane->Direction())}};
    }
    if (d.position) {
        out["position"] = units.point(*d.position);
    }
    return out;
}

std::string clientText(std::string_view text)
{
    if (text.size() <= kQuotedBytes) {
        return text::toValidUtf8(text);
    }
    std::size_t cut = kQuotedBytes;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut;  // never split a character
    }
    return text::toValidUtf8(text.substr(0, cut)) + "...";
}

Result<std::int64_t> readWholeNumber(const CommandRecord& record, std::string_view name, std::int64_t low,
                                     std::int64_t high, std::int64_t fallback)
{
    const CommandValue* value = record.find(name);
    if (value == nullptr) {
        return fallback;
    }
    std::optional<std::int64_t> whole;
    if (const auto* integer = std::get_if<std::int64_t>(value)) {
        whole = *integer;
    } else if (const auto* number = std::get_if<double>(value)) {
        // Only numbers well inside the integer range are converted; the rest are out of range.
        if (std::isfinite(*number) && std::trunc(*number) == *number && std::abs(*number) < 1e18) {
            whole = static_cast<std::int64_t>(*number);
        }
    }
    if (!whole || *whole < low || *whole > high) {
        return Error{record.name + ": '" + std::string(name) + "' must be a whole number from " +
                     decimal(low) + " to " + decimal(high) + "."};
    }
    return *whole;
}

Result<std::optional<std::string>> readText(const CommandRecord& record, std::string_view name)
{
    const CommandValue* value = record.find(name);
    if (value == nullptr) {
        return std::optional<std::string>();
    }
    if (const auto* textValue = std::get_if<std::string>(value)) {
        return std::optional<std::string>(*textValue);
    }
    return Error{record.name + ": '" + std::string(name) + "' must be a text."};
}

std::string reportText(const Json& report)
{
    return report.dump(-1, ' ', false, Json::error_handler_t::replace);
}

}  // namespace cad::mcp
