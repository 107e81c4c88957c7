// Lines, arcs and circles fitted to the dense, noisy polylines of scan sections and outlines, in
// a plane's 2D coordinates: split where a fit fails, merge while one holds, and join the pieces at
// clean corners.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/scan/plane_section.h"

namespace cad::scan {

/// A polyline in a plane's frame (millimetres).
struct PlanePolyline {
    std::vector<PlanePoint> points;
    /// The last point joins the first (which is not repeated).
    bool closed = false;
};

/// How closely and with what the curves follow the points.
struct CurveFitOptions {
    /// The largest distance of a point from the curve that replaces it, millimetres.
    double tolerance = 0.1;
    /// Lines within 1 degree of level or upright made exactly level or upright.
    bool snap = true;
    /// Arcs and circles may be used; false makes lines only.
    bool arcs = true;
    /// A polyline shorter than this in total (millimetres) gives no curves.
    double minLength = 0.0;
};

/// The kinds of fitted curve.
enum class OutlineCurveKind : std::uint32_t { Line = 0, Arc = 1, Circle = 2 };

/// One fitted curve (millimetres). Consecutive lines and arcs share their end and start exactly.
struct OutlineCurve {
    /// An `OutlineCurveKind` value.
    std::uint32_t kind = 0;
    /// Start point; a circle's centre.
    double x1 = 0.0;
    double y1 = 0.0;
    /// End point; 0 for a circle.
    double x2 = 0.0;
    double y2 = 0.0;
    /// A point on an arc between its ends (kept by a line made from a flat arc); otherwise 0.
    double mx = 0.0;
    double my = 0.0;
    /// A circle's radius; 0 otherwise.
    double radius = 0.0;
};

/// A run of points replaced by one line or circular arc.
struct CurvePiece {
    /// The points covered, inclusive; neighbouring pieces share their boundary index.
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    /// 0 line, 1 circular.
    std::uint8_t kind = 0;
    /// A line's point (the centroid of its points) and unit direction: x, y, dx, dy.
    std::array<double, 4> line{0.0, 0.0, 1.0, 0.0};
    /// A circle's centre x, y and radius.
    std::array<double, 3> circle{0.0, 0.0, 0.0};
};

/// The total least-squares line through points first..last: true when every point lies within
/// `tolerance` of it.
bool fitLine(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last, double tolerance,
             std::array<double, 4>& line);

/// The algebraic circle through points first..last (at least 5): true when every point lies within
/// `tolerance` of it, its radius is at most 50 x the points' span, and, unless
/// `fullCircleAllowed`, it sweeps at most 0.97 of a turn.
bool fitCircle(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last,
               double tolerance, bool fullCircleAllowed, std::array<double, 3>& circle);

/// A line, else (arcs allowed) an arc short of a full turn, over the piece's range; false when
/// neither fits or the range is a single point.
bool fitPiece(const std::vector<PlanePoint>& points, CurvePiece& piece, const CurveFitOptions& options);

/// Appends pieces covering first..last in order, splitting at the point farthest from the chord
/// (or, for a range whose ends meet, from its first point) until each part fits. Works on its own
/// stack, so long noisy runs need no deep call stack.
void splitPieces(const std::vector<PlanePoint>& points, std::uint64_t first, std::uint64_t last,
                 const CurveFitOptions& options, std::vector<CurvePiece>& pieces);

/// Clears `pieces`, splits the whole polyline, then merges neighbours while their union fits.
void segmentPolyline(const std::vector<PlanePoint>& points, const CurveFitOptions& options,
                     std::vector<CurvePiece>& pieces);

/// Where the lines or circles of two pieces meet (0 to 2 points); a line that misses a circle
/// gives its point nearest to the centre.
std::vector<PlanePoint> pieceIntersections(const CurvePiece& a, const CurvePiece& b);

/// The nearest point of the piece's line or circle to `point`.
PlanePoint projectOntoPiece(const CurvePiece& piece, const PlanePoint& point);

/// The lines, arcs and circles replacing `polyline` within the tolerance, in its order; `closed`
/// says whether it is a loop. A closed loop that fits one circle gives that circle; a loop starts
/// at its sharpest corner. Empty for fewer than 2 points or a total length below minLength.
std::vector<OutlineCurve> fitCurves(const PlanePolyline& polyline, bool closed,
                                    const CurveFitOptions& options);

}  // namespace cad::scan
