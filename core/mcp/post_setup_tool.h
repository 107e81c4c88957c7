// The post_setup tool: a CAM setup posted to G-code through its post, answered or written to a
// file, with the program's notes. The document never changes.
#pragma once

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// post_setup(setup, path).
Tool postSetupTool(McpHost& host);

}  // namespace cad::mcp
