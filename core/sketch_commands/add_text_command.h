// add_text: the factory that reads a text's position and options, lays a straight text out once so
// that one that cannot be drawn is refused, and makes the entity-adding command.
#pragma once

#include <memory>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"

namespace cad {

/// The factory of add_text. Without `font` the text gets the default installed family; a text on a
/// path is laid out when the command runs, along the curve its path names.
Result<std::unique_ptr<Command>> makeAddTextCommand(const CommandRecord& record);

}  // namespace cad
