// DXF entities to imported curves: each listed entity type under its plane map (mirrored by a
// downward extrusion), block insertions expanded with their arrays, and the reader's entry point.
#include "core/exchange/dxf_reader.h"

#include <algorithm>
#include <cmath>

#include "core/exchange/dxf_curves.h"

namespace cad {
namespace dxf {
namespace {

constexpr double kDegreesPerRadian = 57.29577951308232;
constexpr int kMaxInsertDepth = 16;
/// The most rows or columns of one block insertion.
constexpr int kMaxArrayCount = 32767;

Affine2d translation(double x, double y)
{
    return {1.0, 0.0, 0.0, 1.0, x, y};
}

/// A count of rows or columns: at least 1, at most kMaxArrayCount.
int arrayCount(double value)
{
    return std::clamp(toInteger(value), 1, kMaxArrayCount);
}

std::vector<BulgeVertex> lightweightVertices(const Entity& entity)
{
    std::vector<BulgeVertex> vertices;
    for (const Pair& pair : entity.pairs) {
        if (pair.code == 10) {
            vertices.push_back({parseNumber(pair.value), 0.0, 0.0});
        } else if (pair.code == 20 && !vertices.empty()) {
            vertices.back().y = parseNumber(pair.value);
        } else if (pair.code == 42 && !vertices.empty()) {
            vertices.back().bulge = parseNumber(pair.value);
        }
    }
    return vertices;
}

void addText(const Entity& entity, const Affine2d& transform, const gp_Pnt2d& at, CurveCollector& out)
{
    const std::string_view raw = entity.text(1);
    std::string text = entity.type == "MTEXT" ? cleanMtext(raw) : std::string(raw);
    if (text.empty()) return;
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Text;
    curve.points = {at};
    curve.textHeight = entity.number(40, 2.5) * std::sqrt(std::abs(transform.determinant()));
    curve.textAngle = entity.number(50, 0.0);
    curve.text = std::move(text);
    out.add(std::move(curve));
}

void insertBlock(const Document& document, const Entity& entity, const Affine2d& transform, int depth,
                 CurveCollector& out)
{
    const auto found = document.blocks.find(entity.text(2));
    if (found == document.blocks.end()) return;
    const Block& block = found->second;
    const double xs = entity.number(41, 1.0);
    const double ys = entity.number(42, 1.0);
    const int columns = arrayCount(entity.number(70, 1.0));
    const int rows = arrayCount(entity.number(71, 1.0));
    const double columnSpacing = entity.number(44);
    const double rowSpacing = entity.number(45);
    const double angle = entity.number(50) / kDegreesPerRadian;
    const Affine2d rotation{std::cos(angle), std::sin(angle), -std::sin(angle), std::cos(angle), 0.0, 0.0};
    const Affine2d scaled =
        translation(-block.basePoint.X(), -block.basePoint.Y()).then({xs, 0.0, 0.0, ys, 0.0, 0.0});
    const Affine2d placed = translation(entity.number(10), entity.number(20)).then(transform);
    for (int i = 0; i < rows; ++i) {
        for (int k = 0; k < columns; ++k) {
            if (!out.spend()) return;
            const Affine2d copy =
                scaled.then(translation(k * columnSpacing, i * rowSpacing)).then(rotation).then(placed);
            convertEntities(document, block.entities, copy, depth + 1, out);
        }
    }
}

void convertEntity(const Document& document, const Entity& entity, const Affine2d& transform, int depth,
                   CurveCollector& out)
{
    // Work grows with the values an entity holds and with every copy a block insertion makes.
    std::uint64_t values = entity.pairs.size();
    for (const Entity& vertex : entity.vertices) values += vertex.pairs.size() + 1;
    if (!out.spend(1 + values / 8)) return;

    const Affine2d te =
        entity.number(230, 0.0) < 0.0 ? Affine2d{-1.0, 0.0, 0.0, 1.0, 0.0, 0.0}.then(transform) : transform;
    const gp_Pnt2d p(entity.number(10), entity.number(20));
    const gp_Pnt2d at = te.apply(p);
    const std::string_view type = entity.type;
    if (type == "LINE") {
        ImportedCurve line;
        line.points = {at, te.apply(gp_Pnt2d(entity.number(11), entity.number(21)))};
        out.add(std::move(line));
    } else if (type == "CIRCLE") {
        out.add(circleOrArc(p, entity.number(40), 0.0, 360.0, te));
    } else if (type == "ARC") {
        const double start = entity.number(50);
        double sweep = std::fmod(entity.number(51) - start + 720.0, 360.0);
        if (sweep < 1e-9) sweep = 360.0;
        out.add(circleOrArc(p, entity.number(40), start, sweep, te));
    } else if (type == "LWPOLYLINE") {
        addBulgePolyline(lightweightVertices(entity), (toInteger(entity.number(70)) & 1) != 0, te, out);
    } else if (type == "POLYLINE") {
        std::vector<BulgeVertex> vertices;
        for (const Entity& vertex : entity.vertices) {
            vertices.push_back({vertex.number(10), vertex.number(20), vertex.number(42)});
        }
        addBulgePolyline(vertices, (toInteger(entity.number(70)) & 1) != 0, te, out);
    } else if (type == "SPLINE") {
        if (std::optional<ImportedCurve> spline = splineCurve(entity, te)) out.add(std::move(*spline));
    } else if (type == "ELLIPSE") {
        out.add(ellipseCurve(entity, te));
    } else if (type == "POINT") {
        ImportedCurve point;
        point.kind = ImportedCurveKind::Point;
        point.points = {at};
        out.add(std::move(point));
    } else if (type == "TEXT" || type == "MTEXT") {
        // A long text costs in proportion when a block copies it many times.
        if (out.spend(entity.text(1).size() / 64)) addText(entity, te, at, out);
    } else if (type == "INSERT") {
        insertBlock(document, entity, te, depth, out);
    }
}

}  // namespace

void convertEntities(const Document& document, std::span<const Entity> entities, const Affine2d& transform,
                     int depth, CurveCollector& out)
{
    if (depth > kMaxInsertDepth) return;
    for (const Entity& entity : entities) {
        if (out.spent()) return;
        convertEntity(document, entity, transform, depth, out);
    }
}

}  // namespace dxf

Result<ImportedDrawing> readDxfDrawing(const std::string& path)
{
    Result<std::string> bytes = readFileBytes(path);
    if (!bytes) return Error{bytes.error()};
    Result<dxf::Document> document = dxf::parseDocument(*bytes);
    if (!document) return Error{document.error()};
    if (document->tooLarge) return Error{drawingTooLargeMessage(path)};
    CurveCollector out;
    out.curves().reserve(std::min<std::size_t>(document->entities.size(), kMaxDrawingPieces));
    const double scale = document->unitScale;
    dxf::convertEntities(*document, document->entities, {scale, 0.0, 0.0, scale, 0.0, 0.0}, 0, out);
    if (out.spent()) return Error{out.tooLargeMessage(path)};
    if (out.curves().empty() && out.dropped() == 0) return Error{path + " has no geometry I can import."};
    return out.drawing("DXF");
}

}  // namespace cad
