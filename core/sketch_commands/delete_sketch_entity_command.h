// delete_sketch_entity: one entity removed from a sketch together with every constraint and
// dimension that refers to it.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"
#include "core/sketch/entity.h"
#include "core/sketch/text_to_curves.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad::sketch {

/// Removes every entity named exactly `name`, keeping the order of the rest; answers how many.
std::size_t removeEntity(std::vector<Entity>& entities, std::string_view name);

}  // namespace cad::sketch

namespace cad {

/// Deletes the entity named `entity` (exactly) and the constraints on it. Texts that followed it
/// as their path are straightened in the same step (see tidyAfterRemoval).
class DeleteSketchEntityCommand : public SketchSnapshotCommand {
public:
    DeleteSketchEntityCommand(std::string sketchName, std::string entity);

    /// delete_sketch_entity with sketch and entity.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string entity_;
};

/// The factory of delete_sketch_entity.
Result<std::unique_ptr<Command>> makeDeleteSketchEntityCommand(const CommandRecord& record);

}  // namespace cad
