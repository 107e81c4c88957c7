// The hatch of section caps: the one-bit mask and the kernel's hatch style made from it.
#include "app/rendering/section_hatch.h"

#include <cstring>

#include <Image_PixMap.hxx>

namespace cad::ui {

std::array<std::uint8_t, 128> sectionHatchMask()
{
    std::array<std::uint8_t, 128> mask{};
    for (int row = 0; row < 32; ++row) {
        for (int column = 0; column < 32; ++column) {
            if ((row + column) % 10 > 2) {
                mask[static_cast<std::size_t>(row * 4 + column / 8)] |=
                    static_cast<std::uint8_t>(0x80u >> (column % 8));
            }
        }
    }
    return mask;
}

const Handle(Graphic3d_HatchStyle) & sectionHatch()
{
    static const Handle(Graphic3d_HatchStyle) style = [] {
        Handle(Image_PixMap) pattern = new Image_PixMap();
        pattern->InitZero(Image_Format_Gray, 32, 32);
        const std::array<std::uint8_t, 128> mask = sectionHatchMask();
        std::memcpy(pattern->ChangeData(), mask.data(), mask.size());
        return Handle(Graphic3d_HatchStyle)(new Graphic3d_HatchStyle(pattern));
    }();
    return style;
}

}  // namespace cad::ui
