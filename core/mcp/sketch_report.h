// What get_sketch tells an AI client about a sketch: its plane, entities with their named
// points, constraints, patterns and how free it still is.
#pragma once

#include "core/base/json.h"
#include "core/mcp/host_tools.h"
#include "core/mcp/report_json.h"

namespace cad {
class SketchObject;
}

namespace cad::mcp {

/// The report of one sketch, as get_sketch's description tells it.
Json sketchReport(const SketchObject& sketch, const UnitWriter& units);

/// get_sketch(sketch).
Tool getSketchTool(McpHost& host);

}  // namespace cad::mcp
