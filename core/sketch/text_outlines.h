// Glyph outlines of a sketch text, laid out in its font in the sketch's own coordinates, and the
// small steps of that layout (decoding, lines, capitals, the cache key, placements).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <TopoDS_Edge.hxx>
#include <gp_Trsf.hxx>

#include "core/base/result.h"
#include "core/sketch/entity.h"

namespace cad::geometry {

/// The letter outlines of the text as edges with 3D curves on the plane z = 0 (x and y in
/// millimetres, sketch coordinates), glyph by glyph in layout order. The font is matched by family
/// name (or alias) against the installed fonts; it is never opened as a file. Finished layouts are
/// cached by their complete options; edges from the cache share their shapes and are read-only.
/// Errors: "The text is empty.", "The text height must be greater than zero.", "The text's scale
/// must be greater than zero.", the entity check's messages for other unusable numbers, "The font
/// '<family>' isn't installed.", "The font '<family>' has no letter shapes.", "The font '<family>'
/// has no shapes for that text.". Thread-safe: holds fontMutex while it lays out.
Result<std::vector<TopoDS_Edge>> textOutlines(const sketch::Text& text);

/// Rotation by `angle` degrees about the z axis through the origin, then translation by (x, y).
gp_Trsf placement(double x, double y, double angle);

/// The characters of UTF-8 text: a lead byte starts a sequence of its length, stray bytes are
/// skipped, continuation bytes are not checked further, and a sequence cut off ends the text.
std::u32string decodeUtf8(std::string_view text);

/// The text split at line feeds with carriage returns dropped: always at least one line, and a
/// final line feed adds an empty last line.
std::vector<std::u32string> splitLines(const std::u32string& text);

/// The character's single upper-case form from the Unicode tables, whatever the process locale;
/// the character itself when it has none (ß) or lies beyond U+FFFF.
char32_t upperCaseOneToOne(char32_t character);

/// The layout cache's key: every option the outlines depend on, texts with their lengths and
/// numbers with 12 significant digits, so that different options never share a key.
std::string textLayoutKey(const sketch::Text& text);

/// How many finished layouts the cache holds before it is emptied.
inline constexpr std::size_t kLayoutCacheLimit = 500;

}  // namespace cad::geometry
