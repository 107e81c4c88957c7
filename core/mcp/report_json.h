// The building blocks of the JSON that the reading tools answer with: numbers in the document's
// length unit, points and directions, shape descriptions, and the readers and quoting of the
// arguments those tools take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/units.h"
#include "core/commands/command_record.h"
#include "core/features/measurement.h"

namespace cad::mcp {

/// Writes millimetre values in a display unit, rounded to 12 significant digits so that kernel
/// noise does not show ("10", not "9.999999999999998").
class UnitWriter {
public:
    explicit UnitWriter(units::Length unit);

    /// "mm", "cm", "m", "in" or "ft".
    std::string_view unitName() const { return units::unitSuffix(unit_); }
    /// A length given in millimetres.
    double length(double millimeters) const;
    /// An area given in mm².
    double area(double squareMillimeters) const;
    /// A volume given in mm³.
    double volume(double cubicMillimeters) const;
    /// [x, y, z] of a point in millimetres; coordinates within 1e-9 of zero are written as 0.
    Json point(const gp_Pnt& point) const;
    /// [x, y] of a sketch point in millimetres.
    Json point(const gp_Pnt2d& point) const;
    /// [x, y, z] of a unit vector; components within 1e-12 of zero are written as 0.
    static Json direction(const gp_Dir& direction);

private:
    units::Length unit_;
    double scale_;
};

/// The head of every read tool's report: "units" "mm" (lengths are millimetres both ways, as
/// clients send them) and "displayUnit", the unit the document shows lengths in ("in"...).
Json readReportHead(units::Length displayUnit);

/// The value rounded to 12 significant digits, locale-free; not-a-number and infinities unchanged.
double tidy(double value);

/// A shape description as JSON: "kind", then the fields the shape has ("geometry", "length",
/// "area", "volume", "radius", "wholeCircle" (with a radius), "center", "axis" {"origin",
/// "direction"}, "plane" {"origin", "normal"}, "position"); absent values are left out.
Json descriptionJson(const geometry::ShapeDescription& description, const UnitWriter& units);

/// A client's text for a message: valid UTF-8, cut after 120 bytes with "...".
std::string clientText(std::string_view text);

/// An optional whole-number argument from `low` to `high`: an integer, or a number without a
/// fraction. Absent gives `fallback`; anything else "<tool>: '<name>' must be a whole number from
/// <low> to <high>.".
Result<std::int64_t> readWholeNumber(const CommandRecord& record, std::string_view name, std::int64_t low,
                                     std::int64_t high, std::int64_t fallback);

/// An argument that must be text when present: its value, nothing when absent, or
/// "<tool>: '<name>' must be a text.".
Result<std::optional<std::string>> readText(const CommandRecord& record, std::string_view name);

/// The JSON text of a report; texts that are not valid UTF-8 are written with U+FFFD.
std::string reportText(const Json& report);

}  // namespace cad::mcp
