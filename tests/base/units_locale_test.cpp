// Number parsing and printing must not follow the process locale, which Qt sets from the
// environment on Linux.
#include <gtest/gtest.h>

#include "core/base/units.h"
#include "tests/support/comma_locale.h"

namespace cad::units {
namespace {

TEST(UnitsLocale, CommaDecimalLocaleChangesNothing)
{
    const std::string before = formatLength(12.5, Length::Millimeters, true, 2) + "|" +
                               formatArea(1.5e6, Length::Meters) + "|" +
                               formatLength(38.1, Length::Inches, true, -1);
    const double parsedBefore = *parseLength("1.5in + 0.25", Length::Millimeters);

    const test::CommaDecimalLocale locale("units_locale_test");
    // The locale is really in force: the C library now writes a decimal comma.
    if (!locale.inForce()) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }

    EXPECT_EQ(formatLength(12.5, Length::Millimeters, true, 2) + "|" + formatArea(1.5e6, Length::Meters) +
                  "|" + formatLength(38.1, Length::Inches, true, -1),
              before);
    EXPECT_EQ(before, "12.50 mm|1.5 m\xC2\xB2|1.5 in");
    EXPECT_EQ(*parseLength("1.5in + 0.25", Length::Millimeters), parsedBefore);
    EXPECT_DOUBLE_EQ(parsedBefore, 38.35);
    EXPECT_EQ(parseLength("1,5", Length::Millimeters).error(), "Unexpected character ','.");
}

}  // namespace
}  // namespace cad::units
