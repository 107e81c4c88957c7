// The built-in command catalogue, which is also the list of MCP tools, and the parameter
// specifications that most sketch commands share.
#pragma once

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// A new registry holding every built-in command, always in the same order (the order of the
/// MCP tool list).
CommandRegistry registerCoreCommands();

/// The required `sketch` argument that every command working inside one sketch takes first.
ParamSpec sketchParam();
/// The optional `construction` flag of the commands that draw sketch geometry.
ParamSpec constructionParam();

}  // namespace cad
