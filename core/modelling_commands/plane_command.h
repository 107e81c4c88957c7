// add_plane and edit_plane: construction planes created from references and changed afterwards,
// one definition command in two modes.
#pragma once

#include <memory>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"

namespace cad {

/// Lays the record's plane arguments over `definition`, in the order kind, references, distance,
/// angle, position, size, flip; "distance", "angle" and "position" keep the expression they were
/// given as. Messages begin with the record's command name.
Result<Json> applyPlaneArguments(const CommandRecord& record, Json definition);

/// The factory of add_plane: `references` required; `kind` (default offset), `distance` (mm),
/// `angle` (degrees), `position` (0..1), `flip`, `size` (mm) and `name` optional.
Result<std::unique_ptr<Command>> makeAddPlaneCommand(const CommandRecord& record);

/// The factory of edit_plane: `plane` required; the add_plane arguments but `name` optional.
Result<std::unique_ptr<Command>> makeEditPlaneCommand(const CommandRecord& record);

}  // namespace cad
