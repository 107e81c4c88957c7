// The 2D curve toolkit of the sketch editing operations: each entity's kernel curves tagged with
// the entity and side they belong to, where a curve meets the others, distances and angles along
// arcs, and which curves a cut end may be tied to.
#pragma once

#include <string>
#include <vector>

#include <Geom2d_Curve.hxx>
#include <gp_Pnt2d.hxx>

#include "core/sketch/entity.h"

namespace cad::sketch {

/// One 2D curve of an entity.
struct SketchCurve {
    std::string entity;  ///< the entity's name
    /// The named side: "bottom", "right", "top", "left" of a rectangle, "edge<i>" of a polygon;
    /// empty for every other curve (a line, circle or arc, each piece of a slot or spline).
    std::string part;
    Handle(Geom2d_Curve) curve;  ///< never null in a list
};

/// A point where a given curve meets a sketch curve.
struct Crossing {
    gp_Pnt2d point;
    std::string entity;  ///< the met curve's entity
    std::string part;    ///< the met curve's part
};

/// Where trim or extend cuts or stops a curve.
struct Cut {
    /// Along a line the segment parameter (0 at the start, 1 at the end); along an arc or circle,
    /// degrees.
    double parameter = 0.0;
    std::string entity;  ///< the curve that cuts
    std::string part;
};

/// Segments shorter than this (millimetres) are no curve; ends closer than kMeetingDistance meet.
inline constexpr double kShortestSegment = 1e-7;
inline constexpr double kMeetingDistance = 1e-6;

/// Appends the entity's curves: a line's segment, a circle, an arc, a rectangle's sides (bottom,
/// right, top, left), a polygon's edges, and the chords of a spline (deflection 0.02 mm) or slot
/// (0.05 mm). Points and texts have none; pieces the kernel cannot make are left out.
void sketchCurves(const Entity& entity, std::vector<SketchCurve>& out);

/// Appends {entity, part, curve}; nothing when the handle is null.
void addSketchCurve(std::vector<SketchCurve>& out, const std::string& entity, const std::string& part,
                    const Handle(Geom2d_Curve) & curve);

/// The bounded line from `a` to `b` (parameter: millimetres from `a`); null when they are 1e-7 mm
/// or less apart or not finite.
Handle(Geom2d_Curve) segmentCurve(const gp_Pnt2d& a, const gp_Pnt2d& b);

/// The arc as a counter-clockwise trimmed circle between its two end angles (a negative sweep gives
/// the same points as its counter-clockwise twin); null for values the kernel cannot use.
Handle(Geom2d_Curve) arcCurve(const Arc& arc);

/// The full counter-clockwise circle, its parameter the angle from +X in radians; null for values
/// the kernel cannot use.
Handle(Geom2d_Curve) circleCurve(const gp_Pnt2d& center, double radius);

/// Where `curve` meets the curves of every entity but `skip` (construction, projected and grouped
/// ones included), entity by entity in list order and point by point in the kernel's order
/// (intersection tolerance 1e-7). Neither sorted nor merged: a point where two sides meet comes
/// twice. Overlapping stretches are not reported; a pair the kernel fails on adds nothing.
/// Entities whose bounds cannot reach the curve's are skipped without changing the result.
std::vector<Crossing> crossings(const Handle(Geom2d_Curve) & curve, const std::vector<Entity>& entities,
                                const std::string& skip);

/// The least distance from `point` to a curve of the entity among the curves the point projects
/// onto; the largest finite double when there is none (always for points and texts).
double distanceToEntity(const Entity& entity, const gp_Pnt2d& point);

/// The angle of `point` seen from the arc's centre, counter-clockwise from the arc's start, in
/// degrees in [0, 360), whatever the sign of the sweep.
double angleOnArc(const Arc& arc, const gp_Pnt2d& point);

/// The same angle (degrees) in [0, 360).
double normalizeDegrees(double degrees);

/// Whether an end may be tied by a coincident constraint to what made `cut`: a whole line, circle
/// or arc, or a named side of a rectangle or polygon; never a point, spline, slot or text, nor an
/// entity that does not exist.
bool canAttachTo(const Cut& cut, const std::vector<Entity>& entities);

}  // namespace cad::sketch
