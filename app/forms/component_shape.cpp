// A component's bodies drawn at a placement, and the pick transforms of the assembly forms that
// turn a click on a placed component into the instance or the element on it.
#include <BRepBuilderAPI_Transform.hxx>
#include <BRep_Builder.hxx>
#include <TopLoc_Location.hxx>
#include <TopoDS_Compound.hxx>

#include "app/forms/assembly_forms.h"
#include "core/document/assembly_objects.h"
#include "core/document/component_references.h"
#include "core/document/document.h"

namespace cad::ui {

TopoDS_Shape componentShape(const Document& document, const ComponentObject& component,
                            const gp_Trsf& placement, ComponentPlacing placing)
{
    BRep_Builder builder;
    TopoDS_Compound compound;
    builder.MakeCompound(compound);
    const TopLoc_Location location(placement);
    for (const ComponentBody& body : componentBodies(document, component)) {
        if (body.shape == nullptr || body.shape->IsNull()) {
            continue;
        }
        if (placing == ComponentPlacing::ByLocation) {
            builder.Add(compound, body.shape->Moved(location));
        } else {
            BRepBuilderAPI_Transform copy(*body.shape, placement, Standard_True);
            builder.Add(compound, copy.Shape());
        }
    }
    return compound;
}

std::string instanceOfPick(const Document& document, const std::string& reference)
{
    const std::string instance = reference.substr(0, reference.find('/'));
    return document.findAs<InstanceObject>(instance) != nullptr ? instance : std::string();
}

std::string instanceElementOfPick(const std::string& reference)
{
    const std::size_t colon = reference.find(':');
    const std::size_t slash = reference.find('/');
    const bool onInstance = colon != std::string::npos && (slash == std::string::npos || colon < slash);
    return onInstance ? reference : std::string();
}

}  // namespace cad::ui
