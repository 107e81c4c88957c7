// edit_sketch_entity: changes some values of one sketch entity and solves the sketch again with
// that entity held where the change put it, so that what is constrained to it follows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// The geometry of `entity` with the values in `changes` (a record named edit_sketch_entity)
/// applied by the entity's kind; values left out keep theirs. `entities` is the list the entity
/// belongs to, for a text's path. Fails with the first argument the kind has no use for, or the
/// first value that cannot be read.
Result<sketch::Geometry> editedGeometry(const sketch::Entity& entity, const CommandRecord& changes,
                                        const std::vector<sketch::Entity>& entities);

/// Changes the values given of the entity named `entity` (exactly), checks the result, refuses a
/// change that removes a part a constraint uses, and solves with the entity held.
class EditSketchEntityCommand : public SketchSnapshotCommand {
public:
    EditSketchEntityCommand(std::string sketchName, std::string entity, CommandRecord changes);

    /// edit_sketch_entity with sketch, entity and the changes in their order.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string entity_;
    CommandRecord changes_;
};

/// The factory of edit_sketch_entity.
Result<std::unique_ptr<Command>> makeEditSketchEntityCommand(const CommandRecord& record);

}  // namespace cad
