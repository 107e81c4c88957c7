// The fillet tool's start and stop, its picks by persistent name and the highlight of the picked
// set with tangent chains.
#include "app/panels/fillet_tool.h"

#include <algorithm>

#include <AIS_InteractiveContext.hxx>
#include <BRep_Builder.hxx>
#include <Prs3d_Drawer.hxx>
#include <StdSelect_BRepOwner.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/blend_edges.h"

namespace cad::ui {
namespace {

const Quantity_Color kPickGreen(0.0196078, 0.6666667, 0.2392157, Quantity_TOC_sRGB);
const Quantity_Color kErrorRed(0.88, 0.25, 0.25, Quantity_TOC_sRGB);

const GeometryObject* bodyWithId(const Document& document, ObjectId id)
{
    return id == 0 ? nullptr : dynamic_cast<const GeometryObject*>(document.findById(id));
}

}  // namespace

FilletTool::FilletTool(Document* document, rendering::Viewport* viewport, DocumentPresenter* presenter,
                       QObject* parent)
    : QObject(parent), document_(document), viewport_(viewport), presenter_(presenter)
{
}

FilletTool::~FilletTool()
{
    stop();
}

void FilletTool::start(TopAbs_ShapeEnum kind)
{
    if (active_) {
        return;
    }
    pickType_ = kind;
    savedPickModes_ = presenter_->pickModes();
    const bool faces = kind == TopAbs_FACE;
    presenter_->setPickModes(PickModes{faces, !faces, false});

    BRep_Builder builder;
    TopoDS_Compound empty;
    builder.MakeCompound(empty);
    highlight_ = new AIS_Shape(empty);
    highlight_->SetColor(kPickGreen);
    highlight_->SetWidth(4.0);
    highlight_->SetTransparency(faces ? 0.45 : 0.0);
    highlight_->SetZLayer(Graphic3d_ZLayerId_Topmost);
    errorShown_ = false;
    viewport_->context()->Display(highlight_, faces ? 1 : 0, -1, Standard_False);

    active_ = true;
    body_ = 0;
    pickedNames_.clear();
    viewport_->clearSelection();
    viewport_->setTool(this);
    viewport_->requestRedraw();
    emit changed();
}

void FilletTool::stop()
{
    if (!active_) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    context->Remove(highlight_, Standard_False);
    highlight_.Nullify();
    context->ClearDetected(Standard_False);
    presenter_->setPickModes(savedPickModes_);
    active_ = false;
    body_ = 0;
    pickedNames_.clear();
    chains_.clear();
    chainFinder_.reset();
    viewport_->setTool(nullptr);
    viewport_->requestRedraw();
    emit hoverTextChanged(QString());
    emit changed();
}

void FilletTool::togglePick(ObjectId object, const TopoDS_Shape& element)
{
    const GeometryObject* picked = bodyWithId(*document_, object);
    if (picked == nullptr || element.IsNull() || element.ShapeType() != pickType_) {
        return;
    }
    const std::string name = picked->shape().names.nameOf(element);
    if (name.empty()) {
        return;
    }
    if (object != body_) {
        body_ = object;
        pickedNames_.clear();
    }
    const auto found = std::find(pickedNames_.begin(), pickedNames_.end(), name);
    if (found != pickedNames_.end()) {
        pickedNames_.erase(found);
    } else {
        pickedNames_.push_back(name);
    }
    recomputeHighlight();
    emit changed();
}

void FilletTool::setTangentChain(bool on)
{
    if (on == expandChains_) {
        return;
    }
    expandChains_ = on;
    recomputeHighlight();
}

void FilletTool::setErrorHighlight(bool on)
{
    if (on == errorShown_) {
        return;
    }
    errorShown_ = on;
    if (highlight_.IsNull()) {
        return;
    }
    highlight_->SetColor(on ? kErrorRed : kPickGreen);
    viewport_->context()->Redisplay(highlight_, Standard_False);
    viewport_->requestRedraw();
}

bool FilletTool::mousePress(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    const auto [object, element] = detectAt(position);
    if (object != 0 && !element.IsNull()) {
        togglePick(object, element);
    }
    return true;
}

void FilletTool::mouseMove(const QPointF& position, Qt::KeyboardModifiers /*modifiers*/)
{
    const auto [object, element] = detectAt(position);
    QString text;
    if (const GeometryObject* body = bodyWithId(*document_, object); body != nullptr && !element.IsNull()) {
        text = QString::fromStdString(body->shape().names.nameOf(element));
    }
    emit hoverTextChanged(text);
    viewport_->requestRedraw();
}

void FilletTool::leave()
{
    viewport_->context()->ClearDetected(Standard_False);
    emit hoverTextChanged(QString());
    viewport_->requestRedraw();
}

std::pair<ObjectId, TopoDS_Shape> FilletTool::detectAt(const QPointF& position) const
{
    const Handle(AIS_InteractiveContext)& context = viewport_->context();
    if (viewport_->view()->Window().IsNull()) {
        return {0, TopoDS_Shape()};
    }
    const double ratio = viewport_->devicePixelRatioF();
    context->MoveTo(static_cast<int>(position.x() * ratio), static_cast<int>(position.y() * ratio),
                    viewport_->view(), Standard_False);
    if (!context->HasDetected()) {
        return {0, TopoDS_Shape()};
    }
    const Handle(StdSelect_BRepOwner) owner = Handle(StdSelect_BRepOwner)::DownCast(context->DetectedOwner());
    if (owner.IsNull() || !owner->HasShape()) {
        return {0, TopoDS_Shape()};
    }
    const Handle(AIS_InteractiveObject) shown = Handle(AIS_InteractiveObject)::DownCast(owner->Selectable());
    return {presenter_->objectIdOf(shown), owner->Shape()};
}

void FilletTool::recomputeHighlight()
{
    if (!active_ || highlight_.IsNull()) {
        return;
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    if (const GeometryObject* body = bodyWithId(*document_, body_); body != nullptr) {
        const geometry::NamedShape& named = body->shape();
        for (const std::string& name : pickedNames_) {
            const TopoDS_Shape element = named.names.element(name);
            if (element.IsNull()) {
                continue;
            }
            if (expandChains_ && pickType_ == TopAbs_EDGE && element.ShapeType() == TopAbs_EDGE) {
                for (const TopoDS_Shape& edge : chainOf(named.shape, name, element)) {
                    builder.Add(compound, edge);
                }
            } else {
                builder.Add(compound, element);
            }
        }
    }
    highlight_->SetShape(compound);
    viewport_->context()->Redisplay(highlight_, Standard_False);
    viewport_->requestRedraw();
}

const std::vector<TopoDS_Shape>& FilletTool::chainOf(const TopoDS_Shape& bodyShape, const std::string& name,
                                                     const TopoDS_Shape& edge)
{
    if (!chainFinder_ || !chainFinder_->shape().IsEqual(bodyShape)) {
        chains_.clear();
        chainFinder_ = std::make_unique<geometry::TangentChainFinder>(bodyShape);
    }
    auto found = chains_.find(name);
    if (found == chains_.end()) {
        std::vector<TopoDS_Shape> chain;
        for (const TopoDS_Edge& member : chainFinder_->chainOf(TopoDS::Edge(edge))) {
            chain.push_back(member);
        }
        found = chains_.emplace(name, std::move(chain)).first;
    }
    return found->second;
}

}  // namespace cad::ui
