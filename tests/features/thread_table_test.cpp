// The thread table: its rows and their derived sizes, lookups by designation in all the ways a
// person types a size, and lookups by diameter.
#include <gtest/gtest.h>

#include <clocale>
#include <optional>
#include <string>

#include "core/features/thread_table.h"

namespace cad::geometry {
namespace {

TEST(ThreadTable, HoldsTheFourGroupsInLookupOrder)
{
    const std::vector<ThreadSize>& table = threadTable();
    ASSERT_EQ(table.size(), 118u);
    EXPECT_EQ(&table, &threadTable());
    EXPECT_EQ(table.front().designation, "M1");
    EXPECT_EQ(table[32].designation, "M64");
    EXPECT_EQ(table[33].designation, "M2.5x0.35");
    EXPECT_EQ(table[68].designation, "M64x4");
    EXPECT_EQ(table[69].designation, "#1-64 UNC");
    EXPECT_EQ(table[93].designation, "2-4.5 UNC");
    EXPECT_EQ(table[94].designation, "#0-80 UNF");
    EXPECT_EQ(table.back().designation, "1-1/2-12 UNF");
    EXPECT_EQ(buildThreadTable(), table);
    for (const ThreadSize& row : table) {
        SCOPED_TRACE(row.designation);
        EXPECT_GT(row.diameter, row.tapDrill);
        EXPECT_GT(row.tapDrill, 0.0);
        EXPECT_LT(row.diameter, row.closeClearance);
        EXPECT_LE(row.closeClearance, row.normalClearance);
        EXPECT_LE(row.normalClearance, row.looseClearance);
        EXPECT_GT(row.counterboreDiameter, row.looseClearance);
        EXPECT_GT(row.countersinkDiameter, row.looseClearance);
    }
}

TEST(ThreadTable, DerivedSizes)
{
    struct Case {
        const char* text;
        ThreadSize expected;
    };
    const Case cases[] = {
        // Coarse: every hole size from the standard tables.
        {"M6", {"M6", "ISO metric", 6, 1, 5, 6.4, 6.6, 7, 11, 6.4, 13.44, 90}},
        // Fine: tap drill d - P to 0.05, clearances and counterbore of the nominal diameter.
        {"M6x0.75", {"M6x0.75", "ISO metric", 6, 0.75, 5.25, 6.4, 6.6, 7, 11, 6.4, 13.44, 90}},
        {"M2.5x0.35", {"M2.5x0.35", "ISO metric", 2.5, 0.35, 2.15, 2.7, 2.9, 3.1, 5.5, 2.8, 5.6, 90}},
        // M7 is in the clearance table but not the counterbore one: the counterbore is worked out.
        {"M7", {"M7", "ISO metric", 7, 1, 6, 7.4, 7.6, 8, 14.5, 7.6, 15.68, 90}},
        // Above 16 mm the countersink factor is 2.016; M39 has no standard counterbore.
        {"M39", {"M39", "ISO metric", 39, 4, 35, 40, 42, 45, 78.5, 39.6, 78.62, 90}},
        {"1/4-20 UNC",
         {"1/4-20 UNC", "UNC", 6.35, 1.27, 25.4 * (0.25 - 0.9743 / 20), 25.4 * 1.03 * 0.25,
          25.4 * 1.06 * 0.25, 25.4 * 1.1 * 0.25, 25.4 * (1.5 * 0.25 + 0.0625), 25.4 * (0.25 + 0.015625),
          25.4 * 2.03 * 0.25, 82}},
        {"2-4.5 UNC",
         {"2-4.5 UNC", "UNC", 50.8, 25.4 / 4.5, 25.4 * (2 - 0.9743 / 4.5), 25.4 * 1.03 * 2, 25.4 * 1.06 * 2,
          25.4 * 1.1 * 2, 25.4 * (1.5 * 2 + 0.0625), 25.4 * (2 + 0.015625), 25.4 * 2.03 * 2, 82}},
        {"1-1/8-7 UNC",
         {"1-1/8-7 UNC", "UNC", 25.4 * 1.125, 25.4 / 7, 25.4 * (1.125 - 0.9743 / 7), 25.4 * 1.03 * 1.125,
          25.4 * 1.06 * 1.125, 25.4 * 1.1 * 1.125, 25.4 * (1.5 * 1.125 + 0.0625), 25.4 * (1.125 + 0.015625),
          25.4 * 2.03 * 1.125, 82}},
        {"#10-32 UNF",
         {"#10-32 UNF", "UNF", 25.4 * 0.19, 25.4 / 32, 25.4 * (0.19 - 0.9743 / 32), 25.4 * 1.03 * 0.19,
          25.4 * 1.06 * 0.19, 25.4 * 1.1 * 0.19, 25.4 * (1.5 * 0.19 + 0.0625), 25.4 * (0.19 + 0.015625),
          25.4 * 2.03 * 0.19, 82}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ThreadSize> row = findThreadSize(c.text);
        ASSERT_TRUE(row.has_value());
        const ThreadSize& e = c.expected;
        EXPECT_EQ(row->designation, e.designation);
        EXPECT_EQ(row->family, e.family);
        const double got[] = {row->diameter,
                              row->pitch,
                              row->tapDrill,
                              row->closeClearance,
                              row->normalClearance,
                              row->looseClearance,
                              row->counterboreDiameter,
                              row->counterboreDepth,
                              row->countersinkDiameter,
                              row->countersinkAngle};
        const double want[] = {e.diameter,
                               e.pitch,
                               e.tapDrill,
                               e.closeClearance,
                               e.normalClearance,
                               e.looseClearance,
                               e.counterboreDiameter,
                               e.counterboreDepth,
                               e.countersinkDiameter,
                               e.countersinkAngle};
        for (std::size_t i = 0; i < std::size(got); ++i) {
            EXPECT_NEAR(got[i], want[i], 1e-9) << "field " << i;
        }
    }
}

TEST(ThreadTable, LookupByDesignation)
{
    const struct {
        const char* text;
        const char* found;  // null: nothing
    } cases[] = {
        {"M6", "M6"},
        {"m6", "M6"},
        {"  M 6\t", "M6"},
        {"M6x1", "M6"},
        {"m10 x 1.5", "M10"},
        {"M6x0.75", "M6x0.75"},
        {"M6X0.75", "M6x0.75"},
        {"M6x0.8", nullptr},
        {"M8x1", "M8x1"},
        {"M8x1.0", nullptr},
        {"1/4-20 UNC", "1/4-20 UNC"},
        {"1/4-20", "1/4-20 UNC"},
        {"1/4 - 20 unc", "1/4-20 UNC"},
        {"1/4", nullptr},
        {"1/4-28", "1/4-28 UNF"},
        {"#10-24", "#10-24 UNC"},
        {"#10-32", "#10-32 UNF"},
        {"#0-80", "#0-80 UNF"},
        {"#0-80 UNC", nullptr},
        {"2-4.5 UNC", "2-4.5 UNC"},
        {"", nullptr},
        {" \t ", nullptr},
        {"M6;", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::optional<ThreadSize> row = findThreadSize(c.text);
        if (c.found == nullptr) {
            EXPECT_FALSE(row.has_value()) << row->designation;
        } else {
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->designation, c.found);
        }
    }
    EXPECT_EQ(normalizeThreadDesignation("m10 x 1.25"), "M10X1.25");
    EXPECT_EQ(normalizeThreadDesignation("1/4-20 unc"), "1/4-20UNC");
}

TEST(ThreadTable, LookupByDiameter)
{
    const struct {
        double diameter;
        bool byTapDrill;
        const char* found;  // null: nothing within 3 %
    } cases[] = {
        {10.0, false, "M10"},        // the coarse row, not the fine ones of the same diameter
        {8.5, true, "M10"},          // coarse tap drill 8.5
        {5.0, true, "M6"},           // a 5 mm hole
        {6.0, false, "M6"},          // a 6 mm shaft
        {6.6, true, "5/16-18 UNC"},  // tap drill 6.563 is 0.6 % away, M8's 6.8 is 2.9 %
        {7.3, true, "M8x0.75"},      // 7.25 plus the fine-thread handicap still wins
        {9.0, false, nullptr},       // no nominal diameter within 3 %
        {0.0, false, nullptr},      {-6.0, false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.diameter) + (c.byTapDrill ? " by tap drill" : " by diameter"));
        const std::optional<ThreadSize> row = nearestThreadSize(c.diameter, c.byTapDrill);
        if (c.found == nullptr) {
            EXPECT_FALSE(row.has_value()) << row->designation;
        } else {
            ASSERT_TRUE(row.has_value());
            EXPECT_EQ(row->designation, c.found);
        }
    }
}

TEST(ThreadTable, CommaDecimalLocaleChangesNothing)
{
    const std::vector<ThreadSize> before = buildThreadTable();
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
    const std::vector<ThreadSize> during = buildThreadTable();
    const std::optional<ThreadSize> fine = findThreadSize("M2.5x0.35");
    const std::optional<ThreadSize> inch = findThreadSize("2-4.5 UNC");
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_EQ(during, before);
    EXPECT_TRUE(fine.has_value());
    EXPECT_TRUE(inch.has_value());
}

}  // namespace
}  // namespace cad::geometry
