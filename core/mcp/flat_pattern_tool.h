// The open_flat_pattern tool: a sheet-metal body laid flat in its history to work on, as one undo step.
#pragma once

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// open_flat_pattern(body, face).
Tool openFlatPatternTool(McpHost& host);

}  // namespace cad::mcp
