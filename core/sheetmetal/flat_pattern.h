// The 2D drawings of flat parts: the flat pattern of a sheet-metal part (outline loops and bend
// lines) and the cut paths of a flat face.
#pragma once

#include <chrono>
#include <optional>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/features/deadline.h"
#include "core/sheetmetal/cut_drawing.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::geometry {

/// One bend of a flat pattern.
struct FlatBend {
    /// How far it bends, degrees.
    double angle = 0.0;
    /// Inside radius, mm.
    double radius = 0.0;
    /// Its length when flat, mm.
    double allowance = 0.0;
    /// Its centre line in the drawing, mm.
    gp_Pnt2d start;
    gp_Pnt2d end;
};

/// A flat pattern: the drawing (outline loops on CUT_OUTSIDE and CUT_INSIDE, bend lines on BEND,
/// its width, height and the thickness used) and one entry per bend.
struct FlatPattern : CutDrawing {
    std::vector<FlatBend> bends;
};

/// The flat pattern of a sheet-metal part laid flat about `fixedFace` (a planar face of the
/// shape; null: the largest flat face), seen from outside that face, turned so it is wider than
/// tall, its lower-left corner at the origin. The thickness is measured across the fixed face
/// unless given; each bend is as long flat as the bend table or else the K-factor makes it.
/// Curves other than lines and arcs are drawn within `deflection` (mm).
Result<FlatPattern> flatPattern(const TopoDS_Shape& shape, double kFactor, std::optional<double> thickness,
                                const TopoDS_Shape& fixedFace, double deflection, const BendTable& bendTable,
                                std::chrono::nanoseconds limit = kKernelStepLimit);

/// The cut paths of a flat part: the loops of `face` (null: the largest flat face), outer loops
/// on CUT_OUTSIDE and inner loops on CUT_INSIDE, seen from outside the face, settled as a flat
/// pattern is; the thickness is the distance across the face to a parallel face (0 when none).
Result<CutDrawing> cutPaths(const TopoDS_Shape& shape, const TopoDS_Shape& face, double deflection);

}  // namespace cad::geometry
