// The corner commands: the factory, the record, and the edit of the copied lists (trim, the
// corner point taking over the old corner's constraints, the new curve and its ties, the solve).
#include "core/sketch_commands/sketch_corner_command.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/sketch/edit_result.h"
#include "core/sketch/solve.h"
#include "core/sketch_commands/sketch_corners.h"

namespace cad {
namespace {

using sketch::ConstraintKind;
using sketch::Reference;

constexpr std::string_view kFilletArguments[] = {"sketch", "corner", "radius"};
constexpr std::string_view kChamferArguments[] = {"sketch", "corner", "distance", "distance2"};

/// The corner end of a line: its start or its end.
gp_Pnt2d& cornerEnd(sketch::Line& line, const std::string& part)
{
    return part == "start" ? line.start : line.end;
}

/// The part naming the line's other end.
std::string farPart(const std::string& cornerPart)
{
    return cornerPart == "start" ? "end" : "start";
}

bool allConstruction(const std::vector<sketch::Entity>& entities, const std::string& a, const std::string& b)
{
    return std::all_of(entities.begin(), entities.end(), [&](const sketch::Entity& entity) {
        return (entity.name != a && entity.name != b) || entity.construction;
    });
}

/// The kind's display name and the first number no constraint of the list uses.
std::string freeConstraintId(const std::vector<sketch::Constraint>& constraints, ConstraintKind kind)
{
    std::unordered_set<std::string_view> ids;
    for (const sketch::Constraint& constraint : constraints) {
        ids.insert(constraint.id);
    }
    const std::string stem(sketch::constraintDisplayName(kind));
    for (long long n = 1;; ++n) {
        std::string id = stem + std::to_string(n);
        if (!ids.contains(id)) {
            return id;
        }
    }
}

/// Carries the constraints of the old corner ends over to the corner point: lengths of the two
/// lines become distances from the point to the far ends, other references to a corner end name
/// the point; then drops the tie of the two ends and constraints left naming one thing only.
void carryConstraints(std::vector<sketch::Constraint>& constraints, const sketch::Corner& corner,
                      const std::string& point)
{
    const auto joinsTheEnds = [&](const sketch::Constraint& c) {
        return c.kind == ConstraintKind::Coincident && c.refs.size() == 2 &&
               ((c.refs[0] == corner.first && c.refs[1] == corner.second) ||
                (c.refs[0] == corner.second && c.refs[1] == corner.first));
    };
    std::erase_if(constraints, joinsTheEnds);

    for (sketch::Constraint& c : constraints) {
        if (c.kind == ConstraintKind::Length && c.refs.size() == 1 && c.refs[0].part.empty()) {
            const Reference* end = c.refs[0].entity == corner.first.entity    ? &corner.first
                                   : c.refs[0].entity == corner.second.entity ? &corner.second
                                                                              : nullptr;
            if (end != nullptr) {
                c.kind = ConstraintKind::Distance;
                c.refs = {Reference{point, {}}, Reference{end->entity, farPart(end->part)}};
                c.data.clear();
                continue;
            }
        }
        for (Reference& ref : c.refs) {
            if (ref == corner.first || ref == corner.second) {
                ref = Reference{point, {}};
            }
        }
    }
    std::erase_if(constraints, [](const sketch::Constraint& c) {
        return c.refs.size() >= 2 && std::all_of(c.refs.begin(), c.refs.end(),
                                                 [&](const Reference& r) { return r == c.refs.front(); });
    });
}

}  // namespace

SketchCornerCommand::SketchCornerCommand(std::int32_t kind, std::string sketchName, sketch::Reference corner,
                                         double size, std::optional<double> distance2)
    : SketchSnapshotCommand(std::move(sketchName)),
      kind_(kind),
      corner_(std::move(corner)),
      size_(size),
      distance2_(fillet() ? std::nullopt : distance2)
{
}

CommandRecord SketchCornerCommand::record() const
{
    CommandRecord record(fillet() ? "sketch_fillet" : "sketch_chamfer");
    record.set("sketch", sketchName());
    record.set("corner", sketch::referenceName(corner_));
    record.set(fillet() ? "radius" : "distance", size_);
    if (distance2_) {
        record.set("distance2", *distance2_);
    }
    return record;
}

CommandResult SketchCornerCommand::apply(std::vector<sketch::Entity>& entities,
                                         std::vector<sketch::Constraint>& constraints)
{
    const std::string shownCorner = text::toValidUtf8(sketch::referenceName(corner_));
    const std::optional<sketch::Corner> corner = sketch::findCorner(corner_, entities);
    if (!corner) {
        return CommandResult::failure(text::excerpt(sketch::referenceName(corner_)) +
                                      " is not a corner where exactly two lines meet.");
    }
    const Result<sketch::RoundedCorner> rounded =
        sketch::roundCorner(*corner, entities, fillet(), size_, distance2_);
    if (!rounded.ok()) {
        return CommandResult::failure(rounded.error());
    }

    const std::vector<sketch::Entity> before = entities;
    std::vector<sketch::Entity> edited = entities;
    std::vector<sketch::Constraint> ties = constraints;
    const std::string& line1 = corner->first.entity;
    const std::string& line2 = corner->second.entity;
    cornerEnd(std::get<sketch::Line>(sketch::findEntity(edited, line1)->geometry), corner->first.part) =
        rounded->firstEnd;
    cornerEnd(std::get<sketch::Line>(sketch::findEntity(edited, line2)->geometry), corner->second.part) =
        rounded->secondEnd;
    const bool construction = allConstruction(edited, line1, line2);

    const std::string point = sketch::freeEntityName(edited, "Point", {});
    edited.push_back({point, sketch::Point{corner->position}, true, {}, {}});
    const std::string curve = sketch::freeEntityName(edited, fillet() ? "Arc" : "Line", {});
    edited.push_back({curve, rounded->geometry, construction, {}, {}});

    carryConstraints(ties, *corner, point);

    std::vector<sketch::ConstraintRequest> requests = {
        {ConstraintKind::Coincident, {{point, {}}, {line1, {}}}},
        {ConstraintKind::Coincident, {{point, {}}, {line2, {}}}},
        {ConstraintKind::Coincident, {{curve, "start"}, corner->first}},
        {ConstraintKind::Coincident, {{curve, "end"}, corner->second}},
    };
    if (fillet()) {
        requests.push_back({ConstraintKind::Tangent, {{line1, {}}, {curve, {}}}});
        requests.push_back({ConstraintKind::Tangent, {{line2, {}}, {curve, {}}}});
        requests.push_back({ConstraintKind::Radius, {{curve, {}}}, size_});
    } else {
        requests.push_back({ConstraintKind::Distance, {{point, {}}, corner->first}, size_});
        if (distance2_) {
            requests.push_back({ConstraintKind::Distance, {{point, {}}, corner->second}, *distance2_});
        } else {
            requests.push_back({ConstraintKind::EqualDistance, {{point, {}}, corner->first, corner->second}});
        }
    }
    for (sketch::ConstraintRequest& request : requests) {
        Result<sketch::Constraint> made =
            sketch::makeConstraint(request.kind, std::move(request.references), request.value, edited);
        if (!made.ok()) {
            return CommandResult::failure("Could not constrain the new corner: " + made.error());
        }
        made->id = freeConstraintId(ties, made->kind);
        ties.push_back(std::move(*made));
    }

    if (Result<void> solved = sketch::solve(edited, ties); !solved.ok()) {
        return CommandResult::failure(std::string(fillet() ? "That fillet" : "That chamfer") +
                                      " conflicts with the sketch's constraints: " + solved.error());
    }
    if (Result<void> valid = sketch::checkChangedEntities(before, edited); !valid.ok()) {
        return CommandResult::failure(valid.error());
    }
    entities = std::move(edited);
    constraints = std::move(ties);
    return CommandResult::success((fillet() ? "Filleted " : "Chamfered ") + shownCorner + " with " + curve +
                                  ".");
}

Result<std::unique_ptr<Command>> makeSketchCornerCommand(const CommandRecord& record, bool fillet)
{
    const Result<void> names =
        fillet ? checkArgumentNames(record, kFilletArguments) : checkArgumentNames(record, kChamferArguments);
    if (!names.ok()) {
        return Error{names.error()};
    }
    Result<std::string> sketchName = requireSketchName(record);
    if (!sketchName.ok()) {
        return Error{sketchName.error()};
    }
    const std::optional<std::string> cornerText = record.string("corner");
    std::optional<Reference> corner = cornerText ? sketch::splitReference(*cornerText) : std::nullopt;
    if (!corner) {
        return Error{text::toValidUtf8(record.name) +
                     ": 'corner' must name a line end such as \"Line1.end\"."};
    }
    const std::string_view sizeName[] = {fillet ? "radius" : "distance"};
    double size = 0.0;
    if (Result<void> read = readLengthsInto(record, sizeName, std::span<double>(&size, 1)); !read.ok()) {
        return Error{read.error()};
    }
    std::optional<double> distance2;
    if (!fillet && record.find("distance2") != nullptr) {
        Result<double> read = readLength(record, "distance2", 0.0);
        if (!read.ok()) {
            return Error{read.error()};
        }
        distance2 = *read;
    }
    return std::unique_ptr<Command>(std::make_unique<SketchCornerCommand>(
        fillet ? 0 : 1, std::move(*sketchName), std::move(*corner), size, distance2));
}

}  // namespace cad
