// Readers of plane and section definitions and the small frame helpers their evaluations share.
#include <cmath>

#include "core/document/plane_objects.h"

namespace cad {

std::vector<std::string> definitionReferences(const Json& definition)
{
    return definitionTexts(definition, "references");
}

double numberOr(const Json& value, std::string_view key, double fallback)
{
    if (!value.is_object()) {
        return fallback;
    }
    const auto it = value.find(key);
    if (it == value.end() || !it->is_number()) {
        return fallback;
    }
    return it->get<double>();
}

bool booleanOr(const Json& value, std::string_view key, bool fallback)
{
    if (!value.is_object()) {
        return fallback;
    }
    const auto it = value.find(key);
    if (it == value.end() || !it->is_boolean()) {
        return fallback;
    }
    return it->get<bool>();
}

gp_Dir perpendicularDirection(const gp_Dir& n)
{
    const gp_XYZ world = std::abs(n.X()) > 0.95 ? gp_XYZ(0.0, 1.0, 0.0) : gp_XYZ(1.0, 0.0, 0.0);
    const gp_XYZ normal = n.XYZ();
    return gp_Dir(world - normal * world.Dot(normal));
}

gp_Ax3 planeThrough(const gp_Pnt& origin, const gp_Dir& normal)
{
    return gp_Ax3(origin, normal, perpendicularDirection(normal));
}

std::optional<gp_Ax1> referenceLine(const ResolvedReference& reference)
{
    switch (reference.kind) {
        case ReferenceKind::Axis:
        case ReferenceKind::Face:
        case ReferenceKind::Edge:
        case ReferenceKind::SketchCurve:
            return reference.axis;
        default:
            return std::nullopt;
    }
}

std::optional<gp_Ax3> referencePlane(const ResolvedReference& reference)
{
    switch (reference.kind) {
        case ReferenceKind::Plane:
        case ReferenceKind::Face:
        case ReferenceKind::Sketch:
            return reference.plane;
        default:
            return std::nullopt;
    }
}

Result<void> requireReferences(const std::vector<ResolvedReference>& references, std::size_t count,
                               std::string_view phrase)
{
    if (references.size() >= count) {
        return {};
    }
    return Error{"A plane " + std::string(phrase) + "."};
}

bool isFiniteFrame(const gp_Ax3& frame)
{
    const auto finite = [](const gp_XYZ& xyz) {
        return std::isfinite(xyz.X()) && std::isfinite(xyz.Y()) && std::isfinite(xyz.Z());
    };
    return finite(frame.Location().XYZ()) && finite(frame.Direction().XYZ()) &&
           finite(frame.XDirection().XYZ()) && finite(frame.YDirection().XYZ());
}

}  // namespace cad
