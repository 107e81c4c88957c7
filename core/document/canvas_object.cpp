// The mapping between 3D points and a canvas plane's coordinates.
#include "core/document/canvas_object.h"

#include <gp_Vec.hxx>

namespace cad {

gp_Pnt2d CanvasObject::mapToPicture(const gp_Pnt& point) const
{
    const gp_Vec offset(plane.Location(), point);
    return {offset.Dot(gp_Vec(plane.XDirection())), offset.Dot(gp_Vec(plane.YDirection()))};
}

gp_Pnt CanvasObject::mapFromPicture(const gp_Pnt2d& uv) const
{
    return plane.Location().Translated(gp_Vec(plane.XDirection()) * uv.X() +
                                       gp_Vec(plane.YDirection()) * uv.Y());
}

double CanvasObject::height() const
{
    if (pixelWidth < 1) {
        return 0.0;
    }
    return placement.width * pixelHeight / pixelWidth;
}

}  // namespace cad
