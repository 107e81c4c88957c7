// Area and centre of a flat face bounded by straight edges, from the corners of its outline in
// the plane: what the kernel's surface integration gives for such a face, without integrating.
#pragma once

#include <optional>

#include <TopoDS_Face.hxx>
#include <gp_Pnt.hxx>

namespace cad::geometry {

/// A face's area (mm^2) and the centre of that area (mm, model coordinates).
struct FaceMeasure {
    gp_Pnt centre;
    double area = 0.0;
};

/// The measure of a planar face whose edges are all straight, taken from the ends of each edge's
/// line in the plane (the curve the face holds for it in the plane, or the edge's own line laid
/// onto the plane when it holds none); nothing for any other face (curved, an edge that is not a
/// line or is internal, no edge at all, zero area), which only the kernel's integration measures.
std::optional<FaceMeasure> polygonFaceMeasure(const TopoDS_Face& face);

}  // namespace cad::geometry
