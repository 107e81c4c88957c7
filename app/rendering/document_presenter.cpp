// The document presenter: bodies, sketches and planes as displayed objects, the four observer
// operations, the visibility rule and focus.
#include "app/rendering/document_presenter.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <set>
#include <string>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <Bnd_Box.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TColStd_ListOfInteger.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>
#include <gp_Pln.hxx>

#include "app/rendering/looks.h"
#include "app/rendering/sketch_layer_shape.h"
#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"
#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/canvas_object.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/plane_objects.h"
#include "core/document/sketch_object.h"
#include "core/exchange/kernel_calls.h"
#include "core/features/deadline.h"
#include "core/features/hole_feature.h"
#include "core/features/thread_feature.h"
#include "core/scan/deviation_object.h"
#include "core/scan/fit_object.h"
#include "core/scan/scan_object.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/freedom.h"

namespace cad::ui {
namespace {

constexpr std::array<double, 3> kBodyColor{0.86, 0.88, 0.91};
constexpr std::array<double, 3> kPlaneColor{0.22, 0.8, 0.84};
/// Bodies around the object in focus are drawn this transparent.
constexpr double kFocusTransparency = 0.7;
/// A body compared with a scan is drawn this transparent over the scan's deviation colours.
constexpr double kComparedTransparency = 0.85;

TopoDS_Compound emptyCompound()
{
    TopoDS_Compound compound;
    TopoDS_Builder().MakeCompound(compound);
    return compound;
}

/// Runs a kernel computation for a presentation: a kernel or library exception gives an empty
/// compound instead of reaching the command that changed the document.
template <typename Compute>
TopoDS_Shape guardedShape(Compute compute)
{
    return geometry::withKernelGuard([&] { return displayableShape(compute()); },
                                     [](const std::string&) { return emptyCompound(); });
}

/// A compound of the edges; null when there is none.
TopoDS_Shape compoundOf(const std::vector<sketch::EntityEdge>& edges)
{
    if (edges.empty()) {
        return {};
    }
    TopoDS_Compound compound = emptyCompound();
    TopoDS_Builder builder;
    for (const sketch::EntityEdge& edge : edges) {
        builder.Add(compound, edge.edge);
    }
    return compound;
}

Handle(AIS_Shape) makeSketchLayer(const std::array<int, 3>& rgb, Aspect_TypeOfLine line)
{
    Handle(AIS_Shape) layer = new SketchLayerShape(emptyCompound());
    const Quantity_Color color = srgbColor({rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0});
    layer->SetColor(color);
    layer->Attributes()->SetWireAspect(
        new Prs3d_LineAspect(color, line, line == Aspect_TOL_SOLID ? 3.0 : 2.0));
    layer->Attributes()->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_BALL, color, 2.6));
    return layer;
}

/// Whether a change of the object can change what the instances of components draw.
bool touchesAssembly(const DocumentObject& object)
{
    const std::string_view type = object.typeName();
    return type == "Instance" || type == "Component" || type == "Connection" || !object.component().empty();
}

}  // namespace

TopoDS_Shape displayableShape(const TopoDS_Shape& shape)
{
    return shape.IsNull() ? TopoDS_Shape(emptyCompound()) : shape;
}

double meshDeviation(const TopoDS_Shape& shape)
{
    double diagonal = 100.0;
    geometry::withKernelGuard(
        [&] {
            Bnd_Box box;
            BRepBndLib::Add(shape, box, Standard_True);
            if (!box.IsVoid()) {
                diagonal = std::sqrt(box.SquareExtent());
            }
        },
        [](const std::string&) {});
    return std::clamp(0.0002 * diagonal, 0.002, 0.2);
}

void setMeshDeviation(const Handle(AIS_Shape) & presentation, double deviation)
{
    const Handle(Prs3d_Drawer)& drawer = presentation->Attributes();
    drawer->SetTypeOfDeflection(Aspect_TOD_ABSOLUTE);
    drawer->SetMaximalChordialDeviation(deviation);
    drawer->SetDeviationAngle(0.0872664626);
}

void setMeshQuality(const Handle(AIS_Shape) & presentation, const TopoDS_Shape& shape)
{
    if (presentation.IsNull() || shape.IsNull()) {
        return;
    }
    setMeshDeviation(presentation, meshDeviation(shape));
}

DocumentPresenter::DocumentPresenter(Document& document, rendering::Viewport& viewport)
    : document_(document), viewport_(viewport)
{
    document_.addObserver(this);
    for (const auto& object : document_.objects()) {
        DocumentPresenter::objectAdded(*object);
    }
}

DocumentPresenter::~DocumentPresenter()
{
    document_.removeObserver(this);
}

void DocumentPresenter::applyVisibilityToBodies()
{
    for (const auto& [id, shown] : bodies_) {
        if (const DocumentObject* body = document_.findById(id)) {
            applyVisibility(*body);
        }
    }
}

void DocumentPresenter::applyVisibilityToAll()
{
    for (const auto& object : document_.objects()) {
        applyVisibility(*object);
    }
}

void DocumentPresenter::addObject(const DocumentObject& object)
{
    if (dynamic_cast<const SectionObject*>(&object) != nullptr) {
        updateClipPlanes(0);
        return;
    }
    // The tool bodies a new Combine consumes disappear.
    if (object.typeName() == "Combine") {
        applyVisibilityToBodies();
    }
    if (touchesAssembly(object)) {
        refreshAssembly();
    }
    if (const auto* sketch = dynamic_cast<const SketchObject*>(&object)) {
        SketchLayers layers{makeSketchLayer({30, 200, 255}, Aspect_TOL_SOLID),
                            makeSketchLayer({232, 237, 242}, Aspect_TOL_SOLID),
                            makeSketchLayer({224, 150, 60}, Aspect_TOL_DASH),
                            makeSketchLayer({30, 200, 255}, Aspect_TOL_SOLID),
                            makeSketchLayer({178, 132, 255}, Aspect_TOL_SOLID)};
        // The layers enter the view only when shown: a hidden sketch (most of a project's, once
        // their features consumed them) costs no presentation until someone shows it.
        rebuildSketch(layers, *sketch);
        sketches_[object.id()] = layers;
        applyFocus(object.id());
        applyVisibility(object);
    } else if (const auto* plane = dynamic_cast<const PlaneObject*>(&object)) {
        Handle(AIS_Shape) shown = new AIS_Shape(emptyCompound());
        shown->SetColor(srgbColor(kPlaneColor));
        shown->SetTransparency(0.82);
        shown->Attributes()->SetFaceBoundaryDraw(Standard_True);
        shown->Attributes()->SetFaceBoundaryAspect(
            new Prs3d_LineAspect(srgbColor(kPlaneColor), Aspect_TOL_SOLID, 1.4));
        updatePlane(shown, *plane);
        viewport_.context()->Display(shown, 1, 0, Standard_False);
        planes_[object.id()] = shown;
        applyVisibility(object);
    } else if (const auto* canvas = dynamic_cast<const CanvasObject*>(&object)) {
        addCanvas(*canvas);
    } else if (const auto* scan = dynamic_cast<const ScanObject*>(&object)) {
        addScan(*scan);
    } else if (const auto* fit = dynamic_cast<const FitObject*>(&object)) {
        addFit(*fit);
    } else if (const auto* deviation = dynamic_cast<const DeviationObject*>(&object)) {
        updateDeviation(*deviation);
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(&object)) {
        addBody(*body);
    } else if (asHoleFeature(&object) != nullptr || asThreadFeature(&object) != nullptr) {
        // A project opens its bodies before their features: the outline comes with the feature.
        updateThreadsOfFeature(object);
    }
    redraw();
}

void DocumentPresenter::addBody(const GeometryObject& body)
{
    const TopoDS_Shape shape = displayableShape(body.shape().shape);
    Handle(AIS_ColoredShape) shown = new AIS_ColoredShape(shape);
    meshBody(shown, shape, body.displayName());
    applyBodyLook(body, shown);
    viewport_.context()->Display(shown, 1, 4, Standard_False);
    applyPickModes(shown);
    bodies_[body.id()] = shown;
    applyClipPlanes(shown);
    updateCosmeticThreads(body);
    applyFocus(body.id());
    applyVisibility(body);
}

void DocumentPresenter::removeObject(const DocumentObject& object)
{
    if (dynamic_cast<const SectionObject*>(&object) != nullptr) {
        updateClipPlanes(object.id());
        return;
    }
    // The Combine is still in the document: the tool bodies only it consumed come back now.
    if (object.typeName() == "Combine") {
        ignoredCombine_ = object.name();
        applyVisibilityToBodies();
        ignoredCombine_.clear();
    }
    // The instance or component is still in the document: the remaining instances are drawn
    // again by the next refresh, at the latest once the event loop gets a turn.
    if (object.typeName() == "Instance" || object.typeName() == "Component") {
        parkInstancePresentations();
        scheduleAssemblyRefresh();
        redraw();
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(&object);
               body && !body->component().empty()) {
        removeInstancesOfBody(*body);
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    if (auto scan = scans_.find(object.id()); scan != scans_.end()) {
        context->Remove(scan->second, Standard_False);
        scans_.erase(scan);
    } else if (auto fit = fits_.find(object.id()); fit != fits_.end()) {
        context->Remove(fit->second, Standard_False);
        fits_.erase(fit);
    } else if (const auto* deviation = dynamic_cast<const DeviationObject*>(&object)) {
        removedDeviation_ = object.id();
        updateDeviation(*deviation);
        removedDeviation_ = 0;
        return;
    } else if (auto canvas = canvases_.find(object.id()); canvas != canvases_.end()) {
        context->Remove(canvas->second, Standard_False);
        canvases_.erase(canvas);
    } else if (auto plane = planes_.find(object.id()); plane != planes_.end()) {
        context->Remove(plane->second, Standard_False);
        planes_.erase(plane);
    } else if (auto sketch = sketches_.find(object.id()); sketch != sketches_.end()) {
        for (const Handle(AIS_Shape) & layer : sketch->second) {
            context->Remove(layer, Standard_False);
        }
        sketches_.erase(sketch);
        sketchEdges_.erase(object.id());
    } else {
        if (auto outline = threadOutlines_.find(object.id()); outline != threadOutlines_.end()) {
            context->Remove(outline->second, Standard_False);
            threadOutlines_.erase(outline);
        }
        if (auto body = bodies_.find(object.id()); body != bodies_.end()) {
            context->Remove(body->second, Standard_False);
            bodies_.erase(body);
        }
    }
    if (focus_ == object.id()) {
        focus_ = 0;
    }
    redraw();
}

void DocumentPresenter::changeObject(const DocumentObject& object)
{
    if (dynamic_cast<const SectionObject*>(&object) != nullptr) {
        updateClipPlanes(0);
        return;
    }
    if (object.typeName() == "Combine") {
        applyVisibilityToBodies();
    }
    if (touchesAssembly(object) || dynamic_cast<const GeometryObject*>(&object) != nullptr) {
        refreshAssembly();
        applyVisibility(object);
    }
    if (asHoleFeature(&object) != nullptr || asThreadFeature(&object) != nullptr) {
        // A cosmetic thread changes its outline and not its body's shape.
        updateThreadsOfFeature(object);
    }
    if (const auto* component = dynamic_cast<const ComponentObject*>(&object)) {
        // Its bodies take the component's look.
        for (const auto& [id, shown] : bodies_) {
            const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id));
            if (body != nullptr && body->component() == component->name()) {
                applyBodyLook(*body, shown);
                viewport_.context()->Redisplay(shown, Standard_False);
            }
        }
        redraw();
    }
    if (scans_.count(object.id()) != 0) {
        updateScan(static_cast<const ScanObject&>(object));
    } else if (auto fit = fits_.find(object.id()); fit != fits_.end()) {
        recompute(fit->second, [&] { updateFit(fit->second, static_cast<const FitObject&>(object)); });
    } else if (const auto* deviation = dynamic_cast<const DeviationObject*>(&object)) {
        updateDeviation(*deviation);
        return;
    } else if (auto canvas = canvases_.find(object.id()); canvas != canvases_.end()) {
        updateCanvas(canvas->second, static_cast<const CanvasObject&>(object));
        viewport_.context()->Redisplay(canvas->second, Standard_False);
    } else if (auto plane = planes_.find(object.id()); plane != planes_.end()) {
        recompute(plane->second,
                  [&] { updatePlane(plane->second, static_cast<const PlaneObject&>(object)); });
    } else if (const auto* body = dynamic_cast<const GeometryObject*>(&object)) {
        auto shown = bodies_.find(object.id());
        if (shown == bodies_.end()) {
            return;
        }
        updateBody(*body, shown->second);
        updateCosmeticThreads(*body);
    } else if (const auto* sketch = dynamic_cast<const SketchObject*>(&object)) {
        auto layers = sketches_.find(object.id());
        if (layers == sketches_.end()) {
            return;
        }
        rebuildSketch(layers->second, *sketch);
    } else {
        return;
    }
    applyVisibility(object);
    redraw();
}

void DocumentPresenter::updateBody(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown)
{
    viewport_.context()->ClearSelected(Standard_False);
    recompute(shown, [&] {
        const TopoDS_Shape shape = displayableShape(body.shape().shape);
        shown->SetShape(shape);
        meshBody(shown, shape, body.displayName());
        applyBodyLook(body, shown);
    });
    applyPickModes(shown);
}

double DocumentPresenter::meshForDisplay(const TopoDS_Shape& shape, const std::string& shownName)
{
    // A mesh made ahead began from the shape as it is here, unmeshed.
    const std::optional<ViewMeshesAhead::Made> ahead = ahead_ != nullptr ? ahead_->made(shape) : std::nullopt;
    const double fine = ahead ? ahead->fine : meshDeviation(shape);
    // A command already past its time is taken back for that; the view adds no reason of its own.
    const bool alreadyLate = geometry::CommandDeadline::timeIsUp();
    const ViewMesh made = ahead ? ahead->mesh : meshForView(shape, fine, meshOptions_);
    switch (made.level) {
        case ViewMeshLevel::Fine:
            return fine;
        case ViewMeshLevel::Coarse:
            qCInfo(rendering::detail::viewportLog).noquote()
                << QString::fromStdString("meshed " + shownName + " coarser than usual, to fit its budget");
            return made.deviation;
        case ViewMeshLevel::TooLarge:
            geometry::CommandDeadline::refuse(
                shownName + " is too large to draw on this machine (more than " +
                std::to_string(meshOptions_.maxNodes != 0 ? meshOptions_.maxNodes : viewMeshNodeBudget()) +
                " mesh points even coarsely); try fewer copies or a simpler body.");
            break;
        case ViewMeshLevel::OutOfTime:
            if (alreadyLate) {
                break;
            }
            geometry::CommandDeadline::refuse("Drawing " + shownName + " took too long " +
                                              limitText(geometry::kCommandKernelLimit) +
                                              "; try fewer copies or a simpler body.");
            break;
        case ViewMeshLevel::Failed:
            break;
    }
    qCWarning(rendering::detail::viewportLog).noquote()
        << QString::fromStdString("could not mesh " + shownName + " for the view");
    return fine;
}

void DocumentPresenter::meshBody(const Handle(AIS_ColoredShape) & shown, const TopoDS_Shape& shape,
                                 const std::string& shownName)
{
    // The presentation draws the mesh made here and never meshes on its own, outside the limits.
    shown->Attributes()->SetAutoTriangulation(Standard_False);
    setMeshDeviation(shown, meshForDisplay(shape, shownName));
    // A body whose command is taken back (out of time, or refused for this body) is not drawn:
    // taking the command back brings the body's last shape back, and the outlines and selection
    // of a large unmeshed body would only keep the command's answer waiting.
    if (geometry::CommandDeadline::running() &&
        (geometry::CommandDeadline::timeIsUp() || geometry::CommandDeadline::refused())) {
        shown->SetShape(displayableShape(TopoDS_Shape()));
    }
}

void DocumentPresenter::recompute(const Handle(AIS_InteractiveObject) & shown,
                                  const std::function<void()>& change)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    TColStd_ListOfInteger modes;
    context->ActivatedModes(shown, modes);
    for (const int mode : modes) {
        context->SetSelectionModeActive(shown, mode, Standard_False);
    }
    change();
    context->Redisplay(shown, Standard_False);
    for (const int mode : modes) {
        context->SetSelectionModeActive(shown, mode, Standard_True, AIS_SelectionModesConcurrency_Multiple);
    }
}

void DocumentPresenter::changeSettings()
{
    // Also sent once a whole document was adopted: the outlines see every feature by now.
    for (const auto& [id, shown] : bodies_) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(id))) {
            updateCosmeticThreads(*body);
        }
    }
    applyVisibilityToAll();
    refreshAssembly();
}

void DocumentPresenter::applyBodyLook(const GeometryObject& body, const Handle(AIS_ColoredShape) & shown)
{
    geometry::withKernelGuard(
        [&] {
            applyLooks(document_, &body, document_.componentOf(body), &body.shape().names, shown, kBodyColor);
        },
        [](const std::string&) {});
    if (focus_ != 0) {
        viewport_.context()->SetTransparency(shown, kFocusTransparency, Standard_False);
    }
    if (comparedBody(body.name())) {
        viewport_.context()->SetTransparency(shown, kComparedTransparency, Standard_False);
    }
}

void DocumentPresenter::rebuildSketch(const SketchLayers& layers, const SketchObject& sketch)
{
    SketchEdgeCache& cache = sketchEdges_[sketch.id()];
    std::vector<sketch::Entity> ordinary;
    std::vector<sketch::Entity> construction;
    std::vector<sketch::Entity> projected;
    for (const sketch::Entity& entity : sketch.entities()) {
        (!entity.source.empty() ? projected
         : entity.construction  ? construction
                                : ordinary)
            .push_back(entity);
    }
    const gp_Ax3& frame = sketch.frame();
    cache.begin(frame);
    std::array<TopoDS_Shape, 5> shapes;
    shapes[0] = guardedShape([&] {
        std::set<std::string> fixedEntities;
        std::set<std::string> fixedPoints;
        if (!sketch.constraints().empty()) {
            const sketch::Freedom freedom = sketch::analyseFreedom(sketch.entities(), sketch.constraints());
            fixedEntities = freedom.fixedEntities;
            fixedPoints = freedom.fixedEdges;
        }
        TopoDS_Compound free = emptyCompound();
        TopoDS_Compound fixed = emptyCompound();
        TopoDS_Builder builder;
        for (const sketch::EntityEdge& edge : cache.edges(ordinary)) {
            const std::string entity = edge.name.substr(0, edge.name.find('.'));
            const bool determined = fixedEntities.count(entity) != 0 || fixedPoints.count(edge.name) != 0;
            builder.Add(determined ? fixed : free, edge.edge);
        }
        shapes[1] = fixed;
        return TopoDS_Shape(free);
    });
    if (shapes[1].IsNull()) {
        shapes[1] = emptyCompound();
    }
    shapes[2] = guardedShape([&] { return compoundOf(cache.edges(construction)); });
    shapes[3] = guardedShape([&] { return sketch::pointsCompound(frame, sketch.entities(), true); });
    shapes[4] = guardedShape([&] { return compoundOf(cache.edges(projected)); });
    cache.end();
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (std::size_t i = 0; i < layers.size(); ++i) {
        layers[i]->SetShape(shapes[i]);
        // A layer never shown has nothing to compute again; a hidden one is marked for its next showing.
        if (context->DisplayStatus(layers[i]) != PrsMgr_DisplayStatus_None) {
            context->Redisplay(layers[i], Standard_False);
        }
    }
}

void DocumentPresenter::updatePlane(const Handle(AIS_Shape) & shown, const PlaneObject& plane)
{
    shown->SetShape(guardedShape([&]() -> TopoDS_Shape {
        if (!plane.error.empty() || !(plane.size > 0.0)) {
            return {};
        }
        return BRepBuilderAPI_MakeFace(gp_Pln(plane.frame), -plane.size, plane.size, -plane.size, plane.size)
            .Shape();
    }));
}

void DocumentPresenter::applyVisibility(const DocumentObject& object)
{
    const bool shown = (object.id() == focus_ ||
                        (object.visible() && (object.component().empty() ||
                                              object.component() == document_.activeComponent()))) &&
                       !document_.isRolledBack(object) && !document_.isConsumedTool(object, ignoredCombine_);
    if (auto body = bodies_.find(object.id()); body != bodies_.end()) {
        show(body->second, 1, 4, shown);
        if (shown) {
            applyPickModes(body->second);
        }
        if (auto outline = threadOutlines_.find(object.id()); outline != threadOutlines_.end()) {
            show(outline->second, 0, -1, shown);
        }
    } else if (auto scan = scans_.find(object.id()); scan != scans_.end()) {
        show(scan->second, 0, -1, shown);
    } else if (auto fit = fits_.find(object.id()); fit != fits_.end()) {
        show(fit->second, 1, 0, shown);
    } else if (auto canvas = canvases_.find(object.id()); canvas != canvases_.end()) {
        show(canvas->second, 3, -1, shown);
    } else if (auto plane = planes_.find(object.id()); plane != planes_.end()) {
        show(plane->second, 1, 0, shown);
    } else if (auto sketch = sketches_.find(object.id()); sketch != sketches_.end()) {
        for (const Handle(AIS_Shape) & layer : sketch->second) {
            show(layer, 0, -1, shown);
        }
    }
}

void DocumentPresenter::show(const Handle(AIS_InteractiveObject) & shown, int mode, int selectionMode,
                             bool visible)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    const bool displayed = context->IsDisplayed(shown);
    if (visible && !displayed) {
        context->Display(shown, mode, selectionMode, Standard_False);
    } else if (!visible && displayed) {
        context->Erase(shown, Standard_False);
    }
}

void DocumentPresenter::applyFocus(ObjectId id)
{
    if (focus_ == 0) {
        return;
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    if (auto body = bodies_.find(id); body != bodies_.end()) {
        context->SetTransparency(body->second, kFocusTransparency, Standard_False);
    }
    if (auto sketch = sketches_.find(id); id == focus_ && sketch != sketches_.end()) {
        for (const Handle(AIS_Shape) & layer : sketch->second) {
            context->SetZLayer(layer, Graphic3d_ZLayerId_Topmost);
        }
    }
}

void DocumentPresenter::setFocusObject(ObjectId id)
{
    if (id == focus_) {
        return;
    }
    const ObjectId previous = focus_;
    focus_ = id;
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const auto& [bodyId, shown] : bodies_) {
        if (id != 0) {
            context->SetTransparency(shown, kFocusTransparency, Standard_False);
            continue;
        }
        context->UnsetTransparency(shown, Standard_False);
        if (const auto* body = dynamic_cast<const GeometryObject*>(document_.findById(bodyId))) {
            applyBodyLook(*body, shown);
        }
        context->Redisplay(shown, Standard_False);
    }
    if (auto sketch = sketches_.find(previous); sketch != sketches_.end()) {
        for (const Handle(AIS_Shape) & layer : sketch->second) {
            context->SetZLayer(layer, Graphic3d_ZLayerId_Default);
        }
    }
    applyFocus(id);
    // A focus object is drawn even when hidden or outside the component being edited.
    for (const ObjectId changed : {previous, id}) {
        if (const DocumentObject* object = changed != 0 ? document_.findById(changed) : nullptr) {
            applyVisibility(*object);
        }
    }
    redraw();
}

Handle(AIS_ColoredShape) DocumentPresenter::bodyPresentation(ObjectId id) const
{
    const auto found = bodies_.find(id);
    return found == bodies_.end() ? Handle(AIS_ColoredShape)() : found->second;
}

const DocumentPresenter::SketchLayers* DocumentPresenter::sketchLayers(ObjectId id) const
{
    const auto found = sketches_.find(id);
    return found == sketches_.end() ? nullptr : &found->second;
}

Handle(AIS_Shape) DocumentPresenter::planePresentation(ObjectId id) const
{
    const auto found = planes_.find(id);
    return found == planes_.end() ? Handle(AIS_Shape)() : found->second;
}

void DocumentPresenter::redraw()
{
    viewport_.requestRedraw();
}

}  // namespace cad::ui
