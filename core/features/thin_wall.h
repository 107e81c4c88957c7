// Thin walls: bands of a given thickness inside, outside or centred on the boundaries of closed
// regions and along open chains of curves, as planar faces with edges named after the curves.
#pragma once

#include <optional>
#include <vector>

#include <TopoDS_Face.hxx>
#include <TopoDS_Shape.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax3.hxx>

#include "core/base/result.h"
#include "core/features/profile_regions.h"

namespace cad::geometry {

/// Side codes of a wall.
inline constexpr int kWallInside = 0;  ///< also any code other than 1 and 2
inline constexpr int kWallOutside = 1;
inline constexpr int kWallCenter = 2;

/// The wall faces on the plane: bands along the boundaries of `regions` (region order), then along
/// the chains of `openCurves` (chain order). `curves` of the result names each wall edge after
/// the nearest curve: its plain name on the curve, name + ".offset" about a thickness away,
/// name + ".end" otherwise. Thickness in millimetres.
Result<ProfileRegions> thinWallFaces(const gp_Ax3& plane, const ProfileRegions& regions,
                                     const std::vector<NamedEdge>& openCurves, double thickness, int side);

/// The planar region grown by a positive or shrunk by a negative distance (mm), holes kept; the
/// face itself for a distance within 1e-7; a null shape when the kernel cannot offset it.
TopoDS_Shape offsetRegion(const TopoDS_Face& face, double distance);

/// The open wire offset to one side by the distance (mm); nothing when the kernel cannot.
std::optional<TopoDS_Wire> offsetOpenWire(const gp_Ax3& plane, const TopoDS_Wire& wire, double distance);

/// The closed area between an open wire and its offset, as faces on the plane.
Result<std::vector<TopoDS_Face>> bandBetween(const gp_Ax3& plane, const TopoDS_Wire& wire,
                                             const TopoDS_Wire& offset);

/// The faces of the shape with an area above 1e-9 mm², in exploration order.
std::vector<TopoDS_Face> facesWithArea(const TopoDS_Shape& shape);

}  // namespace cad::geometry
