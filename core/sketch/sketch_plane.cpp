// Sketch plane frames and the mappings between sketch and world coordinates.
#include "core/sketch/sketch_plane.h"

#include "core/base/kernel_error.h"
#include "core/document/face_normal.h"

namespace cad::sketch {

std::optional<gp_Ax3> originPlane(std::string_view name)
{
    const gp_Pnt origin(0, 0, 0);
    if (name == "XY") {
        return gp_Ax3(origin, gp_Dir(0, 0, 1), gp_Dir(1, 0, 0));
    }
    if (name == "XZ") {
        return gp_Ax3(origin, gp_Dir(0, -1, 0), gp_Dir(1, 0, 0));
    }
    if (name == "YZ") {
        return gp_Ax3(origin, gp_Dir(1, 0, 0), gp_Dir(0, 1, 0));
    }
    return std::nullopt;
}

std::optional<gp_Ax3> planeOfFace(const TopoDS_Face& face)
{
    if (face.IsNull()) {
        return std::nullopt;
    }
    return geometry::withKernelGuard(
        [&]() -> std::optional<gp_Ax3> {
            const std::optional<gp_Ax3> plane = geometry::planarFaceFrame(face);
            if (!plane) {
                return std::nullopt;
            }
            const gp_Dir normal = plane->Direction();
            const gp_XYZ n = normal.XYZ();
            const gp_XYZ p = plane->Location().XYZ();
            const gp_Pnt location(n * p.Dot(n));  // the world origin projected onto the plane

            gp_XYZ x = gp_XYZ(1, 0, 0) - n * n.X();
            if (x.Modulus() < 1e-6) {
                x = gp_XYZ(0, 1, 0) - n * n.Y();
            }
            return gp_Ax3(location, normal, gp_Dir(x));
        },
        [](const std::string&) -> std::optional<gp_Ax3> { return std::nullopt; });
}

gp_Pnt toWorld(const gp_Ax3& plane, const gp_Pnt2d& point)
{
    return gp_Pnt(plane.Location().XYZ() + point.X() * plane.XDirection().XYZ() +
                  point.Y() * plane.YDirection().XYZ());
}

gp_Pnt2d toSketch(const gp_Ax3& plane, const gp_Pnt& point)
{
    const gp_XYZ d = point.XYZ() - plane.Location().XYZ();
    return gp_Pnt2d(d.Dot(plane.XDirection().XYZ()), d.Dot(plane.YDirection().XYZ()));
}

gp_Trsf sketchToWorld(const gp_Ax3& plane)
{
    gp_Trsf intoPlane;
    intoPlane.SetTransformation(plane);
    return intoPlane.Inverted();
}

}  // namespace cad::sketch
