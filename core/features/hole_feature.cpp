// Building the hole feature: its placements found in the sketch, the holes cut, and the markings
// of its cosmetic threads.
#include "core/features/hole_feature.h"

#include <algorithm>
#include <variant>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/document/text_utils.h"
#include "core/sketch/sketch_plane.h"

namespace cad {

HoleFeature::HoleFeature(std::string name, HoleSpec spec) : FeatureObject(std::move(name)), spec_(std::move(spec)) {}

std::vector<std::string> HoleFeature::inputs() const
{
    return {spec_.sketch};
}

Result<geometry::NamedShape> HoleFeature::build(const Document& document, const geometry::NamedShape& before) const
{
    const Result<ResolvedHole> hole = resolveHoleSpec(spec_);
    if (!hole.ok()) return Error{hole.error()};
    const Result<std::vector<HolePlacement>> found = placements(document);
    if (!found.ok()) return Error{found.error()};
    return geometry::cutHoles(before, *found, *hole, name());
}

Result<std::vector<HolePlacement>> HoleFeature::placements(const Document& document) const
{
    const auto* sketch = document.findAs<SketchObject>(spec_.sketch);
    if (sketch == nullptr) {
        return Error{"The sketch '" + text::toValidUtf8(spec_.sketch) + "' no longer exists."};
    }
    const gp_Ax3& frame = sketch->frame();
    gp_Dir direction = frame.Direction();
    if (!spec_.flip) direction.Reverse();

    const auto listed = [this](const std::string& name) {
        return std::find(spec_.points.begin(), spec_.points.end(), name) != spec_.points.end();
    };
    std::vector<HolePlacement> found;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (const auto* point = std::get_if<sketch::Point>(&entity.geometry)) {
            if (listed(entity.name) || (spec_.points.empty() && !entity.construction)) {
                found.push_back({entity.name, sketch::toWorld(frame, point->position), direction});
            }
        } else if (const auto* circle = std::get_if<sketch::Circle>(&entity.geometry)) {
            if (listed(entity.name)) {
                found.push_back({entity.name, sketch::toWorld(frame, circle->center), direction});
            }
        }
    }
    if (found.empty() && spec_.points.empty()) {
        for (const sketch::Entity& entity : sketch->entities()) {
            const auto* circle = std::get_if<sketch::Circle>(&entity.geometry);
            if (circle != nullptr && !entity.construction) {
                found.push_back({entity.name, sketch::toWorld(frame, circle->center), direction});
            }
        }
    }
    for (const std::string& name : spec_.points) {
        const bool placed = std::any_of(found.begin(), found.end(),
                                        [&](const HolePlacement& placement) { return placement.name == name; });
        if (!placed) {
            return Error{sketch->name() + " has no point or circle '" + text::toValidUtf8(name) + "'."};
        }
    }
    if (found.empty()) {
        return Error{sketch->name() + " has no points to put holes at."};
    }
    return found;
}

std::vector<CosmeticThread> HoleFeature::cosmeticThreads(const Document& document) const
{
    const Result<ResolvedHole> hole = resolveHoleSpec(spec_);
    if (!hole.ok() || !hole->threaded || hole->modeled) return {};
    const Result<std::vector<HolePlacement>> found = placements(document);
    if (!found.ok()) return {};
    const GeometryObject* body = document.bodyOfFeature(name());

    std::vector<CosmeticThread> threads;
    for (const HolePlacement& placement : *found) {
        const double reach = body != nullptr
                                 ? geometry::throughLength(body->shape().shape, placement.position, placement.direction)
                                 : hole->depth;
        const double offset = hole->kind == HoleKind::Counterbore ? hole->counterboreDepth : 0.0;
        double length = hole->through ? reach : std::min(hole->depth, reach);
        if (hole->threadLength > 0.0) length = std::min(length, hole->threadLength);
        length -= offset;
        threads.push_back({placement.position.Translated(offset * gp_Vec(placement.direction)), placement.direction,
                           hole->threadDiameter / 2.0, length, spec_.size});
    }
    return threads;
}

}  // namespace cad
