// Length units, number formatting and the unit-expression parser that reads every length or
// number a user or client types ("2ft 6 1/2in", "panel_width/2 + 3mm").
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace cad::units {

/// The display length units. Files and settings store a unit by its suffix, not by this number.
/// Any value outside 0..4 behaves like millimetres.
enum class Length : std::int32_t { Millimeters = 0, Centimeters = 1, Meters = 2, Inches = 3, Feet = 4 };

/// The largest length or coordinate a model holds, in millimetres (10 km): beyond it a double no
/// longer resolves the kernel's tolerance of 1e-7 mm with room for arithmetic, so a box made
/// there has no volume. Command arguments and stored sketch values stay within it.
inline constexpr double kMaxModelLength = 1e7;
/// What a refusal of a value beyond kMaxModelLength says.
inline constexpr std::string_view kModelRangeText =
    "lengths and coordinates must stay within \u00B11e7 mm (10 km), where the model keeps its precision";
/// Whether |value| <= kMaxModelLength; false for NaN and infinities.
inline bool withinModelRange(double value)
{
    return value >= -kMaxModelLength && value <= kMaxModelLength;
}

/// The largest angle, in degrees either way, that a command or a stored value takes: far beyond
/// any turn a model needs, and small enough that converting it to radians or multiplying it by a
/// count of copies stays finite and exact enough.
inline constexpr double kMaxAngleDegrees = 1e6;
/// What a refusal of an angle beyond kMaxAngleDegrees says.
inline constexpr std::string_view kAngleRangeText = "must be from -1000000 to 1000000 degrees";
/// Whether |degrees| <= kMaxAngleDegrees; false for NaN and infinities.
inline bool withinAngleRange(double degrees)
{
    return degrees >= -kMaxAngleDegrees && degrees <= kMaxAngleDegrees;
}

/// Millimetres per unit (1, 10, 1000, 25.4, 304.8).
double toMillimeters(Length unit);
/// "mm", "cm", "m", "in", "ft": the form written to files and JSON.
std::string_view unitSuffix(Length unit);
/// "Millimeters", "Centimeters", "Meters", "Inches", "Feet".
std::string_view unitName(Length unit);
/// The unit a word names ("mm", "Inch", "FEET", "\"", "'", ...), or nothing.
std::optional<Length> parseUnit(std::string_view text);
/// Sketch grid spacing in millimetres (10, or 12.7 for inch and foot units).
double defaultSize(Length unit);
/// Sketch snap step in millimetres (1, or 1.27 for inch and foot units).
double gridFactor(Length unit);
/// Automatic number of decimals of a unit (3, 4, 6, 4, 5).
int autoDecimals(Length unit);

/// A length given in millimetres, shown in `unit`; a negative `decimals` means automatic.
std::string formatLength(double millimeters, Length unit, bool withSuffix = true, int decimals = -1);
/// An area in mm², shown in `unit` with its suffix and "²".
std::string formatArea(double squareMillimeters, Length unit, int decimals = -1);
/// A volume in mm³, shown in `unit` with its suffix and "³".
std::string formatVolume(double cubicMillimeters, Length unit, int decimals = -1);
/// A value already in `unit`; negative decimals pick the unit's automatic decimals and trim.
std::string formatValue(double value, Length unit, int decimals);
/// Fixed-point with `decimals`, then trailing zeros and a trailing '.' removed.
std::string formatTrimmed(double value, int decimals);
/// Fixed-point text of `value` with `decimals`, independent of the process locale, never cut short.
std::string formatFixed(double value, int decimals);

/// A parsed value: millimetres when `isLength`, else a plain number not yet bound to a unit.
struct Quantity {
    double value = 0.0;
    bool isLength = false;
};

/// Resolves a parameter name to its value, or to an error text.
using ParameterLookup = std::function<Result<Quantity>(std::string_view name)>;

/// One lexical unit of an expression text.
struct Token {
    enum class Kind { Number, Unit, Name, Operator, End };
    Kind kind = Kind::End;
    std::string text;
    double value = 0.0;
    bool fraction = false;
    Length unit = Length::Millimeters;
    char op = 0;
};

/// A length in millimetres; bare numbers are read in `defaultUnit`.
Result<double> parseLength(std::string_view text, Length defaultUnit);
/// A plain number; units and length-valued parameters are refused.
Result<double> parseNumber(std::string_view text);
/// A length or a plain number, as the text gives it.
Result<Quantity> parseQuantity(std::string_view text, Length defaultUnit);

/// Makes a parameter lookup and unit current for its lifetime; instances nest strictly.
class ScopedLookup {
public:
    ScopedLookup(ParameterLookup lookup, Length unit);
    ~ScopedLookup();
    ScopedLookup(const ScopedLookup&) = delete;
    ScopedLookup& operator=(const ScopedLookup&) = delete;

private:
    ParameterLookup lookup_;
    const ParameterLookup* savedLookup_;
    Length savedUnit_;
};

/// Replaces the lookup and unit used when no ScopedLookup is live; empty callables clear them.
void setDefaultUnitSource(ParameterLookup lookup, std::function<Length()> unitSource);
/// The scoped unit, else the default source's unit, else millimetres.
Length currentUnit();

/// The distinct parameter names a text mentions, in order of first appearance.
std::vector<std::string> parameterNames(std::string_view text);
/// Whether the text mentions any parameter name.
bool referencesParameters(std::string_view text);
/// The text with every whole word equal to `oldName` replaced by `newName`.
std::string renameInText(std::string_view text, std::string_view oldName, std::string_view newName);
/// Success, or the message of the first naming rule the parameter name breaks.
Result<void> validateName(std::string_view name);

}  // namespace cad::units
