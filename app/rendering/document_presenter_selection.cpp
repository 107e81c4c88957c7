// The document presenter's selection services: the view's selection as objects and elements, and
// by name to select it again after a change, the object a displayed object stands for, pick modes
// and highlighting.
#include <algorithm>

#include <SelectMgr_EntityOwner.hxx>
#include <SelectMgr_Selection.hxx>
#include <SelectMgr_SensitiveEntity.hxx>
#include <StdSelect_BRepOwner.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/viewport.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {

void DocumentPresenter::applyPickModes(const Handle(AIS_ColoredShape) & shown)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    if (!context->IsDisplayed(shown)) {
        return;
    }
    const std::array<std::pair<int, bool>, 3> modes{
        {{4, pickModes_.faces}, {2, pickModes_.edges}, {1, pickModes_.vertices}}};
    for (const auto& [mode, on] : modes) {
        if (on) {
            context->Activate(shown, mode);
        } else {
            context->Deactivate(shown, mode);
        }
    }
}

void DocumentPresenter::setPickModes(const PickModes& modes)
{
    pickModes_ = modes;
    for (const auto& [id, shown] : bodies_) {
        applyPickModes(shown);
    }
    for (const InstanceEntry& entry : instances_) {
        applyPickModes(entry.presentation);
    }
    redraw();
}

std::vector<SelectionEntry> DocumentPresenter::selection() const
{
    std::vector<SelectionEntry> entries;
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (context->InitSelected(); context->MoreSelected(); context->NextSelected()) {
        const Handle(SelectMgr_EntityOwner) owner = context->SelectedOwner();
        if (owner.IsNull()) {
            continue;
        }
        const ObjectId id = objectIdOf(Handle(AIS_InteractiveObject)::DownCast(owner->Selectable()));
        if (id == 0) {
            continue;
        }
        SelectionEntry entry{id, {}};
        // The owner's own shape: an instance body's element stays in the body's coordinates.
        const Handle(StdSelect_BRepOwner) picked = Handle(StdSelect_BRepOwner)::DownCast(owner);
        if (!picked.IsNull() && picked->HasShape() && picked->ComesFromDecomposition()) {
            entry.element = picked->Shape();
        }
        entries.push_back(entry);
    }
    return entries;
}

std::vector<SelectionName> DocumentPresenter::selectionNames() const
{
    std::vector<SelectionName> names;
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (context->InitSelected(); context->MoreSelected(); context->NextSelected()) {
        const Handle(SelectMgr_EntityOwner) owner = context->SelectedOwner();
        if (owner.IsNull()) {
            continue;
        }
        const Handle(AIS_InteractiveObject) shown =
            Handle(AIS_InteractiveObject)::DownCast(owner->Selectable());
        const DocumentObject* object = document_.findById(objectIdOf(shown));
        if (object == nullptr) {
            continue;
        }
        SelectionName name{object->name(), {}, {}, {}};
        const GeometryObject* body = dynamic_cast<const GeometryObject*>(object);
        if (const std::optional<InstanceInfo> instance = instanceInfo(shown)) {
            name.instancePath = instance->path;
            name.body = instance->body;
            body = dynamic_cast<const GeometryObject*>(document_.objectNamed(instance->body));
        }
        const Handle(StdSelect_BRepOwner) picked = Handle(StdSelect_BRepOwner)::DownCast(owner);
        if (!picked.IsNull() && picked->HasShape() && picked->ComesFromDecomposition()) {
            name.element = body != nullptr ? body->shape().names.nameOf(picked->Shape()) : std::string();
            if (name.element.empty()) {
                continue;
            }
        }
        names.push_back(std::move(name));
    }
    return names;
}

void DocumentPresenter::reselect(const std::vector<SelectionName>& names)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    context->ClearSelected(Standard_False);
    for (const SelectionName& name : names) {
        const DocumentObject* object = document_.objectNamed(name.object);
        if (object == nullptr) {
            continue;
        }
        Handle(AIS_InteractiveObject) shown;
        const GeometryObject* body = dynamic_cast<const GeometryObject*>(object);
        if (!name.instancePath.empty()) {
            for (const InstanceEntry& entry : instances_) {
                if (entry.path == name.instancePath && entry.bodyName == name.body) {
                    shown = entry.presentation;
                }
            }
            body = dynamic_cast<const GeometryObject*>(document_.objectNamed(name.body));
        } else {
            const std::vector<Handle(AIS_InteractiveObject)> all = presentationsOf(object->id());
            if (!all.empty()) {
                shown = all.front();
            }
        }
        if (shown.IsNull() || !context->IsDisplayed(shown)) {
            continue;
        }
        if (name.element.empty()) {
            context->AddOrRemoveSelected(shown, Standard_False);
            continue;
        }
        const TopoDS_Shape element =
            body != nullptr ? body->shape().names.element(name.element) : TopoDS_Shape();
        if (element.IsNull()) {
            continue;
        }
        // The owner of that element among the modes the presentation picks with now.
        for (const Handle(SelectMgr_Selection) & modeSelection : shown->Selections()) {
            if (modeSelection->GetSelectionState() != SelectMgr_SOS_Activated) {
                continue;
            }
            Handle(StdSelect_BRepOwner) found;
            for (const Handle(SelectMgr_SensitiveEntity) & sensitive : modeSelection->Entities()) {
                const Handle(StdSelect_BRepOwner) owner =
                    Handle(StdSelect_BRepOwner)::DownCast(sensitive->BaseSensitive()->OwnerId());
                if (!owner.IsNull() && owner->HasShape() && owner->Shape().IsSame(element)) {
                    found = owner;
                    break;
                }
            }
            if (!found.IsNull()) {
                if (!found->IsSelected()) {
                    context->AddOrRemoveSelected(found, Standard_False);
                }
                break;
            }
        }
    }
    redraw();
}

ObjectId DocumentPresenter::objectIdOf(const Handle(AIS_InteractiveObject) & shown) const
{
    if (shown.IsNull()) {
        return 0;
    }
    for (const auto& [id, body] : bodies_) {
        if (body == shown) {
            return id;
        }
    }
    for (const auto& [id, plane] : planes_) {
        if (plane == shown) {
            return id;
        }
    }
    for (const auto& [id, fit] : fits_) {
        if (fit == shown) {
            return id;
        }
    }
    for (const InstanceEntry& entry : instances_) {
        if (entry.presentation == shown) {
            return entry.topLevelId;
        }
    }
    return 0;
}

std::optional<InstanceInfo> DocumentPresenter::instanceInfo(const Handle(AIS_InteractiveObject) & shown) const
{
    if (shown.IsNull()) {
        return std::nullopt;
    }
    for (const InstanceEntry& entry : instances_) {
        if (entry.presentation == shown) {
            return InstanceInfo{entry.path, entry.bodyName};
        }
    }
    return std::nullopt;
}

std::vector<Handle(AIS_InteractiveObject)> DocumentPresenter::presentationsOf(ObjectId id) const
{
    std::vector<Handle(AIS_InteractiveObject)> shown;
    if (auto body = bodies_.find(id); body != bodies_.end() && !body->second.IsNull()) {
        shown.push_back(body->second);
    }
    if (auto plane = planes_.find(id); plane != planes_.end() && !plane->second.IsNull()) {
        shown.push_back(plane->second);
    }
    if (auto canvas = canvases_.find(id); canvas != canvases_.end() && !canvas->second.IsNull()) {
        shown.push_back(canvas->second);
    }
    if (auto fit = fits_.find(id); fit != fits_.end() && !fit->second.IsNull()) {
        shown.push_back(fit->second);
    }
    if (auto sketch = sketches_.find(id); sketch != sketches_.end()) {
        for (const Handle(AIS_Shape) & layer : sketch->second) {
            if (!layer.IsNull()) {
                shown.push_back(layer);
            }
        }
    }
    const DocumentObject* object = document_.findById(id);
    if (object == nullptr) {
        return shown;
    }
    // A component stands for its top-level copies, whose paths start with its instance names.
    const bool component = object->typeName() == "Component";
    const std::string prefix = object->name() + ":";
    for (const InstanceEntry& entry : instances_) {
        if (entry.topLevelId == id || (component && entry.path.starts_with(prefix))) {
            shown.push_back(entry.presentation);
        }
    }
    return shown;
}

void DocumentPresenter::setHighlighted(const std::vector<ObjectId>& ids)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    // Also those erased meanwhile (hidden, or parked instance bodies): they come back unlit.
    for (const Handle(AIS_InteractiveObject) & shown : highlighted_) {
        if (!shown->GetContext().IsNull()) {
            context->Unhilight(shown, Standard_False);
        }
    }
    highlighted_.clear();
    highlightedIds_ = ids;
    const Handle(Prs3d_Drawer)& style = context->HighlightStyle(Prs3d_TypeOfHighlight_Selected);
    for (const ObjectId id : ids) {
        for (const Handle(AIS_InteractiveObject) & shown : presentationsOf(id)) {
            if (context->IsDisplayed(shown)) {
                context->HilightWithColor(shown, style, Standard_False);
                highlighted_.push_back(shown);
            }
        }
    }
    redraw();
}

}  // namespace cad::ui
