// The MCP tools over the per-user footprint library: listing, saving a sketch (or some of its
// entities) as a footprint, and deleting one. None changes the document.
#pragma once

#include <vector>

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// save_footprint, list_footprints, delete_footprint.
std::vector<Tool> footprintTools(McpHost& host);

}  // namespace cad::mcp
