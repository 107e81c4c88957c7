// The document presenter's assembly refresh: every placed copy of a component drawn as displayed
// bodies of their own (with their cosmetic threads' outlines), moved by the chain of instance
// placements down from a top-level instance.
// A refresh keeps the presentations of copies whose shape, placement and dressing are unchanged,
// so an edit redraws only the copies it changed.
#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>
#include <vector>

#include <QString>
#include <QTimer>

#include <Graphic3d_MaterialAspect.hxx>
#include <Graphic3d_ZLayerId.hxx>
#include <Standard_Failure.hxx>
#include <TopLoc_Location.hxx>

#include "app/rendering/document_presenter.h"
#include "app/rendering/looks.h"
#include "app/rendering/thread_outlines.h"
#include "app/rendering/viewport.h"
#include "app/rendering/viewport_internal.h"
#include "core/document/assembly_objects.h"
#include "core/document/component_references.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad::ui {
namespace {

constexpr std::array<double, 3> kInstanceColor{0.8, 0.84, 0.9};
/// An instance whose connection failed is drawn in this colour.
constexpr std::array<double, 3> kInstanceErrorColor{0.95, 0.55, 0.45};
/// The deepest instance level drawn (0 is the top level), so a component that holds itself
/// draws nine levels.
constexpr int kMaxInstanceDepth = 8;
/// Instances drawn around the component being edited are this transparent.
constexpr double kContextTransparency = 0.6;

/// One body of a component as the walk draws it in every copy.
struct WalkBody {
    ComponentBody body;
    /// The document's body of that name (null for a linked component or when there is none).
    const DocumentObject* object = nullptr;
    std::optional<Appearance> look;
    double deviation = 0.0;
    /// The outline of its cosmetic threads, in the body's coordinates; null without threads.
    TopoDS_Shape threads;
};

std::string entryKey(const std::string& path, const std::string& body)
{
    return path + '\n' + body;
}

}  // namespace

/// What one refresh carries down the instance walk.
struct DocumentPresenter::AssemblyWalk {
    /// The component being edited; empty at the top level.
    std::string active;
    /// The top-level instance being walked.
    ObjectId topLevelId = 0;
    /// The instances placed inside each component, by its name, in document order.
    std::unordered_map<std::string, std::vector<const InstanceObject*>> inside;
    /// Each component's drawn bodies, gathered once per refresh.
    std::unordered_map<std::string, std::vector<WalkBody>> bodies;
    /// The presentations the last refresh drew (or a removal parked), by path and body name.
    std::unordered_multimap<std::string, InstanceEntry> previous;
    /// Instances walked so far; bounded like the bodies, since copies of bodiless copies multiply too.
    std::size_t visits = 0;
    /// Set when the limit ended the walk.
    bool stopped = false;
};

void DocumentPresenter::parkInstancePresentations()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (InstanceEntry& entry : instances_) {
        context->Erase(entry.presentation, Standard_False);
        if (!entry.threads.IsNull()) {
            context->Erase(entry.threads, Standard_False);
        }
        parked_.push_back(std::move(entry));
    }
    instances_.clear();
}

void DocumentPresenter::scheduleAssemblyRefresh()
{
    if (assemblyStale_) {
        return;
    }
    assemblyStale_ = true;
    QTimer::singleShot(0, deferred_.get(), [this] {
        if (assemblyStale_) {
            contain("refreshAssembly", nullptr, [this] { refreshAssembly(); });
        }
    });
}

void DocumentPresenter::removeInstancesOfBody(const GeometryObject& body)
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    const TopoDS_Shape& shape = body.shape().shape;
    for (std::vector<InstanceEntry>* list : {&instances_, &parked_}) {
        std::erase_if(*list, [&](const InstanceEntry& entry) {
            const bool ofBody = entry.bodyName == body.name() && entry.presentation->Shape().IsSame(shape);
            if (ofBody) {
                context->Remove(entry.presentation, Standard_False);
                if (!entry.threads.IsNull()) {
                    context->Remove(entry.threads, Standard_False);
                }
            }
            return ofBody;
        });
    }
    redraw();
}

void DocumentPresenter::refreshAssembly()
{
    assemblyStale_ = false;
    AssemblyWalk walk;
    walk.active = document_.activeComponent();
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (std::vector<InstanceEntry>* list : {&instances_, &parked_}) {
        for (InstanceEntry& entry : *list) {
            // Thread outlines are drawn anew: a cosmetic thread changes without its body's shape.
            if (!entry.threads.IsNull()) {
                context->Remove(entry.threads, Standard_False);
                entry.threads.Nullify();
            }
            walk.previous.emplace(entryKey(entry.path, entry.bodyName), std::move(entry));
        }
        list->clear();
    }
    std::vector<const InstanceObject*> instances;
    for (const auto& object : document_.objects()) {
        if (const auto* instance = dynamic_cast<const InstanceObject*>(object.get())) {
            instances.push_back(instance);
            if (!instance->component().empty()) {
                walk.inside[instance->component()].push_back(instance);
            }
        }
    }
    for (const InstanceObject* instance : instances) {
        // While a component is edited, the instances inside it are drawn, and the top-level
        // instances of every other component around it; its own bodies are drawn directly.
        const bool topLevel = instance->component().empty()
                                  ? walk.active.empty() || instance->componentId != walk.active
                                  : instance->component() == walk.active;
        if (topLevel) {
            walk.topLevelId = instance->id();
            drawInstance(walk, *instance, gp_Trsf(), {}, 0);
        }
    }
    for (const auto& [key, entry] : walk.previous) {
        context->Remove(entry.presentation, Standard_False);
    }
    if (walk.stopped && !instanceLimitReached_) {
        qCWarning(rendering::detail::viewportLog)
            << "assembly: drawing stopped after" << kMaxInstanceBodies << "instance bodies";
    }
    instanceLimitReached_ = walk.stopped;
    relightInstances();
    redraw();
}

void DocumentPresenter::drawInstance(AssemblyWalk& walk, const InstanceObject& instance,
                                     const gp_Trsf& parentPlacement, const std::string& parentPath, int depth)
{
    if (walk.stopped || depth > kMaxInstanceDepth || !instance.visible()) {
        return;
    }
    const auto* component = dynamic_cast<const ComponentObject*>(document_.objectNamed(instance.componentId));
    if (component == nullptr) {
        return;
    }
    if (walk.visits >= kMaxInstanceBodies) {
        walk.stopped = true;
        return;
    }
    ++walk.visits;
    gp_Trsf placement = parentPlacement;
    placement.Multiply(instance.effectivePlacement);
    const std::string path = parentPath.empty() ? instance.name() : parentPath + "/" + instance.name();

    auto [cached, fresh] = walk.bodies.try_emplace(component->name());
    if (fresh) {
        for (const ComponentBody& body : componentBodies(document_, *component)) {
            if (body.shape == nullptr || body.shape->IsNull()) {
                continue;
            }
            // A linked component's bodies come from its file: a body of this document that
            // happens to share a name neither hides them nor lends them its look.
            const DocumentObject* object = component->link() ? nullptr : document_.objectNamed(body.name);
            if (object != nullptr && !object->visible()) {
                continue;
            }
            const DocumentObject& dressedBy = object != nullptr ? *object : *component;
            TopoDS_Shape threads;
            if (const auto* geometry = dynamic_cast<const GeometryObject*>(object)) {
                if (const std::vector<CosmeticThread> found = bodyThreads(document_, *geometry);
                    !found.empty()) {
                    threads = threadOutlineShape(found);
                }
            }
            // Meshed once for all its copies, which share its shape.
            cached->second.push_back({body, object, document_.appearanceOf(dressedBy),
                                      meshForDisplay(*body.shape, component->displayName() + "/" + body.name),
                                      threads});
        }
    }
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    for (const WalkBody& drawn : cached->second) {
        if (instances_.size() >= kMaxInstanceBodies) {
            walk.stopped = true;
            return;
        }
        InstanceDressing dressing;
        dressing.failed = !instance.connectionError.empty();
        dressing.seeThrough = !walk.active.empty();
        if (!dressing.failed) {
            dressing.look = drawn.look;
            if (drawn.object != nullptr) {
                dressing.faceLooks = drawn.object->faceAppearances();
            }
        }
        const std::string label = entryKey(path, drawn.body.name);
        Handle(AIS_ColoredShape) shown;
        Handle(AIS_Shape) threads;
        try {
            // The copy drawn last time, when it still shows this shape.
            auto [first, last] = walk.previous.equal_range(label);
            auto kept = std::find_if(first, last, [&](const auto& previous) {
                return previous.second.presentation->Shape().IsEqual(*drawn.body.shape);
            });
            if (kept != last) {
                shown = kept->second.presentation;
                const bool redressed = !(kept->second.dressing == dressing);
                walk.previous.erase(kept);
                if (redressed) {
                    dressInstanceBody(shown, dressing, drawn.object, *component, drawn.body.names);
                    context->Redisplay(shown, Standard_False);
                }
                if (!context->IsDisplayed(shown)) {
                    context->Display(shown, 1, 4, Standard_False);
                }
                if (!samePlacement(shown->LocalTransformation(), placement)) {
                    context->SetLocation(shown, TopLoc_Location(placement));
                }
            } else {
                shown = new AIS_ColoredShape(*drawn.body.shape);
                setMeshDeviation(shown, drawn.deviation);
                // The copies share the body's shape and draw the mesh made for it above.
                shown->Attributes()->SetAutoTriangulation(Standard_False);
                dressInstanceBody(shown, dressing, drawn.object, *component, drawn.body.names);
                shown->SetLocalTransformation(placement);
                context->Display(shown, 1, 4, Standard_False);
            }
            applyClipPlanes(shown);
            applyPickModes(shown);
            if (!drawn.threads.IsNull()) {
                threads = makeThreadOutline(drawn.threads);
                threads->SetLocalTransformation(placement);
                applyClipPlanes(threads);
                context->Display(threads, 0, -1, Standard_False);
                context->SetZLayer(threads, Graphic3d_ZLayerId_Topmost);
            }
            instances_.push_back(
                {shown, path, drawn.body.name, walk.topLevelId, std::move(dressing), threads});
        } catch (const Standard_Failure& failure) {
            // The body is left out; the command that changed the document never hears of it.
            skipInstanceBody(shown, threads, path + "/" + drawn.body.name, failure.GetMessageString());
        } catch (const std::exception& failure) {
            skipInstanceBody(shown, threads, path + "/" + drawn.body.name, failure.what());
        }
    }
    if (const auto children = walk.inside.find(component->name()); children != walk.inside.end()) {
        for (const InstanceObject* child : children->second) {
            drawInstance(walk, *child, placement, path, depth + 1);
        }
    }
}

void DocumentPresenter::dressInstanceBody(const Handle(AIS_ColoredShape) & shown,
                                          const InstanceDressing& dressing, const DocumentObject* bodyObject,
                                          const ComponentObject& component,
                                          const geometry::ElementNames* names)
{
    if (dressing.failed) {
        shown->ClearCustomAspects();
        shown->SetMaterial(Graphic3d_MaterialAspect(Graphic3d_NameOfMaterial_Plastified));
        shown->SetColor(srgbColor(kInstanceErrorColor));
        if (!dressing.seeThrough && shown->Transparency() > 0.0) {
            shown->UnsetTransparency();
        }
        drawFaceBoundaries(shown);
        shadeInside(shown);
    } else {
        applyLooks(document_, bodyObject, &component, names, shown, kInstanceColor);
    }
    if (dressing.seeThrough) {
        shown->SetTransparency(kContextTransparency);
    }
}

void DocumentPresenter::relightInstances()
{
    const Handle(AIS_InteractiveContext)& context = viewport_.context();
    std::erase_if(highlighted_,
                  [&](const Handle(AIS_InteractiveObject) & shown) { return shown->GetContext().IsNull(); });
    const Handle(Prs3d_Drawer)& style = context->HighlightStyle(Prs3d_TypeOfHighlight_Selected);
    for (const ObjectId id : highlightedIds_) {
        for (const Handle(AIS_InteractiveObject) & shown : presentationsOf(id)) {
            if (context->IsDisplayed(shown) && !context->IsHilighted(shown)) {
                context->HilightWithColor(shown, style, Standard_False);
                highlighted_.push_back(shown);
            }
        }
    }
}

void DocumentPresenter::skipInstanceBody(const Handle(AIS_InteractiveObject) & shown,
                                         const Handle(AIS_InteractiveObject) & threads,
                                         const std::string& what, const char* why)
{
    qCWarning(rendering::detail::viewportLog).noquote()
        << QString::fromStdString("assembly: skipped " + what + ": " + why);
    for (const Handle(AIS_InteractiveObject) & made : {shown, threads}) {
        if (made.IsNull()) {
            continue;
        }
        try {
            viewport_.context()->Remove(made, Standard_False);
        } catch (const Standard_Failure&) {
        }
    }
}

}  // namespace cad::ui
