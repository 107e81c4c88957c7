// The tools that need a window: a screenshot of the 3D view as an MCP image, and turning the view
// to a named view. Without a live window both say so.
#pragma once

#include <string>
#include <string_view>

#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// The error both tools answer when no window shows the document.
inline constexpr std::string_view kNoWindow =
    "No window shows the document, so there is no view: screenshot and set_view need the KestravaCAD desktop "
    "program.";

/// Standard base64 (RFC 4648, with padding) of the bytes.
std::string base64(std::string_view bytes);

/// screenshot(): the 3D view as an image content block holding a PNG.
Tool screenshotTool(McpHost& host);

/// set_view(name): top, front, right, iso or fit.
Tool setViewTool(McpHost& host);

}  // namespace cad::mcp
