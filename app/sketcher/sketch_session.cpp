// The sketch session's life: starting and ending the edit of a sketch with its presentations,
// the grid and the view turned to the plane; switching tools; Escape; the selection and its
// highlights; and the sketch's framing and grid size.
#include "app/sketcher/sketch_session.h"

#include <algorithm>
#include <cmath>

#include <AIS_InteractiveContext.hxx>
#include <AIS_Point.hxx>
#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <Bnd_Box.hxx>
#include <Geom_CartesianPoint.hxx>
#include <Prs3d_LineAspect.hxx>
#include <Prs3d_PointAspect.hxx>
#include <TopoDS_Builder.hxx>
#include <TopoDS_Compound.hxx>

#include "app/rendering/shown_color.h"
#include "app/rendering/viewport.h"
#include "app/sketcher/sketch_annotations.h"
#include "core/base/kernel_error.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/sketch/discretize.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/group_entities.h"
#include "core/sketch/sketch_plane.h"

namespace cad::ui {
namespace {

constexpr double kDefaultGridExtent = 600.0;

TopoDS_Compound emptyCompound()
{
    TopoDS_Compound compound;
    TopoDS_Builder().MakeCompound(compound);
    return compound;
}

Handle(AIS_Shape) overlayShape(const Quantity_Color& color, double width)
{
    Handle(AIS_Shape) shape = new AIS_Shape(emptyCompound());
    shape->SetColor(color);
    shape->Attributes()->SetWireAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, width));
    shape->Attributes()->SetLineAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, width));
    shape->Attributes()->SetPointAspect(new Prs3d_PointAspect(Aspect_TOM_BALL, color, 2.4));
    return shape;
}

void displayOnTop(const Handle(AIS_InteractiveContext) & context,
                  const Handle(AIS_InteractiveObject) & object)
{
    context->Display(object, 0, -1, Standard_False);
    context->SetZLayer(object, Graphic3d_ZLayerId_Topmost);
}

Handle(AIS_Shape)
    axisLine(const gp_Ax3& plane, const gp_Dir& direction, double half, const Quantity_Color& color)
{
    const gp_Pnt& o = plane.Location();
    TopoDS_Shape edge = geometry::withKernelGuard(
        [&]() -> TopoDS_Shape {
            return BRepBuilderAPI_MakeEdge(o.Translated(gp_Vec(direction) * -half),
                                           o.Translated(gp_Vec(direction) * half))
                .Edge();
        },
        [](const std::string&) -> TopoDS_Shape { return emptyCompound(); });
    Handle(AIS_Shape) line = new AIS_Shape(edge);
    line->SetColor(color);
    line->Attributes()->SetWireAspect(new Prs3d_LineAspect(color, Aspect_TOL_SOLID, 1.3));
    return line;
}

void grow(SketchBox& box, bool& any, const gp_Pnt2d& point)
{
    if (!std::isfinite(point.X()) || !std::isfinite(point.Y())) {
        return;
    }
    if (!any) {
        box = {point.X(), point.Y(), point.X(), point.Y()};
        any = true;
        return;
    }
    box.xmin = std::min(box.xmin, point.X());
    box.ymin = std::min(box.ymin, point.Y());
    box.xmax = std::max(box.xmax, point.X());
    box.ymax = std::max(box.ymax, point.Y());
}

}  // namespace

SketchSession::SketchSession(Document& document, rendering::Viewport& viewport, CommandRunner runCommand,
                             QObject* parent)
    : QObject(parent), document_(document), viewport_(viewport), runCommand_(std::move(runCommand))
{
}

SketchSession::~SketchSession()
{
    if (isActive()) {
        stop();
    }
}

SketchObject* SketchSession::activeSketch() const
{
    if (sketchName_.empty()) {
        return nullptr;
    }
    return document_.findAs<SketchObject>(sketchName_);
}

void SketchSession::start(const std::string& name)
{
    if (isActive()) {
        stop();
    }
    const SketchObject* sketch = document_.findAs<SketchObject>(name);
    if (sketch == nullptr) {
        return;
    }
    // The name the document gave it, from here on looked up exactly.
    sketchName_ = sketch->name();
    createPresentations();
    viewport_.setTool(this);
    showGrid();
    lookAt();
    emit activeChanged(true);
    setTool(Tool::Select);
}

void SketchSession::stop()
{
    if (!isActive()) {
        return;
    }
    removePresentations();
    viewport_.setTool(nullptr);
    viewport_.hideGrid();
    sketchName_.clear();
    tool_ = Tool::Select;
    clearStep();
    cursorSnap_.reset();
    hoveredEntity_.clear();
    selectedEntity_.clear();
    selection_.clear();
    selectedConstraint_.clear();
    hoveredConstraint_.clear();
    picks_.clear();
    hoverPick_.reset();
    clearEditPicks();
    endDrags();
    if (annotations != nullptr) {
        annotations->setHighlights({}, {});
        annotations->setHighlightedEntities({}, {});
    }
    setHoverText({});
    emit selectionChanged({});
    emit constraintSelectionChanged({});
    emit toolChanged(Tool::Select);
    emit statusChanged({});
    emit activeChanged(false);
}

void SketchSession::createPresentations()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    const SketchObject* sketch = activeSketch();
    hoverHighlight_ = overlayShape(rendering::shownColor(111, 220, 140), 3.0);
    pickHighlight_ = overlayShape(rendering::shownColor(5, 170, 61), 3.5);
    previewShape_ = overlayShape(rendering::shownColor(5, 170, 61), 2.0);
    for (const Handle(AIS_Shape) & shape : {hoverHighlight_, pickHighlight_, previewShape_}) {
        displayOnTop(context, shape);
    }
    axisLength_ = gridExtent();
    const gp_Ax3& plane = sketch->frame();
    xAxisLine_ = axisLine(plane, plane.XDirection(), axisLength_, rendering::shownColor(0.86, 0.36, 0.33));
    yAxisLine_ = axisLine(plane, plane.YDirection(), axisLength_, rendering::shownColor(0.36, 0.74, 0.42));
    context->Display(xAxisLine_, 0, -1, Standard_False);
    context->Display(yAxisLine_, 0, -1, Standard_False);

    originMarker_ = new AIS_Point(new Geom_CartesianPoint(plane.Location()));
    originMarker_->SetMarker(Aspect_TOM_O_POINT);
    originMarker_->Attributes()->SetPointAspect(
        new Prs3d_PointAspect(Aspect_TOM_O_POINT, rendering::shownColor(0.93, 0.95, 0.97), 2.2));
    context->Display(originMarker_, 0, -1, Standard_False);

    snapMarker_ = new AIS_Point(new Geom_CartesianPoint(plane.Location()));
    snapMarker_->Attributes()->SetPointAspect(
        new Prs3d_PointAspect(Aspect_TOM_PLUS, rendering::shownColor(5, 170, 61), 2.0));
    displayOnTop(context, snapMarker_);
    context->Erase(snapMarker_, Standard_False);
}

void SketchSession::removePresentations()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const Handle(AIS_InteractiveObject) & object :
         {Handle(AIS_InteractiveObject)(previewShape_), Handle(AIS_InteractiveObject)(hoverHighlight_),
          Handle(AIS_InteractiveObject)(pickHighlight_), Handle(AIS_InteractiveObject)(snapMarker_),
          Handle(AIS_InteractiveObject)(xAxisLine_), Handle(AIS_InteractiveObject)(yAxisLine_),
          Handle(AIS_InteractiveObject)(originMarker_)}) {
        if (!object.IsNull()) {
            context->Remove(object, Standard_False);
        }
    }
    previewShape_.Nullify();
    hoverHighlight_.Nullify();
    pickHighlight_.Nullify();
    snapMarker_.Nullify();
    xAxisLine_.Nullify();
    yAxisLine_.Nullify();
    originMarker_.Nullify();
    viewport_.requestRedraw();
}

void SketchSession::showGrid()
{
    if (const SketchObject* sketch = activeSketch()) {
        viewport_.showGrid(sketch->frame(), units::defaultSize(unit_), axisLength_);
    }
}

void SketchSession::setTool(Tool tool)
{
    // Offset and Mirror start from the selected curves.
    std::vector<std::string> selected;
    if (const SketchObject* sketch = activeSketch();
        sketch != nullptr && (tool == Tool::Offset || tool == Tool::Mirror)) {
        for (const std::string& name : selection_) {
            const sketch::Entity* entity = sketch->findEntity(name);
            if (entity != nullptr && !std::holds_alternative<sketch::Point>(entity->geometry)) {
                selected.push_back(name);
            }
        }
    }
    tool_ = tool;
    viewport_.setToolCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
    clearStep();
    hoveredEntity_.clear();
    picks_.clear();
    hoverPick_.reset();
    endDrags();
    clearEditPicks();
    if (tool != Tool::Select && !selectedEntity_.empty()) {
        selectEntity({});
    }
    if (!selected.empty()) {
        (tool == Tool::Offset ? offsetPicks_ : mirrorPicks_) = std::move(selected);
        emit stepChanged();
    }
    emit toolChanged(tool);
    refresh();
    updateStepPreview(cursorSnap_);
}

void SketchSession::endDrags()
{
    // A drag belongs to the press that started it: whatever ends the tool or the edit ends it,
    // so no later release can send it.
    const bool shownDrag =
        std::holds_alternative<EntityDrag>(drag_) || std::holds_alternative<PointDrag>(drag_);
    drag_ = std::monostate{};
    pendingDimension_.reset();
    if (annotations != nullptr) {
        annotations->setDimensionPreview(std::nullopt);
        annotations->setDraggedLabel({}, std::nullopt);
    }
    if (shownDrag && !previewShape_.IsNull()) {
        showPreview({}, std::nullopt);
    }
}

bool SketchSession::cancelStep()
{
    if (!offsetPicks_.empty() || !mirrorPicks_.empty()) {
        clearEditPicks();
        typedValues_.clear();
        showPreview({}, std::nullopt);
        refresh();
        emit statusChanged(prompt());
        emit stepChanged();
        return true;
    }
    if (pendingDimension_) {
        pendingDimension_.reset();
        if (annotations != nullptr) {
            annotations->setDimensionPreview(std::nullopt);
        }
        updateStepPreview(cursorSnap_);
        return true;
    }
    if (!picks_.empty()) {
        picks_.clear();
        refresh();
        updateStepPreview(cursorSnap_);
        return true;
    }
    if (!selectedConstraint_.empty()) {
        selectConstraint({});
        return true;
    }
    if (!stepPoints_.empty()) {
        clearStep();
        updateStepPreview(cursorSnap_);
        return true;
    }
    if (!selectedEntity_.empty()) {
        selectEntity({});
        return true;
    }
    return false;
}

void SketchSession::clearStep()
{
    const bool hadPoints = !stepPoints_.empty();
    stepPoints_.clear();
    chainStart_.reset();
    typedValues_.clear();
    arcSweep_ = 0.0;
    stepPicks_.clear();
    if (hadPoints) {
        emit stepChanged();
    }
}

bool SketchSession::commitTypedValues()
{
    if (tool_ == Tool::Offset && !offsetPicks_.empty()) {
        const std::optional<gp_Pnt2d> c = pointOnSketch(cursor_);
        const std::optional<OffsetTarget> target = c ? offsetTarget(*c) : std::nullopt;
        if (!target || target->distance <= 1e-6) {
            return false;
        }
        applyOffset(*target, target->distance);
        return true;
    }
    if (stepPoints_.empty()) {
        return false;
    }
    const gp_Pnt2d reference = cursorSnap_
                                   ? gp_Pnt2d(cursorSnap_->x, cursorSnap_->y)
                                   : gp_Pnt2d(stepPoints_.back().X() + 1.0, stepPoints_.back().Y() + 1.0);
    const int needed = pointsBeforeBuild(tool_);
    if (needed < 1 || static_cast<int>(stepPoints_.size()) >= needed) {
        const std::optional<sketch::Geometry> geometry = stepGeometry(reference);
        if (!geometry) {
            return false;
        }
        const bool done = finishStep(*geometry, std::nullopt);
        typedValues_.clear();
        updateStepPreview(cursorSnap_);
        return done;
    }
    const std::optional<sketch::Geometry> geometry = stepGeometry(reference);
    const auto* line = geometry ? std::get_if<sketch::Line>(&*geometry) : nullptr;
    addStepPoint(line != nullptr ? line->end : reference, std::nullopt);
    updateStepPreview(cursorSnap_);
    return true;
}

void SketchSession::setTypedValues(const std::map<std::string, double>& values)
{
    if (&values != &typedValues_) {
        typedValues_ = values;
    }
    updateStepPreview(cursorSnap_);
}

std::optional<double> SketchSession::typedValue(const std::string& key) const
{
    const auto found = typedValues_.find(key);
    return found == typedValues_.end() ? std::nullopt : std::optional<double>(found->second);
}

void SketchSession::setConstructionMode(bool on)
{
    if (on == constructionMode_) {
        return;
    }
    constructionMode_ = on;
    emit constructionModeChanged(on);
    updateStepPreview(cursorSnap_);
}

void SketchSession::setUnit(units::Length unit)
{
    unit_ = unit;
    if (isActive()) {
        showGrid();
        updateStepPreview(cursorSnap_);
    }
}

void SketchSession::lookAt()
{
    const SketchObject* sketch = activeSketch();
    if (sketch == nullptr) {
        return;
    }
    const SketchBox box = framingBounds();
    viewport_.animateToPlane(sketch->frame(), rendering::PlaneBounds{box.xmin, box.ymin, box.xmax, box.ymax});
}

void SketchSession::refresh()
{
    if (!isActive()) {
        return;
    }
    const SketchObject* sketch = activeSketch();
    std::erase_if(selection_, [sketch](const std::string& name) {
        return sketch == nullptr || sketch->findEntity(name) == nullptr;
    });
    if (!selectedEntity_.empty() && (sketch == nullptr || sketch->findEntity(selectedEntity_) == nullptr)) {
        selection_.clear();
        selectedEntity_.clear();
        emit selectionChanged({});
    }
    if (annotations != nullptr) {
        annotations->setHighlightedEntities(hoveredEntity_, selectedEntity_);
        // The sketch may have changed under it (a command, an undo): drawn again with the frame.
        annotations->update();
    }
    if (tool_ == Tool::Offset || tool_ == Tool::Mirror) {
        std::vector<std::string> picked = mirrorPicks_;
        picked.insert(picked.end(), offsetPicks_.begin(), offsetPicks_.end());
        showNamesHighlight(pickHighlight_, picked);
        if (mirrorLinePhase_) {
            showReferenceHighlight(hoverHighlight_, mirrorLineHover_
                                                        ? std::vector<sketch::Reference>{*mirrorLineHover_}
                                                        : std::vector<sketch::Reference>{});
        } else {
            showEntityHighlight(hoverHighlight_, hoveredEntity_);
        }
    } else if (tool_ == Tool::Dimension || tool_ == Tool::Constraint || tool_ == Tool::Fillet ||
               tool_ == Tool::Chamfer) {
        std::vector<sketch::Reference> picked;
        for (const Pick& pick : picks_) {
            picked.push_back(pick.reference);
        }
        showReferenceHighlight(pickHighlight_, picked);
        showReferenceHighlight(hoverHighlight_, hoverPick_
                                                    ? std::vector<sketch::Reference>{hoverPick_->reference}
                                                    : std::vector<sketch::Reference>{});
    } else {
        if (selection_.size() >= 2 || (selectedEntity_.empty() && !selection_.empty())) {
            showNamesHighlight(pickHighlight_, selection_);
        } else {
            showEntityHighlight(pickHighlight_, selectedEntity_);
        }
        showEntityHighlight(hoverHighlight_,
                            hoveredEntity_ == selectedEntity_ ? std::string() : hoveredEntity_);
    }
    viewport_.requestRedraw();
}

void SketchSession::selectConstraint(const std::string& name)
{
    const SketchObject* sketch = activeSketch();
    if (sketch != nullptr && !name.empty()) {
        if (const sketch::Pattern* pattern = sketch->findPattern(name)) {
            // A pattern is selected as the entities it made.
            selectedEntity_.clear();
            selection_.clear();
            for (const std::string& copy : pattern->copies) {
                if (sketch->findEntity(copy) != nullptr) {
                    selection_.push_back(copy);
                }
            }
            selectedConstraint_ = name;
            if (annotations != nullptr) {
                annotations->setHighlights(hoveredConstraint_, selectedConstraint_);
            }
            refresh();
            emit selectionChanged({});
            emit constraintSelectionChanged(name);
            return;
        }
    }
    if (!name.empty() && (!selectedEntity_.empty() || !selection_.empty())) {
        selectedEntity_.clear();
        selection_.clear();
        refresh();
        emit selectionChanged({});
    }
    if (selectedConstraint_ == name) {
        return;
    }
    selectedConstraint_ = name;
    if (annotations != nullptr) {
        annotations->setHighlights(hoveredConstraint_, selectedConstraint_);
    }
    emit constraintSelectionChanged(name);
}

void SketchSession::selectEntity(const std::string& name)
{
    if (!name.empty() && !selectedConstraint_.empty()) {
        selectConstraint({});
    }
    std::vector<std::string> members;
    if (!name.empty()) {
        const SketchObject* sketch = activeSketch();
        members =
            sketch != nullptr ? sketch::groupMates(sketch->entities(), name) : std::vector<std::string>{name};
    }
    if (selectedEntity_ == name && selection_ == members) {
        return;
    }
    selection_ = std::move(members);
    selectedEntity_ = name;
    refresh();
    emit selectionChanged(name);
}

void SketchSession::showEntityHighlight(const Handle(AIS_Shape) & presentation, const std::string& name)
{
    showNamesHighlight(presentation,
                       name.empty() ? std::vector<std::string>{} : std::vector<std::string>{name});
}

void SketchSession::showNamesHighlight(const Handle(AIS_Shape) & presentation,
                                       const std::vector<std::string>& names)
{
    if (presentation.IsNull()) {
        return;
    }
    const SketchObject* sketch = activeSketch();
    std::vector<sketch::Entity> entities;
    if (sketch != nullptr) {
        for (const std::string& name : names) {
            if (const sketch::Entity* entity = sketch->findEntity(name)) {
                entities.push_back(*entity);
            }
        }
    }
    TopoDS_Compound compound = emptyCompound();
    if (sketch != nullptr && !entities.empty()) {
        const gp_Ax3& plane = sketch->frame();
        geometry::withKernelGuard(
            [&] {
                TopoDS_Builder builder;
                for (const TopoDS_Shape& part : {sketch::curvesCompound(plane, entities, true),
                                                 sketch::pointsCompound(plane, entities, true)}) {
                    if (!part.IsNull()) {
                        builder.Add(compound, part);
                    }
                }
                return true;
            },
            [](const std::string&) { return false; });
    }
    presentation->SetShape(compound);
    viewport_.context()->Redisplay(presentation, Standard_False);
}

SketchBox SketchSession::framingBounds() const
{
    const SketchObject* sketch = activeSketch();
    SketchBox box;
    bool any = false;
    if (sketch != nullptr) {
        for (const sketch::Entity& entity : sketch->entities()) {
            for (const sketch::Polyline& line : sketch::discretize(entity.geometry, 0.5)) {
                for (const gp_Pnt2d& point : line) {
                    grow(box, any, point);
                }
            }
        }
        if (!any) {
            Bnd_Box bodies;
            for (const auto& object : document_.objects()) {
                const auto* body = dynamic_cast<const GeometryObject*>(object.get());
                if (body != nullptr && !body->shape().shape.IsNull()) {
                    BRepBndLib::Add(body->shape().shape, bodies);
                }
            }
            if (!bodies.IsVoid()) {
                double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
                bodies.Get(x0, y0, z0, x1, y1, z1);
                for (int corner = 0; corner < 8; ++corner) {
                    const gp_Pnt p((corner & 1) ? x1 : x0, (corner & 2) ? y1 : y0, (corner & 4) ? z1 : z0);
                    grow(box, any, sketch::toSketch(sketch->frame(), p));
                }
                grow(box, any, gp_Pnt2d(0.0, 0.0));
            }
        }
    }
    const bool imperial = unit_ == units::Length::Inches || unit_ == units::Length::Feet;
    if (!any) {
        const double h = imperial ? 101.6 : 100.0;
        return {-h, -h, h, h};
    }
    const double least = 4.0 * units::defaultSize(unit_);
    const auto widen = [least](double& low, double& high) {
        if (high - low < least) {
            const double middle = (low + high) / 2.0;
            low = middle - least / 2.0;
            high = middle + least / 2.0;
        }
    };
    widen(box.xmin, box.xmax);
    widen(box.ymin, box.ymax);
    return box;
}

double SketchSession::gridExtent() const
{
    const SketchObject* edited = activeSketch();
    Bnd_Box all;
    for (const auto& object : document_.objects()) {
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get())) {
            if (!body->shape().shape.IsNull()) {
                BRepBndLib::Add(body->shape().shape, all);
            }
        } else if (const auto* sketch = dynamic_cast<const SketchObject*>(object.get())) {
            for (const sketch::Entity& entity : sketch->entities()) {
                for (const sketch::Polyline& line : sketch::discretize(entity.geometry, 0.5)) {
                    for (const gp_Pnt2d& point : line) {
                        if (std::isfinite(point.X()) && std::isfinite(point.Y())) {
                            all.Add(sketch::toWorld(sketch->frame(), point));
                        }
                    }
                }
            }
        }
    }
    if (all.IsVoid() || edited == nullptr) {
        return kDefaultGridExtent;
    }
    double x0 = 0, y0 = 0, z0 = 0, x1 = 0, y1 = 0, z1 = 0;
    all.Get(x0, y0, z0, x1, y1, z1);
    double farthest = 0.0;
    const gp_Pnt& origin = edited->frame().Location();
    for (int corner = 0; corner < 8; ++corner) {
        const gp_Pnt p((corner & 1) ? x1 : x0, (corner & 2) ? y1 : y0, (corner & 4) ? z1 : z0);
        farthest = std::max(farthest, origin.Distance(p));
    }
    return std::max(1.5 * farthest, kDefaultGridExtent);
}

}  // namespace cad::ui
