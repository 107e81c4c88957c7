// Measuring picked geometry: what one face, edge, vertex or body is and measures, the minimum
// distance, angle and centre distance between two shapes, and the n-th element of a body.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Ax1.hxx>
#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/features/deadline.h"

namespace cad::geometry {

/// What one shape is and what it measures. Points are in millimetres, directions unit vectors.
/// A value the shape does not have, or that the kernel could not compute, is absent.
struct ShapeDescription {
    /// "Face", "Edge", "Vertex" or "Body"; empty for a null shape.
    std::string kind;
    /// The surface or curve type of a face or edge ("Plane", "Cylinder", "Line", "Circle", ...);
    /// empty for vertices and bodies.
    std::string geometry;
    /// Edges, mm.
    std::optional<double> length;
    /// Faces, and the total surface of bodies, mm².
    std::optional<double> area;
    /// Bodies, mm³.
    std::optional<double> volume;
    /// Cylindrical and spherical faces, circular edges, mm.
    std::optional<double> radius;
    /// Every cylindrical and spherical face; a circular edge that closes on itself.
    bool wholeCircle = false;
    /// Cylindrical face: its axis origin; conical face: its apex; spherical face and circular
    /// edge: the centre.
    std::optional<gp_Pnt> center;
    /// Cylindrical and conical faces: the surface axis; circular edge: its centre and the normal
    /// of its plane; straight edge: a point of the line and its direction.
    std::optional<gp_Ax1> axis;
    /// Planar faces: the centroid and the normal pointing out of the material.
    std::optional<gp_Ax1> plane;
    /// Vertices.
    std::optional<gp_Pnt> position;
};

/// The relation between two shapes.
struct MeasureResult {
    /// Minimum distance, mm.
    double distance = 0.0;
    /// The closest points on the first and on the second shape, mm.
    gp_Pnt pointOnFirst;
    gp_Pnt pointOnSecond;
    /// Between the two shapes' directions, 0 to 90 degrees; a line against a plane measures
    /// from the plane.
    std::optional<double> angle;
    /// Between the two centres or axes, mm.
    std::optional<double> centerDistance;
};

/// A direction of a description and whether it is a plane normal.
struct DescribedDirection {
    gp_Dir direction;
    bool isPlaneNormal = false;
};

/// A centre of a description, with the axis it lies on when it stands for a whole axis.
struct DescribedCenter {
    gp_Pnt point;
    std::optional<gp_Ax1> axis;
};

/// Kind, type and measurements of one shape; never throws.
ShapeDescription describeShape(const TopoDS_Shape& shape);

/// Minimum distance with the closest points, and where the shapes allow it the angle and the
/// centre distance; absent when either shape is null or the distance cannot be found within
/// `limit` (and the running command's deadline): two large solids can keep the kernel busy for
/// minutes. Never throws.
std::optional<MeasureResult> measureBetween(const TopoDS_Shape& first, const TopoDS_Shape& second,
                                            std::chrono::nanoseconds limit = kKernelStepLimit);

/// The index-th distinct sub-shape of that type, from 1, in the kernel's map order; a null shape
/// when the shape is null or the index is outside 1 to the count.
TopoDS_Shape subShapeAt(const TopoDS_Shape& shape, TopAbs_ShapeEnum type, std::int32_t index);

/// A plane's normal; else the axis of a face or of a straight edge; else nothing.
std::optional<DescribedDirection> directionOf(const ShapeDescription& description);

/// A cylinder's or cone's axis origin with the axis; else the centre; else the position.
std::optional<DescribedCenter> centerOf(const ShapeDescription& description);

/// The distance of the point from the infinite line of the axis, mm.
double distanceToAxis(const gp_Ax1& axis, const gp_Pnt& point);

}  // namespace cad::geometry
