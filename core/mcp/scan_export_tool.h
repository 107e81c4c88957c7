// The export_scan tool: a scan's mesh written where it stands in the model to an STL, PLY, OBJ
// or XYZ file, the document left as it is.
#pragma once

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// export_scan(scan, path).
Tool scanExportTool(McpHost& host);

}  // namespace cad::mcp
