// Outside readers of the drawings we write: python3-ezdxf reads and audits DXF files, librsvg's
// rsvg-convert renders SVG files; and the groups of a DXF text, split as any reader splits them.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace cad::test {

/// What ezdxf finds in a DXF file, one line each: "audit <errors> <fixes>", "version <tag>",
/// "units <$INSUNITS> <$MEASUREMENT>", "layer <name> <colour>" for every layer but the two ezdxf
/// adds itself ("0", "Defpoints"), then one line per entity of the model space in file order:
/// "LINE <layer> x1 y1 x2 y2", "CIRCLE <layer> cx cy r", "ARC <layer> cx cy r start end",
/// "POLYLINE <layer> closed|open <vertices>", "POINT <layer> x y" (numbers as Python's %.6g).
/// Empty when the reader failed; a reading error is reported as "error <text>".
std::string ezdxfReport(const std::string& path);

/// The pixel size "<width> <height>" of the PNG rsvg-convert renders from an SVG file at 96 dpi,
/// or "failed" when it renders nothing.
std::string rsvgPixelSize(const std::string& svgPath);

/// The groups of a DXF text: (code, value) pairs of lines.
std::vector<std::pair<std::string, std::string>> dxfGroups(const std::string& text);

/// The layer names of a DXF text's layer table, with their colours: "NAME colour" each.
std::vector<std::string> dxfDeclaredLayers(const std::string& text);

}  // namespace cad::test
