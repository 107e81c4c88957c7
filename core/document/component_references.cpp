// Resolving references through component instances, with the chain of entered components
// checked so that a component containing itself ends in a message.
#include "core/document/component_references.h"

#include <algorithm>

#include <BRep_Builder.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include "core/base/text_utils.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/reference_resolution.h"

namespace cad {

namespace {

const ComponentObject* componentNamed(const Document& document, std::string_view name)
{
    return dynamic_cast<const ComponentObject*>(document.objectNamed(name));
}

Result<ResolvedReference> resolveInComponentWithin(const Document& document, std::string_view componentName,
                                                   std::string_view path, const ComponentChain& outer)
{
    const ComponentObject* component = componentNamed(document, componentName);
    if (component == nullptr) {
        return Error{"No component named '" + text::excerpt(componentName) + "'."};
    }
    if (std::find(outer.begin(), outer.end(), component->name()) != outer.end()) {
        return Error{text::toValidUtf8(component->displayName()) + " contains itself."};
    }
    const std::string_view trimmed = trimReference(path);
    const std::string quoted = text::excerpt(trimmed);
    ComponentChain chain = outer;
    chain.push_back(component->name());

    const std::size_t slash = trimmed.find('/');
    const std::string head(trimReference(trimmed.substr(0, slash)));
    const std::string_view rest =
        slash == std::string_view::npos ? std::string_view() : trimReference(trimmed.substr(slash + 1));

    // A nested instance placed inside this component.
    if (const auto* nested = dynamic_cast<const InstanceObject*>(document.objectNamed(head));
        nested != nullptr && nested->component() == component->name()) {
        Result<ResolvedReference> inner =
            resolveInComponentWithin(document, nested->componentId, rest, chain);
        if (!inner.ok()) {
            return inner;
        }
        return inner->transformed(nested->effectivePlacement);
    }

    // One of its bodies.
    for (const ComponentBody& body : componentBodies(document, *component)) {
        if (body.name != head && !text::equalsIgnoringCase(body.name, head)) {
            continue;
        }
        if (rest.empty()) {
            ResolvedReference out(*body.shape);
            out.kind = ReferenceKind::Body;
            return out;
        }
        const TopoDS_Shape element = namesAnotherPinnedEntity(document, rest)
                                         ? TopoDS_Shape()
                                         : body.names->element(std::string(rest));
        if (element.IsNull()) {
            return Error{"'" + quoted + "': " + text::excerpt(head) + " has no element with that name now."};
        }
        return ResolvedReference(element);
    }

    // Its sketches, planes and other objects, which live in the document. Only an object that
    // belongs to the component is resolved, so unrelated paths never recurse.
    if (!component->link()) {
        const DocumentObject* object = document.objectNamed(referencedObjectName(trimmed));
        if (object != nullptr && object->component() == component->name()) {
            return resolveReferenceWithin(document, trimmed, chain);
        }
    }
    return Error{"'" + quoted + "' isn't part of " + text::toValidUtf8(component->displayName()) + "."};
}

}  // namespace

std::vector<ComponentBody> componentBodies(const Document& document, const ComponentObject& component)
{
    std::vector<ComponentBody> bodies;
    if (component.link()) {
        for (const LinkedBody& linked : component.linkedBodies()) {
            bodies.push_back({linked.name, &linked.body.shape, &linked.body.names});
        }
        return bodies;
    }
    for (const auto& object : document.objects()) {
        const auto* body = dynamic_cast<const GeometryObject*>(object.get());
        if (body != nullptr && body->component() == component.name()) {
            bodies.push_back({body->name(), &body->shape().shape, &body->shape().names});
        }
    }
    return bodies;
}

Result<ResolvedReference> resolveInComponent(const Document& document, std::string_view componentName,
                                             std::string_view path)
{
    return resolveInComponentWithin(document, componentName, path, {});
}

Result<ResolvedReference> resolveInstanceReference(const Document& document, const InstanceObject& instance,
                                                   const std::string& element, const std::string& quoted,
                                                   const ComponentChain& chain)
{
    const gp_Trsf& placement = instance.effectivePlacement;
    if (!element.empty()) {
        Result<ResolvedReference> inner =
            resolveInComponentWithin(document, instance.componentId, element, chain);
        if (!inner.ok()) {
            return Error{"'" + quoted + "': " + inner.error()};
        }
        return inner->transformed(placement);
    }
    ResolvedReference out;
    out.kind = ReferenceKind::Body;
    out.point = gp_Pnt(0.0, 0.0, 0.0).Transformed(placement);
    const ComponentObject* component = componentNamed(document, instance.componentId);
    if (component == nullptr) {
        return out;
    }
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    bool any = false;
    for (const ComponentBody& body : componentBodies(document, *component)) {
        if (!body.shape->IsNull()) {
            builder.Add(compound, body.shape->Moved(TopLoc_Location(placement)));
            any = true;
        }
    }
    if (any) {
        out.shape = compound;
    }
    return out;
}

}  // namespace cad
