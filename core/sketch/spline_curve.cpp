// Interpolation of a fit-point spline through the kernel.
#include "core/sketch/spline_curve.h"

#include <Geom2dAPI_Interpolate.hxx>
#include <TColgp_HArray1OfPnt2d.hxx>

#include "core/base/kernel_error.h"

namespace cad::sketch {

Handle(Geom2d_BSplineCurve) splineCurve(const Spline& spline)
{
    const std::vector<gp_Pnt2d> pts = splinePoints(spline);
    if (pts.size() < (spline.closed ? 3u : 2u)) {
        return nullptr;
    }
    return geometry::withKernelGuard(
        [&]() -> Handle(Geom2d_BSplineCurve) {
            Handle(TColgp_HArray1OfPnt2d) array = new TColgp_HArray1OfPnt2d(1, static_cast<int>(pts.size()));
            for (std::size_t i = 0; i < pts.size(); ++i) {
                array->SetValue(static_cast<int>(i) + 1, pts[i]);
            }
            Geom2dAPI_Interpolate interpolate(array, spline.closed, kZeroLength);
            interpolate.Perform();
            if (!interpolate.IsDone()) {
                return nullptr;
            }
            return interpolate.Curve();
        },
        [](const std::string&) -> Handle(Geom2d_BSplineCurve) { return nullptr; });
}

}  // namespace cad::sketch
