// The reader of Illustrator files saved as PostScript without PDF content: the numbers and
// single-letter path operators of the file's body turned into Line and Bezier curves.
#pragma once

#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"

namespace cad {

/// The painted paths between "%%EndSetup" and "%%Trailer" of a PostScript Illustrator file, in
/// millimetres (one unit is 25.4/72 mm, coordinates as written), format "Illustrator". Fails with
/// "<path> has no paths I can read (save it from Illustrator with "Create PDF Compatible File")."
/// or drawingTooLargeMessage.
Result<ImportedDrawing> readPostScriptDrawing(std::string_view data, const std::string& path);

}  // namespace cad
