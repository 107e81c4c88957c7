// The folded projection of sketch points into the view.
#include "app/sketcher/sketch_screen.h"

#include <Graphic3d_Camera.hxx>

#include "app/rendering/viewport.h"

namespace cad::ui {

SketchScreen::SketchScreen(const rendering::Viewport& view, const gp_Ax3& plane)
{
    Standard_Integer width = 0;
    Standard_Integer height = 0;
    if (!view.view()->Window().IsNull()) {
        view.view()->Window()->Size(width, height);
    }
    const double ratio = view.devicePixelRatioF();
    halfWidth_ = width / ratio / 2.0;
    halfHeight_ = height / ratio / 2.0;

    const Handle(Graphic3d_Camera)& camera = view.view()->Camera();
    const Graphic3d_Mat4d combined = camera->ProjectionMatrix() * camera->OrientationMatrix();
    const gp_Pnt& o = plane.Location();
    const gp_Dir& x = plane.XDirection();
    const gp_Dir& y = plane.YDirection();
    // Clip rows 0 (x), 1 (y) and 3 (w) of the combined matrix.
    const int clipRows[3] = {0, 1, 3};
    for (int i = 0; i < 3; ++i) {
        const int r = clipRows[i];
        const auto at = [&](int c) { return combined.GetValue(r, c); };
        rows_[i][0] = at(0) * x.X() + at(1) * x.Y() + at(2) * x.Z();
        rows_[i][1] = at(0) * y.X() + at(1) * y.Y() + at(2) * y.Z();
        rows_[i][2] = at(0) * o.X() + at(1) * o.Y() + at(2) * o.Z() + at(3);
    }
}

}  // namespace cad::ui
