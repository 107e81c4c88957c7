// export_sketch and export_flat: read and check the arguments, make the drawing and write it by the
// file's extension.
#include "core/mcp/drawing_export_tools.h"

#include <string>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/exchange/body_cut_drawing.h"
#include "core/exchange/drawing_export.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

constexpr const char* kSketchTool = "export_sketch";
constexpr const char* kFlatTool = "export_flat";

/// The checked `path` of a drawing export: present, free of control characters, .dxf or .svg.
Result<std::string> readDrawingPath(const CommandRecord& record, const char* tool)
{
    const Result<std::optional<std::string>> path = readText(record, "path");
    if (!path) return Error{path.error()};
    if (!*path || (*path)->empty()) return Error{std::string(tool) + ": give the file's 'path'."};
    if (Result<void> usable = checkPathText(tool, "path", **path); !usable) return Error{usable.error()};
    if (!drawingFormatOf(**path)) return Error{kDrawingExtensionMessage};
    return std::move(**path);
}

/// The optional `unit` the numbers are written in (default mm).
Result<units::Length> readDrawingUnit(const CommandRecord& record, const char* tool)
{
    const Result<std::optional<std::string>> unit = readText(record, "unit");
    if (!unit) return Error{unit.error()};
    if (!*unit) return units::Length::Millimeters;
    const std::optional<units::Length> parsed = units::parseUnit(**unit);
    if (!parsed) return Error{std::string(tool) + ": 'unit' must be mm, cm, m, in or ft."};
    return *parsed;
}

/// The text of one required argument, or "<tool>: missing string argument '<name>'.".
Result<std::string> readRequiredText(const CommandRecord& record, const char* tool, std::string_view name)
{
    const Result<std::optional<std::string>> value = readText(record, name);
    if (!value) return Error{value.error()};
    if (!*value) return Error{std::string(tool) + ": missing string argument '" + std::string(name) + "'."};
    return std::move(**value);
}

CommandResult runExportSketch(McpHost& host, const CommandRecord& record)
{
    const Result<std::string> name = readRequiredText(record, kSketchTool, "sketch");
    if (!name) return CommandResult::failure(name.error());
    const Result<std::string> path = readDrawingPath(record, kSketchTool);
    if (!path) return CommandResult::failure(path.error());
    DrawingExportOptions options;
    const Result<units::Length> unit = readDrawingUnit(record, kSketchTool);
    if (!unit) return CommandResult::failure(unit.error());
    options.unit = *unit;
    const Result<bool> construction = readBoolean(record, "construction", options.construction);
    if (!construction) return CommandResult::failure(construction.error());
    options.construction = *construction;
    const Result<double> tolerance = readLength(record, "tolerance", options.tolerance);
    if (!tolerance) return CommandResult::failure(tolerance.error());
    if (!(*tolerance > 0.0))
        return CommandResult::failure(std::string(kSketchTool) + ": 'tolerance' must be greater than zero.");
    options.tolerance = *tolerance;

    const Document& document = host.document();
    const auto* sketch = document.findAs<SketchObject>(*name);
    if (sketch == nullptr) {
        const DocumentObject* other = document.findByName(*name);
        return CommandResult::failure(
            std::string(kSketchTool) + ": " +
            (other != nullptr
                 ? "'" + clientText(*name) + "' is a " + std::string(other->typeName()) + ", not a sketch."
                 : document.lookupError(clientText(*name))));
    }
    const Result<bool> written = exportSketchDrawing(*sketch, *path, options);
    if (!written) return CommandResult::failure(written.error());
    return CommandResult::success("Exported " + sketch->displayName() + " to " + text::excerpt(*path) + ".");
}

CommandResult runExportFlat(McpHost& host, const CommandRecord& record)
{
    const Result<std::string> body = readRequiredText(record, kFlatTool, "body");
    if (!body) return CommandResult::failure(body.error());
    const Result<std::optional<std::string>> face = readText(record, "face");
    if (!face) return CommandResult::failure(face.error());
    const Result<std::string> path = readDrawingPath(record, kFlatTool);
    if (!path) return CommandResult::failure(path.error());
    DrawingExportOptions options;
    const Result<units::Length> unit = readDrawingUnit(record, kFlatTool);
    if (!unit) return CommandResult::failure(unit.error());
    options.unit = *unit;

    const Document& document = host.document();
    const Result<CutDrawing> drawing = bodyCutDrawing(document, *body, face->value_or(std::string()));
    if (!drawing) return CommandResult::failure(drawing.error());
    const Result<bool> written = exportDrawing(drawing->curves, *path, options);
    if (!written) return CommandResult::failure(written.error());

    std::string size =
        units::formatFixed(drawing->width, 2) + " x " + units::formatFixed(drawing->height, 2) + " mm";
    if (drawing->thickness > 0.0) size += ", " + units::formatFixed(drawing->thickness, 2) + " mm thick";
    const auto* object = document.findAs<GeometryObject>(*body);
    const std::string shown = object != nullptr ? object->displayName() : *body;
    return CommandResult::success("Exported the flat of " + shown + " to " + text::excerpt(*path) + " (" +
                                  size + ").");
}

}  // namespace

std::vector<Tool> drawingExportTools(McpHost& host)
{
    const std::vector<std::string> unitWords = {"mm", "cm", "m", "in", "ft"};
    std::vector<Tool> tools;
    tools.push_back({
        kSketchTool,
        "Writes a sketch as a 2D drawing for cutting or drawing exchange, chosen by the file's extension: "
        "DXF (.dxf, release 12) or SVG (.svg, at its real size). Its curves go to layer CUT, its texts as "
        "letter outlines to ENGRAVE, and with 'construction' its construction geometry to CONSTRUCTION. "
        "An existing file is replaced only once the new one is complete. Changes nothing in the document.",
        {objectParam("sketch", true, "The sketch's ID or name, e.g. \"Sketch1\".", "sketch"),
         textParam("path", true, "The .dxf or .svg file to write.", {}),
         textParam("unit", false, "The unit the file's numbers are in (default mm).", unitWords),
         boolParam("construction", false,
                   "Also write construction geometry, on layer CONSTRUCTION (default false)."),
         lengthParam("tolerance", false,
                     "The largest distance between a curve and the straight pieces that stand for it in "
                     "rectangles, polygons, splines, slots and texts (default 0.01 mm).")},
        [&host](const CommandRecord& arguments) { return runExportSketch(host, arguments); },
    });
    tools.push_back({
        kFlatTool,
        "Writes a body's flat outline as a 2D drawing for cutting, chosen by the file's extension: DXF "
        "(.dxf, release 12) or SVG (.svg, at its real size). A sheet-metal body gives its flat pattern "
        "(outline on CUT_OUTSIDE, holes on CUT_INSIDE, bend lines on BEND); any other body the outline of "
        "its flat part or of the chosen face. Replies with the outline's size in mm and, when known, the "
        "material's thickness. Changes nothing in the document.",
        {objectParam("body", true, "The body's ID or name, e.g. \"Body1\".", "body"),
         textParam(
             "face", false,
             "The face to lay flat, e.g. \"Body1/Face3\" or \"Face3\" (default: the body's own choice).", {}),
         textParam("path", true, "The .dxf or .svg file to write.", {}),
         textParam("unit", false, "The unit the file's numbers are in (default mm).", unitWords)},
        [&host](const CommandRecord& arguments) { return runExportFlat(host, arguments); },
    });
    return tools;
}

}  // namespace cad::mcp
