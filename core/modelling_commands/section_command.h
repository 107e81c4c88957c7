// add_section and edit_section: section analyses created from a plane or flat face and changed
// afterwards, one definition command in two modes.
#pragma once

#include <memory>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"

namespace cad {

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
