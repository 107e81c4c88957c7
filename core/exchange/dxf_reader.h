// The ASCII DXF reader: group pairs, the unit from $INSUNITS, block definitions and the entities
// of the ENTITIES section turned into imported curves in millimetres, block insertions expanded.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/exchange/imported_drawing.h"

namespace cad {

/// The drawing of the ASCII DXF file at `path` (UTF-8), format "DXF". Fails with readFileBytes'
/// messages, parseDocument's, drawingTooLargeMessage, or "<path> has no geometry I can import.".
Result<ImportedDrawing> readDxfDrawing(const std::string& path);

namespace dxf {

/// One group pair: the code and the value line, white space trimmed from both ends. The value
/// views the text the document was parsed from.
struct Pair {
    std::int32_t code = 0;
    std::string_view value;
};

/// One entity: its type (the value of its code-0 pair, "LINE"), the pairs after it up to the next
/// code-0 pair, and for a POLYLINE its VERTEX entities.
struct Entity {
    std::string_view type;
    std::span<const Pair> pairs;
    std::vector<Entity> vertices;

    /// The first value of `code` read as a number without the process locale ("12.5x" reads 12.5,
    /// text that is no number 0, "nan" and numbers beyond the double range are not finite);
    /// `fallback` when the entity has no such pair.
    double number(std::int32_t code, double fallback = 0.0) const;
    /// Every value of `code` read as number() reads it, in pair order.
    std::vector<double> numbers(std::int32_t code) const;
    /// The first value of `code`; empty when there is none.
    std::string_view text(std::int32_t code) const;
};

/// A block definition: its base point (drawing units) and entities.
struct Block {
    gp_Pnt2d basePoint{};
    std::vector<Entity> entities;
};

/// A parsed file. Pairs and entities view the text given to parseDocument, which must outlive it.
struct Document {
    Document() = default;
    Document(Document&&) = default;
    Document& operator=(Document&&) = default;
    // A copy's entities would still view the original's pairs.
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    double unitScale = 1.0;  ///< millimetres per drawing unit, from $INSUNITS
    std::vector<Pair> pairs;
    std::vector<Entity> entities;
    std::map<std::string, Block, std::less<>> blocks;
    /// The file holds more entities than kMaxDrawingPieces; reading stopped there.
    bool tooLarge = false;
};

/// Millimetres per unit of a $INSUNITS value (1 inch 25.4, 2 foot 304.8, 5 cm 10, 6 m 1000,
/// 8 microinch, 9 mil, 10 yard, 14 dm; every other value 1).
double unitScaleOf(std::int64_t insunits);

/// The pairs, header unit, blocks and entities of an ASCII DXF text. Fails "Binary DXF isn't
/// supported; save it as ASCII DXF." for the binary sentinel and "This doesn't look like an
/// ASCII DXF file." for a code line that is empty, holds anything but digits and '-', or names a
/// code outside -32768..32767.
Result<Document> parseDocument(const std::string& text);

/// Reads entities from pairs[index] on, up to a code-0 pair whose value is `terminator` or
/// "ENDSEC" (index is left on it) or the end, appending them to `out`. False when `out` would pass
/// kMaxDrawingPieces entities (reading stops).
bool readEntities(std::span<const Pair> pairs, std::size_t& index, std::string_view terminator,
                  std::vector<Entity>& out, std::uint64_t& entityCount);

/// Appends the curves of `entities` under `transform` (drawing units to millimetres) to `out`;
/// block insertions deeper than 16 levels are cut off. Stops when `out` is spent.
void convertEntities(const Document& document, std::span<const Entity> entities, const Affine2d& transform,
                     int depth, CurveCollector& out);

/// A polyline vertex in drawing units with the bulge of the segment that starts at it.
struct BulgeVertex {
    double x = 0.0;
    double y = 0.0;
    double bulge = 0.0;
};

/// Straight runs as open Polylines and bulged segments as arcs, under `transform`.
void addBulgePolyline(const std::vector<BulgeVertex>& vertices, bool closed, const Affine2d& transform,
                      CurveCollector& out);

/// A Circle when |sweep| is 360 (within 1e-9), else an Arc; the centre, radius and start angle
/// mapped by `transform`, the sweep negated when it mirrors. Angles in degrees.
ImportedCurve circleOrArc(const gp_Pnt2d& center, double radius, double startAngle, double sweepAngle,
                          const Affine2d& transform);

/// An MTEXT value without its formatting: "\P" becomes a newline, codes from a backslash and a
/// letter through the next ';' and the braces are dropped.
std::string cleanMtext(std::string_view value);

}  // namespace dxf
}  // namespace cad
