// What get_body tells an AI client about a body: its settings, material, mass and look, its
// feature history, and its faces, edges and vertices by persistent name with their geometry.
#pragma once

#include <cstdint>

#include "core/document/json.h"
#include "core/mcp/host_tools.h"
#include "core/mcp/report_json.h"

namespace cad {
class Document;
class GeometryObject;
}  // namespace cad

namespace cad::mcp {

/// Which element lists a body report holds.
enum class ElementLists { All, Faces, Edges, Vertices, None };

/// What a body report lists of the body's elements.
struct BodyReportOptions {
    ElementLists elements = ElementLists::All;
    /// Elements skipped at the start of each list.
    std::int64_t offset = 0;
    /// Most elements in each list.
    std::int64_t limit = 500;
};

/// The most elements one list of a body report may hold.
inline constexpr std::int64_t kMaxElementsPerList = 100000;

/// The report of one body, as get_body's description tells it.
Json bodyReport(const Document& document, const GeometryObject& body, const BodyReportOptions& options,
                const UnitWriter& units);

/// get_body(body, elements, offset, limit).
Tool getBodyTool(McpHost& host);

}  // namespace cad::mcp
