// import_scan: a scan file brought into the document as a scan object.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

class Document;

/// Reads the record's `path` by its extension, scales it from `unit` (default mm) to millimetres
/// and makes the scan: named by `name` or the next free "Scan" name (then labelled with the
/// file's stem); "Imported <label> (<summary>)." with a hint for a point cloud. The file is read
/// before the unit and the name are checked.
Result<std::unique_ptr<DocumentObject>> importScan(Document& document, CommandRecord& record,
                                                   std::string& message);

/// The factory of import_scan once the argument names are checked: a non-empty `path` without
/// control characters, with a scan file's extension. The file is not opened here.
Result<std::unique_ptr<Command>> makeImportScanCommand(const CommandRecord& record);

}  // namespace cad
