// The hatch of section caps: diagonal bands stippled over the cut faces of clipped bodies.
#pragma once

#include <array>
#include <cstdint>

#include <Graphic3d_HatchStyle.hxx>

namespace cad::ui {

/// The hatch as a 32 x 32 one-bit mask: 32 rows of 4 bytes, the first row first, the leftmost
/// pixel of each byte in its most significant bit. Pixel (row r, column c) is set unless
/// (r + c) mod 10 is 0, 1 or 2: bands 7 px wide with 3 px gaps.
std::array<std::uint8_t, 128> sectionHatchMask();

/// The hatch style every section cap uses, made on first use and kept for the process.
const Handle(Graphic3d_HatchStyle) & sectionHatch();

}  // namespace cad::ui
