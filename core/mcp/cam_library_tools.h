// The MCP tools over the per-user CAM libraries: listing tool libraries and their tools,
// importing a tool library, listing and saving machines, listing posts. None changes the document.
#pragma once

#include <vector>

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// list_tool_libraries, import_tool_library, list_machines, save_machine, list_posts.
std::vector<Tool> camLibraryTools();

}  // namespace cad::mcp
