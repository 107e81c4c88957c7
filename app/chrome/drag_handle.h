// The small arrow over the 3D view at the tip of a dimension that can be dragged: the distance
// of an extrusion, a fillet's radius, a plane's offset or angle. It follows the view after every
// frame and turns a drag into a value rounded to a step that suits the zoom.
#pragma once

#include <QPointF>
#include <QWidget>

#include <gp_Ax1.hxx>
#include <gp_Pnt.hxx>
#include <gp_Vec.hxx>

namespace cad::rendering {
class Viewport;
}

namespace cad::ui {

class DragHandle : public QWidget {
    Q_OBJECT

public:
    enum class Mode { None, Linear, Angular };

    /// A hidden handle over `view`, which is its parent.
    explicit DragHandle(rendering::Viewport* view);

    /// Drives a length: the handle sits at `origin` + `direction` × `scale` × `value`; `scale` is
    /// the model distance per unit of value (1 when not above 1e-9). Ignored while dragging.
    void showLinear(const gp_Pnt& origin, const gp_Vec& direction, double value, double scale);
    /// Drives an angle in degrees: the handle sits at `point` turned about `axis` by `value`.
    /// Ignored while dragging.
    void showAngular(const gp_Ax1& axis, const gp_Pnt& point, double value);
    /// Hides the handle and ends a drag without `dragFinished`.
    void dismiss();

    Mode mode() const { return mode_; }
    double value() const { return value_; }
    bool isDragging() const { return dragging_; }
    /// Where the handle point is drawn in the view (logical pixels).
    QPointF handlePointInView() const;

signals:
    /// During a drag, each time the value changes.
    void valueDragged(double value);
    /// The left button was released after a drag; the last value.
    void dragFinished(double value);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    /// A 3D direction as drawn at a point: a unit screen direction and pixels per unit.
    struct ScreenDirection {
        QPointF direction;
        double pixelsPerUnit = 0.0;
    };
    ScreenDirection screenDirection(const gp_Pnt& point, const gp_Vec& direction) const;
    gp_Pnt handlePoint() const;
    gp_Vec arrowDirection() const;
    void reposition();
    double linearValueAt(const QPointF& pointer, bool fine) const;
    double angularValueAt(const QPointF& pointer, bool fine) const;

    rendering::Viewport* view_ = nullptr;
    Mode mode_ = Mode::None;
    gp_Pnt origin_;
    gp_Vec direction_{1.0, 0.0, 0.0};
    gp_Ax1 axis_;
    double value_ = 0.0;
    double scale_ = 1.0;
    bool dragging_ = false;
    bool hovered_ = false;
    double valueAtPress_ = 0.0;
    QPointF pressPoint_;
    /// The arrow's screen direction at the last positioning.
    QPointF arrow_{1.0, 0.0};
};

}  // namespace cad::ui
