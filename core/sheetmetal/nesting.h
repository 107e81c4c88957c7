// Nesting flat parts on sheets: copies of each part placed row by row on sheets of one size, with
// spacing between them and a margin along the sheet's edges, turned a quarter where that helps.
#pragma once

#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/sheetmetal/cut_drawing.h"

namespace cad::geometry {

/// One part to nest: its drawing (curves, width, height, thickness) and how many copies.
struct NestPart {
    std::string name;
    std::vector<DrawingCurve> curves;
    double width = 0.0;
    double height = 0.0;
    double thickness = 0.0;
    int quantity = 1;
};

/// The sheets, mm.
struct SheetSettings {
    double sheetWidth = 600.0;
    double sheetHeight = 400.0;
    /// Between parts.
    double spacing = 3.0;
    /// Along the sheet's edges.
    double margin = 5.0;
    /// Parts may be turned a quarter.
    bool turning = true;
};

/// One placed copy.
struct PlacedPart {
    /// Index into the parts given.
    int part = 0;
    int copy = 0;
    int sheet = 0;
    /// The copy's lower-left corner in the drawing, mm.
    double x = 0.0;
    double y = 0.0;
    bool turned = false;
};

/// The sheets with the parts on them: every sheet's outline on SHEET and every copy's curves on
/// their own layers; sheet i lies from x = i (sheet width + gap) with gap = max(20, 5 % of the
/// sheet width). width, height and thickness measure the whole drawing.
struct Nest : CutDrawing {
    int sheets = 0;
    std::vector<PlacedPart> placed;
    /// The copies' area over the sheets' area.
    double usedShare = 0.0;
};

/// The most copies one nesting places.
inline constexpr long long kMaxNestCopies = 10000;

/// Places every copy; fails with a message when a part doesn't fit, the settings are unusable or
/// there is nothing to place.
Result<Nest> nestParts(const std::vector<NestPart>& parts, const SheetSettings& settings);

}  // namespace cad::geometry
