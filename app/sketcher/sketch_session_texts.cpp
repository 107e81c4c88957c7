// What the sketch session tells the user while a step runs: the prompt of each tool and step,
// the value fields it offers, the live values and status line of the entity in progress, and
// the preview with the snap marker.
#include <cmath>
#include <numbers>

#include <AIS_InteractiveContext.hxx>
#include <AIS_Point.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/shown_color.h"
#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_session.h"
#include "core/base/kernel_error.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

const QString kJoin = QStringLiteral("   \u00b7   ");

QString oneDecimal(double value)
{
    return QString::fromStdString(units::formatFixed(value, 1));
}

}  // namespace

QString SketchSession::lengthText(double millimeters) const
{
    return QString::fromStdString(units::formatLength(millimeters, unit_, true, -1));
}

QString SketchSession::prompt() const
{
    const std::size_t points = stepPoints_.size();
    switch (tool_) {
        case Tool::Select:
            return tr(
                "Click a curve to see its dimensions \u00b7 drag points \u00b7 double-click a dimension to "
                "edit \u00b7 Esc to finish");
        case Tool::Line:
            return points == 0 ? tr("Line \u00b7 click to start") : QString();
        case Tool::Rectangle:
            return tr("Rectangle \u00b7 click the first corner");
        case Tool::Circle:
            return tr("Circle \u00b7 click the center");
        case Tool::Point:
            return tr("Point \u00b7 click to place");
        case Tool::Arc:
            return points == 0   ? tr("Arc \u00b7 click the start")
                   : points == 1 ? tr("Arc \u00b7 click the end")
                                 : tr("Arc \u00b7 click a point on the arc");
        case Tool::CenterArc:
            return points == 0   ? tr("Center arc \u00b7 click the center")
                   : points == 1 ? tr("Center arc \u00b7 click the start (sets the radius)")
                                 : tr("Center arc \u00b7 move around to the end and click");
        case Tool::Polygon:
            return tr("Polygon \u00b7 click the center");
        case Tool::Spline:
            return points == 0
                       ? tr("Spline \u00b7 click points")
                       : tr("Spline \u00b7 click points \u00b7 Enter to finish \u00b7 click the first "
                            "point to close");
        case Tool::Slot:
            return points == 0   ? tr("Slot \u00b7 click the first center")
                   : points == 1 ? tr("Slot \u00b7 click the second center")
                                 : tr("Slot \u00b7 set the width");
        case Tool::Dimension:
            if (picks_.empty()) {
                return tr("Dimension \u00b7 click a line, circle, arc or point");
            }
            return picks_.front().kind == PickKind::Line
                       ? tr("Dimension \u00b7 click another line or a point, or empty space for the length")
                       : tr("Dimension \u00b7 click another point or a line");
        case Tool::Constraint:
            return constraintPrompt();
        case Tool::Fillet:
            return tr("Fillet \u00b7 click a corner where two lines meet");
        case Tool::Chamfer:
            return tr("Chamfer \u00b7 click a corner where two lines meet");
        case Tool::Trim:
            return tr("Trim \u00b7 click the piece of a curve to cut away");
        case Tool::Extend:
            return tr("Extend \u00b7 click near the end of a line or arc");
        case Tool::Offset:
            return offsetPicks_.empty()
                       ? tr("Offset \u00b7 click a curve (Shift: just that one, not its chain)")
                       : tr("Offset \u00b7 click where the copy goes, or type the distance (negative: the "
                            "other "
                            "side) \u00b7 Ctrl+click: add or remove curves \u00b7 Esc: pick again");
        case Tool::Mirror:
            if (mirrorLinePhase_) {
                return tr("Mirror \u00b7 click the mirror line or an axis");
            }
            return mirrorPicks_.empty()
                       ? tr("Mirror \u00b7 click what to mirror")
                       : tr("Mirror \u00b7 %n picked; click more, or Enter for the mirror line", nullptr,
                            static_cast<int>(mirrorPicks_.size()));
        case Tool::Text:
            return tr("Text \u00b7 click where it goes (double-click text to edit it)");
        case Tool::CenterRectangle:
            return tr("Center rectangle \u00b7 click the center");
    }
    return {};
}

QString SketchSession::constraintPrompt() const
{
    using sketch::ConstraintKind;
    const bool picked = !picks_.empty();
    switch (constraintKind_) {
        case ConstraintKind::Fix:
            return tr("Fix \u00b7 click a point or a curve to lock it in place");
        case ConstraintKind::Coincident:
            return picked ? tr("Coincident \u00b7 click a point or a curve")
                          : tr("Coincident \u00b7 click a point");
        case ConstraintKind::Horizontal:
            return tr("Horizontal \u00b7 click a line, or two points");
        case ConstraintKind::Vertical:
            return tr("Vertical \u00b7 click a line, or two points");
        case ConstraintKind::Parallel:
            return picked ? tr("Parallel \u00b7 click the other line") : tr("Parallel \u00b7 click a line");
        case ConstraintKind::Perpendicular:
            return picked ? tr("Perpendicular \u00b7 click the other line")
                          : tr("Perpendicular \u00b7 click a line");
        case ConstraintKind::Collinear:
            return picked ? tr("Collinear \u00b7 click the other line") : tr("Collinear \u00b7 click a line");
        case ConstraintKind::Equal:
            return picked ? tr("Equal \u00b7 click another of the same kind")
                          : tr("Equal \u00b7 click a line, circle or arc");
        case ConstraintKind::Concentric:
            return picked ? tr("Concentric \u00b7 click another circle or arc")
                          : tr("Concentric \u00b7 click a circle or arc");
        case ConstraintKind::Midpoint:
            return picked ? tr("Midpoint \u00b7 click the other one")
                          : tr("Midpoint \u00b7 click a point or a line");
        case ConstraintKind::Tangent:
            return picked ? tr("Tangent \u00b7 click a circle or arc (or a line)")
                          : tr("Tangent \u00b7 click a line, circle or arc");
        case ConstraintKind::Symmetric:
            return picks_.size() >= 2 ? tr("Symmetric \u00b7 click the line to mirror about")
                                      : tr("Symmetric \u00b7 click two points");
        default:
            return {};
    }
}

std::vector<DimensionFields::Field> SketchSession::liveFields() const
{
    const std::size_t points = stepPoints_.size();
    const auto field = [](const char* key, const QString& label, LengthEdit::Kind kind) {
        return DimensionFields::Field{key, label, kind, std::nullopt};
    };
    switch (tool_) {
        case Tool::Line:
            return {field("length", tr("Length"), LengthEdit::Length),
                    field("angle", tr("Angle"), LengthEdit::Angle)};
        case Tool::Rectangle:
        case Tool::CenterRectangle:
            return {field("width", tr("Width"), LengthEdit::Length),
                    field("height", tr("Height"), LengthEdit::Length)};
        case Tool::Circle:
            return {field("diameter", tr("Diameter"), LengthEdit::Length)};
        case Tool::CenterArc:
            if (points == 1) return {field("radius", tr("Radius"), LengthEdit::Length)};
            if (points == 2) return {field("sweep", tr("Sweep"), LengthEdit::Angle)};
            return {};
        case Tool::Polygon: {
            DimensionFields::Field sides = field("sides", tr("Sides"), LengthEdit::Count);
            // The step takes whole sides from 3 to 1000: anything else shows as an error.
            sides.countRange = std::make_pair(kMinPolygonSides, kMaxPolygonSides);
            return {sides, field("across_flats", tr("Across flats"), LengthEdit::Length),
                    field("angle", tr("Angle"), LengthEdit::Angle)};
        }
        case Tool::Slot:
            if (points == 1) {
                return {field("length", tr("Length"), LengthEdit::Length),
                        field("angle", tr("Angle"), LengthEdit::Angle)};
            }
            if (points == 2) return {field("width", tr("Width"), LengthEdit::Length)};
            return {};
        case Tool::Offset:
            if (!offsetPicks_.empty()) return {field("distance", tr("Distance"), LengthEdit::Length)};
            return {};
        default:
            return {};
    }
}

void SketchSession::updateStepPreview(const std::optional<SnapResult>& snap)
{
    if (!isActive() || activeSketch() == nullptr) {
        return;
    }
    if (tool_ == Tool::Offset && !offsetPicks_.empty()) {
        // The offset preview follows the cursor and the typed distance.
        editToolInput(cursor_, false);
        return;
    }
    std::optional<sketch::Geometry> geometry;
    if (!stepPoints_.empty()) {
        if (snap) {
            geometry = stepGeometry(gp_Pnt2d(snap->x, snap->y));
        } else if (!typedValues_.empty()) {
            geometry = stepGeometry(gp_Pnt2d(stepPoints_.back().X() + 1.0, stepPoints_.back().Y() + 1.0));
        }
    }
    std::vector<sketch::Entity> preview;
    std::map<std::string, double> values;
    QString text;
    if (geometry) {
        if (sketch::checkEntity(*geometry).ok()) {
            sketch::Entity entity;
            entity.name = "preview";
            entity.geometry = *geometry;
            entity.construction = constructionMode_;
            preview.push_back(std::move(entity));
        }
        if (const auto* line = std::get_if<sketch::Line>(&*geometry)) {
            const double length = line->start.Distance(line->end);
            if (tool_ == Tool::CenterArc) {
                values["radius"] = length;
                text = tr("Center arc   R %1").arg(lengthText(length));
            } else {
                const double angle = sketch::toDegrees(
                    std::atan2(line->end.Y() - line->start.Y(), line->end.X() - line->start.X()));
                values["length"] = length;
                values["angle"] = angle;
                const QString kind = tool_ == Tool::Slot  ? tr("Slot")
                                     : tool_ == Tool::Arc ? tr("Arc")
                                                          : tr("Line");
                text = tr("%1   %2  \u00b7  %3\u00b0").arg(kind, lengthText(length), oneDecimal(angle));
            }
        } else if (const auto* rectangle = std::get_if<sketch::Rectangle>(&*geometry)) {
            values["width"] = rectangle->width;
            values["height"] = rectangle->height;
            text = tr("Rectangle   %1 \u00d7 %2")
                       .arg(lengthText(rectangle->width), lengthText(rectangle->height));
        } else if (const auto* circle = std::get_if<sketch::Circle>(&*geometry)) {
            values["diameter"] = 2.0 * circle->radius;
            text = tr("Circle   \u00d8 %1").arg(lengthText(2.0 * circle->radius));
        } else if (const auto* arc = std::get_if<sketch::Arc>(&*geometry)) {
            values["sweep"] = arc->sweepAngle;
            text =
                tr("Arc   R %1  \u00b7  %2\u00b0").arg(lengthText(arc->radius), oneDecimal(arc->sweepAngle));
        } else if (const auto* polygon = std::get_if<sketch::Polygon>(&*geometry)) {
            const double across = 2.0 * polygon->radius * std::cos(std::numbers::pi / polygon->sides);
            values["sides"] = polygon->sides;
            values["across_flats"] = across;
            values["angle"] = polygon->rotation;
            text =
                tr("Polygon   %1 sides  \u00b7  %2 across flats").arg(polygon->sides).arg(lengthText(across));
        } else if (const auto* spline = std::get_if<sketch::Spline>(&*geometry)) {
            text = tr("Spline   %1 points").arg(spline->points.size());
        } else if (const auto* slot = std::get_if<sketch::Slot>(&*geometry)) {
            values["width"] = slot->width;
            text = tr("Slot   %1 long  \u00b7  %2 wide")
                       .arg(lengthText(slot->start.Distance(slot->end)), lengthText(slot->width));
        }
        if (typedValues_.empty() && !liveFields().empty() && !stepPoints_.empty()) {
            text += kJoin + tr("type a value");
        }
        if (tool_ == Tool::Arc || tool_ == Tool::Spline ||
            (tool_ == Tool::CenterArc && stepPoints_.size() == 2)) {
            text = prompt() + kJoin + text;
        }
    } else {
        text = prompt();
    }
    if (constructionMode_ && tool_ != Tool::Select) {
        text = tr("CONSTRUCTION   ") + text;
    }
    if (snap && tool_ != Tool::Select) {
        const QString coordinates = tr("(%1, %2)").arg(lengthText(snap->x), lengthText(snap->y));
        text = text.isEmpty() ? coordinates : text + kJoin + coordinates;
        if (snap->snapped) {
            text += kJoin + tr("snap");
        }
    }
    showPreview(preview, tool_ == Tool::Select ? std::nullopt : snap);
    if (!values.empty()) {
        emit liveValues(values);
    }
    emit statusChanged(text);
}

void SketchSession::showPreview(const std::vector<sketch::Entity>& entities,
                                const std::optional<SnapResult>& snap)
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr || previewShape_.IsNull()) {
        return;
    }
    const gp_Ax3& plane = sketch->frame();
    TopoDS_Compound compound;
    TopoDS_Builder builder;
    builder.MakeCompound(compound);
    if (!entities.empty()) {
        geometry::withKernelGuard(
            [&] {
                for (const TopoDS_Shape& part : {sketch::curvesCompound(plane, entities, true),
                                                 sketch::pointsCompound(plane, entities, true)}) {
                    if (!part.IsNull()) {
                        builder.Add(compound, part);
                    }
                }
                return true;
            },
            [](const std::string&) { return false; });
    }
    const Quantity_Color color =
        constructionMode_ ? rendering::shownColor(224, 150, 60) : rendering::shownColor(5, 170, 61);
    const Aspect_TypeOfLine line = constructionMode_ ? Aspect_TOL_DASH : Aspect_TOL_SOLID;
    previewShape_->SetShape(compound);
    previewShape_->SetColor(color);
    previewShape_->Attributes()->SetWireAspect(new Prs3d_LineAspect(color, line, 2.0));
    previewShape_->Attributes()->SetLineAspect(new Prs3d_LineAspect(color, line, 2.0));
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    context->Redisplay(previewShape_, Standard_False);
    if (snap) {
        snapMarker_->SetComponent(
            new Geom_CartesianPoint(sketch::toWorld(plane, gp_Pnt2d(snap->x, snap->y))));
        snapMarker_->Attributes()->SetPointAspect(new Prs3d_PointAspect(
            snap->snapped ? Aspect_TOM_O_POINT : Aspect_TOM_PLUS, rendering::shownColor(5, 170, 61), 2.0));
        if (context->IsDisplayed(snapMarker_)) {
            context->Redisplay(snapMarker_, Standard_False);
        } else {
            context->Display(snapMarker_, 0, -1, Standard_False);
        }
    } else if (context->IsDisplayed(snapMarker_)) {
        context->Erase(snapMarker_, Standard_False);
    }
    viewport_.requestRedraw();
}

}  // namespace cad::ui
