// The interface of the one interactive tool that receives the 3D view's mouse and key input before
// the view's own navigation and the kernel's selection (sketcher, pickers, panel tools).
#pragma once

#include <QPointF>
#include <Qt>

class QKeyEvent;

namespace cad::rendering {

/// An interactive tool of the 3D view. Positions are widget coordinates in logical pixels.
/// Implementations are Qt objects deriving from QObject first and from this class second; the view
/// never owns or deletes them, and an owner removes its tool from the view before deleting it.
class ViewportTool {
public:
    virtual ~ViewportTool();

    /// A left-button press outside the view cube and not during an orbit. True consumes it: the
    /// kernel sees no click and selects nothing.
    virtual bool mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers) = 0;
    /// Every move while neither the right nor the middle button is held and no orbit runs. The view
    /// does not repaint after it; a tool that changed its presentation asks for a redraw.
    virtual void mouseMove(const QPointF& position, Qt::KeyboardModifiers modifiers) = 0;
    /// A left-button release whose press was not on the view cube (the kernel sees it as well).
    virtual void mouseRelease(const QPointF& position, Qt::KeyboardModifiers modifiers);
    /// A left-button double click; by default a second `mousePress`. The view ignores the answer.
    virtual bool mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers);
    /// The mouse left the view widget.
    virtual void leave() = 0;
    /// A key press that reached the view; false passes it on to the parent widgets.
    virtual bool keyPress(QKeyEvent* event);
};

}  // namespace cad::rendering
