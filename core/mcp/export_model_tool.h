// The export_model tool: bodies written to a STEP or STL file, the document left as it is.
#pragma once

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// The most bodies one export_model call names.
inline constexpr std::size_t kMaxExportNames = 10000;

/// export_model(path, bodies, unit, deflection, binary).
Tool exportModelTool(McpHost& host);

}  // namespace cad::mcp
