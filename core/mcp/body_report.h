// What get_body tells an AI client about a body: its settings, material, mass and look, its
// feature history, and its faces, edges and vertices by persistent name with their geometry.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>
#include <gp_Pnt.hxx>

#include "core/base/json.h"
#include "core/document/material.h"
#include "core/features/shape_info.h"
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

/// What a body report tells of the whole body.
struct BodyTotals {
    MassProperties mass;
    geometry::BoundingBox box;
};

/// The totals of bodies, integrated once for each kernel shape: a body's shape is never changed in
/// place (a rebuild makes a new one), so an entry holds as long as the body keeps the very shape it
/// was computed for. The material, and so the mass, is looked up on every call.
class BodyTotalsCache {
public:
    /// Document::massProperties and the bounding box of the body, from the entry of its current
    /// shape when there is one.
    BodyTotals of(const Document& document, const GeometryObject& body);
    /// Drops the entries of bodies that are gone or whose shape has changed.
    void prune(const Document& document);

private:
    struct Entry {
        std::string body;
        TopoDS_Shape shape;  ///< held, so that no other shape can take its place in memory
        BodyTotals totals;
    };
    std::vector<Entry> entries_;
};

/// The report of one body with its totals, as get_body's description tells it.
Json bodyReport(const Document& document, const GeometryObject& body, const BodyTotals& totals,
                const BodyReportOptions& options, const UnitWriter& units);

/// get_body(body, elements, offset, limit).
Tool getBodyTool(McpHost& host);

}  // namespace cad::mcp
