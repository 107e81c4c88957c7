// The 2D drawing that cutting machines and drawing exchange take: lines, circles, arcs, polylines and
// points in millimetres, each on a named layer that says what the machine does with it; the fixed
// layer table, the writing order of layers, bounds, the writers' number format and unit scaling.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/units.h"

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

/// One row of the fixed layer table: what a machine does with the layer, and how it is drawn.
struct DrawingLayer {
    const char* name;
    /// The DXF colour number of the layer.
    int dxfColour;
    /// The SVG stroke colour, "#rrggbb".
    const char* svgColour;
};

/// The fixed layers in writing order: CUT, CUT_OUTSIDE, CUT_INSIDE, ENGRAVE, CONSTRUCTION, SHEET, BEND.
extern const std::vector<DrawingLayer> drawingLayers;

/// DXF colour and SVG stroke of a layer outside the table.
inline constexpr int kOtherLayerDxfColour = 7;
inline constexpr const char* kOtherLayerSvgColour = "#000000";

/// What a drawing export writes beside the curves.
struct DrawingExportOptions {
    /// The unit the written numbers are in.
    units::Length unit = units::Length::Millimeters;
    /// Sketch export: include construction geometry, on layer CONSTRUCTION.
    bool construction = false;
    /// Sketch export: largest distance between a curve and the polyline that stands for it, mm.
    double tolerance = 0.01;
};

/// The smallest axis-aligned box holding a drawing's curves.
struct CurveBounds {
    double minX = 0.0;
    double minY = 0.0;
    double maxX = 0.0;
    double maxY = 0.0;
};

/// The table row named exactly `name` (letter case counts), or null.
const DrawingLayer* findDrawingLayer(const std::string& name);

/// The layers to write, in writing order: the table's layers that the extra list or a curve names,
/// in table order, then the other names in order of first appearance (extra layers first).
std::vector<std::string> orderedLayers(const std::vector<DrawingCurve>& curves,
                                       std::vector<std::string> extraLayers);

/// The bounds of the curves; circles and arcs count as their full circle. All 0 without points.
CurveBounds curveBounds(const std::vector<DrawingCurve>& curves);

/// A number as both writers print it: six decimals with a point, trailing zeros and point removed,
/// magnitudes below 5e-10 printed as "0". Independent of the process locale.
std::string formatDrawingNumber(double x);
/// formatDrawingNumber appended to `out`.
void appendDrawingNumber(std::string& out, double x);

/// A copy of the curves with every coordinate and radius (mm) divided by the unit's millimetres.
std::vector<DrawingCurve> scaleDrawing(const std::vector<DrawingCurve>& curves, units::Length unit);

/// Whether the curve holds the points its kind needs (two for a line, one otherwise); writers
/// leave out curves that do not.
bool hasPointsForKind(const DrawingCurve& curve);

/// `degrees` brought into [0, 360).
double normalizedDegrees(double degrees);

}  // namespace cad
