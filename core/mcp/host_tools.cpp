// Undo, redo and a new document as MCP tools.
#include "core/mcp/host_tools.h"

#include <string>

#include "core/commands/command_stack.h"
#include "core/mcp/mcp_host.h"

namespace cad::mcp {
namespace {

CommandResult undo(McpHost& host)
{
    CommandStack& stack = host.commandStack();
    const CommandRecord* last = stack.lastUndo();
    if (last == nullptr) {
        return CommandResult::failure("Nothing to undo.");
    }
    const std::string name = last->name;
    stack.undo();
    return CommandResult::success("Undid " + name + ".");
}

CommandResult redo(McpHost& host)
{
    CommandStack& stack = host.commandStack();
    const CommandRecord* next = stack.nextRedo();
    const std::string name = next != nullptr ? next->name : std::string();
    CommandResult result = stack.redo();
    if (result.ok && result.message.empty()) {
        result.message = "Redid " + name + ".";
    }
    return result;
}

CommandResult newDocument(McpHost& host)
{
    const Result<void> done = host.newDocument();
    if (!done.ok()) {
        return CommandResult::failure(done.error());
    }
    return CommandResult::success("Started a new document.");
}

}  // namespace

std::vector<Tool> hostTools(McpHost& host)
{
    std::vector<Tool> tools;
    tools.push_back({"undo",
                     "Undoes the last edit: one tool call or one action of the user, with everything it did.",
                     {},
                     [&host](const CommandRecord&) { return undo(host); }});
    tools.push_back(
        {"redo", "Redoes the last undone edit.", {}, [&host](const CommandRecord&) { return redo(host); }});
    tools.push_back(
        {"new_project",
         "Closes the document and starts a new, empty one. Refused while the document has unsaved "
         "changes.",
         {},
         [&host](const CommandRecord&) { return newDocument(host); }});
    return tools;
}

}  // namespace cad::mcp
