// Flat faces as cut-drawing curves: the loops of a planar face seen from a plane's normal, the
// drawing settled at the origin, and the sheet thickness measured across a flat face.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>

#include "core/sheetmetal/cut_drawing.h"

namespace cad::sheet {

/// Layer names of the cut drawing.
inline constexpr const char* kCutOutsideLayer = "CUT_OUTSIDE";
inline constexpr const char* kCutInsideLayer = "CUT_INSIDE";
inline constexpr const char* kEngraveLayer = "ENGRAVE";
inline constexpr const char* kBendLayer = "BEND";
inline constexpr const char* kSheetLayer = "SHEET";

/// The point in the frame's plane coordinates (x along its X direction, y along its Y), mm.
gp_Pnt2d toDrawing(const gp_Ax3& frame, const gp_Pnt& point);

/// Appends the loops of a planar face lying in the frame's plane: the outer loop on CUT_OUTSIDE,
/// the others on CUT_INSIDE. A loop of straight edges becomes one closed polyline, a loop of one
/// circle a circle; other loops keep their lines and arcs and turn other curves into polylines
/// within `deflection` (mm).
void appendFaceLoops(const TopoDS_Face& face, const gp_Ax3& frame, double deflection,
                     std::vector<DrawingCurve>& curves);

/// Appends one loop of a planar face on `layer`, drawn as appendFaceLoops draws it.
void appendWireLoop(const TopoDS_Wire& wire, const TopoDS_Face& face, const gp_Ax3& frame, double deflection,
                    const char* layer, std::vector<DrawingCurve>& curves);

/// The smallest box round the curves, as (min x, min y, max x, max y); zeros when there are none.
std::array<double, 4> drawingBounds(const std::vector<DrawingCurve>& curves);

/// Turns the drawing a quarter (counter-clockwise) when it is taller than wide, moves its lower-
/// left corner to the origin and sets its width and height.
void settleDrawing(CutDrawing& drawing);

/// A point well inside the face; none when none is found.
std::optional<gp_Pnt> pointInFace(const TopoDS_Face& face);

/// The distance from a planar face straight into the material to the first face across it, and
/// whether that face is flat and parallel; none when the ray meets nothing.
struct Across {
    double distance = 0.0;
    bool parallel = false;
};
std::optional<Across> measureAcross(const TopoDS_Shape& shape, const TopoDS_Face& face);

/// The planar face of largest area; a null face when there is none.
TopoDS_Face largestPlanarFace(const TopoDS_Shape& shape);

}  // namespace cad::sheet
