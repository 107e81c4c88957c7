// Sketch planes: the origin planes by name, the plane of a planar face, and the mappings between a
// sketch's 2D coordinates and world space.
#pragma once

#include <optional>
#include <string_view>

#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Pnt.hxx>
#include <gp_Pnt2d.hxx>
#include <gp_Trsf.hxx>

namespace cad::sketch {

/// The origin plane "XY", "XZ" or "YZ" (exact spelling); nothing for any other text.
std::optional<gp_Ax3> originPlane(std::string_view name);

/// The sketch plane on a planar face: normal along the face's outward normal, location the world
/// origin projected onto it, X along world X (world Y when the face is perpendicular to world X).
/// Nothing for a null shape, a non-planar face or a face the kernel cannot read.
std::optional<gp_Ax3> planeOfFace(const TopoDS_Face& face);

/// location + u X direction + v Y direction (millimetres).
gp_Pnt toWorld(const gp_Ax3& plane, const gp_Pnt2d& point);

/// The sketch coordinates of the point's orthogonal projection onto the plane (millimetres).
gp_Pnt2d toSketch(const gp_Ax3& plane, const gp_Pnt& point);

/// The rigid placement that carries sketch coordinates (x, y on the plane z = 0) onto the plane in
/// world space.
gp_Trsf sketchToWorld(const gp_Ax3& plane);

}  // namespace cad::sketch
