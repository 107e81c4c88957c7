// Test-only MCP tools that report what the document holds, so that end-to-end tests can check
// the results of tool calls and not only the reply texts. New object kinds extend the reports.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/mcp/host_tools.h"

namespace cad {
class Document;
}

namespace cad::test {

/// {"objects": [...], "parameters": [...], "lengthUnit", "rollback"}: every object in document
/// order with "name", "type", "label", "id" and "visible"; a feature also has "suppressed" and
/// "error"; a body "volume" (mm³), "valid" (the kernel's full check), "faces" (its face names)
/// and "features" (its history); a plane "params", "frame" ({"origin", "normal", "x", "y"} as number
/// triples), "size" (mm) and "error"; a section "params", "frame" and "error"; a hole or thread
/// feature "markings", its cosmetic threads. Looks, materials, masses and canvases are reported
/// as describeLooks says.
/// Each parameter has "name", "expression", "unit", "comment" and its value now ("value" and
/// "isLength", or "error").
Json describeDocument(const Document& document);

/// {"name", "entities", "constraints", "patterns"} for the sketch the text designates (found as
/// a user's text is: by name in any letter case or by label), each item as the document
/// snapshots describe it, a text also with its "outline" ({"edges", "box"} or {"error"}); or
/// "No sketch named '<text>' exists.".
Result<Json> describeSketch(const Document& document, std::string_view sketch);

/// test_inspect_document and test_inspect_sketch(sketch): the reports above as JSON texts.
std::vector<mcp::Tool> inspectionTools(mcp::McpHost& host);

}  // namespace cad::test
