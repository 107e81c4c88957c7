// The looks tool: what lies under the pointer as a paint target, its highlight, and the click.
#include "app/panels/looks_tool.h"

#include <AIS_InteractiveContext.hxx>
#include <BRep_Builder.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS_Compound.hxx>

#include "app/panels/view_detection.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

constexpr int kPaintsMaterials = 1;
const Quantity_Color kHighlightColor(5.0 / 255.0, 170.0 / 255.0, 61.0 / 255.0, Quantity_TOC_RGB);

}  // namespace

LooksTool::LooksTool(Document& document, rendering::Viewport& view, DocumentPresenter& presenter,
                     QObject* parent)
    : QObject(parent), document_(document), view_(view), presenter_(presenter)
{
    setObjectName(QStringLiteral("looksTool"));
}

LooksTool::~LooksTool()
{
    stop();
}

void LooksTool::start(int mode)
{
    stop();
    mode_ = mode;
    if (mode_ == kPaintsMaterials && scope_ == 0) {
        scope_ = 1;
    }
    savedPickModes_ = presenter_.pickModes();
    presenter_.setPickModes(PickModes{true, false, false});
    highlight_ = new AIS_Shape(displayableShape({}));
    highlight_->SetColor(kHighlightColor);
    highlight_->SetTransparency(0.55);
    const Handle(AIS_InteractiveContext)& context = view_.context();
    context->Display(highlight_, AIS_Shaded, -1, Standard_False);
    context->SetZLayer(highlight_, Graphic3d_ZLayerId_Topmost);
    active_ = true;
    view_.clearSelection();
    view_.setTool(this);
    view_.requestRedraw();
}

void LooksTool::stop()
{
    if (!active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = view_.context();
    context->Remove(highlight_, Standard_False);
    highlight_.Nullify();
    context->ClearDetected(Standard_False);
    presenter_.setPickModes(savedPickModes_);
    active_ = false;
    view_.setTool(nullptr);
    view_.requestRedraw();
    emit hoverTextChanged(QString());
}

void LooksTool::setScope(int scope)
{
    scope_ = mode_ == kPaintsMaterials && scope == 0 ? 1 : scope;
}

LooksTool::Target LooksTool::targetAt(const QPointF& position) const
{
    const Handle(StdSelect_BRepOwner) owner = detectedElementAt(view_, position);
    const Handle(AIS_Shape) shown =
        owner.IsNull() ? Handle(AIS_Shape)() : Handle(AIS_Shape)::DownCast(owner->Selectable());
    if (shown.IsNull()) {
        return {};
    }

    // The clicked body and the component it belongs to.
    const GeometryObject* body = nullptr;
    const DocumentObject* component = nullptr;
    if (const std::optional<InstanceInfo> instance = presenter_.instanceInfo(shown)) {
        body = dynamic_cast<const GeometryObject*>(document_.objectNamed(instance->body));
        const std::size_t slash = instance->path.rfind('/');
        const std::string last =
            slash == std::string::npos ? instance->path : instance->path.substr(slash + 1);
        if (const auto* placed = dynamic_cast<const InstanceObject*>(document_.objectNamed(last))) {
            component = document_.objectNamed(placed->componentId);
        }
    } else if (const ObjectId id = presenter_.objectIdOf(shown); id != 0) {
        body = dynamic_cast<const GeometryObject*>(document_.findById(id));
        if (body == nullptr) {
            return {};
        }
        component = document_.componentOf(*body);
    } else {
        return {};
    }

    Target target;
    const int scope = mode_ == kPaintsMaterials && scope_ == 0 ? 1 : scope_;
    const TopoDS_Shape& face = owner->HasShape() ? owner->Shape() : TopoDS_Shape();
    if (scope == 2 && component != nullptr) {
        target.text = component->name();
    } else if (scope == 0 && body != nullptr && !face.IsNull() && face.ShapeType() == TopAbs_FACE &&
               !body->shape().names.nameOf(face).empty()) {
        target.text = body->name() + "/" + body->shape().names.nameOf(face);
    } else if (body != nullptr) {
        target.text = body->name();
    } else if (component != nullptr) {
        target.text = component->name();
    }
    if (target.text.empty()) {
        return {};
    }
    const TopLoc_Location where(shown->LocalTransformation());
    target.shape = (target.text.find('/') != std::string::npos ? face : shown->Shape()).Moved(where);
    return target;
}

void LooksTool::showTarget(const Target& target)
{
    // The same target again (every move over one face or body) is not drawn again.
    const bool same =
        !highlight_.IsNull() && (target.shape.IsNull() ? highlight_->Shape().NbChildren() == 0
                                                       : highlight_->Shape().IsEqual(target.shape));
    if (!highlight_.IsNull() && !same) {
        const Handle(AIS_InteractiveContext)& context = view_.context();
        geometry::withKernelGuard(
            [&] {
                highlight_->SetShape(target.shape.IsNull() ? displayableShape({}) : target.shape);
                context->Redisplay(highlight_, Standard_False);
            },
            [&](const std::string&) {
                highlight_->SetShape(displayableShape({}));
                context->Redisplay(highlight_, Standard_False);
            });
    }
    emit hoverTextChanged(QString::fromStdString(target.text));
    view_.requestRedraw();
}

void LooksTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    showTarget(targetAt(position));
}

bool LooksTool::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    const Target target = targetAt(position);
    if (!target.text.empty()) {
        emit paint(target.text);
    }
    // Painting may have changed what is shown there.
    showTarget(targetAt(position));
    return true;
}

bool LooksTool::mouseDoubleClick(const QPointF& position, Qt::KeyboardModifiers modifiers)
{
    return mousePress(position, modifiers);
}

void LooksTool::leave()
{
    view_.context()->ClearDetected(Standard_False);
    showTarget(Target{});
}

}  // namespace cad::ui
