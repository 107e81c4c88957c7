// Building the solid of a box body.
#include "core/features/box.h"

#include <cmath>

#include <BRepPrimAPI_MakeBox.hxx>
#include <Message_ProgressRange.hxx>

#include "core/base/kernel_error.h"
#include "core/base/units.h"
#include "core/features/shape_info.h"

namespace cad::geometry {

Result<TopoDS_Shape> makeBox(const BoxSpec& spec)
{
    // Values that are not finite numbers are refused with the small ones.
    const auto usable = [](double extent) { return std::isfinite(extent) && extent > 1e-7; };
    if (!usable(spec.width) || !usable(spec.depth) || !usable(spec.height)) {
        return Error{"Box dimensions must all be greater than zero (got width=" +
                     units::formatFixed(spec.width, 6) + ", depth=" + units::formatFixed(spec.depth, 6) +
                     ", height=" + units::formatFixed(spec.height, 6) + ")."};
    }
    return guardKernel<TopoDS_Shape>(
        "The geometry kernel could not build the box: ", [&]() -> Result<TopoDS_Shape> {
            BRepPrimAPI_MakeBox box(spec.corner, spec.width, spec.depth, spec.height);
            box.Build(Message_ProgressRange());
            if (!box.IsDone()) return Error{"The geometry kernel could not build the box."};
            // Far from the origin a small extent is lost in rounding and the solid degenerates.
            if (!isValidShape(box.Shape())) {
                return Error{
                    "The geometry kernel could not build a valid box of that size at that position."};
            }
            return box.Shape();
        });
}

}  // namespace cad::geometry
