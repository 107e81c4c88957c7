// The dimensions of the sketch annotations: aligned lengths and distances pushed away from the
// sketch's centre, horizontal and vertical distances, distances from a point or line to a line,
// radii and diameters, and angles between two lines; each with arrow heads and its value label.
#include <algorithm>
#include <cmath>
#include <numbers>

#include <QLineF>
#include <QPainterPath>
#include <QPolygonF>

#include "app/sketcher/sketch_annotation_paint.h"
#include "core/document/sketch_object.h"
#include "core/sketch/named_points.h"

namespace cad::ui {
namespace {

using sketch::ConstraintKind;

constexpr double kArrowLength = 8.0;
constexpr double kArrowHalfWidth = 3.0;

double length(const QPointF& v)
{
    return std::hypot(v.x(), v.y());
}

QPointF unit(const QPointF& v, const QPointF& fallback = QPointF(1.0, 0.0))
{
    const double l = length(v);
    return l < 1e-9 ? fallback : v / l;
}

gp_XY unit(const gp_XY& v)
{
    return v / std::max(v.Modulus(), 1e-9);
}

bool isAxisReference(const sketch::Reference& reference)
{
    return reference.part.empty() && (reference.entity == "XAxis" || reference.entity == "YAxis");
}

void arrow(QPainter& painter, const QPointF& tip, const QPointF& direction, const QColor& color)
{
    const QPointF d = unit(direction);
    const QPointF side(-d.y(), d.x());
    const QPointF base = tip - d * kArrowLength;
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    painter.drawPolygon(QPolygonF({tip, base + side * kArrowHalfWidth, base - side * kArrowHalfWidth}));
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.0));
}

/// An extension line from `from` towards `to`: 3 px off the point, 4 px past the dimension line.
void extension(QPainter& painter, const QPointF& from, const QPointF& to)
{
    const QPointF d = unit(to - from);
    painter.drawLine(from + d * 3.0, to + d * 4.0);
}

DrawnLabel label(AnnotationCanvas& canvas, const QPointF& at, const QString& text, const QColor& color)
{
    const double width = canvas.metrics.horizontalAdvance(text) + 10.0;
    const double height = canvas.metrics.height() + 4.0;
    const QRectF box(at.x() - width / 2.0, at.y() - height / 2.0, width, height);
    QPainter& painter = canvas.painter;
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x16, 0x1b, 0x22, 215));
    painter.drawRoundedRect(box, 4.0, 4.0);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(color, 1.0));
    painter.drawText(box, Qt::AlignCenter, text);
    return {box, text};
}

gp_Pnt2d nearestOnSegment(const gp_Pnt2d& p, const std::pair<gp_Pnt2d, gp_Pnt2d>& segment)
{
    const gp_XY a = segment.first.XY();
    const gp_XY d = segment.second.XY() - a;
    const double t = std::clamp((p.XY() - a).Dot(d) / std::max(d.SquareModulus(), 1e-12), 0.0, 1.0);
    return gp_Pnt2d(a + d * t);
}

std::optional<DrawnLabel> aligned(AnnotationCanvas& canvas, const gp_Pnt2d& p1, const gp_Pnt2d& p2,
                                  const gp_Pnt2d& anchor, const std::optional<gp_Pnt2d>& offset,
                                  double defaultOffset, const QString& text, const QColor& color)
{
    const gp_XY d = unit(p2.XY() - p1.XY());
    gp_XY n(-d.Y(), d.X());
    if ((anchor.XY() - canvas.centre.XY()).Dot(n) < 0.0) {
        n = -n;
    }
    const gp_XY l = offset ? anchor.XY() + offset->XY() : anchor.XY() + n * defaultOffset;
    const double w = (l - p1.XY()).Dot(n);
    const gp_Pnt2d d1(p1.XY() + n * w);
    const gp_Pnt2d d2(p2.XY() + n * w);
    const double t = (l - p1.XY()).Dot(d);
    const SketchScreen& s = canvas.screen;
    const QPointF sp1 = s.project(p1);
    const QPointF sp2 = s.project(p2);
    const QPointF sd1 = s.project(d1);
    const QPointF sd2 = s.project(d2);
    const QPointF sl = s.project(gp_Pnt2d(l));
    QPainter& painter = canvas.painter;
    extension(painter, sp1, sd1);
    extension(painter, sp2, sd2);
    painter.drawLine(sd1, sd2);
    if (t < 0.0) {
        painter.drawLine(sd1, sl);
    } else if (t > p1.Distance(p2)) {
        painter.drawLine(sd2, sl);
    }
    arrow(painter, sd1, sd1 - sd2, color);
    arrow(painter, sd2, sd2 - sd1, color);
    return label(canvas, sl, text, color);
}

std::optional<DrawnLabel> axisDistance(AnnotationCanvas& canvas, bool horizontal, const gp_Pnt2d& a,
                                       const gp_Pnt2d& b, const gp_Pnt2d& anchor,
                                       const std::optional<gp_Pnt2d>& offset, double defaultOffset,
                                       const QString& text, const QColor& color)
{
    gp_XY m = anchor.XY();
    if (offset) {
        m += offset->XY();
    } else if (horizontal) {
        m.SetY(std::max(a.Y(), b.Y()) + defaultOffset);
    } else {
        m.SetX(std::max(a.X(), b.X()) + defaultOffset);
    }
    const gp_Pnt2d ea = horizontal ? gp_Pnt2d(a.X(), m.Y()) : gp_Pnt2d(m.X(), a.Y());
    const gp_Pnt2d eb = horizontal ? gp_Pnt2d(b.X(), m.Y()) : gp_Pnt2d(m.X(), b.Y());
    const SketchScreen& s = canvas.screen;
    const QPointF sea = s.project(ea);
    const QPointF seb = s.project(eb);
    QPainter& painter = canvas.painter;
    painter.drawLine(s.project(a), sea);
    painter.drawLine(s.project(b), seb);
    painter.drawLine(sea, seb);
    arrow(painter, sea, sea - seb, color);
    arrow(painter, seb, seb - sea, color);
    return label(canvas, s.project(gp_Pnt2d(m)), text, color);
}

std::optional<DrawnLabel> lineDistance(AnnotationCanvas& canvas, const sketch::Constraint& constraint,
                                       const gp_Pnt2d& anchor, const std::optional<gp_Pnt2d>& offset,
                                       const QString& text, const QColor& color)
{
    const std::vector<sketch::Reference>& refs = constraint.refs;
    const std::vector<sketch::Entity>& entities = canvas.entities;
    const std::optional<gp_Pnt2d> firstPoint = sketch::pointAt(refs[0], entities);
    const std::optional<gp_Pnt2d> secondPoint = sketch::pointAt(refs[1], entities);
    const sketch::Reference& lineRef = firstPoint ? refs[1] : refs[0];
    const sketch::Reference& otherRef = firstPoint ? refs[0] : refs[1];
    const auto line = sketch::lineAt(lineRef, entities);
    if (!line) {
        return std::nullopt;
    }
    std::optional<std::pair<gp_Pnt2d, gp_Pnt2d>> otherLine;
    gp_Pnt2d p;
    if (firstPoint) {
        p = *firstPoint;
    } else if (secondPoint) {
        p = *secondPoint;
    } else {
        otherLine = sketch::lineAt(otherRef, entities);
        if (!otherLine) {
            return std::nullopt;
        }
        p = gp_Pnt2d((otherLine->first.XY() + otherLine->second.XY()) / 2.0);
    }
    const gp_XY a = line->first.XY();
    const gp_XY ab = line->second.XY() - a;
    const gp_Pnt2d f(a + ab * ((p.XY() - a).Dot(ab) / std::max(ab.SquareModulus(), 1e-12)));
    const gp_XY d = ab / std::sqrt(std::max(ab.SquareModulus(), 1e-12));
    const gp_XY q = offset ? anchor.XY() + offset->XY() : (p.XY() + f.XY()) / 2.0;
    const double r = (q - f.XY()).Dot(d);
    const gp_Pnt2d f2(f.XY() + d * r);
    const gp_Pnt2d p2(p.XY() + d * r);
    const SketchScreen& s = canvas.screen;
    const QPointF sf = s.project(f2);
    const QPointF sp = s.project(p2);
    const QPointF sq = s.project(gp_Pnt2d(q));
    QPainter& painter = canvas.painter;
    painter.drawLine(sf, sp);
    arrow(painter, sf, sf - sp, color);
    arrow(painter, sp, sp - sf, color);
    const auto extend = [&](const gp_Pnt2d& from, const QPointF& to) {
        const QPointF start = s.project(from);
        if (length(to - start) > 3.0) {
            extension(painter, start, to);
        }
    };
    if (!otherLine) {
        extend(p, sp);
    } else if (!isAxisReference(otherRef)) {
        extend(nearestOnSegment(p2, *otherLine), sp);
    }
    if (!isAxisReference(lineRef)) {
        extend(nearestOnSegment(f2, *line), sf);
    }
    const QPointF along = sf - sp;
    const double span = QPointF::dotProduct(along, along);
    const double at = span > 0.0 ? QPointF::dotProduct(sq - sp, along) / span : 0.0;
    if (at < 0.0) {
        painter.drawLine(sp, sq);
    } else if (at > 1.0) {
        painter.drawLine(sf, sq);
    }
    return label(canvas, sq, text, color);
}

std::optional<DrawnLabel> circular(AnnotationCanvas& canvas, const sketch::Constraint& constraint,
                                   const std::optional<gp_Pnt2d>& offset, const QString& text,
                                   const QColor& color)
{
    const auto circle = sketch::circleAt(constraint.refs[0], canvas.entities);
    if (!circle) {
        return std::nullopt;
    }
    gp_XY u(std::numbers::sqrt2 / 2.0, std::numbers::sqrt2 / 2.0);
    const sketch::Entity* entity = nullptr;
    for (const sketch::Entity& candidate : canvas.entities) {
        if (candidate.name == constraint.refs[0].entity) {
            entity = &candidate;
            break;
        }
    }
    if (entity != nullptr) {
        if (const auto* arc = std::get_if<sketch::Arc>(&entity->geometry)) {
            const double middle = (arc->startAngle + arc->sweepAngle / 2.0) * std::numbers::pi / 180.0;
            u = gp_XY(std::cos(middle), std::sin(middle));
        }
    }
    if (offset && offset->XY().Modulus() > 1e-9) {
        u = offset->XY() / offset->XY().Modulus();
    }
    const gp_Pnt2d c = circle->center;
    const SketchScreen& s = canvas.screen;
    const QPointF sc = s.project(c);
    const QPointF sk = s.project(gp_Pnt2d(c.XY() + u * circle->radius));
    const QPointF at = offset ? s.project(gp_Pnt2d(c.XY() + offset->XY())) : sk + unit(sk - sc) * 26.0;
    const QPointF far = length(at - sc) > length(sk - sc) ? at : sk;
    QPainter& painter = canvas.painter;
    if (constraint.kind == ConstraintKind::Radius) {
        painter.drawLine(sc, far);
        arrow(painter, sk, sk - sc, color);
    } else {
        const QPointF opposite = sc * 2.0 - sk;
        painter.drawLine(opposite, far);
        arrow(painter, sk, sk - sc, color);
        arrow(painter, opposite, opposite - sc, color);
    }
    return label(canvas, at, text, color);
}

std::optional<DrawnLabel> angle(AnnotationCanvas& canvas, const sketch::Constraint& constraint,
                                const gp_Pnt2d& anchor, const std::optional<gp_Pnt2d>& offset,
                                const QString& text, const QColor& color)
{
    const SketchScreen& s = canvas.screen;
    const QPointF v = s.project(anchor);
    struct Arm {
        QPointF direction;
        QPointF ends[2];
        bool axis = false;
    };
    Arm arms[2];
    for (int i = 0; i < 2; ++i) {
        const auto line = sketch::lineAt(constraint.refs[static_cast<std::size_t>(i)], canvas.entities);
        if (!line) {
            return std::nullopt;
        }
        Arm& arm = arms[i];
        arm.ends[0] = s.project(line->first);
        arm.ends[1] = s.project(line->second);
        arm.axis = isAxisReference(constraint.refs[static_cast<std::size_t>(i)]);
        arm.direction = unit(arm.ends[1] - arm.ends[0]);
        if (!arm.axis && length(arm.ends[0] - v) > length(arm.ends[1] - v)) {
            arm.direction = -arm.direction;
        }
    }
    double r = 34.0;
    std::optional<QPointF> labelPoint;
    if (offset) {
        const QPointF lp = s.project(gp_Pnt2d(anchor.XY() + offset->XY()));
        labelPoint = lp;
        r = std::max(12.0, length(lp - v));
        const QPointF toward = unit(lp - v);
        double best = -std::numeric_limits<double>::infinity();
        QPointF chosen[2] = {arms[0].direction, arms[1].direction};
        for (const auto& [s1, s2] : {std::pair{1.0, 1.0}, {1.0, -1.0}, {-1.0, 1.0}, {-1.0, -1.0}}) {
            const double score =
                QPointF::dotProduct(unit(arms[0].direction * s1 + arms[1].direction * s2), toward);
            if (score > best) {
                best = score;
                chosen[0] = arms[0].direction * s1;
                chosen[1] = arms[1].direction * s2;
            }
        }
        arms[0].direction = chosen[0];
        arms[1].direction = chosen[1];
    }
    const double a1 = std::atan2(-arms[0].direction.y(), arms[0].direction.x()) * 180.0 / std::numbers::pi;
    const double a2 = std::atan2(-arms[1].direction.y(), arms[1].direction.x()) * 180.0 / std::numbers::pi;
    const double sweep = std::fmod(a2 - a1 + 540.0, 360.0) - 180.0;
    QPainter& painter = canvas.painter;
    for (const Arm& arm : arms) {
        if (arm.axis) {
            continue;
        }
        const double e0 = QPointF::dotProduct(arm.ends[0] - v, arm.direction);
        const double e1 = QPointF::dotProduct(arm.ends[1] - v, arm.direction);
        const double far = std::max(e0, e1);
        const double near = std::min(e0, e1);
        if (r > far + 2.0) {
            painter.drawLine(v + arm.direction * std::max(0.0, far + 3.0), v + arm.direction * (r + 4.0));
        } else if (r < near - 2.0) {
            painter.drawLine(v + arm.direction * (r - 4.0), v + arm.direction * (near - 3.0));
        }
    }
    painter.drawArc(QRectF(v.x() - r, v.y() - r, 2.0 * r, 2.0 * r), static_cast<int>(a1 * 16.0),
                    static_cast<int>(sweep * 16.0));
    if (!labelPoint) {
        const double m = (a1 + sweep / 2.0) * std::numbers::pi / 180.0;
        labelPoint = v + QPointF(std::cos(m), -std::sin(m)) * (r + 14.0);
    }
    return label(canvas, *labelPoint, text, color);
}

}  // namespace

QString dimensionText(const sketch::Constraint& constraint, units::Length unit)
{
    const QString prefix = constraint.expression ? QStringLiteral("fx: ") : QString();
    const QString lengthText = QString::fromStdString(units::formatLength(constraint.value, unit, true, -1));
    switch (constraint.kind) {
        case ConstraintKind::Angle: {
            const double value = constraint.value;
            const bool whole = std::abs(value - std::round(value)) < 1e-9;
            return prefix + QString::number(value, 'f', whole ? 0 : 2) + QStringLiteral("\u00b0");
        }
        case ConstraintKind::Radius:
            return prefix + QStringLiteral("R ") + lengthText;
        case ConstraintKind::Diameter:
            return prefix + QStringLiteral("\u2300 ") + lengthText;
        default:
            return prefix + lengthText;
    }
}

std::optional<DrawnLabel> paintDimension(AnnotationCanvas& canvas, const sketch::Constraint& constraint,
                                         const std::optional<gp_Pnt2d>& offset, const QColor& color)
{
    const std::optional<gp_Pnt2d> anchor = sketch::dimensionAnchors(constraint, canvas.entities);
    if (!anchor) {
        return std::nullopt;
    }
    const double pixel = QLineF(canvas.screen.project(*anchor),
                                canvas.screen.project(gp_Pnt2d(anchor->X() + 1.0, anchor->Y())))
                             .length();
    const double defaultOffset = 24.0 / std::max(1e-6, pixel);
    const QString text = dimensionText(constraint, canvas.unit);
    canvas.painter.setPen(QPen(color, 1.0));
    canvas.painter.setBrush(Qt::NoBrush);
    const std::vector<sketch::Reference>& refs = constraint.refs;
    const std::vector<sketch::Entity>& entities = canvas.entities;
    switch (constraint.kind) {
        case ConstraintKind::Length: {
            const auto line = sketch::lineAt(refs[0], entities);
            if (!line) {
                return std::nullopt;
            }
            return aligned(canvas, line->first, line->second, *anchor, offset, defaultOffset, text, color);
        }
        case ConstraintKind::Distance:
        case ConstraintKind::HorizontalDistance:
        case ConstraintKind::VerticalDistance: {
            if (refs.size() < 2) {
                return std::nullopt;
            }
            const auto a = sketch::pointAt(refs[0], entities);
            const auto b = sketch::pointAt(refs[1], entities);
            if (!a || !b) {
                return lineDistance(canvas, constraint, *anchor, offset, text, color);
            }
            if (constraint.kind == ConstraintKind::Distance) {
                return aligned(canvas, *a, *b, *anchor, offset, defaultOffset, text, color);
            }
            return axisDistance(canvas, constraint.kind == ConstraintKind::HorizontalDistance, *a, *b,
                                *anchor, offset, defaultOffset, text, color);
        }
        case ConstraintKind::Radius:
        case ConstraintKind::Diameter:
            return circular(canvas, constraint, offset, text, color);
        case ConstraintKind::Angle:
            if (refs.size() < 2) {
                return std::nullopt;
            }
            return angle(canvas, constraint, *anchor, offset, text, color);
        default:
            return std::nullopt;
    }
}

}  // namespace cad::ui
