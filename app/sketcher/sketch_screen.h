// Where sketch points are drawn in the 3D view: the camera's projection and the sketch plane's
// placement folded into one map, taken once per pointer event and applied to every point a hit
// test looks at.
#pragma once

#include <array>

#include <QPointF>

#include <gp_Ax3.hxx>
#include <gp_Pnt2d.hxx>

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class SketchScreen {
public:
    /// The view's camera as it is now, over the plane's sketch coordinates.
    SketchScreen(const rendering::Viewport& view, const gp_Ax3& plane);

    /// Where the sketch point is drawn, in logical pixels (as `Viewport::projectToWidget`).
    QPointF project(const gp_Pnt2d& point) const
    {
        const double u = point.X();
        const double v = point.Y();
        const double x = rows_[0][0] * u + rows_[0][1] * v + rows_[0][2];
        const double y = rows_[1][0] * u + rows_[1][1] * v + rows_[1][2];
        const double w = rows_[2][0] * u + rows_[2][1] * v + rows_[2][2];
        return {(x / w + 1.0) * halfWidth_, (1.0 - y / w) * halfHeight_};
    }

private:
    /// Clip-space x, y and w as (u, v, 1) combinations.
    std::array<std::array<double, 3>, 3> rows_{};
    double halfWidth_ = 0.0;
    double halfHeight_ = 0.0;
};

}  // namespace cad::ui
