// The building blocks of the reading tools' answers: rounding, units, directions, quoting of a
// client's text, and the whole-number reader.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

TEST(ReportJson, NumbersAreRoundedAndConvertedWithoutTheLocale)
{
    // A comma-decimal locale, as Qt sets it, must not leak into the numbers.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    const std::string saved = old != nullptr ? old : "C";
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    EXPECT_EQ(tidy(9.999999999999998), 10.0);
    EXPECT_EQ(tidy(0.1 + 0.2), 0.3);
    EXPECT_EQ(tidy(-0.0), 0.0);
    EXPECT_FALSE(std::signbit(tidy(-0.0)));
    EXPECT_EQ(tidy(3607.300918301276), 3607.30091830);
    EXPECT_EQ(tidy(1.234567890123456e-20), 1.23456789012e-20);
    std::setlocale(LC_NUMERIC, saved.c_str());

    const UnitWriter inches(units::Length::Inches);
    EXPECT_EQ(inches.unitName(), "in");
    EXPECT_EQ(inches.length(25.4), 1.0);
    EXPECT_EQ(inches.area(645.16), 1.0);
    EXPECT_EQ(inches.volume(16387.064), 1.0);
    EXPECT_EQ(UnitWriter(units::Length::Meters).point(gp_Pnt(1000, -2.5e-13, 3e-10)),
              Json::array({1.0, 0.0, 0.0}));
    EXPECT_EQ(UnitWriter::direction(gp_Dir(1e-17, 1, 0)), Json::array({0.0, 1.0, 0.0}));
}

TEST(ReportJson, ClientTextIsCutAtACharacterAndMadeValid)
{
    EXPECT_EQ(clientText("Body1"), "Body1");
    EXPECT_EQ(clientText("a\xff"), "a\xEF\xBF\xBD");
    const std::string accents(200, 'x');
    const std::string cutInside = std::string(119, 'x') + "\xC3\xA9" + accents;  // é spans bytes 119-120
    EXPECT_EQ(clientText(cutInside), std::string(119, 'x') + "...");
    EXPECT_EQ(clientText(std::string(120, 'y')), std::string(120, 'y'));
}

TEST(ReportJson, WholeNumbersWithinBounds)
{
    const struct {
        CommandValue value;
        bool accepted;
        std::int64_t read;
    } cases[] = {
        {std::int64_t{5}, true, 5},
        {7.0, true, 7},
        {std::int64_t{0}, false, 0},
        {std::int64_t{11}, false, 0},
        {2.5, false, 0},
        {std::string("5"), false, 0},
        {true, false, 0},
        {1e300, false, 0},
        {-1e300, false, 0},
        {std::int64_t{10}, true, 10},
        {1.0, true, 1},
    };
    for (const auto& c : cases) {
        CommandRecord record("tool");
        record.set("n", c.value);
        const Result<std::int64_t> n = readWholeNumber(record, "n", 1, 10, 3);
        EXPECT_EQ(n.ok(), c.accepted) << record.toText();
        if (n.ok()) {
            EXPECT_EQ(*n, c.read);
        } else {
            EXPECT_EQ(n.error(), "tool: 'n' must be a whole number from 1 to 10.");
        }
    }
    EXPECT_EQ(*readWholeNumber(CommandRecord("tool"), "n", 1, 10, 3), 3);
}

}  // namespace
}  // namespace cad::mcp
