// The detection under the pointer, through the kernel guard.
#include "app/panels/view_detection.h"

#include <AIS_InteractiveContext.hxx>

#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"

namespace cad::ui {

Handle(StdSelect_BRepOwner) detectedElementAt(rendering::Viewport& view, const QPointF& position)
{
    const Handle(AIS_InteractiveContext)& context = view.context();
    if (view.view()->Window().IsNull()) {
        return {};
    }
    // The kernel detects in device pixels.
    const double ratio = view.devicePixelRatioF();
    return geometry::withKernelGuard(
        [&]() -> Handle(StdSelect_BRepOwner) {
            context->MoveTo(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio),
                            view.view(), Standard_False);
            if (!context->HasDetected()) {
                return {};
            }
            Handle(StdSelect_BRepOwner) owner =
                Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
            return !owner.IsNull() && owner->HasShape() ? owner : Handle(StdSelect_BRepOwner)();
        },
        [](const std::string&) { return Handle(StdSelect_BRepOwner)(); });
}

}  // namespace cad::ui
