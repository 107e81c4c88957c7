// Sketch entities as kernel edges on their sketch plane, each with the name references use for it,
// and the compounds of a sketch's curves and points.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax3.hxx>
#include <gp_Circ.hxx>
#include <gp_Pnt2d.hxx>

#include "core/sketch/entity.h"

namespace cad::sketch {

/// One edge of a sketch in world coordinates and its name: the entity's name, or for the pieces of
/// rectangles, polygons and slots the entity's name, '.' and the piece ("Rectangle1.top", "Polygon1.edge2").
struct EntityEdge {
    TopoDS_Edge edge;
    std::string name;
};

/// The edges of the entities, in entity order. Construction entities are left out unless asked for;
/// entities that fail their check, and entities the kernel cannot make edges of (pieces below its
/// precision), contribute nothing.
std::vector<EntityEdge> entityEdges(const gp_Ax3& plane, const std::vector<Entity>& entities,
                                    bool includeConstruction);

/// A compound of the edges of entityEdges in the same order; a null shape when there is none.
TopoDS_Shape curvesCompound(const gp_Ax3& plane, const std::vector<Entity>& entities,
                            bool includeConstruction);

/// A compound of one vertex per Point entity with finite coordinates; a null shape when there is none.
TopoDS_Shape pointsCompound(const gp_Ax3& plane, const std::vector<Entity>& entities,
                            bool includeConstruction);

/// The straight edge between two sketch points. Throws the kernel's Standard_Failure when the points
/// coincide within the kernel's precision.
TopoDS_Edge segmentEdge(const gp_Ax3& plane, const gp_Pnt2d& a, const gp_Pnt2d& b);

/// The circle about a sketch point (radius in millimetres) whose parameter in radians is the sketch angle.
gp_Circ circleOnPlane(const gp_Ax3& plane, const gp_Pnt2d& center, double radius);

/// The arc edge of that circle from startAngle over sweepAngle (degrees); it always runs
/// counter-clockwise, so a negative sweep runs from the arc's end point to its start point.
/// Throws the kernel's Standard_Failure for unusable values.
TopoDS_Edge arcEdge(const gp_Ax3& plane, const gp_Pnt2d& center, double radius, double startAngle,
                    double sweepAngle);

/// The straight segment the spline's points span when they lie on one line (within 1e-6 mm), else nothing.
std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> splineSegment(const Spline& spline);

}  // namespace cad::sketch
