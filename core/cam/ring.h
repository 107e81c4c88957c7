// Plane polygons in work coordinates: points, closed rings, open polylines and lists of rings, as
// the strategies' inputs hold them and the polygon clipping adapter takes and gives them.
#pragma once

#include <vector>

namespace cad::cam {

/// A point in the XY plane of the setup's work coordinates, millimetres.
struct Point2 {
    double x = 0.0;
    double y = 0.0;

    bool operator==(const Point2&) const = default;
};

/// A closed polygon: the closing edge runs from the last point back to the first, which is not
/// repeated. Counter-clockwise (x right, y up) when its signed area is positive.
using Ring = std::vector<Point2>;

/// An open polyline; one whose last point repeats its first is a closed lap.
using Polyline = std::vector<Point2>;

/// An ordered list of rings (outer walls and holes together, told apart by orientation).
using RingList = std::vector<Ring>;

}  // namespace cad::cam
