// The document presenter's auxiliary geometry: canvases as textured rectangles showing their
// picture, and the dashed outlines of cosmetic threads drawn over their body.
#include <algorithm>
#include <cmath>
#include <exception>
#include <vector>

#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <Standard_Failure.hxx>
#include <TopoDS_Builder.hxx>

#include "app/rendering/canvas_display.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/thread_outlines.h"
#include "app/rendering/viewport.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {

void DocumentPresenter::addCanvas(const CanvasObject& canvas)
{
    TopoDS_Compound empty;
    TopoDS_Builder().MakeCompound(empty);
    Handle(AIS_TexturedShape) shown = new AIS_TexturedShape(empty);
    updateCanvas(shown, canvas);
    viewport_.context()->Display(shown, 3, -1, Standard_False);
    canvases_[canvas.id()] = shown;
    applyVisibility(canvas);
}

void DocumentPresenter::updateCanvas(const Handle(AIS_TexturedShape) & shown, const CanvasObject& canvas)
{
    TopoDS_Shape face;
    try {
        face = canvasFace(canvas);
    } catch (const Standard_Failure&) {
    } catch (const std::exception&) {
    }
    shown->SetShape(displayableShape(face));
    const double opacity =
        std::isfinite(canvas.placement.opacity) ? std::clamp(canvas.placement.opacity, 0.0, 1.0) : 1.0;
    Handle(Image_PixMap) texture;
    if (canvas.picture != nullptr) {
        texture = canvasTexture(*canvas.picture, canvas.placement.flipHorizontal,
                                canvas.placement.flipVertical, opacity);
    }
    shown->SetTexturePixMap(texture);
    shown->SetTextureMapOn();
    shown->DisableTextureModulate();
    shown->SetColor(Quantity_Color(Quantity_NOC_WHITE));
    const Handle(Prs3d_Drawer)& drawer = shown->Attributes();
    if (!drawer->HasOwnShadingAspect()) {
        drawer->SetupOwnShadingAspect();
    }
    drawer->ShadingAspect()->Aspect()->SetShadingModel(Graphic3d_TypeOfShadingModel_Unlit);
    shown->SetTransparency(1.0 - opacity);
}

void DocumentPresenter::updateCosmeticThreads(const GeometryObject& body)
{
    const std::vector<CosmeticThread> threads = bodyThreads(document_, body);
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    auto outline = threadOutlines_.find(body.id());
    if (threads.empty()) {
        if (outline != threadOutlines_.end()) {
            context->Remove(outline->second, Standard_False);
            threadOutlines_.erase(outline);
        }
        return;
    }
    const TopoDS_Compound shape = threadOutlineShape(threads);
    if (outline == threadOutlines_.end()) {
        Handle(AIS_Shape) shown = makeThreadOutline(shape);
        applyClipPlanes(shown);
        context->Display(shown, 0, -1, Standard_False);
        context->SetZLayer(shown, Graphic3d_ZLayerId_Topmost);
        outline = threadOutlines_.emplace(body.id(), shown).first;
    } else {
        outline->second->SetShape(shape);
        context->Redisplay(outline->second, Standard_False);
    }
    if (!body.visible() && body.id() != focus_) {
        context->Erase(outline->second, Standard_False);
    }
}

void DocumentPresenter::updateThreadsOfFeature(const DocumentObject& feature)
{
    if (const GeometryObject* body = document_.bodyOfFeature(feature.name());
        body != nullptr && bodies_.count(body->id()) != 0) {
        updateCosmeticThreads(*body);
        applyVisibility(*body);
    }
}

Handle(AIS_TexturedShape) DocumentPresenter::canvasPresentation(ObjectId id) const
{
    const auto found = canvases_.find(id);
    return found == canvases_.end() ? Handle(AIS_TexturedShape)() : found->second;
}

Handle(AIS_Shape) DocumentPresenter::threadOutline(ObjectId bodyId) const
{
    const auto found = threadOutlines_.find(bodyId);
    return found == threadOutlines_.end() ? Handle(AIS_Shape)() : found->second;
}

}  // namespace cad::ui
