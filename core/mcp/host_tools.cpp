// Undo, redo, a new document, opening and saving project files, and the tools that read the
// document and the window, as MCP tools.
#include "core/mcp/host_tools.h"

#include <string>
#include <utility>

#include "core/commands/argument_readers.h"
#include "core/commands/command_stack.h"
#include "core/document/release_memory.h"
#include "core/mcp/body_report.h"
#include "core/mcp/cam_library_tools.h"
#include "core/mcp/drawing_export_tools.h"
#include "core/mcp/export_model_tool.h"
#include "core/mcp/flat_pattern_tool.h"
#include "core/mcp/footprint_tools.h"
#include "core/mcp/material_list.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/measure_tool.h"
#include "core/mcp/operation_summary_tool.h"
#include "core/mcp/post_setup_tool.h"
#include "core/mcp/scan_export_tool.h"
#include "core/mcp/sketch_report.h"
#include "core/mcp/view_tools.h"
#include "core/sketch/levenberg_marquardt.h"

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
    // The old document and its history are gone: let the system have their pages back.
    sketch::releaseSolverBuffers();
    returnFreedMemory();
    return CommandResult::success("Started a new document.");
}

CommandResult openProject(McpHost& host, const CommandRecord& arguments)
{
    const std::string path = arguments.string("path").value_or(std::string());
    if (path.empty()) {
        return CommandResult::failure("open_project: give the .ksd file to open ('path').");
    }
    if (Result<void> usable = checkPathText("open_project", "path", path); !usable) {
        return CommandResult::failure(usable.error());
    }
    const Result<void> done = host.openDocument(path);
    if (!done.ok()) {
        return CommandResult::failure(done.error());
    }
    return CommandResult::success("Opened " + host.documentPath() + ".");
}

CommandResult saveProject(McpHost& host, const CommandRecord& arguments)
{
    const std::string path = arguments.string("path").value_or(std::string());
    if (Result<void> usable = checkPathText("save_project", "path", path); !usable) {
        return CommandResult::failure(usable.error());
    }
    const Result<void> done = host.saveDocument(path);
    if (!done.ok()) {
        return CommandResult::failure(done.error());
    }
    return CommandResult::success("Saved " + host.documentPath() + ".");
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
    tools.push_back({"open_project",
                     "Opens a project file (.ksd) in place of the document and starts a fresh undo history. "
                     "Refused while the document has unsaved changes.",
                     {textParam("path", true, "The .ksd file to open.", {})},
                     [&host](const CommandRecord& arguments) { return openProject(host, arguments); }});
    tools.push_back(
        {"save_project",
         "Saves the document as a project file (.ksd); \".ksd\" is added to a path without it.",
         {textParam("path", false,
                    "The .ksd file to write (default: the file it was opened from or last saved to).", {})},
         [&host](const CommandRecord& arguments) { return saveProject(host, arguments); }});
    tools.push_back(getBodyTool(host));
    tools.push_back(getSketchTool(host));
    tools.push_back(listMaterialsTool());
    tools.push_back(measureTool(host));
    tools.push_back(exportModelTool(host));
    for (Tool& tool : drawingExportTools(host)) {
        tools.push_back(std::move(tool));
    }
    tools.push_back(openFlatPatternTool(host));
    tools.push_back(scanExportTool(host));
    tools.push_back(screenshotTool(host));
    tools.push_back(setViewTool(host));
    for (Tool& tool : camLibraryTools()) {
        tools.push_back(std::move(tool));
    }
    tools.push_back(getOperationTool(host));
    tools.push_back(postSetupTool(host));
    for (Tool& tool : footprintTools(host)) {
        tools.push_back(std::move(tool));
    }
    return tools;
}

}  // namespace cad::mcp
