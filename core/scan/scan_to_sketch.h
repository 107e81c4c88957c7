// section_scan and outline_scan: a new sketch of lines, arcs and circles fitted to where a plane
// cuts a scan, or to the outline the scan casts on a plane, joined end to end.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"
#include "core/scan/mesh.h"

namespace cad {

class Document;
class ScanObject;

/// The most entities a sketch made from a scan may hold: more means the curves follow noise.
inline constexpr std::size_t kMaxScanSketchEntities = 1500;

/// The body of both commands; the record's command name "outline_scan" makes the outline, any
/// other the section. Writes the scan's exact name, the plane's canonical text and a chosen name
/// into the record, and the success message into `message`; the document is not changed.
Result<std::unique_ptr<DocumentObject>> scanToSketch(Document& document, CommandRecord& record,
                                                     std::string& message);

/// Empty when a cut along the plane through `origin` with unit `normal` (world coordinates) is
/// fine; else the refusal of a cut that would run along a flat face of the scan, the triangles
/// lying flat within `band` mm of the plane covering a large area, with the offset to move by.
std::string sectionNoiseWarning(const ScanObject& scanObject, const scan::Vec3& origin,
                                const scan::Vec3& normal, double band);

}  // namespace cad
