// Colours as the 3D view shows them. The kernel renders in linear RGB and, drawing into Qt's frame
// buffer object (which has no sRGB encoding), applies a gamma of 2.2 itself; its conversion of
// sRGB colours uses the exact sRGB curve, so dark colours would come out up to 8 levels lighter.
#pragma once

#include <cmath>

#include <Quantity_Color.hxx>

namespace cad::rendering {

/// The kernel colour that the view shows as the sRGB colour (r, g, b), components 0 to 1.
inline Quantity_Color shownColor(double r, double g, double b)
{
    return Quantity_Color(std::pow(r, 2.2), std::pow(g, 2.2), std::pow(b, 2.2), Quantity_TOC_RGB);
}

/// The same for 8-bit components (0 to 255), as in #RRGGBB.
inline Quantity_Color shownColor(int r, int g, int b)
{
    return shownColor(r / 255.0, g / 255.0, b / 255.0);
}

}  // namespace cad::rendering
