// The CAM presenter's objects: stock solids and work-zero axes of setups, the wires of operations
// and of the program preview, their styles, and which of them the view shows.
#include "app/rendering/cam_presenter.h"

#include <algorithm>
#include <string>

#include <AIS_InteractiveContext.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_LineAspect.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Iterator.hxx>
#include <gp_Ax2.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/toolpath_wires.h"
#include "app/rendering/viewport.h"
#include "core/base/kernel_error.h"
#include "core/cam/cam_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

constexpr std::array<double, 3> kStockColor{0.6, 0.47, 0.96};
constexpr std::array<std::array<double, 3>, 3> kAxisColors{
    {{0.95, 0.33, 0.33}, {0.35, 0.85, 0.4}, {0.35, 0.55, 0.98}}};
constexpr std::array<double, 3> kCuttingColor{0.3, 0.62, 1.0};
constexpr std::array<double, 3> kRapidColor{0.96, 0.78, 0.22};
constexpr std::array<double, 3> kPreviewCuttingColor{0.02, 0.67, 0.24};

bool isEmpty(const TopoDS_Shape& shape)
{
    return shape.IsNull() || !TopoDS_Iterator(shape).More();
}

/// A shape made by the kernel, or the null shape when the kernel fails.
template <typename Make>
TopoDS_Shape guarded(Make make)
{
    return geometry::withKernelGuard([&] { return make(); },
                                     [](const std::string&) { return TopoDS_Shape(); });
}

/// Puts the shape into the object and redraws it when the view shows it.
void setShape(const Handle(AIS_InteractiveContext) & context, const Handle(AIS_Shape) & object,
              const TopoDS_Shape& shape)
{
    object->SetShape(displayableShape(shape));
    if (context->IsDisplayed(object)) {
        context->Redisplay(object, Standard_False);
    }
}

/// A wire object of the colour, line type and width: the line aspect replaces the wire aspect.
void styleWire(const Handle(AIS_InteractiveObject) & object, const std::array<double, 3>& rgb,
               Aspect_TypeOfLine line, double width)
{
    const Quantity_Color color = srgbColor(rgb);
    object->SetColor(color);
    object->Attributes()->SetWireAspect(new Prs3d_LineAspect(color, line, width));
}

Handle(AIS_Shape) makeStockObject()
{
    Handle(AIS_Shape) stock = new AIS_Shape(displayableShape(TopoDS_Shape()));
    const Quantity_Color color = srgbColor(kStockColor);
    stock->SetColor(color);
    stock->SetTransparency(0.78);
    stock->Attributes()->SetFaceBoundaryDraw(Standard_True);
    stock->Attributes()->SetFaceBoundaryAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, 1.2));
    return stock;
}

/// The stock solid of a setup in model coordinates; null when the kernel cannot make it.
TopoDS_Shape stockSolid(const CamSetup& setup)
{
    const cam::SetupOutput& out = setup.output;
    return guarded([&] {
        TopoDS_Shape solid;
        if (out.cylinder) {
            const gp_Ax2 axis(gp_Pnt((out.stockMin.x + out.stockMax.x) / 2.0,
                                     (out.stockMin.y + out.stockMax.y) / 2.0, out.stockMin.z),
                              gp::DZ());
            solid =
                BRepPrimAPI_MakeCylinder(axis, out.cylinderRadius, out.stockMax.z - out.stockMin.z).Shape();
        } else {
            solid = BRepPrimAPI_MakeBox(gp_Pnt(out.stockMin.x, out.stockMin.y, out.stockMin.z),
                                        gp_Pnt(out.stockMax.x, out.stockMax.y, out.stockMax.z))
                        .Shape();
        }
        return solid.Moved(TopLoc_Location(out.frame.Inverted()));
    });
}

/// The edge of one work-zero axis (0 X, 1 Y, 2 Z) in model coordinates; null on a kernel failure.
TopoDS_Shape axisEdge(const CamSetup& setup, int axis)
{
    const cam::SetupOutput& out = setup.output;
    return guarded([&] {
        const gp_Trsf toModel = out.frame.Inverted();
        const double extent = std::max({out.stockMax.x - out.stockMin.x, out.stockMax.y - out.stockMin.y,
                                        out.stockMax.z - out.stockMin.z});
        const double length = std::max(5.0, 0.2 * extent);
        const gp_Pnt zero = gp_Pnt(out.workZero.x, out.workZero.y, out.workZero.z).Transformed(toModel);
        const gp_Dir direction = (axis == 0   ? gp::DX()
                                  : axis == 1 ? gp::DY()
                                              : gp::DZ())
                                     .Transformed(toModel);
        return TopoDS_Shape(
            BRepBuilderAPI_MakeEdge(zero, zero.Translated(gp_Vec(direction) * length)).Edge());
    });
}

}  // namespace

CamPresenter::CamPresenter(Document& document, rendering::Viewport& viewport)
    : document_(document), viewport_(viewport)
{
    document_.addObserver(this);
    for (const auto& object : document_.objects()) {
        objectAdded(*object);
    }
}

CamPresenter::~CamPresenter()
{
    document_.removeObserver(this);
    setPreviewToolpath({}, gp_Trsf());
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    clearStockViews();
    for (const auto& [id, stock] : stockShapes_) {
        context->Remove(stock, Standard_False);
    }
    for (const auto& [id, axes] : axisShapes_) {
        for (const Handle(AIS_Shape) & axis : axes) {
            context->Remove(axis, Standard_False);
        }
    }
    for (const auto& [id, shapes] : operationShapes_) {
        for (const Handle(AIS_Shape) & shape : shapes) {
            context->Remove(shape, Standard_False);
        }
    }
}

void CamPresenter::objectAdded(const DocumentObject& object)
{
    if (const auto* setup = dynamic_cast<const CamSetup*>(&object)) {
        stockShapes_[setup->id()] = makeStockObject();
        std::array<Handle(AIS_Shape), 3> axes;
        for (std::size_t i = 0; i < axes.size(); ++i) {
            axes[i] = new AIS_Shape(displayableShape(TopoDS_Shape()));
            axes[i]->SetColor(srgbColor(kAxisColors[i]));
            axes[i]->SetWidth(2.5);
        }
        axisShapes_[setup->id()] = axes;
        rebuildSetup(*setup);
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        std::array<Handle(AIS_Shape), 2> shapes{new AIS_Shape(displayableShape(TopoDS_Shape())),
                                                new AIS_Shape(displayableShape(TopoDS_Shape()))};
        operationShapes_[operation->id()] = shapes;
        styleToolpath(operation->id(), shapes);
        rebuildOperation(*operation);
    }
}

void CamPresenter::objectRemoved(const DocumentObject& object)
{
    const ObjectId id = object.id();
    simulations_.erase(id);
    if (id == currentOperation_) {
        currentOperation_ = 0;
    }
    const bool cam = dynamic_cast<const CamSetup*>(&object) != nullptr ||
                     dynamic_cast<const CamOperation*>(&object) != nullptr;
    if (showStock_ && cam) {
        clearStockViews();
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    if (auto stock = stockShapes_.find(id); stock != stockShapes_.end()) {
        context->Remove(stock->second, Standard_False);
        stockShapes_.erase(stock);
    }
    if (auto axes = axisShapes_.find(id); axes != axisShapes_.end()) {
        for (const Handle(AIS_Shape) & axis : axes->second) {
            context->Remove(axis, Standard_False);
        }
        axisShapes_.erase(axes);
    }
    if (auto shapes = operationShapes_.find(id); shapes != operationShapes_.end()) {
        for (const Handle(AIS_Shape) & shape : shapes->second) {
            context->Remove(shape, Standard_False);
        }
        operationShapes_.erase(shapes);
    }
    viewport_.requestRedraw();
}

void CamPresenter::objectChanged(const DocumentObject& object)
{
    if (const auto* setup = dynamic_cast<const CamSetup*>(&object)) {
        rebuildSetup(*setup);
        for (const CamOperation* operation : operationsOfSetup(document_, setup->name())) {
            rebuildOperation(*operation);
        }
    } else if (const auto* operation = dynamic_cast<const CamOperation*>(&object)) {
        rebuildOperation(*operation);
    } else {
        if (dynamic_cast<const GeometryObject*>(&object) != nullptr) {
            updateVisibility();
        }
        return;
    }
    if (showStock_) {
        refreshStockView();
    }
}

void CamPresenter::setActive(bool active)
{
    if (active == active_) {
        return;
    }
    active_ = active;
    refreshStockView();
}

void CamPresenter::setCurrentOperation(ObjectId operation)
{
    if (operation == currentOperation_) {
        return;
    }
    currentOperation_ = operation;
    for (const auto& [id, shapes] : operationShapes_) {
        styleToolpath(id, shapes);
    }
    refreshStockView();
    viewport_.requestRedraw();
}

void CamPresenter::setEditedOperation(ObjectId operation)
{
    if (operation == editedOperation_) {
        return;
    }
    editedOperation_ = operation;
    updateVisibility();
}

void CamPresenter::setShowStock(bool show)
{
    if (show == showStock_) {
        return;
    }
    showStock_ = show;
    refreshStockView();
}

void CamPresenter::setPreviewProgram(const cam::GcodeReading& program, const gp_Trsf& placement)
{
    std::vector<cam::Toolpath> blocks;
    blocks.reserve(program.blocks.size());
    for (const cam::OperationOutput& block : program.blocks) {
        blocks.push_back(block.toolpath);
    }
    setPreviewToolpath(blocks, placement);
}

void CamPresenter::setPreviewToolpath(const std::vector<cam::Toolpath>& blocks, const gp_Trsf& placement)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (Handle(PolylineObject) * preview : {&previewCutting_, &previewRapid_}) {
        if (!preview->IsNull()) {
            context->Remove(*preview, Standard_False);
            preview->Nullify();
        }
    }
    if (!blocks.empty()) {
        // One primitive array per kind of travel: a long program costs no kernel edge per move.
        const ToolpathPolylines polylines = geometry::withKernelGuard(
            [&] {
                ToolpathWireBuilder builder(placement);
                for (const cam::Toolpath& block : blocks) {
                    builder.add(block);
                }
                return builder.finishPolylines();
            },
            [](const std::string&) { return ToolpathPolylines{}; });
        if (Handle(PolylineObject) cutting = new PolylineObject(polylines.cutting); !cutting->isEmpty()) {
            previewCutting_ = cutting;
            styleWire(previewCutting_, kPreviewCuttingColor, Aspect_TOL_SOLID, 1.6);
        }
        if (Handle(PolylineObject) rapid = new PolylineObject(polylines.rapid); !rapid->isEmpty()) {
            previewRapid_ = rapid;
            styleWire(previewRapid_, kRapidColor, Aspect_TOL_DOT, 1.0);
        }
    }
    updateVisibility();
}

void CamPresenter::rebuildSetup(const CamSetup& setup)
{
    const auto stock = stockShapes_.find(setup.id());
    if (stock == stockShapes_.end()) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    const bool usable = setup.error.empty();
    setShape(context, stock->second, usable ? stockSolid(setup) : TopoDS_Shape());
    if (const auto axes = axisShapes_.find(setup.id()); axes != axisShapes_.end()) {
        for (int i = 0; i < 3; ++i) {
            setShape(context, axes->second[i], usable ? axisEdge(setup, i) : TopoDS_Shape());
        }
    }
    updateVisibility();
}

void CamPresenter::rebuildOperation(const CamOperation& operation)
{
    const auto shapes = operationShapes_.find(operation.id());
    if (shapes == operationShapes_.end()) {
        return;
    }
    const auto* setup = dynamic_cast<const CamSetup*>(document_.objectNamed(operation.setupName()));
    ToolpathWires wires;
    if (operation.error.empty() && setup != nullptr && setup->error.empty()) {
        wires = geometry::withKernelGuard(
            [&] { return toolpathShapes(operation.output.toolpath, setup->workToModel()); },
            [](const std::string&) { return ToolpathWires{}; });
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    setShape(context, shapes->second[0], wires.cutting);
    setShape(context, shapes->second[1], wires.rapid);
    updateVisibility();
}

void CamPresenter::styleToolpath(ObjectId id, const std::array<Handle(AIS_Shape), 2>& shapes)
{
    const bool current = id == currentOperation_;
    styleWire(shapes[0], kCuttingColor, Aspect_TOL_SOLID, current ? 2.6 : 1.3);
    styleWire(shapes[1], kRapidColor, Aspect_TOL_DASH, current ? 1.6 : 1.0);
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const Handle(AIS_Shape) & shape : shapes) {
        if (context->IsDisplayed(shape)) {
            context->Redisplay(shape, Standard_False);
        }
    }
    ++styleCount_;
}

void CamPresenter::show(const Handle(AIS_Shape) & shape, bool visible, int mode)
{
    show(shape, isEmpty(shape->Shape()), visible, mode);
}

void CamPresenter::show(const Handle(AIS_InteractiveObject) & shown, bool empty, bool visible, int mode)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    const bool displayed = context->IsDisplayed(shown);
    if (visible && !empty) {
        if (!displayed) {
            geometry::withKernelGuard([&] { context->Display(shown, mode, -1, Standard_False); },
                                      [](const std::string&) {});
        }
    } else if (displayed) {
        context->Erase(shown, Standard_False);
    }
}

void CamPresenter::updateVisibility()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const auto& [id, stock] : stockShapes_) {
        const DocumentObject* setup = document_.findById(id);
        const bool shown = active_ && setup != nullptr && setup->visible();
        show(stock, shown && !showStock_, 1);
        if (const auto axes = axisShapes_.find(id); axes != axisShapes_.end()) {
            for (const Handle(AIS_Shape) & axis : axes->second) {
                show(axis, shown, 0);
                if (active_ && context->IsDisplayed(axis)) {
                    context->SetZLayer(axis, Graphic3d_ZLayerId_Topmost);
                }
            }
        }
    }
    for (const auto& [id, shapes] : operationShapes_) {
        const DocumentObject* operation = document_.findById(id);
        const bool shown = active_ && operation != nullptr && operation->visible() && id != editedOperation_;
        show(shapes[0], shown, 0);
        show(shapes[1], shown, 0);
    }
    for (const Handle(PolylineObject) & preview : {previewCutting_, previewRapid_}) {
        if (!preview.IsNull()) {
            show(preview, preview->isEmpty(), active_, 0);
        }
    }
    viewport_.requestRedraw();
}

Handle(AIS_Shape) CamPresenter::stockShape(ObjectId setup) const
{
    const auto found = stockShapes_.find(setup);
    return found != stockShapes_.end() ? found->second : Handle(AIS_Shape)();
}

std::array<Handle(AIS_Shape), 3> CamPresenter::axisShapes(ObjectId setup) const
{
    const auto found = axisShapes_.find(setup);
    return found != axisShapes_.end() ? found->second : std::array<Handle(AIS_Shape), 3>{};
}

std::array<Handle(AIS_Shape), 2> CamPresenter::operationShapes(ObjectId operation) const
{
    const auto found = operationShapes_.find(operation);
    return found != operationShapes_.end() ? found->second : std::array<Handle(AIS_Shape), 2>{};
}

}  // namespace cad::ui
