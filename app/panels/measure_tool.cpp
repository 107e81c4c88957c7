// The measure tool: picking under the pointer, the measurement between two picks and what the
// view shows of them.
#include "app/panels/measure_tool.h"

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <Font_FontAspect.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>

#include "app/panels/describe_pick.h"
#include "app/panels/view_detection.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

const Quantity_Color kLineColor(0.95, 0.96, 0.97, Quantity_TOC_RGB);
const Quantity_Color kCentreColor(1.0, 0.78, 0.2, Quantity_TOC_RGB);
constexpr double kShortestLine = 1e-9;  // mm: a shorter distance draws no line and no label

Handle(AIS_Shape) makeShape(const Quantity_Color& color, Aspect_TypeOfMarker marker, double markerScale)
{
    Handle(AIS_Shape) shape = new AIS_Shape(displayableShape({}));
    shape->SetColor(color);
    shape->Attributes()->SetPointAspect(new Prs3d_PointAspect(marker, color, markerScale));
    shape->Attributes()->SetVertexDrawMode(Prs3d_VDM_All);
    return shape;
}

void show(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_InteractiveObject) & shown,
          int mode, Graphic3d_ZLayerId layer)
{
    context->Display(shown, mode, -1, Standard_False);
    context->SetZLayer(shown, layer);
}

}  // namespace

const Quantity_Color& pickColor(int index)
{
    static const Quantity_Color first(0.0196, 0.6667, 0.2392, Quantity_TOC_RGB);
    static const Quantity_Color second(0.2510, 0.6118, 1.0, Quantity_TOC_RGB);
    return index == 0 ? first : second;
}

QString formatPoint(const gp_Pnt& point, units::Length unit, int decimals)
{
    const auto length = [&](double value) {
        return QString::fromStdString(units::formatLength(value, unit, true, decimals));
    };
    return QStringLiteral("%1, %2, %3").arg(length(point.X()), length(point.Y()), length(point.Z()));
}

bool isWholeBody(const Document& document, const MeasureTool::Pick& pick)
{
    const auto* body = dynamic_cast<const GeometryObject*>(document.findById(pick.objectId));
    return body != nullptr && !pick.shape.IsNull() && pick.shape.IsSame(body->shape().shape);
}

MeasureTool::MeasureTool(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
                         QObject* parent)
    : QObject(parent), document_(document), view_(view), presenter_(presenter)
{
    setObjectName(QStringLiteral("measureTool"));
}

MeasureTool::~MeasureTool()
{
    stop();
}

void MeasureTool::start()
{
    if (active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = view_.context();
    for (int slot = 0; slot < 2; ++slot) {
        markers_[slot] = makeShape(pickColor(slot), Aspect_TOM_BALL, 3.0);
        markers_[slot]->SetWidth(4.0);
        markers_[slot]->SetTransparency(0.35);
        show(context, markers_[slot], AIS_Shaded, Graphic3d_ZLayerId_Topmost);
    }
    line_ = makeShape(kLineColor, Aspect_TOM_O_POINT, 2.0);
    line_->Attributes()->SetWireAspect(new Prs3d_LineAspect(kLineColor, Aspect_TOL_DASH, 2.0));
    line_->Attributes()->SetLineAspect(new Prs3d_LineAspect(kLineColor, Aspect_TOL_DASH, 2.0));
    show(context, line_, AIS_WireFrame, Graphic3d_ZLayerId_Topmost);
    label_ = new AIS_TextLabel();
    label_->SetColor(kLineColor);
    label_->SetHeight(15.0);
    label_->SetFontAspect(Font_FA_Bold);
    label_->SetHJustification(Graphic3d_HTA_CENTER);
    label_->SetVJustification(Graphic3d_VTA_BOTTOM);
    label_->SetText(TCollection_ExtendedString());
    show(context, label_, 0, Graphic3d_ZLayerId_TopOSD);
    centres_ = makeShape(kCentreColor, Aspect_TOM_RING3, 2.5);
    show(context, centres_, AIS_WireFrame, Graphic3d_ZLayerId_Topmost);

    active_ = true;
    forget();
    labelText_.clear();
    view_.clearSelection();
    view_.setTool(this);
    view_.requestRedraw();
    emit changed();
}

void MeasureTool::stop()
{
    if (!active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = view_.context();
    for (Handle(AIS_Shape) & marker : markers_) {
        context->Remove(marker, Standard_False);
        marker.Nullify();
    }
    context->Remove(line_, Standard_False);
    context->Remove(label_, Standard_False);
    context->Remove(centres_, Standard_False);
    line_.Nullify();
    label_.Nullify();
    centres_.Nullify();
    labelText_.clear();
    context->ClearDetected(Standard_False);
    active_ = false;
    forget();
    view_.setTool(nullptr);
    view_.requestRedraw();
    emit hoverTextChanged(QString());
    emit changed();
}

bool MeasureTool::clearPicks()
{
    if (picks_.empty()) {
        return false;
    }
    forget();
    refresh();
    emit changed();
    return true;
}

void MeasureTool::setMode(Mode mode)
{
    if (mode == mode_) {
        return;
    }
    mode_ = mode;
    forget();
    refresh();
    emit changed();
}

void MeasureTool::setDecimals(int decimals)
{
    if (decimals == decimals_) {
        return;
    }
    decimals_ = decimals;
    refresh();
    emit changed();
}

void MeasureTool::forget()
{
    picks_.clear();
    measurement_.reset();
}

std::optional<MeasureTool::Pick> MeasureTool::pickAt(const QPointF& position) const
{
    const Handle(StdSelect_BRepOwner) owner = detectedElementAt(view_, position);
    if (owner.IsNull()) {
        return std::nullopt;
    }
    const ObjectId id = presenter_.objectIdOf(Handle(AIS_InteractiveObject)::DownCast(owner->Selectable()));
    if (id == 0) {
        return std::nullopt;
    }
    if (mode_ == Bodies) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id))) {
            return Pick{id, body->shape().shape, std::nullopt};
        }
    }
    return Pick{id, owner->Shape(), std::nullopt};
}

bool MeasureTool::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    std::optional<Pick> pick = pickAt(position);
    if (!pick) {
        return true;
    }
    if (isWholeBody(document_, *pick)) {
        pick->mass = document_.massProperties(
            dynamic_cast<const GeometryObject&>(*document_.findById(pick->objectId)));
    }
    if (picks_.size() >= 2) {
        picks_.clear();
    }
    picks_.push_back(std::move(*pick));
    measurement_.reset();
    if (picks_.size() == 2) {
        measurement_ = geometry::measureBetween(picks_[0].shape, picks_[1].shape);
    }
    refresh();
    emit changed();
    return true;
}

bool MeasureTool::mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    return mousePress(position, modifiers);
}

void MeasureTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    const std::optional<Pick> pick = pickAt(position);
    emit hoverTextChanged(pick ? describePick(document_, pick->objectId, pick->shape) : QString());
    view_.requestRedraw();
}

void MeasureTool::leave()
{
    view_.context()->ClearDetected(Standard_False);
    emit hoverTextChanged(QString());
    view_.requestRedraw();
}

void MeasureTool::refresh()
{
    if (!active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = view_.context();
    // A shape the kernel cannot draw shows nothing rather than ending the program.
    const auto redisplay = [&context](const Handle(AIS_Shape) & shown, const TopoDS_Shape& shape) {
        geometry::withKernelGuard(
            [&] {
                shown->SetShape(shape);
                context->Redisplay(shown, Standard_False);
            },
            [&](const std::string&) {
                shown->SetShape(displayableShape({}));
                context->Redisplay(shown, Standard_False);
            });
    };
    for (int slot = 0; slot < 2; ++slot) {
        const std::size_t index = static_cast<std::size_t>(slot);
        redisplay(markers_[slot], index < picks_.size() ? picks_[index].shape : displayableShape({}));
    }

    const bool drawn = measurement_ && measurement_->distance > kShortestLine;
    TopoDS_Shape segment = displayableShape({});
    labelText_.clear();
    if (drawn) {
        const gp_Pnt& a = measurement_->pointOnFirst;
        const gp_Pnt& b = measurement_->pointOnSecond;
        segment =
            geometry::withKernelGuard([&] { return TopoDS_Shape(BRepBuilderAPI_MakeEdge(a, b).Edge()); },
                                      [](const std::string&) { return displayableShape({}); });
        labelText_ = QString::fromStdString(
            units::formatLength(measurement_->distance, document_.lengthUnit(), true, decimals_));
        label_->SetPosition(gp_Pnt((a.XYZ() + b.XYZ()) / 2.0));
    }
    redisplay(line_, segment);
    label_->SetText(TCollection_ExtendedString(labelText_.toUtf8().constData(), Standard_True));
    context->Redisplay(label_, Standard_False);

    TopoDS_Compound dots;
    BRep_Builder builder;
    builder.MakeCompound(dots);
    for (const Pick& pick : picks_) {
        if (pick.mass && isWholeBody(document_, pick)) {
            builder.Add(dots, BRepBuilderAPI_MakeVertex(pick.mass->centerOfMass).Vertex());
        }
    }
    redisplay(centres_, dots);
    view_.requestRedraw();
}

}  // namespace cad::ui
