// The one entry point through which drawing files are read: the reader is chosen by the file's
// extension and, for .ai and .pdf, by the first bytes of the file.
#pragma once

#include <string>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"

namespace cad {

/// The drawing of the file at `path` (UTF-8): ".svg" through readSvgDrawing, ".dxf" through
/// readDxfDrawing (extensions compared lower-cased; ':' is an ordinary character of a name);
/// ".ai" and ".pdf" by the markers in their first 1024 bytes. Any other extension, or none, fails
/// "Import .svg, .dxf, .ai or .pdf files." before the file is opened; the readers' failures are
/// returned unchanged.
Result<ImportedDrawing> readDrawingFile(const std::string& path);

}  // namespace cad
