// The drag handle: where it is drawn, how it looks, and the value a drag gives.
#include "app/chrome/drag_handle.h"

#include <array>
#include <cmath>
#include <optional>

#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>

#include <gp_Ax3.hxx>

#include "app/rendering/viewport.h"

namespace cad::ui {
namespace {

constexpr int kSize = 52;
constexpr double kCentre = 26.0;
constexpr double kAhead = 18.0;  // the widget's centre lies this far ahead of the handle point, px
constexpr double kTiny = 1e-9;
constexpr double kStepPixels = 4.0;  // a step changes the value by about this many pixels
const QColor kIdleFill(0xEC, 0xF1, 0xF6);
const QColor kHotFill(0x6F, 0xDC, 0x8C);
const QColor kOutline(0x0C, 0x10, 0x14);

double length(const QPointF& p)
{
    return std::hypot(p.x(), p.y());
}

double dot(const QPointF& a, const QPointF& b)
{
    return a.x() * b.x() + a.y() * b.y();
}

/// `value` divided by `step`, rounded to a whole number of steps (halves away from zero).
double snapped(double value, double step)
{
    return std::round(value / step) * step;
}

/// The first of 1, 2, 5 and 10 times the power of ten below `w` that is not smaller than `w`; a
/// step a rounding error above a candidate still takes that candidate.
double niceStep(double w)
{
    const double a = std::pow(10.0, std::floor(std::log10(std::max(1e-6, w))));
    for (const double factor : {1.0, 2.0, 5.0}) {
        if (factor * a >= w * (1.0 - 1e-9)) {
            return factor * a;
        }
    }
    return 10.0 * a;
}

}  // namespace

DragHandle::DragHandle(rendering::Viewport* view) : QWidget(view), view_(view)
{
    setObjectName(QStringLiteral("dragHandle"));
    setFixedSize(kSize, kSize);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setCursor(Qt::SizeAllCursor);
    setToolTip(tr("Drag to change"));
    hide();
    connect(view_, &QOpenGLWidget::frameSwapped, this, [this] {
        if (isVisible()) {
            reposition();
        }
    });
}

void DragHandle::showLinear(const gp_Pnt& origin, const gp_Vec& direction, double value, double scale)
{
    if (dragging_) {
        return;
    }
    mode_ = Mode::Linear;
    scale_ = scale > kTiny ? scale : 1.0;
    origin_ = origin;
    direction_ = direction;
    value_ = value;
    reposition();
    update();
    show();
    raise();
}

void DragHandle::showAngular(const gp_Ax1& axis, const gp_Pnt& point, double value)
{
    if (dragging_) {
        return;
    }
    mode_ = Mode::Angular;
    scale_ = 1.0;
    axis_ = axis;
    origin_ = point;
    value_ = value;
    reposition();
    update();
    show();
    raise();
}

void DragHandle::dismiss()
{
    mode_ = Mode::None;
    dragging_ = false;
    hide();
}

QPointF DragHandle::handlePointInView() const
{
    return view_->projectToWidget(handlePoint());
}

gp_Pnt DragHandle::handlePoint() const
{
    if (mode_ == Mode::Angular) {
        return origin_.Rotated(axis_, value_ * M_PI / 180.0);
    }
    return origin_.Translated(direction_ * (scale_ * value_));
}

gp_Vec DragHandle::arrowDirection() const
{
    if (mode_ == Mode::Angular) {
        const gp_Vec axis(axis_.Direction());
        const gp_Vec tangent = axis.Crossed(gp_Vec(axis_.Location(), handlePoint()));
        if (tangent.Magnitude() <= kTiny) {
            return axis;
        }
        return tangent.Normalized();
    }
    return value_ < 0.0 ? direction_.Reversed() : direction_;
}

DragHandle::ScreenDirection DragHandle::screenDirection(const gp_Pnt& point, const gp_Vec& direction) const
{
    const QPointF s0 = view_->projectToWidget(point);
    const QPointF s1 = view_->projectToWidget(point.Translated(direction));
    const double e = length(s1 - s0);
    const gp_Vec viewDirection(view_->view()->Camera()->Direction());
    gp_Vec across = viewDirection.Crossed(direction);
    if (across.Magnitude() <= kTiny) {
        across = viewDirection.Crossed(gp_Vec(0.0, 0.0, 1.0));
        if (across.Magnitude() <= kTiny) {
            across = gp_Vec(1.0, 0.0, 0.0);
        }
    }
    across.Normalize();
    const double f = length(view_->projectToWidget(point.Translated(across)) - s0);
    if (f > kTiny && e < 0.25 * f) {
        // Along the line of sight: the arrow stands upright and drags vertically.
        return {QPointF(0.0, direction.Dot(viewDirection) < 0.0 ? -1.0 : 1.0), f};
    }
    if (e <= kTiny) {
        return {QPointF(1.0, 0.0), e};
    }
    return {(s1 - s0) / e, e};
}

void DragHandle::reposition()
{
    if (mode_ == Mode::None) {
        return;
    }
    const gp_Pnt point = handlePoint();
    const QPointF s = view_->projectToWidget(point);
    const QPointF u = screenDirection(point, arrowDirection()).direction;
    const QPointF corner = s + kAhead * u - QPointF(kCentre, kCentre);
    const QPoint topLeft(static_cast<int>(corner.x()), static_cast<int>(corner.y()));
    // Painting only on a change: the handle's own repaint presents a frame of the view again.
    if (topLeft != pos() || u != arrow_) {
        arrow_ = u;
        move(topLeft);
        update();
    }
}

void DragHandle::paintEvent(QPaintEvent*)
{
    if (mode_ == Mode::None) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    const QColor fill = hovered_ || dragging_ ? kHotFill : kIdleFill;
    const QPointF c(kCentre, kCentre);
    const QPointF u = arrow_;
    const QPointF tail = c - kAhead * u;

    painter.setPen(QPen(kOutline, 5.5, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tail, c + 3.0 * u);
    painter.setPen(QPen(fill, 3.0, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(tail, c + 3.0 * u);

    painter.setPen(QPen(kOutline, 1.5));
    painter.setBrush(fill);
    painter.drawEllipse(tail, 3.5, 3.5);

    const QPointF side(-u.y(), u.x());
    const QPolygonF head{c + kAhead * u, c + 2.0 * u + 8.0 * side, c + 2.0 * u - 8.0 * side};
    painter.drawPolygon(head);
}

void DragHandle::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || mode_ == Mode::None) {
        event->ignore();
        return;
    }
    valueAtPress_ = value_;
    dragging_ = true;
    pressPoint_ = mapToParent(event->position());
    update();
    event->accept();
}

void DragHandle::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging_) {
        event->ignore();
        return;
    }
    const QPointF pointer = mapToParent(event->position());
    const bool fine = event->modifiers().testFlag(Qt::ShiftModifier);
    const double next = mode_ == Mode::Angular ? angularValueAt(pointer, fine) : linearValueAt(pointer, fine);
    if (next != value_) {
        value_ = next;
        reposition();
        emit valueDragged(value_);
    }
}

void DragHandle::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !dragging_) {
        event->ignore();
        return;
    }
    dragging_ = false;
    update();
    emit dragFinished(value_);
}

void DragHandle::enterEvent(QEnterEvent*)
{
    hovered_ = true;
    update();
}

void DragHandle::leaveEvent(QEvent*)
{
    hovered_ = false;
    update();
}

double DragHandle::linearValueAt(const QPointF& pointer, bool fine) const
{
    const gp_Pnt start = origin_.Translated(direction_ * (scale_ * valueAtPress_));
    const ScreenDirection screen = screenDirection(start, direction_);
    const double h = screen.pixelsPerUnit;
    if (h < 1e-6) {
        return value_;
    }
    const double delta = dot(pointer - pressPoint_, screen.direction) / h / scale_;
    double step = niceStep(kStepPixels / (scale_ * h));
    if (fine) {
        step /= 10.0;
    }
    return valueAtPress_ + snapped(delta, step);
}

double DragHandle::angularValueAt(const QPointF& pointer, bool fine) const
{
    const gp_Ax3 plane(axis_.Location(), axis_.Direction());
    const std::optional<gp_Pnt> current = view_->pointOnPlane(pointer, plane);
    const std::optional<gp_Pnt> pressed = view_->pointOnPlane(pressPoint_, plane);
    if (!current || !pressed) {
        return value_;
    }
    const gp_Vec rp(axis_.Location(), *pressed);
    const gp_Vec rc(axis_.Location(), *current);
    if (rp.Magnitude() < kTiny || rc.Magnitude() < kTiny) {
        return value_;
    }
    const double angle = std::atan2(rp.Crossed(rc).Dot(gp_Vec(axis_.Direction())), rp.Dot(rc)) * 180.0 / M_PI;
    return valueAtPress_ + snapped(angle, fine ? 0.1 : 1.0);
}

}  // namespace cad::ui
