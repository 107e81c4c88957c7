// Picks the drawing reader for a file: by extension, and for .ai and .pdf by the content's head.
#include "core/exchange/drawing_reader.h"

#include <string_view>

#include "core/document/file_names.h"
#include "core/exchange/dxf_reader.h"
#include "core/exchange/pdf_content.h"
#include "core/exchange/postscript_reader.h"
#include "core/exchange/svg_reader.h"

namespace cad {
namespace {

/// A PDF or Illustrator file, told apart by the markers in the first 1024 bytes of its content.
Result<ImportedDrawing> readPdfOrIllustrator(const std::string& path, bool illustrator)
{
    Result<std::string> bytes = readFileBytes(path);
    if (!bytes) return Error{bytes.error()};
    const std::string_view head = std::string_view(*bytes).substr(0, 1024);
    if (head.find("%PDF") != std::string_view::npos) {
        return readPdfDrawing(std::move(*bytes), path, illustrator ? "Illustrator" : "PDF");
    }
    if (head.find("%!PS-Adobe") != std::string_view::npos) return readPostScriptDrawing(*bytes, path);
    return Error{path + " isn't a PDF or Illustrator file I can read."};
}

}  // namespace

Result<ImportedDrawing> readDrawingFile(const std::string& path)
{
    const std::string extension = fileExtensionLower(path);
    if (extension == ".svg") return readSvgDrawing(path);
    if (extension == ".dxf") return readDxfDrawing(path);
    if (extension == ".ai" || extension == ".pdf") return readPdfOrIllustrator(path, extension == ".ai");
    return Error{"Import .svg, .dxf, .ai or .pdf files."};
}

}  // namespace cad
