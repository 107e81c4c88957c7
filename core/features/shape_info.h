// Read-only facts about kernel shapes: the bounding box, the kind and geometry of one element, a
// summary of a body, and the validity test builders apply to kernel results.
#pragma once

#include <cstdint>
#include <string>

#include <GeomAbs_CurveType.hxx>
#include <GeomAbs_SurfaceType.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

namespace cad::geometry {

/// An axis-aligned box in millimetres; all zero and `empty` for a null shape or a void box.
struct BoundingBox {
    double xmin = 0.0;
    double ymin = 0.0;
    double zmin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    double zmax = 0.0;
    bool empty = true;
};

/// What one element is.
struct ShapeKindInfo {
    /// "Face", "Edge", "Vertex" or "Shape"; empty for a null shape.
    std::string kind;
    /// The surface or curve type ("Plane", "Cylinder", "Line", "B-spline curve", ...); empty for
    /// vertices and other shapes.
    std::string geometry;
    /// Area of a face (mm²) or length of an edge (mm); 0 otherwise.
    double measure = 0.0;
    /// Position of a vertex (mm); the origin otherwise.
    gp_Pnt point{0.0, 0.0, 0.0};
};

/// Size and make-up of a shape; all zero with an empty box for a null shape.
struct ShapeSummary {
    double volume = 0.0;  ///< mm³
    double area = 0.0;    ///< mm²
    BoundingBox box;
    std::int32_t solids = 0;
    std::int32_t faces = 0;
    std::int32_t edges = 0;
    std::int32_t vertices = 0;
};

/// The exact axis-aligned box of the shape (no triangulation, no tolerances added).
BoundingBox boundingBox(const TopoDS_Shape& shape);

/// Kind, surface or curve type and size of one element.
ShapeKindInfo shapeKind(const TopoDS_Shape& shape);

/// Volume, area, box and element counts of the shape.
ShapeSummary shapeSummary(const TopoDS_Shape& shape);

/// Whether booleans and validity checks run on the kernel's thread pool (the default) or on the
/// calling thread alone; switched off only to measure the serial way against it.
void setKernelParallel(bool parallel);
bool kernelParallel();

/// Whether a kernel result is usable: not null and passing the kernel's full topological and
/// geometric check.
bool isValidShape(const TopoDS_Shape& shape);

/// The name shapeKind gives a face on a surface of that type ("Plane", ..., "Surface").
const char* surfaceTypeName(GeomAbs_SurfaceType type);

/// The name shapeKind gives an edge on a curve of that type ("Line", ..., "Curve").
const char* curveTypeName(GeomAbs_CurveType type);

/// The number of distinct sub-shapes of that type (a sub-shape reached several times counts once).
std::int32_t countSubShapes(const TopoDS_Shape& shape, TopAbs_ShapeEnum type);

}  // namespace cad::geometry
