// Drawing export: the format by extension, the drawing of a sketch, and the file write.
#include "core/exchange/drawing_export.h"

#include <cmath>
#include <filesystem>
#include <variant>

#include "core/base/atomic_file.h"
#include "core/base/text_utils.h"
#include "core/document/file_names.h"
#include "core/document/sketch_object.h"
#include "core/exchange/dxf_writer.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/svg_writer.h"
#include "core/sketch/discretize.h"

namespace cad {
namespace {

constexpr const char* kCut = "CUT";
constexpr const char* kEngrave = "ENGRAVE";
constexpr const char* kConstruction = "CONSTRUCTION";

/// A sweep this close to a whole turn or beyond draws the full circle.
constexpr double kFullTurnTolerance = 1e-9;
/// Polyline ends closer than this (output unit) close the polyline.
constexpr double kClosingGap = 1e-9;

DrawingCurve curveOn(const char* layer, DrawingCurveKind kind, std::vector<gp_Pnt2d> points)
{
    DrawingCurve curve;
    curve.kind = kind;
    curve.layer = layer;
    curve.points = std::move(points);
    return curve;
}

void appendEntityCurves(std::vector<DrawingCurve>& out, const sketch::Entity& entity, const char* layer,
                        double factor, double tolerance)
{
    const auto scaled = [factor](const gp_Pnt2d& p) { return gp_Pnt2d(p.X() * factor, p.Y() * factor); };
    const sketch::Geometry& geometry = entity.geometry;
    if (const auto* line = std::get_if<sketch::Line>(&geometry)) {
        out.push_back(curveOn(layer, DrawingCurveKind::Line, {scaled(line->start), scaled(line->end)}));
    } else if (const auto* circle = std::get_if<sketch::Circle>(&geometry)) {
        DrawingCurve curve = curveOn(layer, DrawingCurveKind::Circle, {scaled(circle->center)});
        curve.radius = circle->radius * factor;
        out.push_back(std::move(curve));
    } else if (const auto* arc = std::get_if<sketch::Arc>(&geometry)) {
        const double sweep = std::abs(arc->sweepAngle);
        const bool fullTurn = sweep >= 360.0 - kFullTurnTolerance;
        DrawingCurve curve = curveOn(layer, fullTurn ? DrawingCurveKind::Circle : DrawingCurveKind::Arc,
                                     {scaled(arc->center)});
        curve.radius = arc->radius * factor;
        if (!fullTurn) {
            // Written counter-clockwise: a clockwise arc starts where it ends.
            const double start = arc->sweepAngle < 0.0 ? arc->startAngle + arc->sweepAngle : arc->startAngle;
            curve.startAngle = normalizedDegrees(start);
            curve.endAngle = normalizedDegrees(start + sweep);
        }
        out.push_back(std::move(curve));
    } else if (const auto* point = std::get_if<sketch::Point>(&geometry)) {
        out.push_back(curveOn(layer, DrawingCurveKind::Point, {scaled(point->position)}));
    } else {
        // A text's outlines come one kernel edge at a time: pieces that continue the previous one
        // join it, so each glyph contour is one closed polyline.
        const std::size_t first = out.size();
        for (const sketch::Polyline& polyline : sketch::discretize(geometry, tolerance)) {
            if (polyline.size() < 2) continue;
            const bool continues = out.size() > first && !out.back().closed &&
                                   out.back().points.back().Distance(scaled(polyline.front())) < kClosingGap;
            if (!continues) out.push_back(curveOn(layer, DrawingCurveKind::Polyline, {}));
            DrawingCurve& curve = out.back();
            curve.points.reserve(curve.points.size() + polyline.size());
            for (std::size_t i = continues ? 1 : 0; i < polyline.size(); ++i)
                curve.points.push_back(scaled(polyline[i]));
            if (curve.points.size() > 2 && curve.points.front().Distance(curve.points.back()) < kClosingGap) {
                curve.points.pop_back();
                curve.closed = true;
            }
        }
    }
}

}  // namespace

std::optional<DrawingFormat> drawingFormatOf(const std::string& path)
{
    const std::string extension = fileExtensionLower(path);
    if (extension == ".dxf") return DrawingFormat::Dxf;
    if (extension == ".svg") return DrawingFormat::Svg;
    return std::nullopt;
}

Result<bool> exportDrawing(const std::vector<DrawingCurve>& curves, const std::string& path,
                           const DrawingExportOptions& options)
{
    const std::optional<DrawingFormat> format = drawingFormatOf(path);
    if (!format) return Error{kDrawingExtensionMessage};
    const std::vector<DrawingCurve> scaled = scaleDrawing(curves, options.unit);
    return writeTextFile(
        path, *format == DrawingFormat::Dxf ? writeDxf(scaled, options, {}) : writeSvg(scaled, options));
}

Result<bool> exportSketchDrawing(const SketchObject& sketch, const std::string& path,
                                 const DrawingExportOptions& options)
{
    const std::optional<DrawingFormat> format = drawingFormatOf(path);
    if (!format) return Error{kDrawingExtensionMessage};
    return writeTextFile(path, *format == DrawingFormat::Dxf
                                   ? sketchDxf(sketch.entities(), options)
                                   : writeSvg(sketchDrawing(sketch.entities(), options), options));
}

std::vector<DrawingCurve> sketchDrawing(const std::vector<sketch::Entity>& entities,
                                        const DrawingExportOptions& options)
{
    const double factor = 1.0 / units::toMillimeters(options.unit);
    std::vector<DrawingCurve> curves;
    curves.reserve(entities.size());
    for (const sketch::Entity& entity : entities) {
        if (entity.construction && !options.construction) continue;
        const char* layer = entity.construction                                     ? kConstruction
                            : std::holds_alternative<sketch::Text>(entity.geometry) ? kEngrave
                                                                                    : kCut;
        appendEntityCurves(curves, entity, layer, factor, options.tolerance);
    }
    return curves;
}

std::string sketchDxf(const std::vector<sketch::Entity>& entities, const DrawingExportOptions& options)
{
    std::vector<std::string> layers = {kCut, kEngrave};
    if (options.construction) layers.emplace_back(kConstruction);
    return writeDxf(sketchDrawing(entities, options), options, layers);
}

Result<bool> writeTextFile(const std::string& path, const std::string& contents)
{
    if (isUsablePath(path) && writeFileAtomically(std::filesystem::path(path), std::string_view(contents)) ==
                                  AtomicWriteStatus::Written) {
        return true;
    }
    return Error{"Couldn't write " + text::excerpt(path) + "."};
}

}  // namespace cad
