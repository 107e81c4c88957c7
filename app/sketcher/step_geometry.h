// The entity a drawing step of the sketcher gives: from the points clicked so far, the cursor and
// the values typed for the step, for every drawing tool; with the line's pull onto the axis
// directions and the count of points each tool takes before a click builds.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/sketch/entity.h"

namespace cad::ui {

/// The sketcher's tools, by their stored numbers.
enum class SketchTool : std::int32_t {
    Select = 0,
    Line = 1,
    Rectangle = 2,
    Circle = 3,
    Point = 4,
    Arc = 5,
    CenterArc = 6,
    Polygon = 7,
    Spline = 8,
    Slot = 9,
    Dimension = 10,
    Constraint = 11,
    Fillet = 12,
    Chamfer = 13,
    Trim = 14,
    Extend = 15,
    Offset = 16,
    Mirror = 17,
    Text = 18,
    CenterRectangle = 19,
};

/// Whether the tool draws entities by clicks: Line to Slot, and the centre rectangle.
inline bool isDrawingTool(SketchTool tool)
{
    return (tool >= SketchTool::Line && tool <= SketchTool::Slot) || tool == SketchTool::CenterRectangle;
}

/// The fewest and most sides a polygon takes from its field.
inline constexpr int kMinPolygonSides = 3;
inline constexpr int kMaxPolygonSides = 1000;

/// What a drawing step reads. Coordinates are sketch millimetres, angles degrees.
struct StepState {
    SketchTool tool = SketchTool::Select;
    std::vector<gp_Pnt2d> points;  ///< clicked so far, first to last
    /// Values typed for the step by field key ("length", "angle", "width", "height", "diameter",
    /// "radius", "sweep", "sides", "across_flats").
    std::map<std::string, double> typed;
    /// Whether the cursor was caught by a point or a curve; empty without a cursor snap.
    std::optional<bool> cursorSnapped;
    double arcSweep = 0.0;  ///< the centre arc's accumulated sweep
    int polygonSides = 6;

    std::optional<double> typedValue(const std::string& key) const;
};

/// The number of clicked points after which the next click builds: 1 for lines, rectangles,
/// circles and polygons, 2 for arcs and slots, -1 for splines (never by count), else 0.
int pointsBeforeBuild(SketchTool tool);

/// origin + distance (cos angle, sin angle); the angle in degrees.
gp_Pnt2d polarPoint(const gp_Pnt2d& origin, double distance, double angle);

/// The entity the step gives with the cursor (or clicked point) at `q`; none before the first
/// point and for tools that draw nothing.
std::optional<sketch::Geometry> stepGeometry(const StepState& state, const gp_Pnt2d& q);

/// The sides a polygon step uses: the typed sides rounded when they lie within [3, 1000], else
/// the state's sides.
int polygonSidesOf(const StepState& state);

}  // namespace cad::ui
