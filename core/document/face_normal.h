// The direction a planar face looks in: out of the material it bounds, whatever the handedness
// of its surface's frame (revolves, lofts, sweeps and mirrors make left-handed ones) and the
// face's orientation.
#pragma once

#include <optional>

#include <TopoDS_Face.hxx>
#include <gp_Ax3.hxx>
#include <gp_Dir.hxx>

namespace cad::geometry {

/// The unit normal of a planar face pointing out of its material (the surface's own normal, the
/// cross product of its frame's X and Y directions, reversed with a reversed face); nothing for a
/// face that is not planar or that the kernel cannot read.
std::optional<gp_Dir> planarFaceNormal(const TopoDS_Face& face);

/// A right-handed frame of a planar face's plane: the plane's location, the outward normal
/// (planarFaceNormal) as main direction and the plane's own X direction; nothing as above.
std::optional<gp_Ax3> planarFaceFrame(const TopoDS_Face& face);

}  // namespace cad::geometry
