// Adding entities to a sketch and taking them out again, and the free entity names.
#include "core/sketch_commands/entity_commands.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <system_error>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch/text_outlines.h"
#include "core/sketch_commands/entity_arguments.h"

namespace cad {
namespace {

// One new drawn entity: no source, no group.
Result<std::vector<sketch::Entity>> oneEntity(Result<void> check, std::string name, sketch::Geometry geometry,
                                              bool construction)
{
    if (!check) {
        return Error{check.error()};
    }
    sketch::Entity entity;
    entity.name = std::move(name);
    entity.geometry = std::move(geometry);
    entity.construction = construction;
    return std::vector<sketch::Entity>{std::move(entity)};
}

void setConstruction(CommandRecord& record, bool construction)
{
    if (construction) {
        record.set("construction", true);
    }
}

}  // namespace

std::string nextEntityName(const SketchObject& sketch, std::string_view base)
{
    if (!base.empty() && !text::isDigit(base.back())) {
        return std::string(base) + std::to_string(sketch.lowestFreeNumber(base));
    }
    // A base ending in a digit is not what the sketch's name numbers are kept by: the names are
    // looked through. The answer is at most count + 1, so only numbers up to that matter.
    const std::size_t limit = sketch.entities().size() + 1;
    std::vector<bool> used(limit + 1, false);
    for (const sketch::Entity& entity : sketch.entities()) {
        const std::string_view name = entity.name;
        if (name.size() <= base.size() || name.substr(0, base.size()) != base) {
            continue;
        }
        const std::string_view digits = name.substr(base.size());
        if (digits.front() == '0' || !std::all_of(digits.begin(), digits.end(), text::isDigit)) {
            continue;
        }
        std::uint64_t number = 0;
        const auto res = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        if (res.ec == std::errc() && number <= limit) {
            used[number] = true;
        }
    }
    std::size_t number = 1;
    while (used[number]) {
        ++number;
    }
    return std::string(base) + std::to_string(number);
}

CommandResult SketchEditCommand::execute(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    if (!sketch) {
        return CommandResult::failure("No sketch named '" + text::excerpt(sketchName_) + "' exists.");
    }
    if (entities_.empty()) {
        Result<std::vector<sketch::Entity>> made = makeEntities(*sketch);
        if (!made) {
            return CommandResult::failure(made.error());
        }
        entities_ = std::move(*made);
        // Redo adds them again with the identities they have now.
        sketch->giveIdentities(entities_);
    }
    std::string names;
    for (const sketch::Entity& entity : entities_) {
        sketch->addEntity(entity);
        if (!names.empty()) {
            names += ", ";
        }
        names += entity.name;
    }
    document.notifyChanged(*sketch);
    return CommandResult::success("Added " + names + " to " + text::toValidUtf8(sketchName_) + ".");
}

void SketchEditCommand::undo(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    if (!sketch) {
        return;
    }
    std::vector<sketch::Entity> remaining = sketch->entities();
    for (const sketch::Entity& added : entities_) {
        std::erase_if(remaining, [&](const sketch::Entity& entity) { return entity.name == added.name; });
    }
    sketch->setEntities(std::move(remaining));
    document.notifyChanged(*sketch);
}

TwoPointCommand::TwoPointCommand(const char* commandName, std::string sketchName, double x1, double y1,
                                 double x2, double y2, bool construction)
    : SketchEditCommand(std::move(sketchName)),
      commandName_(commandName),
      x1_(x1),
      y1_(y1),
      x2_(x2),
      y2_(y2),
      construction_(construction)
{
}

CommandRecord TwoPointCommand::record() const
{
    CommandRecord record(commandName_);
    record.set("sketch", sketchName()).set("x1", x1_).set("y1", y1_).set("x2", x2_).set("y2", y2_);
    setConstruction(record, construction_);
    return record;
}

Result<std::vector<sketch::Entity>> AddLineCommand::makeEntities(const SketchObject& sketch) const
{
    const sketch::Line line{gp_Pnt2d(x1_, y1_), gp_Pnt2d(x2_, y2_)};
    return oneEntity(sketch::checkLine(line), nextEntityName(sketch, "Line"), line, construction_);
}

Result<std::vector<sketch::Entity>> AddRectangleCommand::makeEntities(const SketchObject& sketch) const
{
    const sketch::Rectangle rectangle = sketch::rectangleFromCorners(gp_Pnt2d(x1_, y1_), gp_Pnt2d(x2_, y2_));
    return oneEntity(sketch::checkRectangle(rectangle), nextEntityName(sketch, "Rectangle"), rectangle,
                     construction_);
}

AddCircleCommand::AddCircleCommand(std::string sketchName, double cx, double cy, double radius,
                                   bool construction)
    : SketchEditCommand(std::move(sketchName)), cx_(cx), cy_(cy), radius_(radius), construction_(construction)
{
}

CommandRecord AddCircleCommand::record() const
{
    CommandRecord record("add_circle");
    record.set("sketch", sketchName()).set("cx", cx_).set("cy", cy_).set("radius", radius_);
    setConstruction(record, construction_);
    return record;
}

Result<std::vector<sketch::Entity>> AddCircleCommand::makeEntities(const SketchObject& sketch) const
{
    const sketch::Circle circle{gp_Pnt2d(cx_, cy_), radius_};
    return oneEntity(sketch::checkCircle(circle), nextEntityName(sketch, "Circle"), circle, construction_);
}

AddEntityCommand::AddEntityCommand(std::string commandName, std::string sketchName, sketch::Geometry geometry,
                                   bool construction)
    : SketchEditCommand(std::move(sketchName)),
      commandName_(std::move(commandName)),
      geometry_(std::move(geometry)),
      construction_(construction)
{
}

CommandRecord AddEntityCommand::record() const
{
    CommandRecord record(commandName_);
    record.set("sketch", sketchName());
    writeEntityArguments(record, geometry_);
    setConstruction(record, construction_);
    return record;
}

Result<std::vector<sketch::Entity>> AddEntityCommand::makeEntities(const SketchObject& sketch) const
{
    Result<void> check = sketch::checkEntity(geometry_);
    // A text must also be drawable where it goes: along the curve its path names, when that exists.
    if (const auto* text = std::get_if<sketch::Text>(&geometry_); text != nullptr && check.ok()) {
        sketch::Text placed = *text;
        const sketch::Entity* path = placed.path.empty() ? nullptr : sketch.findEntity(placed.path);
        placed.pathPoints = path != nullptr ? pathPolyline(*path) : std::vector<gp_Pnt2d>{};
        if (Result<std::vector<TopoDS_Edge>> laidOut = geometry::textOutlines(placed); !laidOut.ok()) {
            check = Error{laidOut.error()};
        }
    }
    return oneEntity(std::move(check), nextEntityName(sketch, sketch::entityKindName(geometry_)), geometry_,
                     construction_);
}

}  // namespace cad
