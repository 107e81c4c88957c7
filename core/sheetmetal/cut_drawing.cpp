// The layer table, the layer order, bounds, the number format and unit scaling of cut drawings.
#include "core/sheetmetal/cut_drawing.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>

namespace cad {

const std::vector<DrawingLayer> drawingLayers = {
    {"CUT", 1, "#ff0000"},     {"CUT_OUTSIDE", 1, "#ff0000"},  {"CUT_INSIDE", 3, "#00e000"},
    {"ENGRAVE", 5, "#0000ff"}, {"CONSTRUCTION", 8, "#808080"}, {"SHEET", 8, "#808080"},
    {"BEND", 6, "#c000c0"},
};

const DrawingLayer* findDrawingLayer(const std::string& name)
{
    for (const DrawingLayer& layer : drawingLayers) {
        if (name == layer.name) return &layer;
    }
    return nullptr;
}

std::vector<std::string> orderedLayers(const std::vector<DrawingCurve>& curves,
                                       std::vector<std::string> extraLayers)
{
    std::vector<std::string> seen;
    std::unordered_set<std::string_view> known;
    const auto see = [&](const std::string& name) {
        if (known.count(name) != 0) return;
        seen.push_back(name);
        known.insert(seen.back());
    };
    // The set holds views into `seen`: room for every name up front keeps them valid.
    seen.reserve(extraLayers.size() + curves.size());
    for (const std::string& name : extraLayers) see(name);
    for (const DrawingCurve& curve : curves) see(curve.layer);

    std::vector<std::string> ordered;
    ordered.reserve(seen.size());
    for (const DrawingLayer& layer : drawingLayers) {
        if (known.count(layer.name) != 0) ordered.emplace_back(layer.name);
    }
    for (std::string& name : seen) {
        if (findDrawingLayer(name) == nullptr) ordered.push_back(std::move(name));
    }
    return ordered;
}

bool hasPointsForKind(const DrawingCurve& curve)
{
    return curve.points.size() >= (curve.kind == DrawingCurveKind::Line ? 2u : 1u);
}

CurveBounds curveBounds(const std::vector<DrawingCurve>& curves)
{
    constexpr double kLargest = std::numeric_limits<double>::max();
    CurveBounds bounds{kLargest, kLargest, -kLargest, -kLargest};
    const auto widen = [&bounds](double x, double y) {
        bounds.minX = std::min(bounds.minX, x);
        bounds.minY = std::min(bounds.minY, y);
        bounds.maxX = std::max(bounds.maxX, x);
        bounds.maxY = std::max(bounds.maxY, y);
    };
    for (const DrawingCurve& curve : curves) {
        const bool round = curve.kind == DrawingCurveKind::Circle || curve.kind == DrawingCurveKind::Arc;
        if (round && !curve.points.empty()) {
            const gp_Pnt2d& centre = curve.points.front();
            widen(centre.X() - curve.radius, centre.Y() - curve.radius);
            widen(centre.X() + curve.radius, centre.Y() + curve.radius);
        } else if (!round) {
            for (const gp_Pnt2d& point : curve.points) widen(point.X(), point.Y());
        }
    }
    if (bounds.minX > bounds.maxX) return CurveBounds{};
    return bounds;
}

void appendDrawingNumber(std::string& out, double x)
{
    if (std::abs(x) < 5e-10) x = 0.0;
    // The largest double has 309 digits before the point.
    char buffer[400];
    const std::to_chars_result printed =
        std::to_chars(buffer, buffer + sizeof buffer, x, std::chars_format::fixed, 6);
    const char* end = printed.ptr;
    if (std::memchr(buffer, '.', static_cast<std::size_t>(end - buffer)) != nullptr) {
        while (end > buffer && end[-1] == '0') --end;
        if (end > buffer && end[-1] == '.') --end;
    }
    out.append(buffer, static_cast<std::size_t>(end - buffer));
}

std::string formatDrawingNumber(double x)
{
    std::string text;
    appendDrawingNumber(text, x);
    return text;
}

std::vector<DrawingCurve> scaleDrawing(const std::vector<DrawingCurve>& curves, units::Length unit)
{
    std::vector<DrawingCurve> scaled = curves;
    const double factor = 1.0 / units::toMillimeters(unit);
    if (factor == 1.0) return scaled;
    for (DrawingCurve& curve : scaled) {
        for (gp_Pnt2d& point : curve.points) point.SetCoord(point.X() * factor, point.Y() * factor);
        curve.radius *= factor;
    }
    return scaled;
}

double normalizedDegrees(double degrees)
{
    double turned = std::fmod(degrees, 360.0);
    if (turned < 0.0) turned += 360.0;
    // A tiny negative remainder rounds up to exactly 360 when 360 is added.
    return turned >= 360.0 ? 0.0 : turned;
}

}  // namespace cad
