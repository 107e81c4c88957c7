// The get_operation tool: one CAM operation's summary for a client, with the measures of its
// toolpath. It reads the document and changes nothing.
#pragma once

#include "core/cam/machine.h"
#include "core/mcp/host_tools.h"

namespace cad::mcp {

/// The rate (mm/min) the operation summary times rapids at: the smallest positive rapid among the
/// machine's linear axes, else 5000.
double summaryRapidRate(const cam::Machine& machine);

/// get_operation(operation).
Tool getOperationTool(McpHost& host);

}  // namespace cad::mcp
