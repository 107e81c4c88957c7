// add_deviation and edit_deviation: comparing a body with a scan, and changing the comparison.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/document/document_object.h"

namespace cad {

class Document;

/// add_deviation's builder: the scan and body found and written back by their exact names,
/// `tolerance` (default 0.1 mm, above zero) and `range` (0: automatic), the name; the deviation is
/// measured once and its failure is the command's. "<name>: <summary>".
Result<std::unique_ptr<DocumentObject>> makeDeviation(Document& document, CommandRecord& record,
                                                      std::string& message);

/// edit_deviation's factory: the command that changes only the `tolerance`, `range` and `body`
/// given, measures again as needed and puts the old definition back on undo.
Result<std::unique_ptr<Command>> makeEditDeviationCommand(const CommandRecord& record);

}  // namespace cad
