// Mouse, wheel and key routing of the viewport: to the active tool, to the view's own orbit, or to
// the kernel's view controller (hover, click selection, middle-button panning, wheel zoom).
#include <cmath>

#include <QCursor>
#include <QDateTime>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <Aspect_ScrollDelta.hxx>
#include <Aspect_Window.hxx>
#include <SelectMgr_EntityOwner.hxx>
#include <Standard_Failure.hxx>
#include <StdSelect_ViewerSelector3d.hxx>

#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"
#include "app/rendering/viewport_tool.h"

namespace cad::rendering {
namespace {

Aspect_VKeyMouse kernelButtons(Qt::MouseButtons buttons)
{
    Aspect_VKeyMouse result = Aspect_VKeyMouse_NONE;
    if (buttons & Qt::LeftButton) result |= Aspect_VKeyMouse_LeftButton;
    if (buttons & Qt::MiddleButton) result |= Aspect_VKeyMouse_MiddleButton;
    if (buttons & Qt::RightButton) result |= Aspect_VKeyMouse_RightButton;
    return result;
}

Aspect_VKeyFlags kernelFlags(Qt::KeyboardModifiers modifiers)
{
    Aspect_VKeyFlags result = Aspect_VKeyFlags_NONE;
    if (modifiers & Qt::ShiftModifier) result |= Aspect_VKeyFlags_SHIFT;
    if (modifiers & Qt::ControlModifier) result |= Aspect_VKeyFlags_CTRL;
    if (modifiers & Qt::AltModifier) result |= Aspect_VKeyFlags_ALT;
    return result;
}

/// The buttons that keep an orbit going: the right button alone, or the middle one with Shift.
bool orbitButtons(Qt::MouseButtons held, Qt::KeyboardModifiers modifiers)
{
    return held == Qt::RightButton || (held == Qt::MiddleButton && (modifiers & Qt::ShiftModifier));
}

}  // namespace

Graphic3d_Vec2i Viewport::devicePoint(const QPointF& position) const
{
    const double ratio = devicePixelRatioF();
    return Graphic3d_Vec2i(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio));
}

bool Viewport::isViewCubeAt(const QPointF& position) const
{
    if (view_->Window().IsNull() || viewCube_.IsNull()) return false;
    const Graphic3d_Vec2i point = devicePoint(position);
    const Handle(StdSelect_ViewerSelector3d)& selector = context_->MainSelector();
    try {
        selector->Pick(point.x(), point.y(), view_);
    } catch (const Standard_Failure& failure) {
        qCWarning(detail::viewportLog) << "view cube pick failed:" << failure.GetMessageString();
        return false;
    }
    if (selector->NbPicked() < 1) return false;
    const Handle(SelectMgr_EntityOwner)& owner = selector->Picked(1);
    return !owner.IsNull() && owner->Selectable() == viewCube_;
}

void Viewport::setMultisampling(int samples)
{
    if (view_->RenderingParams().NbMsaaSamples == samples) return;
    view_->ChangeRenderingParams().NbMsaaSamples = samples;
    redrawAll_ = true;
    askFrame();
}

void Viewport::startInputTimer()
{
    if (!stats_.inputTimer.isValid()) stats_.inputTimer.start();
}

void Viewport::mousePressEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    const Qt::MouseButton pressed = event->button();
    const Qt::MouseButtons held = event->buttons();
    if (pressed == Qt::RightButton && held == Qt::RightButton && !orbit_.active && isViewCubeAt(position)) {
        cubeRightPress_ = true;
        return;
    }
    cubeRightPress_ = false;
    const bool toolPress = tool_ != nullptr && pressed == Qt::LeftButton && !orbit_.active;
    cubeLeftPress_ = toolPress && isViewCubeAt(position);
    if (toolPress && !cubeLeftPress_ && tool_->mousePress(position, event->modifiers())) return;

    setMultisampling(0);
    if (held & (Qt::RightButton | Qt::MiddleButton)) {
        SetAllowHighlight(false);
        ResetPreviousMoveTo();
        context_->ClearDetected(Standard_False);
    }
    if (orbit_.active) return;
    if (orbitButtons(held, event->modifiers())) {
        beginOrbit(event);
        return;
    }
    if (UpdateMouseButtons(devicePoint(position), kernelButtons(held), kernelFlags(event->modifiers()),
                           false)) {
        askFrame();
    }
}

void Viewport::mouseMoveEvent(QMouseEvent* event)
{
    if (orbit_.active) {
        orbitMove(event);
        return;
    }
    const Qt::MouseButtons held = event->buttons();
    if (tool_ != nullptr && !(held & (Qt::RightButton | Qt::MiddleButton))) {
        tool_->mouseMove(event->position(), event->modifiers());
        return;
    }
    if (UpdateMousePosition(devicePoint(event->position()), kernelButtons(held),
                            kernelFlags(event->modifiers()), false)) {
        startInputTimer();
        askFrame();
    }
}

void Viewport::mouseReleaseEvent(QMouseEvent* event)
{
    const QPointF position = event->position();
    const Qt::MouseButtons held = event->buttons();
    if (cubeRightPress_ && event->button() == Qt::RightButton) {
        cubeRightPress_ = false;
        emit viewCubeMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (held == Qt::NoButton) {
        setMultisampling(multisamples_);
        SetAllowHighlight(tool_ == nullptr);
    }
    if (orbit_.active) {
        if (!orbitButtons(held, event->modifiers())) endOrbit();
        return;
    }
    if (event->button() == Qt::LeftButton) {
        if (tool_ != nullptr && !cubeLeftPress_) tool_->mouseRelease(position, event->modifiers());
        cubeLeftPress_ = false;
    }
    if (UpdateMouseButtons(devicePoint(position), kernelButtons(held), kernelFlags(event->modifiers()),
                           false)) {
        askFrame();
    }
}

void Viewport::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (tool_ != nullptr && event->button() == Qt::LeftButton) {
        tool_->mouseDoubleClick(event->position(), event->modifiers());
        return;
    }
    QOpenGLWidget::mouseDoubleClickEvent(event);
}

void Viewport::wheelEvent(QWheelEvent* event)
{
    // A 3D mouse also sends wheel events on some systems; while it moves the camera they are not
    // zooms.
    if ((clock_ ? clock_() : QDateTime::currentMSecsSinceEpoch()) - lastSpaceMotionMs_ < 300) {
        event->accept();
        return;
    }
    const double degrees = event->angleDelta().y() / 8.0;
    if (UpdateZoom(Aspect_ScrollDelta(devicePoint(event->position()), degrees))) {
        startInputTimer();
        askFrame();
    }
}

void Viewport::keyPressEvent(QKeyEvent* event)
{
    if (tool_ != nullptr && tool_->keyPress(event)) return;
    QOpenGLWidget::keyPressEvent(event);
}

void Viewport::refreshHover()
{
    ResetPreviousMoveTo();
    const QPoint cursor = mapFromGlobal(QCursor::pos());
    if (tool_ != nullptr || orbit_.active || !rect().contains(cursor) || !underMouse()) {
        if (context_->HasDetected()) {
            context_->ClearDetected(Standard_False);
        }
    } else {
        const Graphic3d_Vec2i point = devicePoint(QPointF(cursor));
        context_->MoveTo(point.x(), point.y(), view_, Standard_False);
    }
    requestRedraw();
}

void Viewport::leaveEvent(QEvent* event)
{
    QOpenGLWidget::leaveEvent(event);
    if (tool_ != nullptr) tool_->leave();
    if (context_->HasDetected()) {
        context_->ClearDetected(Standard_False);
        askFrame();
    }
}

}  // namespace cad::rendering
