// The calibration tool's clicks on the canvas plane and its dashed marker.
#include "app/panels/canvas_calibrate_tool.h"

#include <cmath>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRep_Builder.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Vertex.hxx>
#include <gp_Pnt2d.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"

namespace cad::ui {
namespace {

const Quantity_Color kMarkerColor(224.0 / 255.0, 150.0 / 255.0, 60.0 / 255.0, Quantity_TOC_RGB);
constexpr double kSamePoint = 1e-9;  // mm in plane coordinates

}  // namespace

CanvasCalibrateTool::CanvasCalibrateTool(Document& document, rendering::Viewport& view, QObject* parent)
    : QObject(parent), document_(document), view_(view)
{
    setObjectName(QStringLiteral("canvasCalibrateTool"));
}

CanvasCalibrateTool::~CanvasCalibrateTool()
{
    stop();
}

const CanvasObject* CanvasCalibrateTool::canvas() const
{
    return document_.findAs<CanvasObject>(canvasName_);
}

void CanvasCalibrateTool::start(const std::string& canvasName)
{
    stop();
    canvasName_ = canvasName;
    points_.clear();
    marker_ = new AIS_Shape(displayableShape({}));
    marker_->SetColor(kMarkerColor);
    marker_->Attributes()->SetWireAspect(new Prs3d_LineAspect(kMarkerColor, Aspect_TOL_DASH, 2.0));
    marker_->Attributes()->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_RING1, kMarkerColor, 3.0));
    const Handle(AIS_InteractiveContext)& context = view_.context();
    context->Display(marker_, AIS_WireFrame, -1, Standard_False);
    context->SetZLayer(marker_, Graphic3d_ZLayerId_Topmost);
    active_ = true;
    drawMarker(nullptr);
    view_.setTool(this);
}

void CanvasCalibrateTool::stop()
{
    if (!active_) {
        return;
    }
    view_.context()->Remove(marker_, Standard_False);
    marker_.Nullify();
    active_ = false;
    points_.clear();
    view_.setTool(nullptr);
    view_.requestRedraw();
}

bool CanvasCalibrateTool::planePointAt(const QPointF& position, PlanePoint& point) const
{
    const CanvasObject* shown = canvas();
    if (shown == nullptr) {
        return false;
    }
    const std::optional<gp_Pnt> hit = view_.pointOnPlane(position, shown->plane);
    if (!hit) {
        return false;
    }
    const gp_Pnt2d uv = shown->mapToPicture(*hit);
    point = {uv.X(), uv.Y()};
    return std::isfinite(uv.X()) && std::isfinite(uv.Y());
}

void CanvasCalibrateTool::drawMarker(const PlanePoint* hover)
{
    const CanvasObject* shown = canvas();
    if (shown == nullptr || marker_.IsNull()) {
        return;
    }
    std::vector<PlanePoint> list = points_;
    if (hover != nullptr) {
        list.push_back(*hover);
    }
    const auto at = [shown](const PlanePoint& p) {
        return shown->mapFromPicture(gp_Pnt2d(p.first, p.second));
    };
    const TopoDS_Shape shape = geometry::withKernelGuard(
        [&]() -> TopoDS_Shape {
            TopoDS_Compound compound;
            BRep_Builder builder;
            builder.MakeCompound(compound);
            for (const PlanePoint& p : list) {
                builder.Add(compound, BRepBuilderAPI_MakeVertex(at(p)).Vertex());
            }
            if (list.size() >= 2 &&
                std::hypot(list[1].first - list[0].first, list[1].second - list[0].second) > kSamePoint) {
                builder.Add(compound, BRepBuilderAPI_MakeEdge(at(list[0]), at(list[1])).Edge());
            }
            return compound;
        },
        [](const std::string&) -> TopoDS_Shape { return displayableShape({}); });
    marker_->SetShape(shape);
    view_.context()->Redisplay(marker_, Standard_False);
    view_.requestRedraw();
}

bool CanvasCalibrateTool::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    PlanePoint point;
    if (!planePointAt(position, point)) {
        return true;
    }
    if (points_.size() >= 2) {
        points_.clear();
    }
    points_.push_back(point);
    drawMarker(nullptr);
    emit picked();
    return true;
}

bool CanvasCalibrateTool::mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    return mousePress(position, modifiers);
}

void CanvasCalibrateTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    PlanePoint point;
    if (points_.size() == 1 && planePointAt(position, point)) {
        drawMarker(&point);
    }
}

void CanvasCalibrateTool::leave()
{
    drawMarker(nullptr);
}

}  // namespace cad::ui
