// Evaluation of section planes: the base plane from the first reference, then shift, tilt, turn and
// flip, and the change test of a recompute.
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>

#include <cmath>

#include "core/base/kernel_error.h"
#include "core/document/entity_pins.h"
#include "core/document/plane_objects.h"

namespace cad {
namespace {

constexpr double kDegree = 0.017453292519943295;

Result<gp_Ax3> sectionBase(const Document& document, const Json& definition)
{
    const std::vector<std::string> references = definitionReferences(definition);
    if (references.empty()) {
        return Error{"Pick the plane or flat face to cut along."};
    }
    Result<ResolvedReference> resolved = resolveReference(document, references.front());
    if (!resolved) {
        return Error{resolved.error()};
    }
    const ReferenceKind kind = resolved->kind;
    if (!resolved->plane || kind == ReferenceKind::Edge || kind == ReferenceKind::SketchCurve) {
        return Error{"A section is cut along a plane or a flat face."};
    }
    gp_Ax3 base = *resolved->plane;
    if (kind == ReferenceKind::Face && !resolved->shape.IsNull()) {
        GProp_GProps props;
        BRepGProp::SurfaceProperties(resolved->shape, props);
        const gp_XYZ centre = props.CentreOfMass().XYZ();
        const gp_XYZ normal = base.Direction().XYZ();
        base.SetLocation(gp_Pnt(centre - normal * (centre - base.Location().XYZ()).Dot(normal)));
    }
    return base;
}

Result<gp_Ax3> sectionFrame(const Document& document, const Json& definition)
{
    Result<gp_Ax3> base = sectionBase(document, definition);
    if (!base) {
        return base;
    }
    gp_Ax3 frame = *base;
    const gp_Pnt origin(base->Location().XYZ() +
                        base->Direction().XYZ() * numberOr(definition, "distance", 0.0));
    frame.SetLocation(origin);
    const double tilt = numberOr(definition, "tilt", 0.0);
    if (tilt != 0.0) {
        frame.Rotate(gp_Ax1(origin, base->XDirection()), tilt * kDegree);
    }
    const double turn = numberOr(definition, "turn", 0.0);
    if (turn != 0.0) {
        frame.Rotate(gp_Ax1(origin, base->YDirection()), turn * kDegree);
    }
    if (booleanOr(definition, "flip", false)) {
        frame.ZReverse();
    }
    if (!isFiniteFrame(frame)) {
        return Error{"The section's position is out of range."};
    }
    return frame;
}

}  // namespace

std::vector<std::string> SectionObject::dependencies() const
{
    return referencedObjects(definitionReferences(params()));
}

Result<gp_Ax3> SectionObject::basePlane(const Document& document, const Json& definition)
{
    return geometry::guardKernel<gp_Ax3>("The geometry kernel failed: ",
                                         [&] { return sectionBase(document, definition); });
}

Result<gp_Ax1> SectionObject::baseAxis(const Document& document, const Json& definition)
{
    Result<gp_Ax3> base = basePlane(document, definition);
    if (!base) {
        return Error{base.error()};
    }
    return base->Axis();
}

Result<gp_Ax3> SectionObject::evaluate(const Document& document, const Json& definition)
{
    return geometry::guardKernel<gp_Ax3>("The geometry kernel failed: ",
                                         [&] { return sectionFrame(document, definition); });
}

bool SectionObject::update(const Document& document)
{
    const PinnedResolution pinned(document, entityPins());
    Result<gp_Ax3> result = evaluate(document, params());
    if (!result) {
        const bool changed = result.error() != error;
        error = result.error();
        return changed;
    }
    const bool changed = !error.empty() || frame.Location().Distance(result->Location()) > 1e-9 ||
                         frame.Direction().Angle(result->Direction()) > 1e-12;
    frame = *result;
    error.clear();
    return changed;
}

}  // namespace cad
