// Cut drawings and their writers: layer order, bounds, the number format and scaling, the exact
// DXF and SVG texts, python3-ezdxf and rsvg-convert reading what we write, and the same bytes under
// a comma-decimal locale.
#include <gtest/gtest.h>

#include <initializer_list>

#include "core/exchange/drawing_export.h"
#include "core/exchange/dxf_writer.h"
#include "core/exchange/svg_writer.h"
#include "core/sheetmetal/cut_drawing.h"
#include "tests/exchange/drawing_readers.h"
#include "tests/support/comma_locale.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

DrawingCurve curve(DrawingCurveKind kind, const std::string& layer, std::initializer_list<gp_Pnt2d> points)
{
    DrawingCurve c;
    c.kind = kind;
    c.layer = layer;
    c.points = points;
    return c;
}
DrawingCurve line(const std::string& layer, double x1, double y1, double x2, double y2)
{
    return curve(DrawingCurveKind::Line, layer, {gp_Pnt2d(x1, y1), gp_Pnt2d(x2, y2)});
}
DrawingCurve circle(const std::string& layer, double cx, double cy, double r)
{
    DrawingCurve c = curve(DrawingCurveKind::Circle, layer, {gp_Pnt2d(cx, cy)});
    c.radius = r;
    return c;
}
DrawingCurve arc(const std::string& layer, double cx, double cy, double r, double start, double end)
{
    DrawingCurve c = curve(DrawingCurveKind::Arc, layer, {gp_Pnt2d(cx, cy)});
    c.radius = r;
    c.startAngle = start;
    c.endAngle = end;
    return c;
}
DrawingCurve polyline(const std::string& layer, std::initializer_list<gp_Pnt2d> points, bool closed)
{
    DrawingCurve c = curve(DrawingCurveKind::Polyline, layer, points);
    c.closed = closed;
    return c;
}
DrawingCurve square(const std::string& layer, double side)
{
    return polyline(layer, {gp_Pnt2d(0, 0), gp_Pnt2d(side, 0), gp_Pnt2d(side, side), gp_Pnt2d(0, side)},
                    true);
}
DrawingExportOptions in(units::Length unit)
{
    DrawingExportOptions options;
    options.unit = unit;
    return options;
}

const std::string kLineDxf =
    "0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1009\n9\n$INSUNITS\n70\n4\n9\n$MEASUREMENT\n70\n1\n"
    "9\n$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n10\n20\n5\n0\nENDSEC\n"
    "0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLTYPE\n70\n1\n0\nLTYPE\n2\nCONTINUOUS\n70\n0\n3\nSolid line\n"
    "72\n65\n73\n0\n40\n0."
    "0\n0\nENDTAB\n0\nTABLE\n2\nLAYER\n70\n1\n0\nLAYER\n2\nCUT\n70\n0\n62\n1\n6\nCONTINUOUS\n"
    "0\nENDTAB\n0\nENDSEC\n"
    "0\nSECTION\n2\nENTITIES\n0\nLINE\n8\nCUT\n10\n0\n20\n0\n30\n0\n11\n10\n21\n5\n31\n0\n0\nENDSEC\n0\nEOF"
    "\n";

const std::string kSquareSvg =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"100mm\" height=\"100mm\" "
    "viewBox=\"0 0 100 100\">\n"
    " <g id=\"CUT_OUTSIDE\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.1\">\n"
    "  <path d=\"M 0 100 L 100 100 L 100 0 L 0 0 Z\"/>\n"
    " </g>\n"
    "</svg>\n";

/// The value of the group that follows the header variable `name`.
std::string headerValue(const std::string& dxf, const std::string& name)
{
    const auto groups = dxfGroups(dxf);
    for (std::size_t i = 0; i + 1 < groups.size(); ++i) {
        if (groups[i].first == "9" && groups[i].second == name) return groups[i + 1].second;
    }
    return "(none)";
}

TEST(CutDrawing, LayerOrder)
{
    struct Case {
        const char* what;
        std::vector<std::string> curveLayers;
        std::vector<std::string> extra;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"table order whatever the curve order",
         {"BEND", "CUT_INSIDE", "CUT_OUTSIDE"},
         {},
         {"CUT_OUTSIDE", "CUT_INSIDE", "BEND"}},
        {"other layers after the table, by first appearance",
         {"MARKS", "zeta", "ENGRAVE", "MARKS", "CUT"},
         {},
         {"CUT", "ENGRAVE", "MARKS", "zeta"}},
        {"extra layers declared, others before curves' others",
         {"B", "CUT"},
         {"A", "ENGRAVE", "CUT"},
         {"CUT", "ENGRAVE", "A", "B"}},
        {"names compared exactly", {"cut", "CUT"}, {}, {"CUT", "cut"}},
        {"nothing", {}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<DrawingCurve> curves;
        for (const std::string& layer : c.curveLayers) curves.push_back(line(layer, 0, 0, 1, 1));
        EXPECT_EQ(orderedLayers(curves, c.extra), c.expected);
    }
    ASSERT_NE(findDrawingLayer("CUT_INSIDE"), nullptr);
    EXPECT_EQ(findDrawingLayer("CUT_INSIDE")->dxfColour, 3);
    EXPECT_STREQ(findDrawingLayer("BEND")->svgColour, "#c000c0");
    EXPECT_EQ(findDrawingLayer("cut"), nullptr);
    EXPECT_EQ(findDrawingLayer("MARKS"), nullptr);
}

TEST(CutDrawing, BoundsNumbersAndScaling)
{
    const auto boundsText = [](const std::vector<DrawingCurve>& curves) {
        const CurveBounds b = curveBounds(curves);
        return formatDrawingNumber(b.minX) + " " + formatDrawingNumber(b.minY) + " " +
               formatDrawingNumber(b.maxX) + " " + formatDrawingNumber(b.maxY);
    };
    EXPECT_EQ(boundsText({}), "0 0 0 0");
    EXPECT_EQ(boundsText({arc("CUT", 0, 0, 5, 0, 90)}), "-5 -5 5 5");
    EXPECT_EQ(
        boundsText({line("CUT", 3, -2, 7, 4), curve(DrawingCurveKind::Point, "CUT", {gp_Pnt2d(-1, 9)})}),
        "-1 -2 7 9");
    // A curve without the points of its kind adds nothing (and writers skip it).
    EXPECT_EQ(boundsText({curve(DrawingCurveKind::Circle, "CUT", {})}), "0 0 0 0");

    const std::pair<double, const char*> numbers[] = {
        {2.0, "2"},
        {1.5, "1.5"},
        {0.1234567, "0.123457"},
        {1e-9, "0"},
        {-1e-10, "0"},
        {-0.0, "0"},
        {2.5000001, "2.5"},
        {-1e-7, "-0"},
        {-12.25, "-12.25"},
        {1e15, "1000000000000000"},
        {123456.0000004, "123456"},
        {0.0000015, "0.000002"},
    };
    for (const auto& [value, text] : numbers) EXPECT_EQ(formatDrawingNumber(value), text) << value;
    EXPECT_EQ(formatDrawingNumber(1.7976931348623157e308).size(), 309u);

    const std::vector<DrawingCurve> drawing = {arc("BEND", 25.4, 50.8, 12.7, 350, 10), square("CUT", 304.8)};
    const std::vector<DrawingCurve> inches = scaleDrawing(drawing, units::Length::Inches);
    EXPECT_DOUBLE_EQ(inches[0].points[0].X(), 1.0);
    EXPECT_DOUBLE_EQ(inches[0].points[0].Y(), 2.0);
    EXPECT_DOUBLE_EQ(inches[0].radius, 0.5);
    EXPECT_EQ(inches[0].startAngle, 350.0);
    EXPECT_EQ(inches[0].endAngle, 10.0);
    EXPECT_EQ(inches[0].layer, "BEND");
    EXPECT_TRUE(inches[1].closed);
    const std::vector<DrawingCurve> feet = scaleDrawing(drawing, units::Length::Feet);
    EXPECT_DOUBLE_EQ(feet[1].points[2].X(), 1.0);
    EXPECT_DOUBLE_EQ(feet[1].points[2].Y(), 1.0);
    const std::vector<DrawingCurve> millimetres = scaleDrawing(drawing, units::Length::Millimeters);
    EXPECT_EQ(millimetres[0].points[0].X(), 25.4);
    EXPECT_EQ(millimetres[1].points[2].X(), 304.8);
}

TEST(DxfWriter, OneLineIsTheWholeSmallestFile)
{
    const std::vector<DrawingCurve> drawing = {line("CUT", 0, 0, 10, 5)};
    const std::string dxf = writeDxf(drawing, {}, {});
    EXPECT_EQ(dxf, kLineDxf);
    EXPECT_EQ(dxf.size(), 388u);

    struct Unit {
        units::Length unit;
        const char* insunits;
        const char* measurement;
    };
    const Unit unitsTable[] = {
        {units::Length::Millimeters, "4", "1"}, {units::Length::Centimeters, "5", "1"},
        {units::Length::Meters, "6", "1"},      {units::Length::Inches, "1", "0"},
        {units::Length::Feet, "2", "0"},        {static_cast<units::Length>(9), "4", "1"}};
    for (const Unit& u : unitsTable) {
        const std::string text = writeDxf(drawing, in(u.unit), {});
        EXPECT_EQ(headerValue(text, "$INSUNITS"), u.insunits);
        EXPECT_EQ(headerValue(text, "$MEASUREMENT"), u.measurement);
    }
}

TEST(DxfWriter, EntitiesLayersAndColours)
{
    const std::vector<DrawingCurve> drawing = {
        polyline("CUT_OUTSIDE",
                 {gp_Pnt2d(0, 0), gp_Pnt2d(2.5000001, 0), gp_Pnt2d(2.5, 2), gp_Pnt2d(-0.0000000001, 2)},
                 true),
        arc("BEND", 0, 0, 5, 350, 10),
        curve(DrawingCurveKind::Point, "MARKS", {gp_Pnt2d(1, 1)}),
        curve(static_cast<DrawingCurveKind>(7), "ODD", {gp_Pnt2d(1, 1)}),
        curve(DrawingCurveKind::Line, "CUT", {gp_Pnt2d(1, 1)}),
    };
    const std::string dxf = writeDxf(drawing, {}, {});
    const std::string entities = dxf.substr(dxf.find("ENTITIES\n"));
    EXPECT_EQ(entities,
              "ENTITIES\n"
              "0\nPOLYLINE\n8\nCUT_OUTSIDE\n66\n1\n10\n0\n20\n0\n30\n0\n70\n1\n"
              "0\nVERTEX\n8\nCUT_OUTSIDE\n10\n0\n20\n0\n30\n0\n"
              "0\nVERTEX\n8\nCUT_OUTSIDE\n10\n2.5\n20\n0\n30\n0\n"
              "0\nVERTEX\n8\nCUT_OUTSIDE\n10\n2.5\n20\n2\n30\n0\n"
              "0\nVERTEX\n8\nCUT_OUTSIDE\n10\n0\n20\n2\n30\n0\n"
              "0\nSEQEND\n8\nCUT_OUTSIDE\n"
              "0\nARC\n8\nBEND\n10\n0\n20\n0\n30\n0\n40\n5\n50\n350\n51\n10\n"
              "0\nPOINT\n8\nMARKS\n10\n1\n20\n1\n30\n0\n"
              "0\nENDSEC\n0\nEOF\n");
    // Layers of curves that write nothing are still declared: they are the drawing's layers.
    EXPECT_EQ(dxfDeclaredLayers(dxf),
              (std::vector<std::string>{"CUT 1", "CUT_OUTSIDE 1", "BEND 6", "MARKS 7", "ODD 7"}));
    EXPECT_EQ(headerValue(dxf, "$EXTMIN"), "-5");

    const std::string empty = writeDxf({}, {}, {"CUT", "ENGRAVE"});
    EXPECT_EQ(dxfDeclaredLayers(empty), (std::vector<std::string>{"CUT 1", "ENGRAVE 5"}));
    EXPECT_NE(empty.find("2\nENTITIES\n0\nENDSEC\n0\nEOF\n"), std::string::npos);
    EXPECT_NE(empty.find("$EXTMIN\n10\n0\n20\n0\n9\n$EXTMAX\n10\n0\n20\n0\n"), std::string::npos);

    // A line break in a layer name would end the value line and shift every later group.
    const std::string odd =
        writeDxf({line("A\nB", 0, 0, 1, 1), line("A\rB", 0, 0, 1, 1), line("A\tB\x7f", 0, 0, 1, 1)}, {}, {});
    EXPECT_EQ(dxfDeclaredLayers(odd), (std::vector<std::string>{"A_B 7", "A_B_ 7"}));
    for (const auto& [code, value] : dxfGroups(odd)) {
        if (code == "8") {
            EXPECT_TRUE(value == "A_B" || value == "A_B_") << value;
        }
    }
}

TEST(DxfWriter, EzdxfReadsOurFilesWithoutComplaint)
{
    const ScratchFolder folder;
    const auto read = [&](const std::string& name, const std::string& text) {
        return ezdxfReport(folder.write(name, text));
    };
    EXPECT_EQ(read("line.dxf", writeDxf({line("CUT", 0, 0, 10, 5)}, {}, {})),
              "audit 0 0\nversion AC1009\nunits 4 1\nlayer CUT 1\nLINE CUT 0 0 10 5\n")
        << "python3-ezdxf is installed by scripts/setup.sh";
    const std::vector<DrawingCurve> mixed = {
        square("CUT_OUTSIDE", 100), circle("CUT_INSIDE", 50, 50, 10), arc("ENGRAVE", 50, 50, 20, 350, 10),
        curve(DrawingCurveKind::Point, "MARKS", {gp_Pnt2d(5, 5)}), line("BEND", 0, 30, 100, 30)};
    EXPECT_EQ(read("mixed.dxf", writeDxf(mixed, in(units::Length::Inches), {})),
              "audit 0 0\nversion AC1009\nunits 1 0\n"
              "layer CUT_OUTSIDE 1\nlayer CUT_INSIDE 3\nlayer ENGRAVE 5\nlayer BEND 6\nlayer MARKS 7\n"
              "POLYLINE CUT_OUTSIDE closed 4\nCIRCLE CUT_INSIDE 50 50 10\nARC ENGRAVE 50 50 20 350 10\n"
              "POINT MARKS 5 5\nLINE BEND 0 30 100 30\n");
    EXPECT_EQ(read("empty.dxf", writeDxf({}, {}, {"CUT", "ENGRAVE"})),
              "audit 0 0\nversion AC1009\nunits 4 1\nlayer CUT 1\nlayer ENGRAVE 5\n");
}

TEST(SvgWriter, SquareAndUnits)
{
    EXPECT_EQ(writeSvg({square("CUT_OUTSIDE", 100)}, {}), kSquareSvg);

    // One foot wide, in feet: the size in inches, the stroke a twelfth.
    const std::string feet = writeSvg({line("CUT", 0, 0, 1, 0.5)}, in(units::Length::Feet));
    EXPECT_NE(feet.find("width=\"12in\" height=\"6in\" viewBox=\"0 0 1 0.5\""), std::string::npos) << feet;
    EXPECT_NE(feet.find("stroke-width=\"0.008333\""), std::string::npos);
    EXPECT_NE(feet.find("<line x1=\"0\" y1=\"0.5\" x2=\"1\" y2=\"0\"/>"), std::string::npos);
    const std::string metres = writeSvg({line("CUT", 0, 0, 0.1, 0.05)}, in(units::Length::Meters));
    EXPECT_NE(metres.find("width=\"0.1m\" height=\"0.05m\""), std::string::npos) << metres;
    const std::string centimetres = writeSvg({line("CUT", 0, 0, 3, 4)}, in(units::Length::Centimeters));
    EXPECT_NE(centimetres.find("width=\"3cm\" height=\"4cm\""), std::string::npos) << centimetres;

    EXPECT_EQ(writeSvg({}, {}),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
              "<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"0.000001mm\" "
              "height=\"0.000001mm\" "
              "viewBox=\"0 0 0.000001 0.000001\">\n</svg>\n");
}

TEST(SvgWriter, ArcsPointsAndOtherLayers)
{
    struct ArcCase {
        double start;
        double end;
        const char* flags;
    };
    const ArcCase arcs[] = {{0, 270, " 0 1 0 "},  {0, 90, " 0 0 0 "},    {350, 10, " 0 0 0 "},
                            {10, 350, " 0 1 0 "}, {-90, 100, " 0 1 0 "}, {800, 820, " 0 0 0 "}};
    for (const ArcCase& a : arcs) {
        const std::string svg = writeSvg({arc("CUT", 0, 0, 5, a.start, a.end)}, {});
        EXPECT_NE(svg.find(std::string("A 5 5") + a.flags), std::string::npos)
            << a.start << " " << a.end << svg;
    }
    // The quarter arc from (5, 0) to (0, 5), y turned downwards within the full circle's bounds.
    EXPECT_NE(writeSvg({arc("CUT", 0, 0, 5, 0, 90)}, {}).find("<path d=\"M 10 5 A 5 5 0 0 0 5 0\"/>"),
              std::string::npos);

    const std::string svg =
        writeSvg({curve(DrawingCurveKind::Point, "MARKS", {gp_Pnt2d(2, 3)}), circle("CUT_INSIDE", 2, 3, 1),
                  polyline("CUT", {gp_Pnt2d(1, 2), gp_Pnt2d(3, 4)}, false),
                  curve(static_cast<DrawingCurveKind>(9), "ODD", {gp_Pnt2d(2, 3)})},
                 {});
    EXPECT_EQ(svg.substr(svg.find(" <g")),
              " <g id=\"CUT\" fill=\"none\" stroke=\"#ff0000\" stroke-width=\"0.1\">\n"
              "  <path d=\"M 0 2 L 2 0\"/>\n"
              " </g>\n"
              " <g id=\"CUT_INSIDE\" fill=\"none\" stroke=\"#00e000\" stroke-width=\"0.1\">\n"
              "  <circle cx=\"1\" cy=\"1\" r=\"1\"/>\n"
              " </g>\n"
              " <g id=\"MARKS\" fill=\"none\" stroke=\"#000000\" stroke-width=\"0.1\">\n"
              "  <circle cx=\"1\" cy=\"1\" r=\"0.1\"/>\n"
              " </g>\n"
              "</svg>\n");

    // Layer names are any text: markup characters are escaped, control characters replaced.
    const std::string named = writeSvg({line("A&B <1> \"q\" 'a'\x01", 0, 0, 1, 1)}, {});
    EXPECT_NE(named.find(" <g id=\"A&amp;B &lt;1&gt; &quot;q&quot; &apos;a&apos;_\" fill"), std::string::npos)
        << named;
}

TEST(SvgWriter, RsvgRendersOurFilesAtTheirSize)
{
    const ScratchFolder folder;
    const auto render = [&](const std::string& name, const std::vector<DrawingCurve>& curves,
                            units::Length unit) {
        return rsvgPixelSize(folder.write(name, writeSvg(curves, in(unit))));
    };
    EXPECT_EQ(render("square.svg", {square("CUT_OUTSIDE", 100)}, units::Length::Millimeters), "378 378")
        << "librsvg2-bin is installed by scripts/setup.sh";
    EXPECT_EQ(render("feet.svg", {line("CUT", 0, 0, 1, 0.5), arc("BEND", 0.5, 0.25, 0.25, 0, 90)},
                     units::Length::Feet),
              "1152 576");
    EXPECT_EQ(
        render("named.svg", {square("A&B <1>", 100), circle("x\"y", 50, 50, 5)}, units::Length::Millimeters),
        "378 378");
}

TEST(DrawingWritersLocale, CommaDecimalLocaleChangesNothing)
{
    const std::vector<DrawingCurve> drawing = {
        square("CUT_OUTSIDE", 100.25), arc("BEND", 1.5, 2.5, 0.75, 12.5, 270.5), line("CUT", 0, 0, 10, 5)};
    const std::string dxfBefore = writeDxf(drawing, in(units::Length::Inches), {"ENGRAVE"});
    const std::string svgBefore = writeSvg(drawing, in(units::Length::Feet));
    const std::string lineBefore = writeDxf({line("CUT", 0, 0, 10, 5)}, {}, {});

    const CommaDecimalLocale locale("drawing_writers_test");
    if (!locale.inForce())
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    EXPECT_EQ(writeDxf(drawing, in(units::Length::Inches), {"ENGRAVE"}), dxfBefore);
    EXPECT_EQ(writeSvg(drawing, in(units::Length::Feet)), svgBefore);
    EXPECT_EQ(writeDxf({line("CUT", 0, 0, 10, 5)}, {}, {}), kLineDxf);
    EXPECT_EQ(lineBefore, kLineDxf);
    EXPECT_EQ(writeSvg({square("CUT_OUTSIDE", 100)}, {}), kSquareSvg);
    EXPECT_EQ(formatDrawingNumber(0.1234567), "0.123457");
    EXPECT_NE(svgBefore.find("stroke-width=\"0.008333\""), std::string::npos);
}

}  // namespace
}  // namespace cad::test
