// The hole feature kind: its parameters, its build (placements found in the sketch, the holes cut)
// and the markings of its cosmetic threads.
#include "core/features/hole_feature.h"

#include <algorithm>
#include <unordered_set>
#include <variant>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/entity_pins.h"
#include "core/document/geometry_object.h"
#include "core/document/keyed_expressions.h"
#include "core/document/sketch_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad {
namespace {

/// The sketch the holes are placed by.
std::vector<std::string> holeInputs(const Json& params)
{
    return {jsonText(params, "sketch")};
}

Result<geometry::NamedShape> buildHoles(const Document& document, const Json& params,
                                        const geometry::NamedShape& before, const std::string& featureName,
                                        const geometry::NameMemorySource& memories)
{
    const HoleSpec spec = holeSpecOf(params);
    const Result<ResolvedHole> hole = resolveHoleSpec(spec);
    if (!hole.ok()) return Error{hole.error()};
    const Result<std::vector<HolePlacement>> found = holePlacements(document, spec);
    if (!found.ok()) return Error{found.error()};
    return geometry::cutHoles(before, *found, *hole, featureName, geometry::memoryOf(memories, "combine"));
}

}  // namespace

Json holeParamsJson(const HoleSpec& spec)
{
    Json json = Json::object();
    json["sketch"] = spec.sketch;
    json["points"] = spec.points;
    json["flip"] = spec.flip;
    json["kind"] = spec.kind;
    json["size"] = spec.size;
    json["fit"] = spec.fit;
    json["diameter"] = spec.diameter;
    json["depth"] = spec.depth;
    json["through"] = spec.through;
    json["tipAngle"] = spec.tipAngle;
    json["counterboreDiameter"] = spec.counterboreDiameter;
    json["counterboreDepth"] = spec.counterboreDepth;
    json["countersinkDiameter"] = spec.countersinkDiameter;
    json["countersinkAngle"] = spec.countersinkAngle;
    json["threadLength"] = spec.threadLength;
    json["modeled"] = spec.modeled;
    if (!spec.expressions.empty()) {
        json["expressions"] = keyedToJson(spec.expressions);
    }
    return json;
}

HoleSpec holeSpecOf(const Json& params)
{
    HoleSpec s;
    if (!params.is_object()) {
        return s;
    }
    readParamValue(params, "sketch", s.sketch);
    if (params.contains("points")) {
        s.points = jsonReferenceList(params, "points");
    }
    readParamValue(params, "flip", s.flip);
    readParamValue(params, "kind", s.kind);
    readParamValue(params, "size", s.size);
    readParamValue(params, "fit", s.fit);
    readParamValue(params, "diameter", s.diameter);
    readParamValue(params, "depth", s.depth);
    readParamValue(params, "through", s.through);
    readParamValue(params, "tipAngle", s.tipAngle);
    readParamValue(params, "counterboreDiameter", s.counterboreDiameter);
    readParamValue(params, "counterboreDepth", s.counterboreDepth);
    readParamValue(params, "countersinkDiameter", s.countersinkDiameter);
    readParamValue(params, "countersinkAngle", s.countersinkAngle);
    readParamValue(params, "threadLength", s.threadLength);
    readParamValue(params, "modeled", s.modeled);
    std::vector<std::string_view> keys;
    for (const HoleLength& length : holeLengths()) keys.push_back(length.key);
    s.expressions = keyedFromJson(params, keys);
    return s;
}

std::unique_ptr<ParamFeature> makeHoleFeature(std::string name, const HoleSpec& spec)
{
    return std::make_unique<ParamFeature>(std::move(name), kHoleKind, holeParamsJson(spec));
}

const ParamFeature* asHoleFeature(const DocumentObject* object)
{
    return asFeatureOfKind(object, kHoleKind);
}

void registerHoleKind(std::vector<ParamFeatureKind>& kinds)
{
    kinds.push_back({kHoleKind, kHoleKind, holeInputs, buildHoles, false});
}

Result<std::vector<HolePlacement>> holePlacements(const Document& document, const HoleSpec& spec)
{
    const auto* sketch = document.findAs<SketchObject>(spec.sketch);
    if (sketch == nullptr) {
        return Error{"The sketch '" + text::toValidUtf8(spec.sketch) + "' no longer exists."};
    }
    const gp_Ax3& frame = sketch->frame();
    gp_Dir direction = frame.Direction();
    if (!spec.flip) direction.Reverse();

    const std::unordered_set<std::string> wanted(spec.points.begin(), spec.points.end());
    // A point picked by name that now names another entity than the one picked counts as gone.
    const auto listed = [&](const std::string& name) {
        return wanted.count(name) != 0 && !namesAnotherPinnedEntity(document, sketch->name() + "/" + name);
    };
    std::vector<HolePlacement> found;
    for (const sketch::Entity& entity : sketch->entities()) {
        if (const auto* point = std::get_if<sketch::Point>(&entity.geometry)) {
            if (listed(entity.name) || (spec.points.empty() && !entity.construction)) {
                found.push_back({entity.name, sketch::toWorld(frame, point->position), direction});
            }
        } else if (const auto* circle = std::get_if<sketch::Circle>(&entity.geometry)) {
            if (listed(entity.name)) {
                found.push_back({entity.name, sketch::toWorld(frame, circle->center), direction});
            }
        }
    }
    if (found.empty() && spec.points.empty()) {
        for (const sketch::Entity& entity : sketch->entities()) {
            const auto* circle = std::get_if<sketch::Circle>(&entity.geometry);
            if (circle != nullptr && !entity.construction) {
                found.push_back({entity.name, sketch::toWorld(frame, circle->center), direction});
            }
        }
    }
    std::unordered_set<std::string> placed;
    for (const HolePlacement& placement : found) placed.insert(placement.name);
    for (const std::string& name : spec.points) {
        if (placed.count(name) == 0) {
            return Error{sketch->name() + " has no point or circle '" + text::excerpt(name) + "'."};
        }
    }
    if (found.empty()) {
        return Error{sketch->name() + " has no points to put holes at."};
    }
    return found;
}

std::vector<CosmeticThread> holeCosmeticThreads(const Document& document, const ParamFeature& feature)
{
    const HoleSpec spec = holeSpecOf(feature.params());
    const Result<ResolvedHole> hole = resolveHoleSpec(spec);
    if (!hole.ok() || !hole->threaded || hole->modeled) return {};
    const Result<std::vector<HolePlacement>> found = [&] {
        const PinnedResolution pinned(document, feature.entityPins());
        return holePlacements(document, spec);
    }();
    if (!found.ok()) return {};
    const GeometryObject* body = document.bodyOfFeature(feature.name());

    std::vector<CosmeticThread> threads;
    for (const HolePlacement& placement : *found) {
        double reach = hole->depth;
        if (body != nullptr) {
            const std::optional<double> measured = geometry::withKernelGuard(
                [&]() -> std::optional<double> {
                    return geometry::throughLength(body->shape().shape, placement.position,
                                                   placement.direction);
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
                           placement.direction, hole->threadDiameter / 2.0, length, spec.size});
    }
    return threads;
}

}  // namespace cad
