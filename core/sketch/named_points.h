// Where things are in a sketch: the position of a point reference, the ends of a line reference,
// a circle's centre and radius, the named points and pick segments of an entity, and the anchor
// point of a dimension.
#pragma once

#include <optional>
#include <utility>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"

namespace cad::sketch {

/// A point an entity offers for snapping and picking ("Line1.start"; a point entity by its name).
struct NamedPoint {
    Reference reference;
    gp_Pnt2d position;  ///< sketch coordinates, millimetres
};

/// A piece of an entity that can be hit with the mouse: the entity, and for a rectangle side or a
/// polygon edge its part; a polyline in sketch coordinates.
struct PickSegment {
    Reference reference;
    std::vector<gp_Pnt2d> points;
};

/// A circle or arc as its centre and radius (millimetres).
struct CircleValue {
    gp_Pnt2d center;
    double radius = 0.0;
};

/// The current position of a point reference; nothing when it does not resolve to a point.
std::optional<gp_Pnt2d> pointAt(const Reference& reference, const std::vector<Entity>& entities);

/// The current start and end of a line reference (an axis, a line, a rectangle side, a polygon
/// edge); nothing otherwise.
std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> lineAt(const Reference& reference,
                                                    const std::vector<Entity>& entities);

/// The centre and radius of a whole circle or arc; nothing otherwise.
std::optional<CircleValue> circleAt(const Reference& reference, const std::vector<Entity>& entities);

/// The entity's named points: its ends, centre, corners, fit points or anchor, in a fixed order.
std::vector<NamedPoint> namedPoints(const Entity& entity);

/// Rectangle sides and polygon edges as two-point segments, nothing for a point, and for every
/// other kind the polylines of its discretisation within `deflection` (millimetres).
std::vector<PickSegment> entitySegments(const Entity& entity, double deflection);

/// The middle of what a dimension measures, from which its label offset is measured; nothing for
/// a relation or references of the wrong shape.
std::optional<gp_Pnt2d> dimensionAnchors(const Constraint& constraint, const std::vector<Entity>& entities);

}  // namespace cad::sketch
