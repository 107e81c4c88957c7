// scan_to_body's builder: a body sewn from a scan's triangles where the scan now stands.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/document/document_object.h"

namespace cad {

class Document;

/// The most triangles a scan may have to be made into a body.
inline constexpr std::size_t kMostBodyTriangles = 150000;

/// A new body (a solid when the scan's mesh closes, else its sewn faces) from the scan named by
/// the record's `scan`, each triangle placed where the scan is shown, labelled like the scan and
/// named by `name` (default the next "BodyN"). Writes the scan's and the body's exact names into
/// the record.
Result<std::unique_ptr<DocumentObject>> makeBodyFromScan(Document& document, CommandRecord& record,
                                                         std::string& message);

}  // namespace cad
