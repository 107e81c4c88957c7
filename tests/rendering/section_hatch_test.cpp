// The hatch of section caps: its mask, bit by bit, and the kernel style made from it.
#include <gtest/gtest.h>

#include <cstring>

#include "app/rendering/section_hatch.h"

namespace cad::ui {
namespace {

TEST(SectionHatch, MaskHasDiagonalBandsSevenOnThreeOff)
{
    const std::array<std::uint8_t, 128> mask = sectionHatchMask();
    EXPECT_EQ(mask[0], 0x1F);
    EXPECT_EQ(mask[1], 0xC7);
    EXPECT_EQ(mask[2], 0xF1);
    EXPECT_EQ(mask[3], 0xFC);
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            const bool set = (mask[static_cast<std::size_t>(row * 4 + column / 8)] >> (7 - column % 8)) & 1;
            const int band = (row + column) % 10;
            EXPECT_EQ(set, band != 0 && band != 1 && band != 2) << "row " << row << ", column " << column;
        }
    }
}

TEST(SectionHatch, StyleIsMadeOnceFromTheMask)
{
    const Handle(Graphic3d_HatchStyle)& style = sectionHatch();
    ASSERT_FALSE(style.IsNull());
    EXPECT_EQ(style.get(), sectionHatch().get());
    ASSERT_NE(style->Pattern(), nullptr);
    const std::array<std::uint8_t, 128> mask = sectionHatchMask();
    EXPECT_EQ(std::memcmp(style->Pattern(), mask.data(), mask.size()), 0);
}

}  // namespace
}  // namespace cad::ui
