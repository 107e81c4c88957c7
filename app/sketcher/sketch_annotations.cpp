// The sketch annotations overlay: following the view, the badges of geometric constraints
// (side by side where they meet), coincidence markers (curve ends joined only while one of them is
// hovered or selected), pattern badges, the dimensions and the dimension being placed, and the hit
// tests over what the last paint drew.
#include "app/sketcher/sketch_annotations.h"

#include <algorithm>
#include <cmath>
#include <map>

#include <QEvent>

#include <Graphic3d_Camera.hxx>
#include <QPainter>
#include <QPainterPath>
#include <V3d_View.hxx>

#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_annotation_paint.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/named_points.h"

namespace cad::ui {
namespace {

using sketch::ConstraintKind;

const QColor kSelected(0x05, 0xaa, 0x3d);
const QColor kHovered(0x6f, 0xdc, 0x8c);
const QColor kBadgeBorder(0x42, 0x4f, 0x5e);
const QColor kBadgeSymbol(0xc9, 0xd1, 0xd9);
const QColor kMarker(0x96, 0xa0, 0xac);
const QColor kDimension(0xd0, 0xd7, 0xde);
const QColor kBadgeFill(0x1e, 0x24, 0x2c, 230);

/// Where the badges of one paint stand: how many already sit in each 12 px cell.
using Cells = std::map<std::pair<int, int>, int>;

/// Whether a reference names the start or end of a line or arc, or an end of an open spline.
bool isCurveEnd(const sketch::Reference& reference, const std::vector<sketch::Entity>& entities)
{
    for (const sketch::Entity& entity : entities) {
        if (entity.name != reference.entity) {
            continue;
        }
        if (std::holds_alternative<sketch::Line>(entity.geometry) ||
            std::holds_alternative<sketch::Arc>(entity.geometry)) {
            return reference.part == "start" || reference.part == "end";
        }
        if (const auto* spline = std::get_if<sketch::Spline>(&entity.geometry)) {
            return !spline->closed && !spline->points.empty() &&
                   (reference.part == "point0" ||
                    reference.part == "point" + std::to_string(spline->points.size() - 1));
        }
        return false;
    }
    return false;
}

}  // namespace

SketchAnnotations::SketchAnnotations(const Document& document, rendering::Viewport& view)
    : QWidget(&view), document_(document), view_(view)
{
    setObjectName(QStringLiteral("sketchAnnotations"));
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setAttribute(Qt::WA_NoSystemBackground, true);
    setAttribute(Qt::WA_TranslucentBackground, true);
    setGeometry(view.rect());
    view.installEventFilter(this);
    // Every composition of the window reports a swapped frame, this overlay's own paints too:
    // only a frame drawn from another camera is painted over again. Changes of the sketch reach
    // the overlay through the session (`update`).
    connect(&view, &QOpenGLWidget::frameSwapped, this, [this] {
        if (sketchName_.empty()) {
            return;
        }
        const std::array<double, 12> camera = cameraState();
        if (camera != paintedCamera_) {
            paintedCamera_ = camera;
            update();
        }
    });
    hide();
}

std::array<double, 12> SketchAnnotations::cameraState() const
{
    const Handle(V3d_View)& kernelView = view_.view();
    if (kernelView.IsNull()) {
        return {};
    }
    const Handle(Graphic3d_Camera)& camera = kernelView->Camera();
    const gp_Pnt eye = camera->Eye();
    const gp_Pnt center = camera->Center();
    const gp_Dir up = camera->Up();
    return {eye.X(),    eye.Y(),         eye.Z(),          center.X(),
            center.Y(), center.Z(),      up.X(),           up.Y(),
            up.Z(),     camera->Scale(), camera->Aspect(), static_cast<double>(width()) * 1e6 + height()};
}

void SketchAnnotations::setSketch(const std::string& name)
{
    sketchName_ = name;
    items_.clear();
    setVisible(!name.empty());
    update();
}

void SketchAnnotations::setUnit(units::Length unit)
{
    unit_ = unit;
    update();
}

void SketchAnnotations::setHighlights(const std::string& hovered, const std::string& selected)
{
    if (hovered == hoveredItem_ && selected == selectedItem_) {
        return;
    }
    hoveredItem_ = hovered;
    selectedItem_ = selected;
    update();
}

void SketchAnnotations::setHighlightedEntities(const std::string& hovered, const std::string& selected)
{
    if (hovered == hoveredEntity_ && selected == selectedEntity_) {
        return;
    }
    hoveredEntity_ = hovered;
    selectedEntity_ = selected;
    update();
}

void SketchAnnotations::setDraggedLabel(const std::string& constraint, const std::optional<gp_Pnt2d>& offset)
{
    draggedLabelOffset_ = offset;
    draggedLabelName_ = offset ? constraint : std::string();
    update();
}

void SketchAnnotations::setDimensionPreview(const std::optional<sketch::Constraint>& preview)
{
    preview_ = preview;
    update();
}

std::optional<std::string> SketchAnnotations::constraintAt(const QPointF& point, bool anyItem) const
{
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (!anyItem && item->isCoincidence) {
            continue;
        }
        if (item->rect.adjusted(-3.0, -3.0, 3.0, 3.0).contains(point)) {
            return item->name;
        }
    }
    return std::nullopt;
}

std::optional<std::string> SketchAnnotations::dimensionLabelAt(const QPointF& point) const
{
    for (auto item = items_.rbegin(); item != items_.rend(); ++item) {
        if (item->isDimension && item->rect.adjusted(-3.0, -3.0, 3.0, 3.0).contains(point)) {
            return item->name;
        }
    }
    return std::nullopt;
}

QRectF SketchAnnotations::dimensionLabelRect(const std::string& constraint) const
{
    for (const HitItem& item : items_) {
        if (item.isDimension && item.name == constraint) {
            return item.rect;
        }
    }
    return {};
}

QString SketchAnnotations::constraintGlyph(sketch::ConstraintKind kind)
{
    switch (kind) {
        case ConstraintKind::Horizontal:
            return QStringLiteral("H");
        case ConstraintKind::Vertical:
            return QStringLiteral("V");
        case ConstraintKind::Parallel:
            return QStringLiteral("\u2225");
        case ConstraintKind::Perpendicular:
            return QStringLiteral("\u22a5");
        case ConstraintKind::Collinear:
            return QStringLiteral("\u2261");
        case ConstraintKind::Equal:
            return QStringLiteral("=");
        case ConstraintKind::Concentric:
            return QStringLiteral("\u25ce");
        case ConstraintKind::Midpoint:
            return QStringLiteral("M");
        case ConstraintKind::Tangent:
            return QStringLiteral("T");
        case ConstraintKind::Symmetric:
            return QStringLiteral("\u21cb");
        case ConstraintKind::EqualDistance:
            return QStringLiteral("=");
        default:
            return {};
    }
}

bool SketchAnnotations::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &view_ && event->type() == QEvent::Resize) {
        setGeometry(view_.rect());
    }
    return QWidget::eventFilter(watched, event);
}

void SketchAnnotations::paintEvent(QPaintEvent*)
{
    items_.clear();
    paintItems();
    emit itemsPlaced();
}

void SketchAnnotations::paintItems()
{
    if (sketchName_.empty()) {
        return;
    }
    const auto* sketch = dynamic_cast<const SketchObject*>(document_.findByName(sketchName_));
    if (sketch == nullptr || (sketch->constraints().empty() && sketch->patterns().empty() && !preview_)) {
        return;
    }
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QFont font = this->font();
    font.setPointSizeF(9.0);
    painter.setFont(font);
    QFont symbolFont = font;
    symbolFont.setPointSizeF(8.0);
    symbolFont.setWeight(QFont::Bold);

    const std::vector<sketch::Entity>& entities = sketch->entities();
    double xmin = 0.0, ymin = 0.0, xmax = 0.0, ymax = 0.0;
    bool any = false;
    for (const sketch::Entity& entity : entities) {
        for (const gp_Pnt2d& p : sketch::keyPoints(entity.geometry)) {
            xmin = any ? std::min(xmin, p.X()) : p.X();
            xmax = any ? std::max(xmax, p.X()) : p.X();
            ymin = any ? std::min(ymin, p.Y()) : p.Y();
            ymax = any ? std::max(ymax, p.Y()) : p.Y();
            any = true;
        }
    }
    const SketchScreen screen(view_, sketch->frame());
    AnnotationCanvas canvas{painter,  screen,
                            entities, gp_Pnt2d((xmin + xmax) / 2.0, (ymin + ymax) / 2.0),
                            unit_,    QFontMetricsF(font)};

    const auto colorOf = [this](const std::string& name, const QColor& otherwise) {
        return name == selectedItem_ ? kSelected : name == hoveredItem_ ? kHovered : otherwise;
    };
    Cells cells;
    const auto badge = [&](const std::string& name, const QPointF& at, ConstraintKind kind) {
        const std::pair<int, int> cell{static_cast<int>(at.x() / 12.0), static_cast<int>(at.y() / 12.0)};
        const int n = cells[cell]++;
        const QPointF c(at.x() + 16.0 * n, at.y());
        const QRectF rect(c.x() - 8.0, c.y() - 8.0, 16.0, 16.0);
        painter.setPen(QPen(colorOf(name, kBadgeBorder), 1.0));
        painter.setBrush(kBadgeFill);
        painter.drawRoundedRect(rect, 4.0, 4.0);
        const QColor symbol = colorOf(name, kBadgeSymbol);
        if (kind == ConstraintKind::Fix) {
            painter.setPen(QPen(symbol, 1.0));
            painter.setBrush(Qt::NoBrush);
            painter.drawArc(QRectF(c.x() - 3.0, c.y() - 6.0, 6.0, 7.0), 0, 180 * 16);
            painter.setPen(Qt::NoPen);
            painter.setBrush(symbol);
            painter.drawRect(QRectF(c.x() - 4.0, c.y() - 1.0, 8.0, 6.0));
        } else {
            painter.setFont(symbolFont);
            painter.setPen(QPen(symbol, 1.0));
            painter.drawText(rect, Qt::AlignCenter, constraintGlyph(kind));
            painter.setFont(font);
        }
        painter.setBrush(Qt::NoBrush);
        items_.push_back({name, rect, false, false, {}});
    };
    const auto anchorOf = [&](const sketch::Reference& reference) -> std::optional<QPointF> {
        if (const auto point = sketch::pointAt(reference, entities)) {
            return screen.project(*point) + QPointF(12.0, -12.0);
        }
        if (const auto line = sketch::lineAt(reference, entities)) {
            const QPointF a = screen.project(line->first);
            const QPointF b = screen.project(line->second);
            const QPointF d = b - a;
            const double l = std::hypot(d.x(), d.y());
            const QPointF u = l > 1e-9 ? d / l : QPointF(1.0, 0.0);
            return (a + b) / 2.0 + QPointF(u.y(), -u.x()) * 14.0;
        }
        if (const auto circle = sketch::circleAt(reference, entities)) {
            const double r = circle->radius * 0.7071;
            return screen.project(gp_Pnt2d(circle->center.X() + r, circle->center.Y() + r)) +
                   QPointF(10.0, -10.0);
        }
        for (const sketch::Entity& entity : entities) {
            if (entity.name == reference.entity) {
                const std::vector<sketch::NamedPoint> points = sketch::namedPoints(entity);
                if (!points.empty()) {
                    return screen.project(points.front().position) + QPointF(12.0, -12.0);
                }
                break;
            }
        }
        return std::nullopt;
    };

    for (const sketch::Constraint& constraint : sketch->constraints()) {
        const std::vector<sketch::Reference>& refs = constraint.refs;
        if (sketch::constraintHasValue(constraint.kind)) {
            const std::optional<gp_Pnt2d> offset =
                constraint.id == draggedLabelName_ ? draggedLabelOffset_ : constraint.label;
            if (const std::optional<DrawnLabel> drawn =
                    paintDimension(canvas, constraint, offset, colorOf(constraint.id, kDimension))) {
                items_.push_back({constraint.id, drawn->rect, true, false, drawn->text});
            }
            continue;
        }
        switch (constraint.kind) {
            case ConstraintKind::Coincident: {
                if (refs.size() < 2) {
                    break;
                }
                const bool ends = isCurveEnd(refs[0], entities) && isCurveEnd(refs[1], entities);
                const auto involved = [&](const std::string& entity) {
                    return !entity.empty() && (refs[0].entity == entity || refs[1].entity == entity);
                };
                if (ends && !involved(hoveredEntity_) && !involved(selectedEntity_) &&
                    constraint.id != hoveredItem_ && constraint.id != selectedItem_) {
                    break;
                }
                std::optional<gp_Pnt2d> at = sketch::pointAt(refs[0], entities);
                if (!at) {
                    at = sketch::pointAt(refs[1], entities);
                }
                if (!at) {
                    break;
                }
                const QPointF c = screen.project(*at);
                const QRectF rect(c.x() - 3.0, c.y() - 3.0, 6.0, 6.0);
                painter.fillRect(rect, colorOf(constraint.id, kMarker));
                items_.push_back({constraint.id, rect, false, true, {}});
                break;
            }
            case ConstraintKind::Horizontal:
            case ConstraintKind::Vertical:
                if (refs.size() == 2) {
                    const auto a = sketch::pointAt(refs[0], entities);
                    const auto b = sketch::pointAt(refs[1], entities);
                    if (a && b) {
                        badge(constraint.id,
                              (screen.project(*a) + screen.project(*b)) / 2.0 + QPointF(0.0, -12.0),
                              constraint.kind);
                    }
                } else if (!refs.empty()) {
                    if (const auto at = anchorOf(refs[0])) {
                        badge(constraint.id, *at, constraint.kind);
                    }
                }
                break;
            case ConstraintKind::Parallel:
            case ConstraintKind::Perpendicular:
            case ConstraintKind::Collinear:
            case ConstraintKind::Equal:
            case ConstraintKind::Concentric:
            case ConstraintKind::Tangent:
                for (const sketch::Reference& reference : refs) {
                    if (const auto at = anchorOf(reference)) {
                        badge(constraint.id, *at, constraint.kind);
                    }
                }
                break;
            case ConstraintKind::Symmetric:
                for (std::size_t i = 0; i < refs.size() && i < 2; ++i) {
                    if (const auto at = anchorOf(refs[i])) {
                        badge(constraint.id, *at, constraint.kind);
                    }
                }
                break;
            case ConstraintKind::Fix:
            case ConstraintKind::Midpoint:
            case ConstraintKind::EqualDistance:
                if (!refs.empty()) {
                    if (const auto at = anchorOf(refs[0])) {
                        badge(constraint.id, *at, constraint.kind);
                    }
                }
                break;
            default:
                break;
        }
    }

    for (const sketch::Pattern& pattern : sketch->patterns()) {
        std::optional<gp_Pnt2d> corner;
        for (const std::string& copy : pattern.copies) {
            const sketch::Entity* entity = sketch->findEntity(copy);
            if (entity == nullptr) {
                continue;
            }
            for (const gp_Pnt2d& p : sketch::keyPoints(entity->geometry)) {
                corner = corner ? gp_Pnt2d(std::max(corner->X(), p.X()), std::max(corner->Y(), p.Y())) : p;
            }
        }
        if (!corner) {
            continue;
        }
        const QPointF c = screen.project(*corner) + QPointF(14.0, -14.0);
        const QRectF rect(c.x() - 9.0, c.y() - 9.0, 18.0, 18.0);
        painter.setPen(QPen(colorOf(pattern.id, kBadgeBorder), 1.0));
        painter.setBrush(kBadgeFill);
        painter.drawRoundedRect(rect, 4.0, 4.0);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colorOf(pattern.id, kBadgeSymbol));
        for (int row = -1; row <= 1; ++row) {
            for (int column = -1; column <= 1; ++column) {
                painter.drawEllipse(c + QPointF(4.5 * column, 4.5 * row), 1.3, 1.3);
            }
        }
        painter.setBrush(Qt::NoBrush);
        items_.push_back({pattern.id, rect, false, false, {}});
    }

    if (preview_ && sketch::constraintHasValue(preview_->kind)) {
        paintDimension(canvas, *preview_, preview_->label, kHovered);
    }
}

}  // namespace cad::ui
