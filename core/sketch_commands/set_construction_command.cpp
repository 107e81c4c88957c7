// set_construction: the factory, the flag written in place and back, the record.
#include "core/sketch_commands/set_construction_command.h"

#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/sketch_commands/add_constraint_command.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

SetConstructionCommand::SetConstructionCommand(std::string sketchName, std::string entity, bool construction)
    : sketchName_(std::move(sketchName)), entity_(std::move(entity)), construction_(construction)
{
}

CommandResult SetConstructionCommand::execute(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    if (sketch == nullptr) {
        return CommandResult::failure(noSketchMessage(sketchName_));
    }
    const sketch::Entity* found = sketch->findEntity(entity_);
    if (found == nullptr) {
        return CommandResult::failure(noEntityMessage(sketchName_, entity_));
    }
    previous_ = found->construction;
    sketch::Entity changed = *found;
    changed.construction = construction_;
    sketch->replaceEntity(changed);
    document.notifyChanged(*sketch);
    return CommandResult::success(text::toValidUtf8(entity_) + (construction_
                                                                    ? " is now construction geometry."
                                                                    : " is now normal geometry."));
}

void SetConstructionCommand::undo(Document& document)
{
    auto* sketch = document.findAs<SketchObject>(sketchName_);
    const sketch::Entity* found = sketch != nullptr ? sketch->findEntity(entity_) : nullptr;
    if (found == nullptr) {
        return;
    }
    sketch::Entity restored = *found;
    restored.construction = previous_;
    sketch->replaceEntity(restored);
    document.notifyChanged(*sketch);
}

CommandRecord SetConstructionCommand::record() const
{
    CommandRecord out("set_construction");
    out.set("sketch", sketchName_);
    out.set("entity", entity_);
    out.set("construction", construction_);
    return out;
}

Result<std::unique_ptr<Command>> makeSetConstructionCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "entity", "construction"}, "entity");
    if (!target) {
        return Error{target.error()};
    }
    if (record.find("construction") == nullptr) {
        return Error{text::toValidUtf8(record.name) + ": missing argument 'construction'."};
    }
    Result<bool> construction = readBoolean(record, "construction", false);
    if (!construction) {
        return Error{construction.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<SetConstructionCommand>(
        std::move(target->sketch), std::move(target->name), *construction));
}

}  // namespace cad
