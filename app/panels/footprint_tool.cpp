// The footprint tool: its dashed green preview placed on a scratch copy at the pointer, and the
// clicks that ask for a placement.
#include "app/panels/footprint_tool.h"

#include <AIS_InteractiveContext.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/shown_color.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

TopoDS_Compound emptyCompound()
{
    TopoDS_Compound compound;
    TopoDS_Builder().MakeCompound(compound);
    return compound;
}

}  // namespace

FootprintTool::FootprintTool(Document& document, rendering::Viewport& viewport, QObject* parent)
    : QObject(parent), document_(document), viewport_(viewport)
{
}

FootprintTool::~FootprintTool()
{
    stop();
}

void FootprintTool::setFootprint(const std::optional<sketch::Footprint>& footprint)
{
    footprint_ = footprint;
    updatePreview(std::nullopt);
}

void FootprintTool::setAngle(double degrees)
{
    angle_ = degrees;
}

void FootprintTool::start(const std::string& sketch)
{
    stop();
    sketch_ = sketch;
    const Quantity_Color green = rendering::shownColor(5, 170, 61);
    preview_ = new AIS_Shape(emptyCompound());
    preview_->SetColor(green);
    preview_->Attributes()->SetWireAspect(new Prs3d_LineAspect(green, Aspect_TOL_DASH, 1.6));
    preview_->Attributes()->SetLineAspect(new Prs3d_LineAspect(green, Aspect_TOL_DASH, 1.6));
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    context->Display(preview_, AIS_WireFrame, -1, Standard_False);
    context->SetZLayer(preview_, Graphic3d_ZLayerId_Topmost);
    active_ = true;
    viewport_.setTool(this);
}

void FootprintTool::stop()
{
    if (!active_) {
        return;
    }
    viewport_.context()->Remove(preview_, Standard_False);
    preview_.Nullify();
    active_ = false;
    viewport_.setTool(nullptr);
    viewport_.requestRedraw();
}

const SketchObject* FootprintTool::sketchObject() const
{
    return sketch_.empty() ? nullptr : document_.findAs<SketchObject>(sketch_);
}

std::optional<gp_Pnt2d> FootprintTool::sketchPoint(const QPointF& position) const
{
    const SketchObject* sketch = sketchObject();
    if (sketch == nullptr) {
        return std::nullopt;
    }
    const std::optional<gp_Pnt> hit = viewport_.pointOnPlane(position, sketch->frame());
    if (!hit) {
        return std::nullopt;
    }
    return sketch::toSketch(sketch->frame(), *hit);
}

void FootprintTool::updatePreview(const std::optional<gp_Pnt2d>& at)
{
    if (!active_) {
        return;
    }
    TopoDS_Compound shape = emptyCompound();
    const SketchObject* sketch = sketchObject();
    if (at && sketch != nullptr && footprint_) {
        const Result<sketch::FootprintPlacement> placed =
            sketch::placeFootprint({}, {}, *footprint_, *at, angle_);
        if (placed.ok()) {
            const gp_Ax3& plane = sketch->frame();
            geometry::withKernelGuard(
                [&] {
                    TopoDS_Builder builder;
                    for (const TopoDS_Shape& part :
                         {sketch::curvesCompound(plane, placed.value().entities, true),
                          sketch::pointsCompound(plane, placed.value().entities, true)}) {
                        if (!part.IsNull()) {
                            builder.Add(shape, part);
                        }
                    }
                    return true;
                },
                [&](const std::string&) {
                    shape = emptyCompound();
                    return false;
                });
        }
    }
    preview_->SetShape(shape);
    viewport_.context()->Redisplay(preview_, Standard_False);
    viewport_.requestRedraw();
}

bool FootprintTool::mousePress(const QPointF& position, Qt::KeyboardModifiers)
{
    if (!active_ || !footprint_) {
        return true;
    }
    if (const std::optional<gp_Pnt2d> at = sketchPoint(position)) {
        emit placeRequested(*at);
    }
    return true;
}

void FootprintTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers)
{
    updatePreview(sketchPoint(position));
}

bool FootprintTool::mouseDoubleClick(const QPointF&, Qt::KeyboardModifiers)
{
    // The double click's first press has placed its copy already; the second places nothing, so a
    // double click never leaves two copies on top of each other.
    return true;
}

void FootprintTool::leave()
{
    updatePreview(std::nullopt);
}

}  // namespace cad::ui
