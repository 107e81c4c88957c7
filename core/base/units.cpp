// Length units and locale-independent number formatting.
#include "core/base/units.h"

#include <array>
#include <charconv>
#include <cmath>

namespace cad::units {
namespace {

struct UnitInfo {
    double factor;
    std::string_view suffix;
    std::string_view name;
    int decimals;
    double grid;
    double snap;
};

constexpr std::array<UnitInfo, 5> kUnits{{
    {1.0, "mm", "Millimeters", 3, 10.0, 1.0},
    {10.0, "cm", "Centimeters", 4, 10.0, 1.0},
    {1000.0, "m", "Meters", 6, 10.0, 1.0},
    {25.4, "in", "Inches", 4, 12.7, 1.27},
    {304.8, "ft", "Feet", 5, 12.7, 1.27},
}};

const UnitInfo& info(Length unit)
{
    const auto index = static_cast<std::int32_t>(unit);
    return (index >= 0 && index < static_cast<std::int32_t>(kUnits.size())) ? kUnits[index] : kUnits[0];
}

char asciiLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

}  // namespace

double toMillimeters(Length unit)
{
    return info(unit).factor;
}
std::string_view unitSuffix(Length unit)
{
    return info(unit).suffix;
}
std::string_view unitName(Length unit)
{
    return info(unit).name;
}
double defaultSize(Length unit)
{
    return info(unit).grid;
}
double gridFactor(Length unit)
{
    return info(unit).snap;
}
int autoDecimals(Length unit)
{
    return info(unit).decimals;
}

std::optional<Length> parseUnit(std::string_view text)
{
    std::string word(text);
    for (char& c : word) {
        c = asciiLower(c);
    }
    struct Spelling {
        std::string_view word;
        Length unit;
    };
    static constexpr Spelling kSpellings[] = {
        {"mm", Length::Millimeters},
        {"millimeter", Length::Millimeters},
        {"millimeters", Length::Millimeters},
        {"millimetre", Length::Millimeters},
        {"millimetres", Length::Millimeters},
        {"cm", Length::Centimeters},
        {"centimeter", Length::Centimeters},
        {"centimeters", Length::Centimeters},
        {"centimetre", Length::Centimeters},
        {"centimetres", Length::Centimeters},
        {"m", Length::Meters},
        {"meter", Length::Meters},
        {"meters", Length::Meters},
        {"metre", Length::Meters},
        {"metres", Length::Meters},
        {"in", Length::Inches},
        {"inch", Length::Inches},
        {"inches", Length::Inches},
        {"\"", Length::Inches},
        {"ft", Length::Feet},
        {"foot", Length::Feet},
        {"feet", Length::Feet},
        {"'", Length::Feet},
    };
    for (const Spelling& s : kSpellings) {
        if (word == s.word) {
            return s.unit;
        }
    }
    return std::nullopt;
}

std::string formatFixed(double value, int decimals)
{
    if (decimals < 0) {
        decimals = 0;
    }
    if (decimals > 100) {
        decimals = 100;
    }
    // Room for the largest finite double in fixed notation (309 digits), a sign, the point and
    // the decimals.
    std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
    const auto res =
        std::to_chars(text.data(), text.data() + text.size(), value, std::chars_format::fixed, decimals);
    text.resize(static_cast<std::size_t>(res.ptr - text.data()));
    return text;
}

std::string formatTrimmed(double value, int decimals)
{
    std::string text = formatFixed(value, decimals);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    if (text == "-0") {
        text = "0";
    }
    return text;
}

std::string formatValue(double value, Length unit, int decimals)
{
    if (decimals < 0) {
        return formatTrimmed(value, autoDecimals(unit));
    }
    std::string text = formatFixed(value, decimals);
    if (!text.empty() && text.front() == '-' && text.find_first_not_of("-0.") == std::string::npos) {
        text.erase(0, 1);
    }
    return text;
}

std::string formatLength(double millimeters, Length unit, bool withSuffix, int decimals)
{
    std::string text = formatValue(millimeters / toMillimeters(unit), unit, decimals);
    if (withSuffix) {
        text += ' ';
        text += unitSuffix(unit);
    }
    return text;
}

std::string formatArea(double squareMillimeters, Length unit, int decimals)
{
    const double f = toMillimeters(unit);
    std::string text = formatValue(squareMillimeters / (f * f), unit, decimals);
    text += ' ';
    text += unitSuffix(unit);
    text += "\xC2\xB2";
    return text;
}

std::string formatVolume(double cubicMillimeters, Length unit, int decimals)
{
    const double f = toMillimeters(unit);
    std::string text = formatValue(cubicMillimeters / (f * f * f), unit, decimals);
    text += ' ';
    text += unitSuffix(unit);
    text += "\xC2\xB3";
    return text;
}

}  // namespace cad::units
