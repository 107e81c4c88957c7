// The plane picker's picking and hover: a reference plane or a flat body face under the pointer
// first, then the origin squares in the order XY, XZ, YZ.
#include "app/panels/plane_picker.h"

#include <QKeyEvent>

#include <AIS_InteractiveContext.hxx>
#include <AIS_Shape.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <StdSelect_ViewerSelector3d.hxx>
#include <TopoDS.hxx>

#include "app/panels/origin_planes.h"
#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

constexpr double kPickStrip = 0.05;  // of the plane size: the squares leave the axes free
constexpr double kIdleTransparency = 0.9;
constexpr double kHoverTransparency = 0.6;
const char* const kOriginPlanes[3] = {"XY", "XZ", "YZ"};

}  // namespace

PlanePicker::PlanePicker(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
                         QObject* parent)
    : QObject(parent), document_(document), view_(view), presenter_(presenter)
{
}

PlanePicker::~PlanePicker()
{
    stop();
}

void PlanePicker::start()
{
    if (active_) {
        return;
    }
    planeSize_ = originPlaneSize(document_, &sizes_);
    std::vector<Handle(AIS_InteractiveObject)> shown = makeOriginPlanePresentations(planeSize_, true);
    squares_.assign(shown.begin(), shown.begin() + std::min<std::size_t>(3, shown.size()));
    helpers_.assign(shown.begin() + static_cast<std::ptrdiff_t>(squares_.size()), shown.end());
    for (const Handle(AIS_InteractiveObject) & presentation : shown) {
        presentation->SetZLayer(Graphic3d_ZLayerId_Topmost);
    }
    displayOriginPlanes(view_.context(), shown);
    active_ = true;
    hoverKey_.clear();
    view_.setTool(this);
    view_.setToolCursor(Qt::ArrowCursor);
    view_.requestRedraw();
}

void PlanePicker::stop()
{
    if (!active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = view_.context();
    for (const auto* list : {&squares_, &helpers_}) {
        for (const Handle(AIS_InteractiveObject) & presentation : *list) {
            context->Remove(presentation, Standard_False);
        }
    }
    squares_.clear();
    helpers_.clear();
    active_ = false;
    hoverKey_.clear();
    view_.setTool(nullptr);
    emit hoverTextChanged(QString());
    view_.requestRedraw();
}

bool PlanePicker::pick(const QPointF& position, Choice& choice) const
{
    choice = Choice{};
    const Handle(AIS_InteractiveContext)& context = view_.context();
    if (!view_.view()->Window().IsNull()) {
        const double ratio = view_.devicePixelRatioF();
        context->MoveTo(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio),
                        view_.view(), Standard_False);
    }
    if (!view_.view()->Window().IsNull() && context->HasDetected()) {
        const bool picked = context->MainSelector()->NbPicked() > 0;
        const Handle(SelectMgr_EntityOwner)& owner = context->DetectedOwner();
        const Handle(AIS_InteractiveObject) shown =
            Handle(AIS_InteractiveObject)::DownCast(owner->Selectable());
        const ObjectId id = presenter_.objectIdOf(shown);
        const DocumentObject* object = id != 0 ? document_.findById(id) : nullptr;
        if (object != nullptr && object->typeName() == "Plane" && picked) {
            choice.planeName = object->name();
            return true;
        }
        const Handle(StdSelect_BRepOwner) brep = Handle(StdSelect_BRepOwner)::DownCast(owner);
        if (!brep.IsNull() && brep->HasShape() && brep->Shape().ShapeType() == TopAbs_FACE && id != 0 &&
            picked) {
            // The face as shown: the owner's shape carries the presentation's location.
            const TopoDS_Face face = TopoDS::Face(brep->Shape());
            const bool planar =
                geometry::withKernelGuard([&] { return sketch::planeOfFace(face).has_value(); },
                                          [](const std::string&) { return false; });
            if (planar) {
                choice.face = face;
                choice.objectId = id;
                return true;
            }
        }
    }
    for (const char* name : kOriginPlanes) {
        const std::optional<gp_Ax3> frame = sketch::originPlane(name);
        const std::optional<gp_Pnt> hit = frame ? view_.pointOnPlane(position, *frame) : std::nullopt;
        if (!hit) {
            continue;
        }
        const gp_Vec offset(frame->Location(), *hit);
        const double u = offset.Dot(gp_Vec(frame->XDirection()));
        const double v = offset.Dot(gp_Vec(frame->YDirection()));
        const double low = kPickStrip * planeSize_;
        if (u >= low && u <= planeSize_ && v >= low && v <= planeSize_) {
            choice.originPlane = name;
            return true;
        }
    }
    return false;
}

bool PlanePicker::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    Choice choice;
    if (pick(position, choice)) {
        stop();
        emit chosen(choice);
    }
    return true;
}

void PlanePicker::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    Choice choice;
    const bool found = pick(position, choice);
    updateHover(found ? &choice : nullptr);
}

void PlanePicker::leave()
{
    updateHover(nullptr);
}

bool PlanePicker::keyPress(QKeyEvent* event)
{
    if (event->key() != Qt::Key_Escape) {
        return false;
    }
    stop();
    emit cancelled();
    return true;
}

void PlanePicker::updateHover(const Choice* choice)
{
    std::string key;
    if (choice != nullptr) {
        key = !choice->originPlane.empty() ? choice->originPlane
              : !choice->planeName.empty() ? choice->planeName
                                           : "#" + std::to_string(choice->objectId);
    }
    if (key == hoverKey_) {
        return;
    }
    hoverKey_ = key;
    const Handle(AIS_InteractiveContext)& context = view_.context();
    for (std::size_t i = 0; i < squares_.size(); ++i) {
        const double transparency = key == kOriginPlanes[i] ? kHoverTransparency : kIdleTransparency;
        if (squares_[i]->Transparency() != transparency) {
            context->SetTransparency(squares_[i], transparency, Standard_False);
        }
    }
    QString text;
    if (choice != nullptr && !choice->originPlane.empty()) {
        text = tr("%1 plane").arg(QString::fromStdString(choice->originPlane));
    } else if (choice != nullptr && !choice->planeName.empty()) {
        const DocumentObject* plane = document_.objectNamed(choice->planeName);
        text = QString::fromStdString(plane != nullptr ? plane->displayName() : choice->planeName);
    } else if (choice != nullptr) {
        const DocumentObject* body = document_.findById(choice->objectId);
        text = body != nullptr ? tr("Face of %1").arg(QString::fromStdString(body->displayName()))
                               : tr("Face of %1").arg(tr("a body"));
    }
    emit hoverTextChanged(text);
    view_.requestRedraw();
}

}  // namespace cad::ui
