// The document presenter's scans, fitted primitives and deviations: a scan drawn in the colours of
// its last visible measured deviation or of its regions, a compared body made see-through, and
// fitted primitives drawn as translucent surfaces with their axes.
#include <Graphic3d_AspectFillArea3d.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_ShadingAspect.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/fit_display.h"
#include "app/rendering/looks.h"
#include "app/rendering/viewport.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"

namespace cad::ui {
namespace {

constexpr std::array<double, 3> kFitColor{0.98, 0.66, 0.22};
constexpr double kFitTransparency = 0.82;

/// Whether the deviation colours what it compares: visible, measured, and not being removed.
bool colours(const DeviationObject& deviation, ObjectId removed)
{
    return deviation.id() != removed && deviation.visible() && deviation.deviations() != nullptr;
}

}  // namespace

void DocumentPresenter::addScan(const ScanObject& scan)
{
    Handle(ScanPresentation) shown = new ScanPresentation();
    scans_[scan.id()] = shown;
    updateScan(scan);
    viewport_.context()->Display(shown, 0, -1, Standard_False);
    applyVisibility(scan);
}

void DocumentPresenter::updateScan(const ScanObject& scan)
{
    const auto found = scans_.find(scan.id());
    if (found == scans_.end()) return;
    ScanPresentation::Data data;
    data.mesh = scan.mesh();
    for (const auto& object : document_.objects()) {
        const auto* deviation = dynamic_cast<const DeviationObject*>(object.get());
        if (deviation == nullptr || deviation->scanName() != scan.name() ||
            !colours(*deviation, removedDeviation_)) {
            continue;
        }
        data.mode = 2;
        data.deviations = deviation->deviations();
        data.tolerance = deviation->tolerance();
        data.range = deviation->colourRange();
    }
    if (data.mode != 2 && scan.regions() != nullptr && scan.showRegions) {
        data.mode = 1;
        data.regions = scan.regions();
    }
    const Handle(ScanPresentation)& shown = found->second;
    shown->setData(data);
    shown->SetLocalTransformation(scan.placement());
    // Only what setData flagged is computed again: the same data, or a move, computes nothing.
    if (viewport_.context()->IsDisplayed(shown)) viewport_.context()->Update(shown, Standard_False);
    redraw();
}

void DocumentPresenter::updateDeviation(const DeviationObject& deviation)
{
    // What it compared before and what it compares now are both dressed again, so a scan or body
    // it no longer compares (a changed "scan" or "body", a removal) loses its colours.
    const DeviationTargets before = deviationTargets_[deviation.id()];
    DeviationTargets now;
    if (const auto* scan = dynamic_cast<const ScanObject*>(document_.objectNamed(deviation.scanName()))) {
        now.scan = scan->id();
    }
    if (const auto* body = dynamic_cast<const GeometryObject*>(document_.objectNamed(deviation.bodyName()))) {
        now.body = body->id();
    }
    if (deviation.id() == removedDeviation_) {
        deviationTargets_.erase(deviation.id());
    } else {
        deviationTargets_[deviation.id()] = now;
    }
    for (const ObjectId id : {before.scan, now.scan}) {
        if (const auto* scan = dynamic_cast<const ScanObject*>(document_.findById(id))) {
            updateScan(*scan);
        }
    }
    for (const ObjectId id : {before.body, now.body}) {
        const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id));
        const auto shown = body != nullptr ? bodies_.find(id) : bodies_.end();
        if (shown == bodies_.end()) continue;
        viewport_.context()->UnsetTransparency(shown->second, Standard_False);
        applyBodyLook(*body, shown->second);
        viewport_.context()->Redisplay(shown->second, Standard_False);
    }
    redraw();
}

bool DocumentPresenter::comparedBody(const std::string& body) const
{
    for (const auto& object : document_.objects()) {
        const auto* deviation = dynamic_cast<const DeviationObject*>(object.get());
        if (deviation != nullptr && deviation->bodyName() == body && colours(*deviation, removedDeviation_))
            return true;
    }
    return false;
}

void DocumentPresenter::addFit(const FitObject& fit)
{
    TopoDS_Compound empty;
    TopoDS_Builder().MakeCompound(empty);
    Handle(AIS_Shape) shown = new AIS_Shape(empty);
    const Quantity_Color color = srgbColor(kFitColor);
    shown->SetColor(color);
    shown->SetTransparency(kFitTransparency);
    const Handle(Prs3d_Drawer)& drawer = shown->Attributes();
    drawer->SetFaceBoundaryDraw(Standard_True);
    drawer->SetFaceBoundaryAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, 1.4));
    drawer->SetWireAspect(new Prs3d_LineAspect(color, Aspect_TOL_DOTDASH, 1.6));
    drawer->SetupOwnShadingAspect();
    drawer->ShadingAspect()->SetColor(color);
    drawer->ShadingAspect()->SetTransparency(kFitTransparency);
    drawer->ShadingAspect()->Aspect()->SetPolygonOffsets(Aspect_POM_Fill, -2.0f, -4.0f);
    updateFit(shown, fit);
    viewport_.context()->Display(shown, 1, 0, Standard_False);
    fits_[fit.id()] = shown;
    applyVisibility(fit);
}

void DocumentPresenter::updateFit(const Handle(AIS_Shape) & shown, const FitObject& fit)
{
    shown->SetShape(displayableShape(fit.error.empty() ? fitPrimitiveShape(fit.fit) : TopoDS_Shape()));
}

Handle(ScanPresentation) DocumentPresenter::scanPresentation(ObjectId id) const
{
    const auto found = scans_.find(id);
    return found == scans_.end() ? Handle(ScanPresentation)() : found->second;
}

Handle(AIS_Shape) DocumentPresenter::fitPresentation(ObjectId id) const
{
    const auto found = fits_.find(id);
    return found == fits_.end() ? Handle(AIS_Shape)() : found->second;
}

void DocumentPresenter::setScanColors(ObjectId scanId, const std::vector<std::uint32_t>& triangles)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const auto& [id, shown] : scans_) {
        shown->setHighlightedTriangles(id == scanId ? triangles : std::vector<std::uint32_t>());
        if (context->IsDisplayed(shown)) context->Update(shown, Standard_False);
    }
    redraw();
}

}  // namespace cad::ui
