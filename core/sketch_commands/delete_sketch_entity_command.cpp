// delete_sketch_entity: the factory, the removal of the entity and its constraints, the record.
#include "core/sketch_commands/delete_sketch_entity_command.h"

#include <charconv>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/sketch_commands/add_constraint_command.h"

namespace cad::sketch {

std::size_t removeEntity(std::vector<Entity>& entities, std::string_view name)
{
    return std::erase_if(entities, [name](const Entity& entity) { return entity.name == name; });
}

}  // namespace cad::sketch

namespace cad {

DeleteSketchEntityCommand::DeleteSketchEntityCommand(std::string sketchName, std::string entity)
    : SketchSnapshotCommand(std::move(sketchName)), entity_(std::move(entity))
{
}

CommandResult DeleteSketchEntityCommand::apply(std::vector<sketch::Entity>& entities,
                                               std::vector<sketch::Constraint>& constraints)
{
    if (sketch::removeEntity(entities, entity_) == 0) {
        return CommandResult::failure(noEntityMessage(sketchName(), entity_));
    }
    const std::size_t removed = sketch::removeConstraintsUsing(constraints, entity_);
    std::string message =
        "Deleted " + text::toValidUtf8(entity_) + " from " + text::toValidUtf8(sketchName());
    if (removed == 0) {
        return CommandResult::success(message + ".");
    }
    char digits[24];
    const auto written = std::to_chars(digits, digits + sizeof digits, removed);
    message += " and ";
    message.append(digits, written.ptr);
    message += " constraint(s) on it.";
    return CommandResult::success(std::move(message));
}

CommandRecord DeleteSketchEntityCommand::record() const
{
    CommandRecord out("delete_sketch_entity");
    out.set("sketch", sketchName());
    out.set("entity", entity_);
    return out;
}

Result<std::unique_ptr<Command>> makeDeleteSketchEntityCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "entity"}, "entity");
    if (!target) {
        return Error{target.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<DeleteSketchEntityCommand>(std::move(target->sketch), std::move(target->name)));
}

}  // namespace cad
