// Outward normals and right-handed frames of planar faces.
#include "core/document/face_normal.h"

#include <BRep_Tool.hxx>
#include <GeomAdaptor_Surface.hxx>
#include <Geom_Surface.hxx>
#include <TopAbs_Orientation.hxx>
#include <gp_Pln.hxx>

#include "core/base/kernel_error.h"

namespace cad::geometry {

std::optional<gp_Ax3> planarFaceFrame(const TopoDS_Face& face)
{
    if (face.IsNull()) return std::nullopt;
    return withKernelGuard(
        [&]() -> std::optional<gp_Ax3> {
            // The surface's kind and plane, placed where the face is; the face's bounds play no part
            // (and would lay every edge onto the surface to find them).
            TopLoc_Location location;
            const Handle(Geom_Surface)& geomSurface = BRep_Tool::Surface(face, location);
            const GeomAdaptor_Surface surface(geomSurface);
            if (surface.GetType() != GeomAbs_Plane) return std::nullopt;
            const gp_Ax3 position = surface.Plane().Transformed(location.Transformation()).Position();
            // A left-handed frame's main direction is the reverse of the surface's normal X x Y.
            gp_Dir normal = position.Direct() ? position.Direction() : position.Direction().Reversed();
            if (face.Orientation() == TopAbs_REVERSED) normal.Reverse();
            return gp_Ax3(position.Location(), normal, position.XDirection());
        },
        [](const std::string&) -> std::optional<gp_Ax3> { return std::nullopt; });
}

std::optional<gp_Dir> planarFaceNormal(const TopoDS_Face& face)
{
    const std::optional<gp_Ax3> frame = planarFaceFrame(face);
    if (!frame) return std::nullopt;
    return frame->Direction();
}

}  // namespace cad::geometry
