// What objects look like and are made of: the component an object belongs to, the appearance and
// material it takes from itself, its component or the document, face looks, and body masses.
#include <cmath>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <TopExp_Explorer.hxx>

#include "core/base/kernel_error.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"

namespace cad {
namespace {

// The look a stored appearance text names, when there is one.
std::optional<Appearance> lookOf(const std::string& text)
{
    return text.empty() ? std::nullopt : parseAppearance(text);
}

// Volume and centre of the solids in a shape. Each solid counts with the magnitude of its volume,
// so a solid that is reversed or inside out does not subtract from the others.
void addSolids(const TopoDS_Shape& shape, MassProperties& out)
{
    double volume = 0.0;
    gp_XYZ moment(0.0, 0.0, 0.0);
    for (TopExp_Explorer solids(shape, TopAbs_SOLID); solids.More(); solids.Next()) {
        GProp_GProps props;
        BRepGProp::VolumeProperties(solids.Current(), props, false, false, false);
        const double size = std::abs(props.Mass());
        if (!std::isfinite(size)) {
            continue;
        }
        volume += size;
        moment += props.CentreOfMass().XYZ() * size;
    }
    out.volume = volume;
    if (volume > 0.0) {
        out.centerOfMass = gp_Pnt(moment / volume);
    }
}

}  // namespace

std::string DocumentObject::faceAppearance(const std::string& faceName) const
{
    if (const auto exact = faceAppearances_.find(faceName); exact != faceAppearances_.end()) {
        return exact->second;
    }
    if (!faceName.empty() && faceName.back() == ']') {
        const std::size_t bracket = faceName.rfind('[');
        if (bracket != std::string::npos) {
            const auto base = faceAppearances_.find(faceName.substr(0, bracket));
            if (base != faceAppearances_.end()) {
                return base->second;
            }
        }
    }
    return {};
}

void DocumentObject::setFaceAppearance(const std::string& faceName, std::string appearance)
{
    if (appearance.empty()) {
        faceAppearances_.erase(faceName);
    } else {
        faceAppearances_[faceName] = std::move(appearance);
    }
}

ComponentObject* Document::componentOf(const DocumentObject& object)
{
    return const_cast<ComponentObject*>(std::as_const(*this).componentOf(object));
}

const ComponentObject* Document::componentOf(const DocumentObject& object) const
{
    if (object.component().empty()) {
        return nullptr;
    }
    return dynamic_cast<const ComponentObject*>(objectNamed(object.component()));
}

std::optional<Appearance> Document::appearanceOf(const DocumentObject& object) const
{
    if (std::optional<Appearance> own = lookOf(object.appearance())) {
        return own;
    }
    if (const ComponentObject* component = componentOf(object)) {
        if (std::optional<Appearance> shared = lookOf(component->appearance())) {
            return shared;
        }
    }
    if (const Material* material = materialOf(object)) {
        return lookOf(material->appearance);
    }
    return std::nullopt;
}

const Material* Document::materialOf(const DocumentObject& object) const
{
    if (!object.material().empty()) {
        return findMaterial(object.material());
    }
    const ComponentObject* component = componentOf(object);
    if (component != nullptr && !component->material().empty()) {
        return findMaterial(component->material());
    }
    if (!defaultMaterial_.empty() && dynamic_cast<const GeometryObject*>(&object) != nullptr) {
        return findMaterial(defaultMaterial_);
    }
    return nullptr;
}

MassProperties Document::massProperties(const GeometryObject& body) const
{
    MassProperties properties;
    properties.material = materialOf(body);
    const TopoDS_Shape& shape = body.shape().shape;
    if (shape.IsNull()) {
        return properties;
    }
    geometry::withKernelGuard(
        [&] {
            addSolids(shape, properties);
            GProp_GProps surface;
            BRepGProp::SurfaceProperties(shape, surface, false, false);
            properties.area = surface.Mass();
        },
        [&](const std::string&) {
            properties.volume = 0.0;
            properties.area = 0.0;
            properties.centerOfMass = gp_Pnt(0.0, 0.0, 0.0);
        });
    if (properties.material != nullptr) {
        properties.mass = properties.material->density * properties.volume * 1e-9;
    }
    return properties;
}

}  // namespace cad
