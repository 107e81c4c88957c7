// The sketch session's pointer and keys: what lies under the cursor (snapping to points, curves
// and the grid; the entity nearest the cursor), the drawing clicks, the hover of the Select tool,
// the keys that start typing a value, and leaving the view.
#include <cmath>

#include <algorithm>
#include <limits>

#include <QKeyEvent>
#include <QLineF>

#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_screen.h"
#include "app/sketcher/sketch_session.h"
#include "core/document/sketch_object.h"
#include "core/sketch/discretize.h"
#include "core/sketch/group_entities.h"
#include "core/sketch/named_points.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

/// A point or curve this near the cursor catches it (pixels).
constexpr double kSnapPixels = 10.0;
/// An entity this near the cursor is under it (pixels).
constexpr double kEntityPixels = 8.0;
constexpr double kSameInputPoint = 1e-9;

double segmentDistance(const QPointF& p, const QPointF& a, const QPointF& b)
{
    const QPointF ab = b - a;
    const double length2 = QPointF::dotProduct(ab, ab);
    if (length2 <= 0.0) {
        return QLineF(p, a).length();
    }
    const double t = std::clamp(QPointF::dotProduct(p - a, ab) / length2, 0.0, 1.0);
    return QLineF(p, a + t * ab).length();
}

/// Rounds halves away from zero.
double roundToStep(double value, double step)
{
    return std::round(value / step) * step;
}

/// The entity's sketch-space bounding box as the screen box of its projected corners, grown by
/// `margin` pixels: a curve on the plane inside the box projects inside the corners' hull.
bool nearScreenBox(const SketchScreen& screen, const sketch::Geometry& geometry, const QPointF& cursor,
                   double margin)
{
    double xmin = 0.0;
    double ymin = 0.0;
    double xmax = 0.0;
    double ymax = 0.0;
    const auto box = [&](double x0, double y0, double x1, double y1) {
        xmin = x0;
        ymin = y0;
        xmax = x1;
        ymax = y1;
    };
    if (const auto* line = std::get_if<sketch::Line>(&geometry)) {
        box(std::min(line->start.X(), line->end.X()), std::min(line->start.Y(), line->end.Y()),
            std::max(line->start.X(), line->end.X()), std::max(line->start.Y(), line->end.Y()));
    } else if (const auto* circle = std::get_if<sketch::Circle>(&geometry)) {
        const double r = std::abs(circle->radius);
        box(circle->center.X() - r, circle->center.Y() - r, circle->center.X() + r, circle->center.Y() + r);
    } else if (const auto* arc = std::get_if<sketch::Arc>(&geometry)) {
        const double r = std::abs(arc->radius);
        box(arc->center.X() - r, arc->center.Y() - r, arc->center.X() + r, arc->center.Y() + r);
    } else {
        return true;
    }
    if (!std::isfinite(xmin) || !std::isfinite(ymin) || !std::isfinite(xmax) || !std::isfinite(ymax)) {
        return true;
    }
    double left = 0.0;
    double top = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    const gp_Pnt2d corners[4] = {{xmin, ymin}, {xmax, ymin}, {xmax, ymax}, {xmin, ymax}};
    for (int i = 0; i < 4; ++i) {
        const QPointF p = screen.project(corners[i]);
        if (!std::isfinite(p.x()) || !std::isfinite(p.y())) {
            return true;
        }
        left = i == 0 ? p.x() : std::min(left, p.x());
        right = i == 0 ? p.x() : std::max(right, p.x());
        top = i == 0 ? p.y() : std::min(top, p.y());
        bottom = i == 0 ? p.y() : std::max(bottom, p.y());
    }
    return cursor.x() >= left - margin && cursor.x() <= right + margin && cursor.y() >= top - margin &&
           cursor.y() <= bottom + margin;
}

}  // namespace

std::optional<gp_Pnt2d> SketchSession::pointOnSketch(const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return std::nullopt;
    }
    const std::optional<gp_Pnt> hit = viewport_.pointOnPlane(position, sketch->frame());
    if (!hit) {
        return std::nullopt;
    }
    return sketch::toSketch(sketch->frame(), *hit);
}

double SketchSession::pixelSize(const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return 1.0;
    }
    const std::optional<gp_Pnt> a = viewport_.pointOnPlane(position, sketch->frame());
    const std::optional<gp_Pnt> b = viewport_.pointOnPlane(position + QPointF(1.0, 0.0), sketch->frame());
    if (!a || !b) {
        return 1.0;
    }
    return std::max(a->Distance(*b), 1e-6);
}

std::optional<SnapResult> SketchSession::snapAt(const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    const std::optional<gp_Pnt2d> c = pointOnSketch(position);
    if (sketch == nullptr || !c) {
        return std::nullopt;
    }
    const SketchScreen screen(viewport_, sketch->frame());
    double best = kSnapPixels;
    std::optional<SnapResult> found;
    const auto consider = [&](const gp_Pnt2d& point, const std::optional<sketch::Reference>& reference) {
        const double distance = QLineF(position, screen.project(point)).length();
        if (distance <= best) {
            best = distance;
            found = SnapResult{point.X(), point.Y(), true, reference};
        }
    };
    consider(gp_Pnt2d(0.0, 0.0), sketch::Reference{"Origin", {}});
    for (const sketch::Entity& entity : sketch->entities()) {
        // Only an entity whose box comes near the cursor can offer a point near it.
        if (!nearScreenBox(screen, entity.geometry, position, kSnapPixels)) {
            continue;
        }
        for (const sketch::NamedPoint& point : sketch::namedPoints(entity)) {
            consider(point.position, point.reference);
        }
    }
    if (tool_ == Tool::Spline && !stepPoints_.empty()) {
        consider(stepPoints_.front(), std::nullopt);
    }
    if (found) {
        return found;
    }
    if (tool_ != Tool::Select && tool_ != Tool::Text) {
        for (const sketch::Entity& entity : sketch->entities()) {
            std::optional<gp_Pnt2d> candidate;
            if (const auto* line = std::get_if<sketch::Line>(&entity.geometry)) {
                const gp_XY ab = line->end.XY() - line->start.XY();
                const double length2 = ab.SquareModulus();
                if (length2 < 1e-18) {
                    continue;
                }
                const double t = std::clamp((c->XY() - line->start.XY()).Dot(ab) / length2, 0.0, 1.0);
                candidate = gp_Pnt2d(line->start.XY() + t * ab);
            } else if (const auto* circle = std::get_if<sketch::Circle>(&entity.geometry)) {
                const gp_XY d = c->XY() - circle->center.XY();
                if (d.Modulus() < 1e-12) {
                    continue;
                }
                candidate = gp_Pnt2d(circle->center.XY() + circle->radius * d / d.Modulus());
            } else if (const auto* arc = std::get_if<sketch::Arc>(&entity.geometry)) {
                const gp_XY d = c->XY() - arc->center.XY();
                if (d.Modulus() < 1e-12) {
                    continue;
                }
                const double a = sketch::toDegrees(std::atan2(d.Y(), d.X()));
                const double s0 =
                    arc->sweepAngle >= 0.0 ? arc->startAngle : arc->startAngle + arc->sweepAngle;
                const double rel = std::fmod(std::fmod(a - s0, 360.0) + 360.0, 360.0);
                if (rel > std::abs(arc->sweepAngle)) {
                    continue;
                }
                candidate = gp_Pnt2d(arc->center.XY() + arc->radius * d / d.Modulus());
            } else {
                continue;
            }
            const double distance = QLineF(position, screen.project(*candidate)).length();
            if (distance <= best) {
                best = distance;
                found = SnapResult{candidate->X(), candidate->Y(), true, sketch::Reference{entity.name, {}}};
            }
        }
        if (found) {
            return found;
        }
    }
    const double g = units::gridFactor(unit_);
    return SnapResult{roundToStep(c->X(), g), roundToStep(c->Y(), g), false, std::nullopt};
}

std::optional<std::string> SketchSession::entityAt(const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return std::nullopt;
    }
    const SketchScreen screen(viewport_, sketch->frame());
    const double tolerance = pixelSize(position);
    double best = kEntityPixels;
    std::optional<std::string> found;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (!nearScreenBox(screen, entity.geometry, position, kEntityPixels)) {
            continue;
        }
        double nearest = std::numeric_limits<double>::infinity();
        for (const sketch::Polyline& polyline : sketch::discretize(entity.geometry, tolerance * 0.5)) {
            if (polyline.size() == 1) {
                nearest = std::min(nearest, QLineF(position, screen.project(polyline.front())).length());
                continue;
            }
            QPointF previous = screen.project(polyline.front());
            for (std::size_t i = 1; i < polyline.size(); ++i) {
                const QPointF next = screen.project(polyline[i]);
                nearest = std::min(nearest, segmentDistance(position, previous, next));
                previous = next;
            }
        }
        if (nearest <= best) {
            best = nearest;
            found = entity.name;
        }
    }
    return found;
}

std::optional<Pick> SketchSession::pickAt(const QPointF& position) const
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return std::nullopt;
    }
    const SketchScreen screen(viewport_, sketch->frame());
    double best = kSnapPixels;
    std::optional<Pick> found;
    const auto considerPoint = [&](const gp_Pnt2d& point, const sketch::Reference& reference) {
        const double distance = QLineF(position, screen.project(point)).length();
        if (distance <= best) {
            best = distance;
            found = Pick{reference, PickKind::Point};
        }
    };
    considerPoint(gp_Pnt2d(0.0, 0.0), sketch::Reference{"Origin", {}});
    for (const sketch::Entity& entity : sketch->entities()) {
        if (!nearScreenBox(screen, entity.geometry, position, kSnapPixels)) {
            continue;
        }
        for (const sketch::NamedPoint& point : sketch::namedPoints(entity)) {
            considerPoint(point.position, point.reference);
        }
    }
    if (found) {
        return found;
    }
    best = kEntityPixels;
    const double deflection = pixelSize(position) * 0.5;
    const auto nearest = [&](const std::vector<gp_Pnt2d>& points) {
        double least = std::numeric_limits<double>::infinity();
        QPointF previous = screen.project(points.front());
        for (std::size_t i = 1; i < points.size(); ++i) {
            const QPointF next = screen.project(points[i]);
            least = std::min(least, segmentDistance(position, previous, next));
            previous = next;
        }
        return least;
    };
    std::optional<sketch::Reference> curve;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (!nearScreenBox(screen, entity.geometry, position, kEntityPixels)) {
            continue;
        }
        for (const sketch::PickSegment& piece : sketch::entitySegments(entity, deflection)) {
            if (piece.points.size() < 2) {
                continue;
            }
            const double distance = nearest(piece.points);
            if (distance <= best) {
                best = distance;
                curve = piece.reference;
            }
        }
    }
    if (curve) {
        const std::vector<sketch::Entity>& entities = sketch->entities();
        const PickKind kind = sketch::lineAt(*curve, entities)     ? PickKind::Line
                              : sketch::circleAt(*curve, entities) ? PickKind::Circle
                                                                   : PickKind::Other;
        return Pick{*curve, kind};
    }
    if (tool_ == Tool::Dimension || tool_ == Tool::Constraint) {
        const double a = axisLength_;
        const std::pair<const char*, std::pair<gp_Pnt2d, gp_Pnt2d>> axes[] = {
            {"XAxis", {gp_Pnt2d(-a, 0.0), gp_Pnt2d(a, 0.0)}},
            {"YAxis", {gp_Pnt2d(0.0, -a), gp_Pnt2d(0.0, a)}}};
        for (const auto& [name, ends] : axes) {
            const double distance =
                segmentDistance(position, screen.project(ends.first), screen.project(ends.second));
            if (distance <= best) {
                best = distance;
                found = Pick{sketch::Reference{name, {}}, PickKind::Line};
            }
        }
    }
    return found;
}

void SketchSession::setHoverText(const QString& text)
{
    if (text != hoverText_) {
        hoverText_ = text;
        emit hoverTextChanged(text);
    }
}

bool SketchSession::mousePress(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    if (!isActive()) {
        return true;
    }
    if (tool_ == Tool::Select) {
        selectClick(position, modifiers);
    } else if (tool_ == Tool::Dimension) {
        cursor_ = position;
        if (pendingDimension_) {
            placeDimension(position);
        } else {
            dimensionPick(pickAt(position));
        }
    } else if (tool_ == Tool::Constraint) {
        constraintPick(pickAt(position));
    } else if (tool_ == Tool::Fillet || tool_ == Tool::Chamfer) {
        cursor_ = position;
        roundCornerAt(position);
    } else if (tool_ == Tool::Trim || tool_ == Tool::Extend || tool_ == Tool::Offset ||
               tool_ == Tool::Mirror) {
        cursor_ = position;
        shiftAtPress_ = modifiers.testFlag(Qt::ShiftModifier);
        ctrlAtPress_ = modifiers.testFlag(Qt::ControlModifier);
        editToolInput(position, true);
    } else if (isDrawingTool(tool_)) {
        drawingClick(position);
    } else if (tool_ == Tool::Text) {
        if (const std::optional<SnapResult> snap = snapAt(position)) {
            emit textPlacementRequested(gp_Pnt2d(snap->x, snap->y));
        }
    }
    return true;
}

void SketchSession::drawingClick(const QPointF& position)
{
    const std::optional<SnapResult> s = snapAt(position);
    if (!s) {
        return;
    }
    cursorSnap_ = s;
    const gp_Pnt2d q(s->x, s->y);
    if (tool_ == Tool::Point) {
        finishStep(sketch::Point{q}, s);
    } else if (tool_ == Tool::Spline) {
        if (stepPoints_.size() >= 3 && s->snapped && q.Distance(stepPoints_.front()) < kSameInputPoint) {
            finishStep(sketch::Spline{stepPoints_, true}, std::nullopt);
        } else if (stepPoints_.empty()) {
            addStepPoint(q, s->reference);
        } else if (q.Distance(stepPoints_.back()) < kSameInputPoint) {
            finishSpline();
        } else {
            addStepPoint(q, s->reference);
        }
    } else {
        const int needed = pointsBeforeBuild(tool_);
        if (static_cast<int>(stepPoints_.size()) < needed) {
            if (tool_ == Tool::Line && stepPoints_.empty()) {
                chainStart_ = q;
            }
            const gp_Pnt2d point = stepPoints_.empty() ? q : nextPoint(q);
            addStepPoint(point, point.Distance(q) <= kSameInputPoint ? s->reference : std::nullopt);
        } else if (tool_ == Tool::Line && stepPoints_.back().Distance(q) < kSameInputPoint &&
                   typedValues_.empty()) {
            clearStep();
        } else if (const std::optional<sketch::Geometry> geometry = stepGeometry(q)) {
            finishStep(*geometry, s);
        }
    }
    updateStepPreview(s);
}

void SketchSession::mouseMove(const QPointF& position, Qt::KeyboardModifiers)
{
    cursor_ = position;
    if (!isActive()) {
        return;
    }
    if (tool_ == Tool::Select) {
        if (std::holds_alternative<std::monostate>(drag_)) {
            hoverSelect(position);
        } else {
            moveDrag(position);
        }
        return;
    }
    if (tool_ == Tool::Dimension || tool_ == Tool::Constraint) {
        hoverPicks(position);
        return;
    }
    if (tool_ == Tool::Fillet || tool_ == Tool::Chamfer) {
        hoverCorner(position);
        return;
    }
    if (tool_ == Tool::Trim || tool_ == Tool::Extend || tool_ == Tool::Offset || tool_ == Tool::Mirror) {
        editToolInput(position, false);
        return;
    }
    if (!isDrawingTool(tool_) && tool_ != Tool::Text) {
        return;
    }
    cursorSnap_ = snapAt(position);
    if (tool_ == Tool::CenterArc && stepPoints_.size() == 2 && cursorSnap_) {
        const gp_Pnt2d q(cursorSnap_->x, cursorSnap_->y);
        if (q.Distance(stepPoints_[0]) > kSameInputPoint) {
            const double a =
                sketch::toDegrees(std::atan2(q.Y() - stepPoints_[0].Y(), q.X() - stepPoints_[0].X()));
            arcSweep_ += std::fmod(a - arcLastAngle_ + 540.0, 360.0) - 180.0;
            arcSweep_ = std::clamp(arcSweep_, -359.9, 359.9);
            arcLastAngle_ = a;
        }
    }
    updateStepPreview(cursorSnap_);
}

void SketchSession::leave()
{
    setHoverText({});
    cursorSnap_.reset();
    hoveredEntity_.clear();
    refresh();
    updateStepPreview(std::nullopt);
}

bool SketchSession::keyPress(QKeyEvent* event)
{
    if (tool_ == Tool::Spline && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        return finishSpline();
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (tool_ == Tool::Mirror && enter && !mirrorPicks_.empty()) {
        mirrorLinePhase_ = true;
        hoveredEntity_.clear();
        refresh();
        emit statusChanged(prompt());
        return true;
    }
    const bool typing = ((!stepPoints_.empty() && tool_ != Tool::Select) ||
                         (tool_ == Tool::Offset && !offsetPicks_.empty())) &&
                        !liveFields().empty();
    const QString text = event->text();
    if (typing && !text.isEmpty() &&
        (text.front().isDigit() || text == QLatin1String(".") || text == QLatin1String("-") ||
         text == QLatin1String("("))) {
        emit typingRequested(text);
        return true;
    }
    return false;
}

}  // namespace cad::ui
