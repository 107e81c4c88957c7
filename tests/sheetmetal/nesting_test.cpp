// Nesting flat parts on sheets: rows, sheets side by side, turned parts, the used share and the
// messages for parts and settings that can't be nested.
#include <gtest/gtest.h>

#include <string>

#include "core/sheetmetal/nesting.h"

namespace cad::test {
namespace {

/// A plain w x h outline as a part's drawing.
geometry::NestPart rectanglePart(const std::string& name, double w, double h, int quantity)
{
    DrawingCurve outline;
    outline.kind = DrawingCurveKind::Polyline;
    outline.layer = "CUT_OUTSIDE";
    outline.closed = true;
    outline.points = {gp_Pnt2d(10, 10), gp_Pnt2d(10 + w, 10), gp_Pnt2d(10 + w, 10 + h), gp_Pnt2d(10, 10 + h)};
    return {name, {outline}, w, h, 2.0, quantity};
}

int sheetOutlines(const geometry::Nest& nest)
{
    int count = 0;
    for (const DrawingCurve& curve : nest.curves) count += curve.layer == "SHEET";
    return count;
}

TEST(Nesting, ThreePartsOfTwelveCopiesFillOneSheet)
{
    const std::vector<geometry::NestPart> parts = {
        rectanglePart("A", 100, 50, 4), rectanglePart("B", 100, 50, 4), rectanglePart("C", 100, 50, 4)};
    const Result<geometry::Nest> nest = geometry::nestParts(parts, {600, 400, 3, 5, true});
    ASSERT_TRUE(nest.ok()) << nest.error();
    EXPECT_EQ(nest->sheets, 1);
    EXPECT_EQ(nest->placed.size(), 12u);
    EXPECT_DOUBLE_EQ(nest->usedShare, 0.25);
    EXPECT_EQ(sheetOutlines(*nest), 1);
    // Every copy lies inside the margins and no two overlap, spacing kept.
    for (std::size_t i = 0; i < nest->placed.size(); ++i) {
        const geometry::PlacedPart& a = nest->placed[i];
        EXPECT_GE(a.x, 5.0);
        EXPECT_GE(a.y, 5.0);
        EXPECT_LE(a.x + 100.0, 595.0 + 1e-9);
        EXPECT_LE(a.y + 50.0, 395.0 + 1e-9);
        for (std::size_t j = i + 1; j < nest->placed.size(); ++j) {
            const geometry::PlacedPart& b = nest->placed[j];
            const bool apart = a.x + 103.0 <= b.x + 1e-9 || b.x + 103.0 <= a.x + 1e-9 ||
                               a.y + 53.0 <= b.y + 1e-9 || b.y + 53.0 <= a.y + 1e-9;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    // The copies' outlines are moved with them: 12 outlines plus the sheet.
    EXPECT_EQ(nest->curves.size(), 13u);
    EXPECT_DOUBLE_EQ(nest->curves[0].points[0].X(), nest->placed[0].x);
}

TEST(Nesting, FurtherSheetsLieSideBySideWithAGap)
{
    const Result<geometry::Nest> nest =
        geometry::nestParts({rectanglePart("Big", 500, 300, 2)}, {600, 400, 3, 5, true});
    ASSERT_TRUE(nest.ok()) << nest.error();
    EXPECT_EQ(nest->sheets, 2);
    EXPECT_EQ(nest->placed[1].sheet, 1);
    EXPECT_DOUBLE_EQ(nest->placed[1].x, 635.0);
    EXPECT_DOUBLE_EQ(nest->curves.back().points[0].X(), 630.0);  // max(20, 5 % of 600) = 30
    EXPECT_DOUBLE_EQ(nest->width, 1230.0);
}

TEST(Nesting, TallPartsAreTurnedWhenAllowed)
{
    const Result<geometry::Nest> turned =
        geometry::nestParts({rectanglePart("Post", 50, 380, 1)}, {600, 300, 3, 5, true});
    ASSERT_TRUE(turned.ok()) << turned.error();
    EXPECT_TRUE(turned->placed[0].turned);
    const DrawingCurve& outline = turned->curves[0];
    EXPECT_DOUBLE_EQ(outline.points[0].X(), 5.0 + 380.0);  // a quarter turn takes the first corner right
    EXPECT_EQ(geometry::nestParts({rectanglePart("Post", 50, 380, 1)}, {600, 300, 3, 5, false}).error(),
              "Post (50 x 380 mm) doesn't fit on the sheet.");
}

TEST(Nesting, RefusesWhatCannotBeNested)
{
    const struct {
        std::vector<geometry::NestPart> parts;
        geometry::SheetSettings settings;
        std::string message;
    } cases[] = {
        {{rectanglePart("Rail", 700, 50, 1)},
         {600, 400, 3, 5, true},
         "Rail (700 x 50 mm) doesn't fit on the sheet."},
        {{rectanglePart("A", 100, 50, 1)},
         {600, 400, 3, 300, true},
         "The margins leave no room on the sheet."},
        {{rectanglePart("A", 100, 50, 1)}, {600, 400, -1, 5, true}, "Spacing and margin can't be negative."},
        {{rectanglePart("A", 100, 50, 0), rectanglePart("B", 10, 10, 0)},
         {600, 400, 3, 5, true},
         "Every part has a quantity of zero."},
        {{rectanglePart("A", 1, 1, 6000), rectanglePart("B", 1, 1, 4001)},
         {600, 400, 3, 5, true},
         "That's more than 10000 copies to nest."},
        {{rectanglePart("A", 100, 50, 1)},
         {std::numeric_limits<double>::infinity(), 400, 3, 5, true},
         "The sheet's sizes, spacing and margin must be finite numbers."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        const Result<geometry::Nest> nest = geometry::nestParts(c.parts, c.settings);
        ASSERT_FALSE(nest.ok());
        EXPECT_EQ(nest.error(), c.message);
    }
}

}  // namespace
}  // namespace cad::test
