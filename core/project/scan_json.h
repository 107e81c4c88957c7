// The keys and byte entries of scans, fitted primitives and deviation analyses in the document
// JSON: a scan's mesh and region entries under "scans/", its placement and regions, and the
// definitions and summary lines of the objects measured from scans.
#pragma once

#include <memory>
#include <string>

#include "core/base/json.h"
#include "core/document/document_object.h"
#include "core/project/object_json.h"

namespace cad {

class ScanObject;
class ZipReader;

/// Appends "mesh", "file", "size", "placement" (only when not the identity) and "regions" (only
/// with a segmentation) to `element`, and the mesh blob and region indices to `blobs`. Throws a
/// JsonWriteError for a placement number that is not finite.
void writeScanJson(const ScanObject& scan, Json& element, ProjectBlobs& blobs, EntryNames& names);

/// The scan `name` from its element and the archive's "scans/" entries. Throws a JsonReadError
/// "scan <name>: ..." when the mesh entry is missing or damaged or the placement is not 12
/// numbers of a rotation and a translation; regions that do not fit the mesh are dropped.
std::unique_ptr<DocumentObject> readScanJson(const Json& element, const std::string& name,
                                             ZipReader& archive);

}  // namespace cad
