// The 2D drawing that cutting machines and drawing exchange take: lines, circles, arcs, polylines and
// points in millimetres, each on a named layer that says what the machine does with it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

namespace cad {

/// What a drawing curve is. Writers skip any other value.
enum class DrawingCurveKind : std::int32_t { Line = 0, Circle = 1, Arc = 2, Polyline = 3, Point = 4 };

/// One curve of a cut drawing; coordinates in the drawing plane, x to the right, y up, millimetres.
struct DrawingCurve {
    DrawingCurveKind kind = DrawingCurveKind::Line;
    /// Layer name, normally one of the fixed layer table; any text is allowed.
    std::string layer;
    /// Line: start and end; Circle and Arc: the centre; Polyline: the vertices in order; Point: the point.
    std::vector<gp_Pnt2d> points;
    /// Circle and Arc: the radius, mm; otherwise 0.
    double radius = 0.0;
    /// Arc: start angle in degrees from the x axis; otherwise 0.
    double startAngle = 0.0;
    /// Arc: end angle in degrees; the arc runs counter-clockwise from start to end; otherwise 0.
    double endAngle = 0.0;
    /// Polyline: the last vertex joins the first.
    bool closed = false;
};

/// A flat pattern, cut paths or a body's or sketch's drawing, with its measurements.
struct CutDrawing {
    std::vector<DrawingCurve> curves;
    /// Extent of the outline along x, mm.
    double width = 0.0;
    /// Extent of the outline along y, mm.
    double height = 0.0;
    /// Material thickness of the flat part, mm (0 when unknown).
    double thickness = 0.0;
};

}  // namespace cad
