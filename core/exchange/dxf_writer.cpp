// The DXF writer: groups of a code line and a value line, each ending in a line feed.
#include "core/exchange/dxf_writer.h"

#include <algorithm>
#include <string_view>
#include <unordered_set>

namespace cad {
namespace {

/// $INSUNITS of a unit: 4 mm, 5 cm, 6 m, 1 in, 2 ft; any other value counts as mm.
const char* unitCode(units::Length unit)
{
    switch (unit) {
        case units::Length::Centimeters:
            return "5";
        case units::Length::Meters:
            return "6";
        case units::Length::Inches:
            return "1";
        case units::Length::Feet:
            return "2";
        default:
            return "4";
    }
}

bool isControl(char c)
{
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 || byte == 0x7f;
}

/// The layer name as a DXF value: a line feed or other control character would end or break the
/// value line, so each becomes "_".
std::string layerText(const std::string& name)
{
    std::string text = name;
    std::replace_if(text.begin(), text.end(), isControl, '_');
    return text;
}

class DxfText {
public:
    /// Room for the whole file: about 70 bytes for an entity and 40 and the layer name for each point.
    explicit DxfText(const std::vector<DrawingCurve>& curves)
    {
        std::size_t size = 600;
        for (const DrawingCurve& curve : curves) size += 70 + curve.points.size() * (40 + curve.layer.size());
        out_.reserve(size);
    }

    void text(std::string_view code, std::string_view value)
    {
        out_ += code;
        out_ += '\n';
        out_ += value;
        out_ += '\n';
    }
    void number(std::string_view code, double value)
    {
        out_ += code;
        out_ += '\n';
        appendDrawingNumber(out_, value);
        out_ += '\n';
    }
    /// Group 8 with the layer name, control characters written as "_".
    void layer(const std::string& name)
    {
        out_ += "8\n";
        if (std::none_of(name.begin(), name.end(), isControl)) {
            out_ += name;
        } else {
            out_ += layerText(name);
        }
        out_ += '\n';
    }
    void point(const gp_Pnt2d& p)
    {
        number("10", p.X());
        number("20", p.Y());
        text("30", "0");
    }
    std::string take() { return std::move(out_); }

private:
    std::string out_;
};

void writeHeader(DxfText& dxf, const std::vector<DrawingCurve>& curves, units::Length unit)
{
    const CurveBounds bounds = curveBounds(curves);
    dxf.text("0", "SECTION");
    dxf.text("2", "HEADER");
    dxf.text("9", "$ACADVER");
    dxf.text("1", "AC1009");
    dxf.text("9", "$INSUNITS");
    dxf.text("70", unitCode(unit));
    dxf.text("9", "$MEASUREMENT");
    const bool imperial = unit == units::Length::Inches || unit == units::Length::Feet;
    dxf.text("70", imperial ? "0" : "1");
    dxf.text("9", "$EXTMIN");
    dxf.number("10", bounds.minX);
    dxf.number("20", bounds.minY);
    dxf.text("9", "$EXTMAX");
    dxf.number("10", bounds.maxX);
    dxf.number("20", bounds.maxY);
    dxf.text("0", "ENDSEC");
}

void writeTables(DxfText& dxf, const std::vector<DrawingCurve>& curves,
                 const std::vector<std::string>& extraLayers)
{
    dxf.text("0", "SECTION");
    dxf.text("2", "TABLES");
    dxf.text("0", "TABLE");
    dxf.text("2", "LTYPE");
    dxf.text("70", "1");
    dxf.text("0", "LTYPE");
    dxf.text("2", "CONTINUOUS");
    dxf.text("70", "0");
    dxf.text("3", "Solid line");
    dxf.text("72", "65");
    dxf.text("73", "0");
    dxf.text("40", "0.0");
    dxf.text("0", "ENDTAB");

    // Two names that differ only in control characters are one layer in the file.
    struct Entry {
        std::string name;
        int colour;
    };
    std::vector<Entry> entries;
    std::unordered_set<std::string> written;
    for (const std::string& name : orderedLayers(curves, extraLayers)) {
        std::string text = layerText(name);
        if (!written.insert(text).second) continue;
        const DrawingLayer* known = findDrawingLayer(name);
        entries.push_back({std::move(text), known != nullptr ? known->dxfColour : kOtherLayerDxfColour});
    }
    dxf.text("0", "TABLE");
    dxf.text("2", "LAYER");
    dxf.text("70", std::to_string(entries.size()));
    for (const Entry& entry : entries) {
        dxf.text("0", "LAYER");
        dxf.text("2", entry.name);
        dxf.text("70", "0");
        dxf.text("62", std::to_string(entry.colour));
        dxf.text("6", "CONTINUOUS");
    }
    dxf.text("0", "ENDTAB");
    dxf.text("0", "ENDSEC");
}

void writeEntity(DxfText& dxf, const DrawingCurve& curve)
{
    if (!hasPointsForKind(curve)) return;
    switch (curve.kind) {
        case DrawingCurveKind::Line:
            dxf.text("0", "LINE");
            dxf.layer(curve.layer);
            dxf.point(curve.points[0]);
            dxf.number("11", curve.points[1].X());
            dxf.number("21", curve.points[1].Y());
            dxf.text("31", "0");
            return;
        case DrawingCurveKind::Circle:
            dxf.text("0", "CIRCLE");
            dxf.layer(curve.layer);
            dxf.point(curve.points[0]);
            dxf.number("40", curve.radius);
            return;
        case DrawingCurveKind::Arc:
            dxf.text("0", "ARC");
            dxf.layer(curve.layer);
            dxf.point(curve.points[0]);
            dxf.number("40", curve.radius);
            dxf.number("50", curve.startAngle);
            dxf.number("51", curve.endAngle);
            return;
        case DrawingCurveKind::Polyline:
            dxf.text("0", "POLYLINE");
            dxf.layer(curve.layer);
            dxf.text("66", "1");
            dxf.text("10", "0");
            dxf.text("20", "0");
            dxf.text("30", "0");
            dxf.text("70", curve.closed ? "1" : "0");
            for (const gp_Pnt2d& vertex : curve.points) {
                dxf.text("0", "VERTEX");
                dxf.layer(curve.layer);
                dxf.point(vertex);
            }
            dxf.text("0", "SEQEND");
            dxf.layer(curve.layer);
            return;
        case DrawingCurveKind::Point:
            dxf.text("0", "POINT");
            dxf.layer(curve.layer);
            dxf.point(curve.points[0]);
            return;
    }
}

}  // namespace

std::string writeDxf(const std::vector<DrawingCurve>& curves, const DrawingExportOptions& options,
                     const std::vector<std::string>& extraLayers)
{
    DxfText dxf(curves);
    writeHeader(dxf, curves, options.unit);
    writeTables(dxf, curves, extraLayers);
    dxf.text("0", "SECTION");
    dxf.text("2", "ENTITIES");
    for (const DrawingCurve& curve : curves) writeEntity(dxf, curve);
    dxf.text("0", "ENDSEC");
    dxf.text("0", "EOF");
    return dxf.take();
}

}  // namespace cad
