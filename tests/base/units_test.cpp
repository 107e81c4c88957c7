// Unit table, unit words and the number formatter.
#include <gtest/gtest.h>

#include <cmath>

#include "core/base/units.h"

namespace cad::units {
namespace {

TEST(UnitsTable, FactorsSuffixesNamesAndGrid)
{
    struct Row {
        Length unit;
        double factor;
        const char* suffix;
        const char* name;
        double grid;
        double snap;
    };
    const Row rows[] = {
        {Length::Millimeters, 1, "mm", "Millimeters", 10, 1},
        {Length::Centimeters, 10, "cm", "Centimeters", 10, 1},
        {Length::Meters, 1000, "m", "Meters", 10, 1},
        {Length::Inches, 25.4, "in", "Inches", 12.7, 1.27},
        {Length::Feet, 304.8, "ft", "Feet", 12.7, 1.27},
        {static_cast<Length>(7), 1, "mm", "Millimeters", 10, 1},
        {static_cast<Length>(-1), 1, "mm", "Millimeters", 10, 1},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.suffix);
        EXPECT_EQ(toMillimeters(r.unit), r.factor);
        EXPECT_EQ(unitSuffix(r.unit), r.suffix);
        EXPECT_EQ(unitName(r.unit), r.name);
        EXPECT_EQ(defaultSize(r.unit), r.grid);
        EXPECT_EQ(gridFactor(r.unit), r.snap);
    }
}

TEST(UnitsParseUnit, AcceptsEverySpellingInAnyCase)
{
    const std::pair<const char*, Length> named[] = {
        {"mm", Length::Millimeters},
        {"Millimetres", Length::Millimeters},
        {"MILLIMETER", Length::Millimeters},
        {"cm", Length::Centimeters},
        {"centimetres", Length::Centimeters},
        {"m", Length::Meters},
        {"Metres", Length::Meters},
        {"meter", Length::Meters},
        {"INCH", Length::Inches},
        {"inches", Length::Inches},
        {"\"", Length::Inches},
        {"Feet", Length::Feet},
        {"foot", Length::Feet},
        {"'", Length::Feet},
        {"FT", Length::Feet},
    };
    for (const auto& [word, unit] : named) {
        SCOPED_TRACE(word);
        ASSERT_TRUE(parseUnit(word).has_value());
        EXPECT_EQ(*parseUnit(word), unit);
    }
    for (const char* word : {"mtr", "mm ", " mm", "", "''", "inchs", "M2"}) {
        SCOPED_TRACE(word);
        EXPECT_FALSE(parseUnit(word).has_value());
    }
}

TEST(UnitsFormat, LengthsAreasAndVolumes)
{
    EXPECT_EQ(formatLength(25.4, Length::Inches, true, -1), "1 in");
    EXPECT_EQ(formatLength(1.0, Length::Inches, false, -1), "0.0394");
    EXPECT_EQ(formatLength(12.5, Length::Millimeters, true, 2), "12.50 mm");
    EXPECT_EQ(formatLength(12.5, Length::Millimeters, true, -1), "12.5 mm");
    EXPECT_EQ(formatLength(-0.0004, Length::Millimeters, false, -1), "0");
    EXPECT_EQ(formatLength(-0.001, Length::Millimeters, false, 2), "0.00");
    EXPECT_EQ(formatLength(-0.005, Length::Millimeters, false, 3), "-0.005");
    EXPECT_EQ(formatLength(304.8, Length::Feet, true, -1), "1 ft");
    EXPECT_EQ(formatLength(100.0, Length::Millimeters, false, -1), "100");
    EXPECT_EQ(formatLength(0.0, Length::Millimeters, false, 0), "0");
    EXPECT_EQ(formatLength(-0.4, Length::Millimeters, false, 0), "0");
    EXPECT_EQ(formatLength(12.0, static_cast<Length>(7), true, -1), "12 mm");
    // Rounded by fixed-point printing, not truncated.
    EXPECT_EQ(formatLength(1.23456, Length::Millimeters, false, -1), "1.235");
    EXPECT_EQ(formatArea(1000000.0, Length::Meters), "1 m\xC2\xB2");
    EXPECT_EQ(formatArea(1250.0, Length::Centimeters), "12.5 cm\xC2\xB2");
    EXPECT_EQ(formatVolume(1000.0, Length::Centimeters), "1 cm\xC2\xB3");
}

TEST(UnitsFormat, HugeValuesAreNeverCutShort)
{
    const std::string text = formatValue(1e300, Length::Millimeters, 2);
    EXPECT_EQ(text.size(), 301u + 3u);
    EXPECT_EQ(text.substr(0, 2), "10");
    EXPECT_EQ(text.substr(text.size() - 3), ".00");
    EXPECT_EQ(formatTrimmed(-1e300, 3).size(), 302u);
}

TEST(UnitsFormat, TrimmingOnlyTouchesDecimals)
{
    EXPECT_EQ(formatTrimmed(12.5, 3), "12.5");
    EXPECT_EQ(formatTrimmed(100.0, 3), "100");
    EXPECT_EQ(formatTrimmed(0.0, 3), "0");
    EXPECT_EQ(formatTrimmed(100.0, 0), "100");
    EXPECT_EQ(formatTrimmed(-0.0001, 3), "0");
}

}  // namespace
}  // namespace cad::units
