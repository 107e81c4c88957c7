// The SVG reader: units and viewBoxes in millimetres at 96 pixels to the inch, the y axis flipped
// about the page height, hidden shapes left out, bounds that agree with python3-svgelements, and
// XML that is refused (deep nesting, not SVG) or read without its outside references.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>

#include "core/exchange/drawing_to_sketch.h"
#include "core/exchange/svg_reader.h"
#include "tests/exchange/drawing_fixtures.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/run_time.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

/// The bounds of the curves themselves (Beziers sampled), not of their control points.
DrawingBounds tightBounds(const ImportedDrawing& drawing)
{
    DrawingBounds bounds;
    for (const ImportedCurve& curve : drawing.curves) {
        if (curve.kind != ImportedCurveKind::Bezier) {
            bounds.add(curve);
            continue;
        }
        const auto& p = curve.points;
        for (int k = 0; k <= 256; ++k) {
            const double t = k / 256.0;
            const double u = 1.0 - t;
            ImportedCurve point;
            point.kind = ImportedCurveKind::Point;
            point.points = {gp_Pnt2d(u * u * u * p[0].X() + 3 * u * u * t * p[1].X() +
                                         3 * u * t * t * p[2].X() + t * t * t * p[3].X(),
                                     u * u * u * p[0].Y() + 3 * u * u * t * p[1].Y() +
                                         3 * u * t * t * p[2].Y() + t * t * t * p[3].Y())};
            bounds.add(point);
        }
    }
    return bounds;
}

std::string svg(const std::string& rootAttributes, const std::string& body)
{
    return "<?xml version=\"1.0\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" " + rootAttributes + ">" +
           body + "</svg>\n";
}

class SvgReader : public ::testing::Test {
protected:
    Result<ImportedDrawing> read(const std::string& text)
    {
        return readSvgDrawing(folder.write("drawing.svg", text));
    }
    std::string path() const { return (folder.path() / "drawing.svg").string(); }

    ScratchFolder folder;
};

TEST_F(SvgReader, UnitsViewBoxesAndTheFlippedYAxis)
{
    // 100 mm wide with a viewBox 100 units wide: 1 mm a unit. A shape at the top edge ends up at
    // the top of the drawing, not mirrored.
    Result<ImportedDrawing> drawing = read(svg("width=\"100mm\" height=\"50mm\" viewBox=\"0 0 100 50\"",
                                               "<rect x=\"0\" y=\"0\" width=\"100\" height=\"20\"/>"));
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_EQ(drawing->format, "SVG");
    DrawingBounds bounds = tightBounds(*drawing);
    EXPECT_NEAR(bounds.maxX - bounds.minX, 100.0, 1e-9);
    EXPECT_NEAR(bounds.maxY, 50.0, 1e-9);
    EXPECT_NEAR(bounds.minY, 30.0, 1e-9);

    // Pixels, with units or without: 25.4 mm for every 96.
    for (const char* size : {"width=\"192px\" height=\"96px\"", "width=\"192\" height=\"96\""}) {
        drawing = read(svg(size, "<line x1=\"0\" y1=\"96\" x2=\"96\" y2=\"96\" stroke=\"black\"/>"));
        ASSERT_TRUE(drawing.ok()) << drawing.error();
        bounds = tightBounds(*drawing);
        EXPECT_NEAR(bounds.maxX - bounds.minX, 25.4, 1e-9) << size;
        EXPECT_NEAR(bounds.minY, 0.0, 1e-9);
        // A straight piece is a Bezier with its controls on the chord, at a third and two thirds.
        ASSERT_EQ(drawing->curves.size(), 1u);
        EXPECT_NEAR(drawing->curves[0].points[1].X(), 25.4 / 3.0, 1e-9);
    }
}

// Elements before it that cannot be drawn (unknown, negative, unreadable or missing sizes) are
// passed over, not the end of the file.
TEST_F(SvgReader, ARectBecomesFourJoinedLines)
{
    const Result<ImportedDrawing> drawing =
        read(svg("width=\"100mm\" height=\"100mm\" viewBox=\"0 0 100 100\"",
                 "<unknown/><circle r=\"-3\"/><rect width=\"oops\" height=\"2\"/><circle/><path/>"
                 "<rect x=\"10\" y=\"10\" width=\"30\" height=\"20\" fill=\"none\" stroke=\"red\"/>"
                 "<path d=\"M 50 50\"/>"));
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    const Result<DrawingImportResult> sketch = drawingToSketch(*drawing, {}, {}, {});
    ASSERT_TRUE(sketch.ok()) << sketch.error();
    ASSERT_EQ(sketch->entities.size(), 4u);
    for (const sketch::Entity& entity : sketch->entities)
        EXPECT_TRUE(std::holds_alternative<sketch::Line>(entity.geometry));
    EXPECT_EQ(sketch->constraints.size(), 4u);
    EXPECT_NEAR(sketch->width, 30.0, 1e-9);
    EXPECT_NEAR(sketch->height, 20.0, 1e-9);
}

TEST_F(SvgReader, HiddenShapesAreLeftOut)
{
    Result<ImportedDrawing> drawing = read(
        svg("width=\"10mm\" height=\"10mm\" viewBox=\"0 0 10 10\"",
            "<rect width=\"5\" height=\"5\" display=\"none\"/><g style=\"display:none\"><circle r=\"2\"/>"
            "<g display=\"inline\"><circle r=\"3\"/></g></g><text x=\"1\" y=\"1\">words</text>"));
    ASSERT_FALSE(drawing.ok());
    EXPECT_EQ(drawing.error(), path() + " has no visible shapes.");
    drawing = read(
        svg("width=\"10mm\" height=\"10mm\"",
            "<rect width=\"5\" height=\"5\" style=\"display: none\"/><circle cx=\"5\" cy=\"5\" r=\"2\"/>"));
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_EQ(curveKinds(*drawing).rfind("Bezier ", 0), 0u);
    EXPECT_NEAR(tightBounds(*drawing).maxX - tightBounds(*drawing).minX, 4 * 25.4 / 96, 1e-6);
}

TEST_F(SvgReader, BoundsAgreeWithSvgelements)
{
    const std::string text =
        svg("width=\"120mm\" height=\"80mm\" viewBox=\"0 0 240 160\"",
            "<g transform=\"translate(20,10) rotate(30)\"><circle cx=\"40\" cy=\"30\" r=\"15\"/>"
            "<path d=\"M0 0 Q 40 -30 80 0 T 120 20 A 20 10 15 0 1 100 60 z\"/></g>"
            "<ellipse cx=\"150\" cy=\"120\" rx=\"30\" ry=\"12\"/>"
            "<polyline points=\"10,150 30,140 50,155\" fill=\"none\" stroke=\"black\"/>");
    const std::string file = folder.write("bounds.svg", text);
    const ProgramRun run = runPython(
        "import sys\nfrom svgelements import SVG, Shape\n"
        "boxes = [e.bbox() for e in SVG.parse(sys.argv[1], ppi=96).elements() if isinstance(e, Shape)]\n"
        "b = (min(x[0] for x in boxes), min(x[1] for x in boxes), max(x[2] for x in boxes), max(x[3] for x "
        "in boxes))\n"
        "print(' '.join(repr(v * 25.4 / 96) for v in b))\n",
        {file});
    ASSERT_EQ(run.status, 0) << "python3-svgelements could not read the file";
    std::istringstream numbers(run.output);
    double minX = 0, minY = 0, maxX = 0, maxY = 0;
    numbers >> minX >> minY >> maxX >> maxY;
    const Result<ImportedDrawing> drawing = readSvgDrawing(file);
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    const DrawingBounds bounds = tightBounds(*drawing);
    EXPECT_NEAR(bounds.minX, minX, 0.01);
    EXPECT_NEAR(bounds.maxX, maxX, 0.01);
    EXPECT_NEAR(bounds.minY, 80.0 - maxY, 0.01);
    EXPECT_NEAR(bounds.maxY, 80.0 - minY, 0.01);
}

TEST_F(SvgReader, RefusesWhatIsNotSvgAndReadsNoOutsideFiles)
{
    const std::string refused = path() + " isn't an SVG drawing I can read.";
    std::string deep;
    for (int i = 0; i < 200; ++i) deep += "<g>";
    deep += "<circle r=\"1\"/>";
    for (int i = 0; i < 200; ++i) deep += "</g>";
    EXPECT_EQ(read(svg("width=\"10\" height=\"10\"", deep)).error(), refused);
    EXPECT_EQ(read("<html><body/></html>").error(), refused);
    EXPECT_EQ(read("<svg><rect").error(), refused);
    EXPECT_EQ(read("").error(), refused);

    // An external entity is neither fetched nor read into the text; the shapes beside it are read.
    const std::string secret = folder.write("secret.txt", "M 0 0 L 50 50");
    const Result<ImportedDrawing> drawing =
        read("<?xml version=\"1.0\"?>\n<!DOCTYPE svg [<!ENTITY e SYSTEM \"file://" + secret +
             "\">]>\n<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"10\" height=\"10\">"
             "<title>&e;</title><line x1=\"0\" y1=\"0\" x2=\"1\" y2=\"0\" stroke=\"black\"/></svg>");
    ASSERT_TRUE(drawing.ok()) << drawing.error();
    EXPECT_EQ(curveKinds(*drawing), "Bezier 1");
}

TEST_F(SvgReader, ArcsThatAreNotFiniteAreLeftOutAndCounted)
{
    // A circle of radius 1e308 once cost seconds and hundreds of megabytes in the library's arc
    // splitting: its arcs are left out and counted. An arc of radius 0 is a straight piece.
    const Result<ImportedDrawing> big =
        read(svg("width=\"10\" height=\"10\"", "<circle cx=\"0\" cy=\"0\" r=\"1e308\"/>"));
    ASSERT_TRUE(big.ok()) << big.error();
    EXPECT_TRUE(big->curves.empty());
    EXPECT_GE(big->dropped, 1u);
    // An arc of radius 1e200 squares past a double too, but the library's centre is finite: its
    // curves reach 1e200 mm, and the sketch leaves them out and counts them.
    const Result<ImportedDrawing> arcs =
        read(svg("width=\"96\" height=\"96\"",
                 "<path d=\"M0 0 A0 0 0 0 1 96 0 A96 96 0 0 1 0 96 A1e200 1e200 0 0 1 5 5\"/>"));
    ASSERT_TRUE(arcs.ok()) << arcs.error();
    // The quarter circle from (96, 0) to (0, 96) px comes as two eighths; y points up in mm.
    ASSERT_GE(arcs->curves.size(), 4u);
    const double eighth = 25.4 * std::sqrt(0.5);
    EXPECT_NEAR(arcs->curves[1].points[3].X(), eighth, 1e-9);
    EXPECT_NEAR(arcs->curves[1].points[3].Y(), 25.4 - eighth, 1e-9);
    EXPECT_NEAR(arcs->curves[2].points[3].X(), 0.0, 1e-9);
    EXPECT_NEAR(arcs->curves[2].points[3].Y(), 0.0, 1e-9);
    DrawingImportOptions options;
    options.placement = DrawingPlacement::File;
    const Result<DrawingImportResult> sketched = drawingToSketch(*arcs, options, {}, {});
    ASSERT_TRUE(sketched.ok()) << sketched.error();
    ASSERT_EQ(sketched->entities.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<sketch::Line>(sketched->entities[0].geometry));
    EXPECT_EQ(sketched->dropped, arcs->curves.size() - 3);
}

TEST_F(SvgReader, ElementsWithThousandsOfAttributesAreRefusedBeforeParsing)
{
    // The XML library takes minutes over an element of 100,000 attributes; 256 still pass.
    const auto rect = [](int attributes) {
        std::string text = "<rect width=\"1\" height=\"1\"";
        for (int i = 2; i < attributes; ++i) text += " a" + std::to_string(i) + "=\"1\"";
        return text + "/>";
    };
    EXPECT_TRUE(read(svg("width=\"10\" height=\"10\"", rect(254))).ok());
    const std::string crowded = svg("width=\"10\" height=\"10\"", rect(100000));
    const double refusedSeconds = cad::test::shortestSeconds(3, [&] {
        EXPECT_EQ(read(crowded).error(),
                  path() + " has an element with more than 256 attributes, more than a drawing needs.");
    });
    // Refused in no longer than reading an ordinary drawing of as many bytes takes in this run.
    std::string rects;
    while (rects.size() < crowded.size()) rects += rect(16);
    const std::string ordinary = svg("width=\"10\" height=\"10\"", rects);
    const double ordinarySeconds = cad::test::shortestSeconds(2, [&] {
        const auto drawing = read(ordinary);
        EXPECT_TRUE(drawing.ok()) << drawing.error();
    });
    std::printf("refused %.3f s, ordinary %.3f s\n", refusedSeconds, ordinarySeconds);
    EXPECT_LT(refusedSeconds, 4 * ordinarySeconds)
        << refusedSeconds << " s against " << ordinarySeconds << " s";
    // Equals signs inside quoted values and comments are no attributes.
    EXPECT_TRUE(read(svg("width=\"10\" height=\"10\"", "<!-- " + std::string(1000, '=') +
                                                           " --><rect width=\"1\" height=\"1\" id=\"" +
                                                           std::string(1000, '=') + "\"/>"))
                    .ok());
}

}  // namespace
}  // namespace cad::test
