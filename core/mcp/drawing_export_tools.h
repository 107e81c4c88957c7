// The export_sketch and export_flat tools: a sketch's drawing, or a body's flat pattern or cut
// outline, written to a DXF or SVG file, the document left as it is.
#pragma once

#include <vector>

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// export_sketch(sketch, path, unit, construction, tolerance) and export_flat(body, face, path, unit).
std::vector<Tool> drawingExportTools(McpHost& host);

}  // namespace cad::mcp
