// set_construction: one sketch entity marked as construction (reference) geometry or made normal
// geometry again, in place; undo writes the replaced flag back.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"

namespace cad {

/// Sets the construction flag of the entity named `entity` (exactly). The sketch is not solved.
class SetConstructionCommand : public Command {
public:
    SetConstructionCommand(std::string sketchName, std::string entity, bool construction);

    /// set_construction with sketch, entity and construction.
    CommandRecord record() const override;
    /// "<entity> is now construction geometry." or "... normal geometry."; or the missing
    /// sketch or entity, changing nothing.
    CommandResult execute(Document& document) override;
    /// Writes back the flag the latest execute replaced; silent when the sketch or entity is gone.
    void undo(Document& document) override;

private:
    std::string sketchName_;
    std::string entity_;
    bool construction_;
    bool previous_ = false;
};

/// The factory of set_construction.
Result<std::unique_ptr<Command>> makeSetConstructionCommand(const CommandRecord& record);

}  // namespace cad
