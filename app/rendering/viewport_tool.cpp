// Default reactions of viewport tools to the input they do not care about.
#include "app/rendering/viewport_tool.h"

namespace cad::rendering {

ViewportTool::~ViewportTool() = default;

void ViewportTool::mouseRelease(const QPointF&, Qt::KeyboardModifiers) {}

bool ViewportTool::mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    return mousePress(position, modifiers);
}

bool ViewportTool::keyPress(QKeyEvent*)
{
    return false;
}

}  // namespace cad::rendering
