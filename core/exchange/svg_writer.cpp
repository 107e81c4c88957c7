// The SVG writer: the drawing's bounds become the picture, each layer one group of elements.
#include "core/exchange/svg_writer.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>

namespace cad {
namespace {

/// Maps drawing coordinates into the picture, whose origin is the bounds' top left corner.
struct Frame {
    double minX = 0.0;
    double maxY = 0.0;
    double x(double drawingX) const { return drawingX - minX; }
    double y(double drawingY) const { return maxY - drawingY; }
};

/// A layer name as an attribute value: markup characters as entities, and control characters,
/// which XML does not allow even as references, as "_".
void appendAttributeText(std::string& out, std::string_view text)
{
    for (const char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&apos;";
                break;
            default: {
                const auto byte = static_cast<unsigned char>(c);
                out += byte < 0x20 || byte == 0x7f ? '_' : c;
            }
        }
    }
}

class SvgText {
public:
    explicit SvgText(std::string& out) : out_(out) {}
    /// ` name="number"`
    void attribute(std::string_view name, double value)
    {
        out_ += ' ';
        out_ += name;
        out_ += "=\"";
        appendDrawingNumber(out_, value);
        out_ += '"';
    }
    /// A blank, then the number.
    void item(double value)
    {
        out_ += ' ';
        appendDrawingNumber(out_, value);
    }
    void raw(std::string_view text) { out_ += text; }

private:
    std::string& out_;
};

void appendElement(std::string& out, const DrawingCurve& curve, const Frame& frame, double lineWidth)
{
    if (!hasPointsForKind(curve)) return;
    SvgText svg(out);
    const gp_Pnt2d& first = curve.points[0];
    switch (curve.kind) {
        case DrawingCurveKind::Line:
            svg.raw("  <line");
            svg.attribute("x1", frame.x(first.X()));
            svg.attribute("y1", frame.y(first.Y()));
            svg.attribute("x2", frame.x(curve.points[1].X()));
            svg.attribute("y2", frame.y(curve.points[1].Y()));
            svg.raw("/>\n");
            return;
        case DrawingCurveKind::Circle:
            svg.raw("  <circle");
            svg.attribute("cx", frame.x(first.X()));
            svg.attribute("cy", frame.y(first.Y()));
            svg.attribute("r", curve.radius);
            svg.raw("/>\n");
            return;
        case DrawingCurveKind::Arc: {
            constexpr double kRadians = M_PI / 180.0;
            const double a0 = curve.startAngle * kRadians;
            const double a1 = curve.endAngle * kRadians;
            const double sweep = normalizedDegrees(curve.endAngle - curve.startAngle + 360.0);
            svg.raw("  <path d=\"M");
            svg.item(frame.x(first.X() + curve.radius * std::cos(a0)));
            svg.item(frame.y(first.Y() + curve.radius * std::sin(a0)));
            svg.raw(" A");
            svg.item(curve.radius);
            svg.item(curve.radius);
            svg.raw(sweep > 180.0 ? " 0 1 0" : " 0 0 0");
            svg.item(frame.x(first.X() + curve.radius * std::cos(a1)));
            svg.item(frame.y(first.Y() + curve.radius * std::sin(a1)));
            svg.raw("\"/>\n");
            return;
        }
        case DrawingCurveKind::Polyline:
            svg.raw("  <path d=\"M");
            svg.item(frame.x(first.X()));
            svg.item(frame.y(first.Y()));
            for (std::size_t i = 1; i < curve.points.size(); ++i) {
                svg.raw(" L");
                svg.item(frame.x(curve.points[i].X()));
                svg.item(frame.y(curve.points[i].Y()));
            }
            svg.raw(curve.closed ? " Z\"/>\n" : "\"/>\n");
            return;
        case DrawingCurveKind::Point:
            svg.raw("  <circle");
            svg.attribute("cx", frame.x(first.X()));
            svg.attribute("cy", frame.y(first.Y()));
            svg.attribute("r", lineWidth);
            svg.raw("/>\n");
            return;
    }
}

}  // namespace

std::string writeSvg(const std::vector<DrawingCurve>& curves, const DrawingExportOptions& options)
{
    const CurveBounds bounds = curveBounds(curves);
    const bool feet = options.unit == units::Length::Feet;
    const std::string_view unitText = feet ? "in" : units::unitSuffix(options.unit);
    const double sizeFactor = feet ? 12.0 : 1.0;
    const double width = std::max(0.000001, bounds.maxX - bounds.minX);
    const double height = std::max(0.000001, bounds.maxY - bounds.minY);
    const double lineWidth = 0.1 / sizeFactor;
    const Frame frame{bounds.minX, bounds.maxY};

    std::string out;
    // Room for the whole file: about 40 bytes for an element and 25 for each point.
    std::size_t size = 300;
    for (const DrawingCurve& curve : curves) size += 40 + 25 * curve.points.size();
    out.reserve(size);
    SvgText svg(out);
    svg.raw("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    svg.raw("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    appendDrawingNumber(out, width * sizeFactor);
    svg.raw(unitText);
    svg.raw("\" height=\"");
    appendDrawingNumber(out, height * sizeFactor);
    svg.raw(unitText);
    svg.raw("\" viewBox=\"0 0");
    svg.item(width);
    svg.item(height);
    svg.raw("\">\n");

    // The curves of each layer, in curve order.
    const std::vector<std::string> layers = orderedLayers(curves, {});
    std::unordered_map<std::string_view, std::size_t> layerIndex;
    for (std::size_t i = 0; i < layers.size(); ++i) layerIndex.emplace(layers[i], i);
    std::vector<std::vector<const DrawingCurve*>> byLayer(layers.size());
    for (const DrawingCurve& curve : curves) byLayer[layerIndex.at(curve.layer)].push_back(&curve);

    for (std::size_t i = 0; i < layers.size(); ++i) {
        // The group is written in place and taken back when none of its curves made an element.
        const std::size_t groupStart = out.size();
        const DrawingLayer* known = findDrawingLayer(layers[i]);
        svg.raw(" <g id=\"");
        appendAttributeText(out, layers[i]);
        svg.raw("\" fill=\"none\" stroke=\"");
        svg.raw(known != nullptr ? known->svgColour : kOtherLayerSvgColour);
        svg.raw("\"");
        svg.attribute("stroke-width", lineWidth);
        svg.raw(">\n");
        const std::size_t elementsStart = out.size();
        for (const DrawingCurve* curve : byLayer[i]) appendElement(out, *curve, frame, lineWidth);
        if (out.size() == elementsStart) {
            out.resize(groupStart);
            continue;
        }
        svg.raw(" </g>\n");
    }
    svg.raw("</svg>\n");
    return out;
}

}  // namespace cad
