// A stand-in for the sheet-metal side of a body's cut drawing: every body gives one fixed drawing
// (a 100 x 50 outline on CUT_OUTSIDE, a circle on CUT_INSIDE, a bend line on BEND), and what each
// call was handed is kept for the test to check.
#pragma once

#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

#include "core/exchange/body_cut_drawing.h"

namespace cad::test {

/// The fixed drawing: curves on BEND, CUT_INSIDE and CUT_OUTSIDE in that order, 100 x 50 mm,
/// 2 mm thick when `thickness`.
CutDrawing standInDrawing(bool thickness = true);

/// Puts the stand-in in place of the sheet-metal sources while it lives. With `sheetMetal` every
/// body is sheet metal and gets the flat pattern; otherwise the cut paths give the drawing.
class StandInCutDrawings {
public:
    explicit StandInCutDrawings(bool sheetMetal = true, std::string failure = {});

    /// The faces the producers were handed, in call order (null: none chosen).
    std::vector<TopoDS_Shape> faces;
    /// "flat" or "cut" for each call.
    std::vector<std::string> calls;
    /// The chord deflection of each call, mm.
    std::vector<double> deflections;

private:
    bool sheetMetal_;
    std::string failure_;
    ScopedCutDrawingSources scope_;
};

}  // namespace cad::test
