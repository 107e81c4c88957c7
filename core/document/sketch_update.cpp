// A sketch following what it is built on: the plane or fitted primitive it lies on, and the
// edges and vertices its projected entities were projected from.
#include <algorithm>
#include <optional>
#include <type_traits>
#include <variant>

#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/features/project_edge.h"
#include "core/scan/fit_object.h"
#include "core/sketch/discretize.h"

namespace cad {
namespace {

/// The support's origin must move further than this (mm) for the sketch to follow.
constexpr double kFollowDistance = 1e-9;
/// The support's normal or X direction must turn further than this (radians).
constexpr double kFollowAngle = 1e-12;
/// Chord deflection (mm) at which a projected entity is compared with its new projection.
constexpr double kCompareDeflection = 0.05;
/// Discretised points this close (mm) count as unmoved.
constexpr double kSamePoint = 1e-9;

/// The frame of the plane or fitted plane named exactly `support`; nothing when there is none
/// or the plane is in error.
std::optional<gp_Ax3> supportFrame(const Document& document, const std::string& support)
{
    const DocumentObject* object = document.objectNamed(support);
    if (const auto* plane = dynamic_cast<const PlaneObject*>(object)) {
        if (plane->error.empty()) {
            return plane->frame;
        }
        return std::nullopt;
    }
    if (const auto* fit = dynamic_cast<const FitObject*>(object)) {
        if (const std::optional<gp_Ax2> frame = fit->frame()) {
            return gp_Ax3(*frame);
        }
    }
    return std::nullopt;
}

bool frameMoved(const gp_Ax3& current, const gp_Ax3& candidate)
{
    return current.Location().Distance(candidate.Location()) > kFollowDistance ||
           current.Direction().Angle(candidate.Direction()) > kFollowAngle ||
           current.XDirection().Angle(candidate.XDirection()) > kFollowAngle;
}

bool sameKind(const sketch::Geometry& a, const sketch::Geometry& b)
{
    return std::visit(
        [](const auto& x, const auto& y) {
            return std::is_same_v<std::decay_t<decltype(x)>, std::decay_t<decltype(y)>>;
        },
        a, b);
}

/// Whether the projection would leave the entity where it is: the same kind, and the same
/// polylines point for point.
bool sameGeometry(const sketch::Geometry& current, const sketch::Geometry& projected)
{
    if (!sameKind(current, projected)) {
        return false;
    }
    const std::vector<sketch::Polyline> a = sketch::discretize(current, kCompareDeflection);
    const std::vector<sketch::Polyline> b = sketch::discretize(projected, kCompareDeflection);
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].size() != b[i].size()) {
            return false;
        }
        for (std::size_t j = 0; j < a[i].size(); ++j) {
            if (!(a[i][j].Distance(b[i][j]) <= kSamePoint)) {
                return false;
            }
        }
    }
    return true;
}

}  // namespace

std::vector<std::string> SketchObject::dependencies() const
{
    std::vector<std::string> names;
    if (!support_.empty()) {
        names.push_back(support_);
    }
    if (projectedCount_ == 0) {
        return names;
    }
    for (const sketch::Entity& entity : entities_) {
        if (entity.source.empty()) {
            continue;
        }
        std::string object = referencedObjectName(entity.source);
        if (!object.empty() && std::find(names.begin(), names.end(), object) == names.end()) {
            names.push_back(std::move(object));
        }
    }
    return names;
}

bool SketchObject::update(const Document& document)
{
    bool changed = false;
    if (const std::optional<gp_Ax3> candidate = supportFrame(document, support_)) {
        if (frameMoved(frame_, *candidate)) {
            frame_ = *candidate;
            changed = true;
        }
    }
    for (sketch::Entity& entity : entities_) {
        // A source whose name passed to another entity is gone: the entity stays as it was.
        if (entity.source.empty() || entityNamedAnew(document, entityPins(), entity.source)) {
            continue;
        }
        const Result<ResolvedReference> resolved = resolveReference(document, entity.source);
        if (!resolved.ok() || resolved->shape.IsNull()) {
            continue;
        }
        Result<sketch::Geometry> projected = geometry::projectEdge(frame_, resolved->shape);
        if (!projected.ok() || sameGeometry(entity.geometry, *projected)) {
            continue;
        }
        ++listsRevision_;
        entity.geometry = std::move(projected).value();
        changed = true;
    }
    if (changed) {
        layOutPathTexts();
    }
    return changed;
}

}  // namespace cad
