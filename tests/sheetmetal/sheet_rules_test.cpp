// The bend table's text, its bounds, and the allowance a table or the K-factor gives a bend.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "core/sheetmetal/sheet_rules.h"

namespace cad::test {
namespace {

TEST(BendTable, ReadsRowsOnLinesAndBetweenSemicolonsWithComments)
{
    const Result<std::vector<BendTableRow>> rows =
        readBendTable("90, 2, 3.4; 45, 2, 1.1\n# shop A\n  30,0.5 # any radius\n\n");
    ASSERT_TRUE(rows.ok()) << rows.error();
    ASSERT_EQ(rows->size(), 3u);
    EXPECT_EQ((*rows)[0].angle, 90.0);
    EXPECT_EQ((*rows)[0].radius, 2.0);
    EXPECT_EQ((*rows)[0].value, 3.4);
    EXPECT_FALSE((*rows)[0].anyRadius);
    EXPECT_EQ((*rows)[2].angle, 30.0);
    EXPECT_EQ((*rows)[2].value, 0.5);
    EXPECT_TRUE((*rows)[2].anyRadius);
    EXPECT_TRUE(readBendTable("").ok());
}

TEST(BendTable, RefusesBadRowsAndTooManyRows)
{
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"90", "The bend table's row '90' isn't \"angle, inside radius, value\" or \"angle, value\"."},
        {"90, 2, 3, 4",
         "The bend table's row '90, 2, 3, 4' isn't \"angle, inside radius, value\" or \"angle, value\"."},
        {"90, abc",
         "The bend table's row '90, abc' isn't \"angle, inside radius, value\" or \"angle, value\"."},
        {"90, -2, 3",
         "The bend table's row '90, -2, 3' needs an angle above 0 and up to 180 degrees and sizes of 0 or "
         "more."},
        {"0, 3",
         "The bend table's row '0, 3' needs an angle above 0 and up to 180 degrees and sizes of 0 or more."},
        {"90, 1e999",
         "The bend table's row '90, 1e999' isn't \"angle, inside radius, value\" or \"angle, value\"."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const Result<std::vector<BendTableRow>> rows = readBendTable(c.text);
        ASSERT_FALSE(rows.ok());
        EXPECT_EQ(rows.error(), c.message);
    }
    std::string many;
    for (int i = 0; i < 1000; ++i) many += "90, 2, 3\n";
    EXPECT_TRUE(readBendTable(many).ok());
    EXPECT_EQ(readBendTable(many + "90, 2, 3").error(), "The bend table has more than 1000 rows.");
}

TEST(BendTable, AllowanceInterpolatesBetweenAnglesAndFallsBackToTheKFactor)
{
    const BendTable table{{{60, 2, 1, false}, {120, 2, 3, false}, {90, 0, 7, true}},
                          BendTableKind::Allowance};
    EXPECT_DOUBLE_EQ(bendAllowance(90, 2, 2, 0.44, table), 2.0);  // between 60 and 120 at radius 2
    EXPECT_DOUBLE_EQ(bendAllowance(60, 2, 2, 0.44, table), 1.0);
    EXPECT_DOUBLE_EQ(bendAllowance(90, 5, 2, 0.44, table), 7.0);  // any-radius row
    const double byK = std::numbers::pi / 6.0 * (2.0 + 0.44 * 2.0);
    EXPECT_DOUBLE_EQ(bendAllowance(30, 2, 2, 0.44, table), byK);  // outside the rows
    const BendTable deductions{{{90, 2, 3.4, false}}, BendTableKind::Deduction};
    EXPECT_NEAR(bendAllowance(90, 2, 2, 0.44, deductions), 8.0 - 3.4, 1e-12);
}

}  // namespace
}  // namespace cad::test
