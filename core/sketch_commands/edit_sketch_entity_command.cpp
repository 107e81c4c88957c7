// edit_sketch_entity: the factory, the values each entity kind accepts, and the change with its
// checks and the solve that follows it.
#include "core/sketch_commands/edit_sketch_entity_command.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <span>
#include <utility>
#include <variant>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/sketch_object.h"
#include "core/sketch/overloaded.h"
#include "core/sketch/solve.h"
#include "core/sketch/text_outlines.h"
#include "core/sketch_commands/add_constraint_command.h"
#include "core/sketch_commands/point_list.h"
#include "core/sketch_commands/text_arguments.h"

namespace cad {
namespace {

constexpr std::array<std::string_view, 43> kArgumentNames = {
    "sketch",
    "entity",
    "x1",
    "y1",
    "x2",
    "y2",
    "length",
    "angle",
    "x",
    "y",
    "width",
    "height",
    "cx",
    "cy",
    "radius",
    "diameter",
    "start_angle",
    "sweep_angle",
    "sides",
    "across_flats",
    "rotation",
    "points",
    "closed",
    "text",
    "font",
    "align",
    "bold",
    "italic",
    "valign",
    "size_is",
    "line_spacing",
    "tracking",
    "kerning",
    "width_scale",
    "height_scale",
    "baseline_shift",
    "char_rotation",
    "vertical",
    "all_caps",
    "path",
    "path_offset",
    "path_flip",
    "size_unit",
};

constexpr const char* kConflictMessage =
    "That change conflicts with the sketch's constraints; edit the dimension that controls it instead.";

/// Reads values that default to the entity's current ones and keeps the first refusal.
class Reads {
public:
    explicit Reads(const CommandRecord& changes) : changes_(changes) {}

    template <class T>
    T keep(Result<T> read, T current)
    {
        if (read.ok()) {
            return *read;
        }
        if (error_.empty()) {
            error_ = read.error();
        }
        return current;
    }
    double length(std::string_view key, double current)
    {
        return keep(readLength(changes_, key, current), current);
    }
    gp_Pnt2d point(std::string_view x, std::string_view y, const gp_Pnt2d& current)
    {
        const double u = length(x, current.X());
        return gp_Pnt2d(u, length(y, current.Y()));
    }
    double degrees(std::string_view key, double current)
    {
        return keep(readDegrees(changes_, key, false, current), current);
    }

    /// The geometry, or the first refusal.
    Result<sketch::Geometry> result(sketch::Geometry geometry) const
    {
        if (!error_.empty()) {
            return Error{error_};
        }
        return geometry;
    }

private:
    const CommandRecord& changes_;
    std::string error_;
};

/// Every argument of `changes` is one of `names`, else "<entity> has no dimension '<argument>'.".
Result<void> onlyDimensions(const std::string& entity, const CommandRecord& changes,
                            std::initializer_list<std::string_view> names)
{
    for (const CommandRecord::Argument& argument : changes.arguments) {
        if (std::find(names.begin(), names.end(), argument.first) == names.end()) {
            return Error{text::excerpt(entity) + " has no dimension '" + text::excerpt(argument.first) +
                         "'."};
        }
    }
    return {};
}

Result<sketch::Geometry> editedLine(const sketch::Line& line, const CommandRecord& changes)
{
    Reads reads(changes);
    sketch::Line out{reads.point("x1", "y1", line.start), reads.point("x2", "y2", line.end)};
    const CommandValue* angleValue = changes.find("angle");
    if (changes.find("length") == nullptr && angleValue == nullptr) {
        return reads.result(out);
    }
    const gp_Vec2d along(out.start, out.end);
    const double currentLength = along.Magnitude();
    const double direction = currentLength > 0.0 ? sketch::toDegrees(std::atan2(along.Y(), along.X())) : 0.0;
    const double length = reads.length("length", currentLength);
    double angle = direction;
    if (angleValue != nullptr) {
        const std::optional<double> given = changes.number("angle");
        if (!given) {
            reads.keep(Result<double>(Error{"'angle' must be a number of degrees."}), 0.0);
        } else {
            angle = *given;
        }
    }
    const double a = sketch::toRadians(angle);
    out.end = gp_Pnt2d(out.start.X() + length * std::cos(a), out.start.Y() + length * std::sin(a));
    return reads.result(out);
}

Result<sketch::Geometry> editedCircle(const sketch::Circle& circle, const CommandRecord& changes)
{
    if (changes.find("radius") != nullptr && changes.find("diameter") != nullptr) {
        return Error{"Give either 'radius' or 'diameter', not both."};
    }
    Reads reads(changes);
    sketch::Circle out{reads.point("cx", "cy", circle.center), reads.length("radius", circle.radius)};
    out.radius = reads.length("diameter", 2.0 * out.radius) / 2.0;
    return reads.result(out);
}

Result<sketch::Geometry> editedArc(const sketch::Arc& arc, const CommandRecord& changes)
{
    Reads reads(changes);
    sketch::Arc out = arc;
    out.center = reads.point("cx", "cy", arc.center);
    out.radius = reads.keep(readRadius(changes, false, 0, false, arc.radius), arc.radius);
    out.startAngle = reads.degrees("start_angle", arc.startAngle);
    out.sweepAngle = reads.degrees("sweep_angle", arc.sweepAngle);
    return reads.result(out);
}

Result<sketch::Geometry> editedPolygon(const sketch::Polygon& polygon, const CommandRecord& changes)
{
    const Result<std::int32_t> sides = readSides(changes, false, polygon.sides);
    if (!sides.ok()) {
        return Error{sides.error()};
    }
    Reads reads(changes);
    sketch::Polygon out = polygon;
    out.sides = *sides;
    out.center = reads.point("cx", "cy", polygon.center);
    out.radius = reads.keep(readRadius(changes, true, out.sides, false, polygon.radius), polygon.radius);
    out.rotation = reads.degrees("rotation", polygon.rotation);
    return reads.result(out);
}

Result<sketch::Geometry> editedSpline(const sketch::Spline& spline, const CommandRecord& changes)
{
    sketch::Spline out = spline;
    if (const CommandValue* value = changes.find("points")) {
        const auto* text = std::get_if<std::string>(value);
        if (text == nullptr) {
            return Error{"'points' must be a string like \"x,y; x,y\"."};
        }
        Result<std::vector<gp_Pnt2d>> points = sketch::parsePointList(*text);
        if (!points.ok()) {
            return Error{points.error()};
        }
        out.points = std::move(*points);
    }
    Result<bool> closed = readBoolean(changes, "closed", spline.closed);
    if (!closed.ok()) {
        return Error{closed.error()};
    }
    out.closed = *closed;
    return sketch::Geometry(std::move(out));
}

Result<sketch::Geometry> editedText(const sketch::Entity& entity, const sketch::Text& text,
                                    const CommandRecord& changes, const std::vector<sketch::Entity>& entities)
{
    if (Result<void> names = checkTextArgumentNames(changes, {"sketch", "entity", "x", "y"}); !names) {
        return Error{names.error()};
    }
    Reads reads(changes);
    sketch::Text out = text;
    out.position = reads.point("x", "y", text.position);
    if (Result<sketch::Geometry> position = reads.result(out); !position.ok()) {
        return position;
    }
    if (Result<void> applied = applyTextArguments(changes, out); !applied.ok()) {
        return Error{applied.error()};
    }
    if (!out.path.empty()) {
        const auto path = std::find_if(entities.begin(), entities.end(),
                                       [&](const sketch::Entity& e) { return e.name == out.path; });
        const bool curve = path != entities.end() && path->name != entity.name &&
                           !std::holds_alternative<sketch::Text>(path->geometry) &&
                           !std::holds_alternative<sketch::Point>(path->geometry);
        if (!curve) {
            return Error{"'" + text::excerpt(out.path) + "' isn't a curve of this sketch to put text on."};
        }
    } else if (Result<std::vector<TopoDS_Edge>> laidOut = geometry::textOutlines(out); !laidOut.ok()) {
        return Error{laidOut.error()};
    }
    return sketch::Geometry(std::move(out));
}

/// A text that follows a path, laid out along that curve of `entities`: its failure, if any.
Result<void> layOutAlongPath(const sketch::Text& text, const std::vector<sketch::Entity>& entities)
{
    const auto path = std::find_if(entities.begin(), entities.end(),
                                   [&](const sketch::Entity& e) { return e.name == text.path; });
    sketch::Text placed = text;
    placed.pathPoints = path != entities.end() ? pathPolyline(*path) : std::vector<gp_Pnt2d>{};
    if (Result<std::vector<TopoDS_Edge>> laidOut = geometry::textOutlines(placed); !laidOut.ok()) {
        return Error{laidOut.error()};
    }
    return {};
}

}  // namespace

Result<sketch::Geometry> editedGeometry(const sketch::Entity& entity, const CommandRecord& changes,
                                        const std::vector<sketch::Entity>& entities)
{
    const std::string& name = entity.name;
    return std::visit(
        sketch::Overloaded{
            [&](const sketch::Line& g) -> Result<sketch::Geometry> {
                if (Result<void> ok =
                        onlyDimensions(name, changes, {"x1", "y1", "x2", "y2", "length", "angle"});
                    !ok) {
                    return Error{ok.error()};
                }
                return editedLine(g, changes);
            },
            [&](const sketch::Rectangle& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(name, changes, {"x", "y", "width", "height"}); !ok) {
                    return Error{ok.error()};
                }
                Reads reads(changes);
                const sketch::Rectangle out{reads.length("x", g.x), reads.length("y", g.y),
                                            reads.length("width", g.width), reads.length("height", g.height)};
                return reads.result(out);
            },
            [&](const sketch::Circle& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(name, changes, {"cx", "cy", "radius", "diameter"});
                    !ok) {
                    return Error{ok.error()};
                }
                return editedCircle(g, changes);
            },
            [&](const sketch::Point& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(name, changes, {"x", "y"}); !ok) {
                    return Error{ok.error()};
                }
                Reads reads(changes);
                return reads.result(sketch::Point{reads.point("x", "y", g.position)});
            },
            [&](const sketch::Arc& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(
                        name, changes, {"cx", "cy", "radius", "diameter", "start_angle", "sweep_angle"});
                    !ok) {
                    return Error{ok.error()};
                }
                return editedArc(g, changes);
            },
            [&](const sketch::Polygon& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(
                        name, changes,
                        {"cx", "cy", "sides", "radius", "diameter", "across_flats", "rotation"});
                    !ok) {
                    return Error{ok.error()};
                }
                return editedPolygon(g, changes);
            },
            [&](const sketch::Spline& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(name, changes, {"points", "closed"}); !ok) {
                    return Error{ok.error()};
                }
                return editedSpline(g, changes);
            },
            [&](const sketch::Slot& g) -> Result<sketch::Geometry> {
                if (Result<void> ok = onlyDimensions(name, changes, {"x1", "y1", "x2", "y2", "width"}); !ok) {
                    return Error{ok.error()};
                }
                Reads reads(changes);
                const gp_Pnt2d start = reads.point("x1", "y1", g.start);
                const gp_Pnt2d end = reads.point("x2", "y2", g.end);
                return reads.result(sketch::Slot{start, end, reads.length("width", g.width)});
            },
            [&](const sketch::Text& g) -> Result<sketch::Geometry> {
                return editedText(entity, g, changes, entities);
            },
        },
        entity.geometry);
}

EditSketchEntityCommand::EditSketchEntityCommand(std::string sketchName, std::string entity,
                                                 CommandRecord changes)
    : SketchSnapshotCommand(std::move(sketchName)), entity_(std::move(entity)), changes_(std::move(changes))
{
}

CommandRecord EditSketchEntityCommand::record() const
{
    CommandRecord out("edit_sketch_entity");
    out.set("sketch", sketchName());
    out.set("entity", entity_);
    out.arguments.insert(out.arguments.end(), changes_.arguments.begin(), changes_.arguments.end());
    return out;
}

CommandResult EditSketchEntityCommand::apply(std::vector<sketch::Entity>& entities,
                                             std::vector<sketch::Constraint>& constraints)
{
    const auto it = std::find_if(entities.begin(), entities.end(),
                                 [&](const sketch::Entity& entity) { return entity.name == entity_; });
    if (it == entities.end()) {
        return CommandResult::failure(noEntityMessage(sketchName(), entity_));
    }
    const std::string name = text::excerpt(entity_);
    if (!it->source.empty()) {
        return CommandResult::failure(name + " is projected from " + text::toValidUtf8(it->source) +
                                      "; it follows that. Delete it to unlink.");
    }
    Result<sketch::Geometry> edited = editedGeometry(*it, changes_, entities);
    if (!edited.ok()) {
        return CommandResult::failure(edited.error());
    }
    if (Result<void> valid = sketch::checkEntity(*edited); !valid.ok()) {
        return CommandResult::failure(valid.error());
    }
    // A text on a path must be drawable along its curve too, not only where it would stand alone.
    if (const auto* text = std::get_if<sketch::Text>(&*edited); text != nullptr && !text->path.empty()) {
        if (Result<void> laidOut = layOutAlongPath(*text, entities); !laidOut.ok()) {
            return CommandResult::failure(laidOut.error());
        }
    }
    it->geometry = std::move(*edited);

    for (const sketch::Constraint& constraint : constraints) {
        if (constraint.uses(entity_) && !sketch::checkArity(constraint, entities).ok()) {
            const std::string id = text::toValidUtf8(constraint.id);
            return CommandResult::failure(id + " uses a part of " + name +
                                          " that the change removes; delete " + id + " first.");
        }
    }
    sketch::SolveOptions options;
    options.hold = {entity_};
    if (!sketch::solve(entities, constraints, options).ok()) {
        return CommandResult::failure(kConflictMessage);
    }
    return CommandResult::success("Edited " + name + ".");
}

Result<std::unique_ptr<Command>> makeEditSketchEntityCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, std::span<const std::string_view>(kArgumentNames));
        !names) {
        return Error{names.error()};
    }
    Result<std::string> sketchName = requireSketchName(record);
    if (!sketchName) {
        return Error{sketchName.error()};
    }
    Result<std::string> entity = requireStringArgument(record, "entity");
    if (!entity) {
        return Error{entity.error()};
    }
    CommandRecord changes("edit_sketch_entity");
    for (const CommandRecord::Argument& argument : record.arguments) {
        if (argument.first != "sketch" && argument.first != "entity") {
            changes.arguments.push_back(argument);
        }
    }
    if (changes.arguments.empty()) {
        return Error{"edit_sketch_entity: nothing to change."};
    }
    return std::unique_ptr<Command>(std::make_unique<EditSketchEntityCommand>(
        std::move(*sketchName), std::move(*entity), std::move(changes)));
}

}  // namespace cad
