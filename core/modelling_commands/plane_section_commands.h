// add_plane, edit_plane, add_section and edit_section: construction planes and section analyses
// created from references and changed afterwards, each family one definition command in two modes
// (plane_command.cpp, section_command.cpp).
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

/// Lays the record's section arguments over `definition`, in the order references, distance (mm),
/// tilt, turn (degrees), flip; a value given as an expression naming parameters keeps it under
/// "expressions". Messages begin with the record's command name.
Result<Json> applySectionArguments(const CommandRecord& record, Json definition);

/// The factory of add_section: `references` required; `distance`, `tilt`, `turn`, `flip` and
/// `name` optional.
Result<std::unique_ptr<Command>> makeAddSectionCommand(const CommandRecord& record);

/// The factory of edit_section: `section` required; the add_section arguments but `name` optional.
Result<std::unique_ptr<Command>> makeEditSectionCommand(const CommandRecord& record);

}  // namespace cad
