// The tool cards' preview presentation and their build throttle.
#include "app/shell/card_preview.h"

#include <utility>

#include <AIS_InteractiveContext.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_PointAspect.hxx>
#include <QTimer>

#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/view_mesh.h"
#include "app/rendering/viewport.h"

namespace cad::ui {
namespace {

constexpr int kShadedMode = 1;
constexpr double kMarkerScale = 3.0;
/// A preview's chordal deviation against a shown body's of the same size.
constexpr double kPreviewCoarsening = 4.0;

}  // namespace

Quantity_Color previewGreen()
{
    return srgbColor({5.0 / 255.0, 170.0 / 255.0, 61.0 / 255.0});
}

bool shownOnView(const QWidget* card, const QWidget* view)
{
    return card != nullptr && card->isVisibleTo(view);
}

void CardPreview::show(rendering::Viewport& view, const TopoDS_Shape& shape, const Quantity_Color& color,
                       double transparency, bool recolour)
{
    const opencascade::handle<AIS_InteractiveContext>& context = view.context();
    // Meshed here under the view's limits rather than unbounded in the next paint.
    const double deviation = meshForView(shape, kPreviewCoarsening * meshDeviation(shape)).deviation;
    const bool made = shape_.IsNull();
    if (made) {
        shape_ = new AIS_Shape(shape);
        shape_->SetColor(color);
        shape_->SetZLayer(Graphic3d_ZLayerId_Topmost);
        if (pointMarkers_) {
            shape_->Attributes()->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_BALL, color, kMarkerScale));
            shape_->Attributes()->SetVertexDrawMode(Prs3d_VDM_All);
        }
    } else {
        shape_->SetShape(shape);
        if (recolour) {
            shape_->SetColor(color);
        }
    }
    shape_->Attributes()->SetAutoTriangulation(deviation > 0.0 ? Standard_False : Standard_True);
    if (deviation > 0.0) {
        setMeshDeviation(shape_, deviation);
    }
    shape_->SetTransparency(transparency);
    // Selection mode -1: the preview is never picked.
    context->Display(shape_, kShadedMode, -1, Standard_False);
    if (!made) {
        context->Redisplay(shape_, Standard_False);
    }
}

void CardPreview::erase(rendering::Viewport& view)
{
    if (!shape_.IsNull() && view.context()->IsDisplayed(shape_)) {
        view.context()->Erase(shape_, Standard_False);
    }
}

void CardPreview::remove(rendering::Viewport& view)
{
    if (shape_.IsNull()) {
        return;
    }
    view.context()->Remove(shape_, Standard_False);
    shape_.Nullify();
}

bool CardPreview::isShown(rendering::Viewport& view) const
{
    return !shape_.IsNull() && view.context()->IsDisplayed(shape_);
}

PreviewThrottle::PreviewThrottle(std::function<void()> build, QObject* parent)
    : QObject(parent), build_(std::move(build))
{
}

void PreviewThrottle::request()
{
    if (builtThisTurn_) {
        pending_ = true;
        return;
    }
    run();
}

void PreviewThrottle::run()
{
    builtThisTurn_ = true;
    ++builds_;
    build_();
    QTimer::singleShot(0, this, [this] {
        builtThisTurn_ = false;
        if (pending_) {
            pending_ = false;
            run();
        }
    });
}

}  // namespace cad::ui
