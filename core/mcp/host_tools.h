// The tools the request handler serves through the host rather than as registry commands, and
// the form every such tool takes, so that a host's owner can add tools of its own.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/commands/param_spec.h"

namespace cad::mcp {

class McpHost;

/// A tool served by a function rather than by a command of the registry.
struct Tool {
    /// Lower snake case, like the registry's commands.
    std::string name;
    std::string description;
    /// Its input schema; also the only argument names a call may carry.
    std::vector<ParamSpec> params;
    /// Runs one call. The record is named after the tool and holds the call's arguments; the
    /// result's message is the reply's text ("Done." when empty).
    std::function<CommandResult(const CommandRecord& arguments)> run;
    /// Set instead of `run` by a tool whose answer is not one text (a picture): runs one call and
    /// answers the whole tool result, {"content": [...], "isError": ...}.
    std::function<Json(const CommandRecord& arguments)> reply{};
    /// Text parameters that may also be given as a JSON object (a machine in its file's form):
    /// such an object reaches `run` as its JSON text, and the schema offers both.
    std::vector<std::string> objectArguments{};
};

/// The tools the host's own operations carry: undo, redo, a new document, open and save, the
/// reports of bodies, sketches and materials, measurement, and the window's screenshot and views.
std::vector<Tool> hostTools(McpHost& host);

}  // namespace cad::mcp
