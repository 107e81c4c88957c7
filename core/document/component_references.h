// References into placed component instances ("Component1:1/Body1/Extrude1.end", nested
// "Component2:1/Component1:1/Body1"), resolved inside the component and moved by the placements.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/document/references.h"

namespace cad {

class ComponentObject;
namespace geometry {
struct ElementNames;
}

/// One body of a component as the component shows it; a view valid while the document and the
/// component are unchanged.
struct ComponentBody {
    std::string name;
    const TopoDS_Shape* shape = nullptr;
    const geometry::ElementNames* names = nullptr;
};

/// The bodies of a component: a linked component's cached bodies in their order, else every
/// body of the document that belongs to the component, in document order.
std::vector<ComponentBody> componentBodies(const Document& document, const ComponentObject& component);

/// Resolves a path inside the named component, in the component's own coordinates: a nested
/// instance of it, one of its bodies (name in any letter case) with an optional element, or
/// another object that belongs to it. A component that contains itself, directly or through
/// others, gives a message when a path leads into the cycle.
Result<ResolvedReference> resolveInComponent(const Document& document, std::string_view componentName,
                                             std::string_view path);

}  // namespace cad
