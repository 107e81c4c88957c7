// The points text "x,y; x,y; ..." in which spline points travel as one command argument.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"

namespace cad::sketch {

/// "x,y" per point joined by "; ", each number in its shortest exact form (1.5, 100, 1e-05;
/// -0 as 0). An empty list gives the empty text.
std::string formatPointList(const std::vector<gp_Pnt2d>& points);

/// Reads a points text back. Items are split at ";"; blank items are skipped; each other item
/// holds exactly one "," between two lengths in millimetres (plain numbers, which read back
/// exactly, or unit expressions with parameter names). Errors begin with "points: ".
Result<std::vector<gp_Pnt2d>> parsePointList(std::string_view text);

}  // namespace cad::sketch
