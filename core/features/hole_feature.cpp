// Building the hole feature: its placements found in the sketch, the holes cut, and the markings
// of its cosmetic threads.
#include "core/features/hole_feature.h"

#include <algorithm>
#include <unordered_set>
#include <variant>


#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/document/text_utils.h"
#include "core/features/kernel_error.h"
#include "core/sketch/sketch_plane.h"

namespace cad {

HoleFeature::HoleFeature(std::string name, HoleSpec spec)
    : FeatureObject(std::move(name)), spec_(std::move(spec))
{
}

std::vector<std::string> HoleFeature::inputs() const
{
    return {spec_.sketch};
}

Result<geometry::NamedShape> HoleFeature::build(const Document& document,
                                                const geometry::NamedShape& before) const
{
    const Result<ResolvedHole> hole = resolveHoleSpec(spec_);
    if (!hole.ok()) return Error{hole.error()};
    const Result<std::vector<HolePlacement>> found = placements(document);
    if (!found.ok()) return Error{found.error()};
    return geometry::cutHoles(before, *found, *hole, name(), &nameMemory("combine"));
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

    const std::unordered_set<std::string> wanted(spec_.points.begin(), spec_.points.end());
    const auto listed = [&wanted](const std::string& name) { return wanted.count(name) != 0; };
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
    std::unordered_set<std::string> placed;
    for (const HolePlacement& placement : found) placed.insert(placement.name);
    for (const std::string& name : spec_.points) {
        if (placed.count(name) == 0) {
            return Error{sketch->name() + " has no point or circle '" + text::excerpt(name) + "'."};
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
        double reach = hole->depth;
        if (body != nullptr) {
            const std::optional<double> measured = geometry::withKernelGuard(
                [&]() -> std::optional<double> {
                    return geometry::throughLength(body->shape().shape, placement.position, placement.direction);
                },
                [](const std::string&) -> std::optional<double> { return std::nullopt; });
            if (!measured) return {};  // the query never reports a message
            reach = *measured;
        }
        const double offset = hole->kind == HoleKind::Counterbore ? hole->counterboreDepth : 0.0;
        double length = hole->through ? reach : std::min(hole->depth, reach);
        if (hole->threadLength > 0.0) length = std::min(length, hole->threadLength);
        length -= offset;
        threads.push_back({placement.position.Translated(offset * gp_Vec(placement.direction)),
                           placement.direction, hole->threadDiameter / 2.0, length, spec_.size});
    }
    return threads;
}

}  // namespace cad
