// The swatches of looks: their size and ratio, the transparent corners, glass drawn see-through,
// the finish's highlight, and the unfilled "no look" swatch.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <QIcon>
#include <QImage>
#include <QPixmap>

#include "app/rendering/swatches.h"

namespace cad::ui {
namespace {

/// The icon's pixmap for 22 logical pixels at ratio 2, as a list at that scale draws it.
QImage drawn(const QIcon& icon, int size)
{
    const QPixmap pixmap = icon.pixmap(QSize(size, size), 2.0);
    EXPECT_EQ(pixmap.size(), QSize(2 * size, 2 * size));
    EXPECT_DOUBLE_EQ(pixmap.devicePixelRatio(), 2.0);
    return pixmap.toImage().convertToFormat(QImage::Format_ARGB32);
}

Appearance look(Finish finish, std::array<double, 3> color = {0.2, 0.4, 0.8})
{
    Appearance made;
    made.color = color;
    made.finish = finish;
    return made;
}

TEST(LookSwatches, BallsOfTheLooksColourWithGlassSeeThrough)
{
    struct Case {
        const char* what;
        Appearance look;
        int centreAlpha;
    };
    for (const Case& c :
         {Case{"matte", look(Finish::Matte), 255}, Case{"polished", look(Finish::Polished), 255},
          Case{"glass", look(Finish::Glass), 166}}) {
        SCOPED_TRACE(c.what);
        const QImage swatch = drawn(swatchIcon(c.look, 22), 22);
        for (const QPoint corner : {QPoint(0, 0), QPoint(43, 0), QPoint(0, 43), QPoint(43, 43)}) {
            EXPECT_EQ(qAlpha(swatch.pixel(corner)), 0) << corner.x() << ", " << corner.y();
        }
        EXPECT_NEAR(qAlpha(swatch.pixel(22, 22)), c.centreAlpha, 3);
        // Lit from the upper left: lighter there than at the lower right.
        EXPECT_GT(qGray(swatch.pixel(15, 14)), qGray(swatch.pixel(31, 31)));
    }
    // Colours outside 0..1 (or not numbers) are held, not refused.
    const QImage odd = drawn(swatchIcon(look(Finish::Satin, {2.0, -1.0, std::nan("")}), 22), 22);
    EXPECT_EQ(qAlpha(odd.pixel(22, 22)), 255);
    EXPECT_GT(qRed(odd.pixel(22, 22)), qBlue(odd.pixel(22, 22)));
}

TEST(LookSwatches, NoLookIsAnUnfilledCrossedCircle)
{
    const QImage swatch = drawn(noneSwatchIcon(22), 22);
    EXPECT_EQ(qAlpha(swatch.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(swatch.pixel(22, 14)), 0) << "inside the circle, off the line: not filled";
    int line = 0;
    for (int x = 14; x <= 30; ++x) {
        line = std::max(line, qAlpha(swatch.pixel(x, 44 - x)));
    }
    EXPECT_GT(line, 200) << "the diagonal line";
    int ring = 0;
    for (int x = 6; x <= 38; ++x) {
        ring = std::max(ring, qAlpha(swatch.pixel(x, 22)));
    }
    EXPECT_GT(ring, 200) << "the dashed circle";
}

}  // namespace
}  // namespace cad::ui
