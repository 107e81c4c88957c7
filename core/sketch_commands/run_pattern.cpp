// Running sketch patterns: the transforms of each kind in sketch coordinates (z 0, normal +Z), the
// copies, and the merged record and cleared lists of a pattern made again.
#include "core/sketch_commands/run_pattern.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <unordered_set>

#include <gp_Ax3.hxx>

#include "core/base/text_utils.h"
#include "core/features/pattern_transforms.h"
#include "core/sketch/discretize.h"
#include "core/sketch/entity_edges.h"
#include "core/sketch/named_points.h"
#include "core/sketch/pattern_copies.h"
#include "core/sketch_commands/sketch_pattern_command.h"

namespace cad::sketch {
namespace {

constexpr const char* kTooFewCopies = "A pattern needs at least two copies.";

Result<std::vector<gp_Trsf>> rectangular(const SketchPatternSettings& settings)
{
    if (static_cast<std::int64_t>(settings.count) * settings.count2 <= 1) {
        return Error{kTooFewCopies};
    }
    const std::size_t columns = static_cast<std::size_t>(std::max(settings.count, 1));
    const std::size_t rows = settings.count2 > 1 ? static_cast<std::size_t>(settings.count2) : 1;
    if (Result<void> size = checkPatternSize(columns * rows - 1, settings.entities.size()); !size.ok()) {
        return Error{size.error()};
    }
    const double a = toRadians(settings.angle);
    const double a2 = toRadians(settings.angle2);
    const std::optional<gp_Vec> second =
        settings.count2 > 1 ? std::optional<gp_Vec>(gp_Vec(std::cos(a2), std::sin(a2), 0.0)) : std::nullopt;
    return geometry::rectangularTransforms(gp_Vec(std::cos(a), std::sin(a), 0.0), settings.count,
                                           settings.spacing, second, settings.count2, settings.spacing2);
}

Result<std::vector<gp_Trsf>> circular(const SketchPatternSettings& settings,
                                      const std::vector<Entity>& entities)
{
    gp_Pnt2d centre(0.0, 0.0);
    if (settings.center != "Origin") {
        const std::optional<Reference> reference = splitReference(settings.center);
        const std::optional<gp_Pnt2d> at = reference ? pointAt(*reference, entities) : std::nullopt;
        if (!at) {
            return Error{"'" + text::excerpt(settings.center) + "' isn't a point in the sketch."};
        }
        centre = *at;
    }
    if (settings.count <= 1) {
        return Error{kTooFewCopies};
    }
    if (Result<void> size =
            checkPatternSize(static_cast<std::size_t>(settings.count - 1), settings.entities.size());
        !size.ok()) {
        return Error{size.error()};
    }
    return geometry::circularTransforms(gp_Ax1(gp_Pnt(centre.X(), centre.Y(), 0.0), gp::DZ()), settings.count,
                                        settings.angle);
}

/// The mean of the points the chosen entities discretise into; the origin when there are none.
gp_Pnt anchorOf(const std::vector<std::string>& names, const std::vector<Entity>& entities)
{
    double x = 0.0;
    double y = 0.0;
    std::size_t n = 0;
    for (const std::string& name : names) {
        const Entity* entity = findEntity(entities, name);
        if (entity == nullptr) {
            continue;
        }
        for (const Polyline& polyline : discretize(entity->geometry, 0.5)) {
            for (const gp_Pnt2d& point : polyline) {
                x += point.X();
                y += point.Y();
                ++n;
            }
        }
    }
    return n == 0 ? gp_Pnt(0.0, 0.0, 0.0) : gp_Pnt(x / n, y / n, 0.0);
}

Result<std::vector<gp_Trsf>> alongPath(const SketchPatternSettings& settings,
                                       const std::vector<Entity>& entities)
{
    std::vector<Entity> curves;
    curves.reserve(settings.path.size());
    for (const std::string& name : settings.path) {
        const Entity* entity = findEntity(entities, name);
        if (entity == nullptr) {
            return Error{"No entity named '" + text::excerpt(name) + "'."};
        }
        curves.push_back(*entity);
    }
    if (Result<void> size = checkPatternSize(static_cast<std::size_t>(std::max(settings.count - 1, 0)),
                                             settings.entities.size());
        !size.ok()) {
        return Error{size.error()};
    }
    std::vector<TopoDS_Shape> edges;
    for (EntityEdge& edge : entityEdges(gp_Ax3(), curves, true)) {
        edges.push_back(std::move(edge.edge));
    }
    return geometry::pathTransforms(edges, settings.count, settings.spacing, settings.follow,
                                    anchorOf(settings.entities, entities));
}

}  // namespace

Result<EditResult> runPattern(const SketchPatternCommand& command, const std::vector<Entity>& entities,
                              const std::vector<Constraint>& constraints)
{
    const SketchPatternSettings& settings = command.settings();
    Result<std::vector<gp_Trsf>> transforms =
        settings.type == SketchPatternType::Circular ? circular(settings, entities)
        : settings.type == SketchPatternType::Path   ? alongPath(settings, entities)
                                                     : rectangular(settings);
    if (!transforms.ok()) {
        return Error{transforms.error()};
    }
    return patternCopies(entities, constraints, settings.entities, *transforms);
}

Result<EditResult> runPatternRecord(const CommandRecord& record, const std::vector<Entity>& entities,
                                    const std::vector<Constraint>& constraints)
{
    const SketchPatternType type = record.name == "sketch_pattern_circular" ? SketchPatternType::Circular
                                   : record.name == "sketch_pattern_path"   ? SketchPatternType::Path
                                                                            : SketchPatternType::Rectangular;
    Result<std::unique_ptr<SketchPatternCommand>> command = makeSketchPatternCommand(record, type);
    if (!command.ok()) {
        return Error{command.error()};
    }
    return runPattern(**command, entities, constraints);
}

Result<CommandRecord> patternRecord(const Pattern& pattern, const CommandRecord& changes,
                                    const std::string& sketchName)
{
    CommandRecord record(pattern.command);
    record.set("sketch", sketchName);
    for (const CommandRecord::Argument& argument : pattern.arguments) {
        record.set(argument.first, argument.second);
    }
    for (const CommandRecord::Argument& argument : changes.arguments) {
        if (argument.first != "sketch" && argument.first != "pattern") {
            record.set(argument.first, argument.second);
        }
    }
    return record;
}

Result<EditResult> rerunPattern(const Pattern& pattern, const CommandRecord& changes,
                                const std::string& sketchName, const std::vector<Entity>& entities,
                                const std::vector<Constraint>& constraints)
{
    Result<CommandRecord> record = patternRecord(pattern, changes, sketchName);
    if (!record.ok()) {
        return Error{record.error()};
    }
    const std::unordered_set<std::string_view> copies(pattern.copies.begin(), pattern.copies.end());
    std::vector<Entity> kept;
    kept.reserve(entities.size());
    std::copy_if(entities.begin(), entities.end(), std::back_inserter(kept),
                 [&](const Entity& entity) { return !copies.contains(entity.name); });
    std::vector<Constraint> keptConstraints;
    keptConstraints.reserve(constraints.size());
    std::copy_if(constraints.begin(), constraints.end(), std::back_inserter(keptConstraints),
                 [&](const Constraint& constraint) {
                     return std::none_of(constraint.refs.begin(), constraint.refs.end(),
                                         [&](const Reference& ref) { return copies.contains(ref.entity); });
                 });
    return runPatternRecord(*record, kept, keptConstraints);
}

}  // namespace cad::sketch
