// What the pointer rests on for the view tools that pick body elements: the kernel's detection
// moved to a widget point, and the face, edge or vertex it found.
#pragma once

#include <QPointF>

#include <StdSelect_BRepOwner.hxx>

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

/// Moves the view's detection to `position` (logical pixels) without redrawing and answers the
/// detected owner of a shape's face, edge or vertex; null when the view is not bound yet, nothing
/// or something other than a shape's element lies there, or the kernel failed.
Handle(StdSelect_BRepOwner) detectedElementAt(rendering::Viewport& view, const QPointF& position);

}  // namespace cad::ui
