// The measure tool: what one referenced element measures, or distance, angle and centre distance
// between two, in the document's length unit.
#pragma once

#include <optional>
#include <string_view>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/mcp/host_tools.h"
#include "core/mcp/report_json.h"

namespace cad {
class Document;
}

namespace cad::mcp {

/// Half the size of the stand-in face or edge that a datum plane or axis is measured as, mm.
inline constexpr double kDatumExtent = 1.0e6;

/// The report of measuring one reference, or two: as measure's description tells it. Fails
/// with the resolution's message when a reference names nothing; a measurement that cannot be
/// made leaves its values out.
Result<Json> measureReport(const Document& document, std::string_view first,
                           std::optional<std::string_view> second);

/// measure(first, second).
Tool measureTool(McpHost& host);

}  // namespace cad::mcp
