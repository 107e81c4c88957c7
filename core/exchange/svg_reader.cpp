// Reads an SVG file through the SVG adapter and turns its displayed paths into Bezier curves with
// the y axis pointing up.
#include "core/exchange/svg_reader.h"

#include "core/exchange/svg_paths.h"

namespace cad {

Result<ImportedDrawing> readSvgDrawing(const std::string& path)
{
    Result<std::string> bytes = readFileBytes(path);
    if (!bytes) return Error{bytes.error()};
    // Three points a segment and a start: the points a drawing may hold stay within the curves a
    // reader collects.
    svg::Parsed parsed = svg::parseSvg(*bytes, 4 * kMaxDrawingCurves);
    if (parsed.status == svg::ParseStatus::TooLarge) return Error{tooManyCurvesMessage(path)};
    if (parsed.status == svg::ParseStatus::TooManyAttributes) {
        return Error{path + " has an element with more than " + std::to_string(svg::kMaxSvgAttributes) +
                     " attributes, more than a drawing needs."};
    }
    if (parsed.status != svg::ParseStatus::Parsed) return Error{path + " isn't an SVG drawing I can read."};

    const double h = parsed.image.height;
    const auto flip = [h](const gp_Pnt2d& p) { return gp_Pnt2d(p.X(), h - p.Y()); };
    CurveCollector out;
    for (const svg::Shape& shape : parsed.image.shapes) {
        if (!shape.visible) continue;
        for (const svg::Path& svgPath : shape.paths) {
            const std::vector<gp_Pnt2d>& points = svgPath.points;
            for (std::size_t i = 0; 3 * i + 3 < points.size(); ++i) {
                ImportedCurve bezier;
                bezier.kind = ImportedCurveKind::Bezier;
                bezier.points = {flip(points[3 * i]), flip(points[3 * i + 1]), flip(points[3 * i + 2]),
                                 flip(points[3 * i + 3])};
                if (!out.add(std::move(bezier))) return Error{out.tooLargeMessage(path)};
            }
            if (svgPath.closed && points.size() > 3 &&
                flip(points.front()).Distance(flip(points.back())) > 1e-6) {
                ImportedCurve line;
                line.points = {flip(points.back()), flip(points.front())};
                if (!out.add(std::move(line))) return Error{out.tooLargeMessage(path)};
            }
        }
    }
    if (out.curves().empty() && out.dropped() == 0) return Error{path + " has no visible shapes."};
    return out.drawing("SVG");
}

}  // namespace cad
