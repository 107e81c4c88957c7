// Writing 2D drawings to DXF or SVG files by the file's extension, and the drawing of a sketch:
// its curves on CUT, its text on ENGRAVE and, on request, its construction geometry on CONSTRUCTION.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/sheetmetal/cut_drawing.h"
#include "core/sketch/entity.h"

namespace cad {

class SketchObject;

/// The drawing file formats, chosen by the file's extension.
enum class DrawingFormat { Dxf, Svg };

/// DXF for ".dxf", SVG for ".svg" (letter case ignored); nothing for any other extension.
std::optional<DrawingFormat> drawingFormatOf(const std::string& path);

/// What an export to a path of neither extension says.
inline constexpr const char* kDrawingExtensionMessage = "Export as .dxf or .svg.";

/// Writes curves in millimetres to the DXF or SVG file at `path` (UTF-8), in the options' unit.
/// Fails "Export as .dxf or .svg." before writing anything, or "Couldn't write <path>.".
Result<bool> exportDrawing(const std::vector<DrawingCurve>& curves, const std::string& path,
                           const DrawingExportOptions& options);

/// Writes a sketch's drawing to the DXF or SVG file at `path`, with the results of exportDrawing.
Result<bool> exportSketchDrawing(const SketchObject& sketch, const std::string& path,
                                 const DrawingExportOptions& options);

/// The curves of a sketch in the options' unit, entity by entity: text on ENGRAVE, construction
/// entities on CONSTRUCTION (left out unless asked for), the rest on CUT; lines, circles, arcs and
/// points as themselves (arcs counter-clockwise, a full turn as a circle), other kinds as polylines
/// within the options' tolerance.
std::vector<DrawingCurve> sketchDrawing(const std::vector<sketch::Entity>& entities,
                                        const DrawingExportOptions& options);

/// The DXF text of a sketch: layers CUT and ENGRAVE (and CONSTRUCTION when asked for) are declared
/// even when empty.
std::string sketchDxf(const std::vector<sketch::Entity>& entities, const DrawingExportOptions& options);

/// Writes `text` to the file at `path` (UTF-8) as bytes, through a temporary file beside it that
/// replaces the file only once complete. Fails "Couldn't write <path>." leaving any old file as it was.
Result<bool> writeTextFile(const std::string& path, const std::string& text);

}  // namespace cad
