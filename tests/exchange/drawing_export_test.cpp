// Drawing export: the drawing of a sketch (layers, arcs turned counter-clockwise, polylines of the
// other kinds), the format by extension, files replaced only once complete, and the cut drawing of
// a body through a stand-in for the sheet-metal side.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <BRepPrimAPI_MakeBox.hxx>
#include <TopoDS.hxx>

#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/sketch_object.h"
#include "core/exchange/body_cut_drawing.h"
#include "core/exchange/drawing_export.h"
#include "core/exchange/dxf_writer.h"
#include "tests/exchange/drawing_readers.h"
#include "tests/exchange/drawing_stand_in.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

sketch::Entity entity(const std::string& name, sketch::Geometry geometry, bool construction = false)
{
    sketch::Entity e;
    e.name = name;
    e.geometry = std::move(geometry);
    e.construction = construction;
    return e;
}

sketch::Arc arcOf(double start, double sweep)
{
    return sketch::Arc{gp_Pnt2d(1, 2), 5.0, start, sweep};
}

sketch::Text letterO()
{
    sketch::Text text;
    text.text = "O";
    return text;
}

/// The kind, layer and angles of a curve as one text.
std::string describe(const DrawingCurve& c)
{
    static const char* kinds[] = {"Line", "Circle", "Arc", "Polyline", "Point"};
    std::string text = std::string(kinds[static_cast<int>(c.kind)]) + " " + c.layer;
    if (c.kind == DrawingCurveKind::Arc) {
        text += " " + formatDrawingNumber(c.startAngle) + " " + formatDrawingNumber(c.endAngle);
    }
    if (c.kind == DrawingCurveKind::Polyline) {
        text += " " + std::to_string(c.points.size()) + (c.closed ? " closed" : " open");
    }
    return text;
}

TEST(SketchDrawing, ArcsRunCounterClockwiseAndFullTurnsAreCircles)
{
    struct Case {
        double start;
        double sweep;
        const char* expected;
    };
    const Case cases[] = {
        {90, -90, "Arc CUT 0 90"},
        {0, 90, "Arc CUT 0 90"},
        {350, 20, "Arc CUT 350 10"},
        {-30, 60, "Arc CUT 330 30"},
        {-800, 30, "Arc CUT 280 310"},
        {-1000, -20, "Arc CUT 60 80"},
        {725, 10, "Arc CUT 5 15"},
        {10, 360, "Circle CUT"},
        {10, -360, "Circle CUT"},
        {10, 359.9999999999, "Circle CUT"},
        {10, -359.9999999999, "Circle CUT"},
        {10, 720, "Circle CUT"},
        {10, 359.99, "Arc CUT 10 9.99"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.start) + " " + std::to_string(c.sweep));
        const std::vector<DrawingCurve> curves = sketchDrawing({entity("Arc1", arcOf(c.start, c.sweep))}, {});
        ASSERT_EQ(curves.size(), 1u);
        EXPECT_EQ(describe(curves[0]), c.expected);
        EXPECT_EQ(curves[0].radius, 5.0);
        EXPECT_EQ(curves[0].points[0].X(), 1.0);
    }
}

TEST(SketchDrawing, LayersKindsAndUnits)
{
    const std::vector<sketch::Entity> entities = {
        entity("Line1", sketch::Line{gp_Pnt2d(0, 0), gp_Pnt2d(25.4, 50.8)}),
        entity("Rectangle1", sketch::Rectangle{0, 0, 40, 20}),
        entity("Circle1", sketch::Circle{gp_Pnt2d(20, 10), 5}),
        entity("Point1", sketch::Point{gp_Pnt2d(3, 4)}),
        entity("Line2", sketch::Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, true),
        entity("Spline1", sketch::Spline{{gp_Pnt2d(0, 0), gp_Pnt2d(10, 5), gp_Pnt2d(20, 0)}, false}),
        entity("Slot1", sketch::Slot{gp_Pnt2d(0, 30), gp_Pnt2d(20, 30), 6}),
        entity("Text1", letterO()),
    };
    std::vector<std::string> shown;
    for (const DrawingCurve& c : sketchDrawing(entities, {})) shown.push_back(describe(c));
    // The letter O: two closed outlines to engrave, joined from the pieces of its outline.
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"Line CUT", "Polyline CUT 4 closed", "Circle CUT", "Point CUT"}));
    EXPECT_EQ(shown[4].rfind("Polyline CUT ", 0), 0u);
    EXPECT_NE(shown[4].find(" open"), std::string::npos);
    EXPECT_EQ(shown[5].rfind("Polyline CUT ", 0), 0u);
    EXPECT_NE(shown[5].find(" closed"), std::string::npos);
    for (std::size_t i = 6; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i].rfind("Polyline ENGRAVE ", 0), 0u) << shown[i];
        EXPECT_NE(shown[i].find(" closed"), std::string::npos) << shown[i];
    }

    DrawingExportOptions options;
    options.construction = true;
    options.unit = units::Length::Inches;
    const std::vector<DrawingCurve> inches = sketchDrawing(entities, options);
    EXPECT_EQ(describe(inches[4]), "Line CONSTRUCTION");
    EXPECT_DOUBLE_EQ(inches[0].points[1].X(), 1.0);
    EXPECT_DOUBLE_EQ(inches[0].points[1].Y(), 2.0);
    EXPECT_DOUBLE_EQ(inches[2].radius, 5 / 25.4);
    EXPECT_DOUBLE_EQ(inches[1].points[2].X(), 40 / 25.4);

    // A coarser tolerance gives fewer points on curved outlines.
    options.tolerance = 1.0;
    EXPECT_LT(sketchDrawing(entities, options)[6].points.size(), inches[6].points.size());

    // Layers CUT and ENGRAVE are declared even when nothing is on them; CONSTRUCTION when asked for.
    EXPECT_EQ(dxfDeclaredLayers(sketchDxf({}, {})), (std::vector<std::string>{"CUT 1", "ENGRAVE 5"}));
    EXPECT_EQ(dxfDeclaredLayers(sketchDxf({entities[4]}, {})),
              (std::vector<std::string>{"CUT 1", "ENGRAVE 5"}));
    options.tolerance = 0.01;
    EXPECT_EQ(dxfDeclaredLayers(sketchDxf({entities[4]}, options)),
              (std::vector<std::string>{"CUT 1", "ENGRAVE 5", "CONSTRUCTION 8"}));
}

TEST(DrawingExport, FormatByExtensionAndFilesReplacedWhole)
{
    const ScratchFolder folder;
    const auto at = [&](const std::string& name) { return (folder.path() / name).string(); };
    const std::vector<DrawingCurve> square =
        sketchDrawing({entity("R", sketch::Rectangle{0, 0, 100, 100})}, {});

    ASSERT_TRUE(exportDrawing(square, at("a.DXF"), {}).ok());
    EXPECT_EQ(fileBytes(at("a.DXF")).rfind("0\nSECTION\n2\nHEADER\n", 0), 0u);
    ASSERT_TRUE(exportDrawing(square, at("a.Svg"), {}).ok());
    EXPECT_EQ(fileBytes(at("a.Svg")).rfind("<?xml", 0), 0u);
    DrawingExportOptions inches;
    inches.unit = units::Length::Inches;
    ASSERT_TRUE(exportDrawing(square, at("b.svg"), inches).ok());
    EXPECT_NE(fileBytes(at("b.svg")).find("width=\"3.937008in\""), std::string::npos);

    for (const char* name : {"out.svg.txt", "out", "out.dx", ".dxf"}) {
        const Result<bool> refused = exportDrawing(square, at(name), {});
        EXPECT_EQ(refused.error(), "Export as .dxf or .svg.") << name;
        EXPECT_FALSE(std::filesystem::exists(at(name))) << name;
    }
    const Result<bool> missing = exportDrawing(square, at("no/such/folder.dxf"), {});
    EXPECT_EQ(missing.error(), "Couldn't write " + at("no/such/folder.dxf") + ".");

    // A long file is replaced by a short one: nothing of the old one is left at its end.
    const std::string kept = folder.write("kept.dxf", std::string(100000, 'x'));
    ASSERT_TRUE(exportDrawing(square, kept, {}).ok());
    EXPECT_EQ(fileBytes(kept), writeDxf(square, {}, {}));
    EXPECT_FALSE(std::filesystem::exists(kept + ".saving"));

    // The write fails (a folder where the temporary file goes): the old file keeps its bytes.
    const std::string old = folder.write("old.svg", "old bytes");
    std::filesystem::create_directory(old + ".saving");
    EXPECT_EQ(exportDrawing(square, old, {}).error(), "Couldn't write " + old + ".");
    EXPECT_EQ(fileBytes(old), "old bytes");
    EXPECT_EQ(writeTextFile(old, "new").error(), "Couldn't write " + old + ".");
    EXPECT_EQ(fileBytes(old), "old bytes");
    std::filesystem::remove(old + ".saving");
    ASSERT_TRUE(writeTextFile(old, "new\nlines\n").ok());
    EXPECT_EQ(fileBytes(old), "new\nlines\n");
    EXPECT_EQ(writeTextFile(std::string("bad\0.dxf", 8), "x").error().rfind("Couldn't write ", 0), 0u);
}

TEST(DrawingExport, SketchObjectsExportByExtension)
{
    const ScratchFolder folder;
    SketchObject sketch("Sketch1", gp_Ax3(), "");
    sketch.setEntities({entity("Arc1", arcOf(90, -90)),
                        entity("Line1", sketch::Line{gp_Pnt2d(0, 0), gp_Pnt2d(1, 1)}, true)});
    const std::string dxfPath = (folder.path() / "s.dxf").string();
    ASSERT_TRUE(exportSketchDrawing(sketch, dxfPath, {}).ok());
    EXPECT_EQ(fileBytes(dxfPath), sketchDxf(sketch.entities(), {}));
    const std::string svgPath = (folder.path() / "s.SVG").string();
    ASSERT_TRUE(exportSketchDrawing(sketch, svgPath, {}).ok());
    EXPECT_NE(fileBytes(svgPath).find("<path d=\"M"), std::string::npos);
    EXPECT_EQ(exportSketchDrawing(sketch, (folder.path() / "s.pdf").string(), {}).error(),
              "Export as .dxf or .svg.");
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "s.pdf"));
}

class BodyCutDrawing : public ::testing::Test {
protected:
    BodyCutDrawing()
    {
        box = document.addObject(
            std::make_unique<GeometryObject>("Box1", BRepPrimAPI_MakeBox(100, 50, 2).Shape()));
        document.addObject(std::make_unique<GeometryObject>("Box2", BRepPrimAPI_MakeBox(10, 10, 10).Shape()));
        document.addObject(std::make_unique<GeometryObject>("Empty1"));
        document.addObject(std::make_unique<SketchObject>("Sketch1", gp_Ax3(), ""));
    }
    const GeometryObject& body() const { return static_cast<const GeometryObject&>(*box); }
    /// The name of the body's first element of that kind.
    std::string firstNamed(TopAbs_ShapeEnum kind) const
    {
        return body().shape().names.ofKind(kind).at(0).first;
    }

    Document document;
    DocumentObject* box = nullptr;
};

TEST_F(BodyCutDrawing, FindsTheBodyAndItsFace)
{
    StandInCutDrawings standIn;
    const std::string face = firstNamed(TopAbs_FACE);
    const std::string edge = firstNamed(TopAbs_EDGE);
    struct Case {
        std::string body;
        std::string face;
        std::string error;
    };
    const Case refusals[] = {
        {"Nope", "", "No body named 'Nope'."},
        {"Empty1", "", "No body named 'Empty1'."},
        {"Sketch1", "", "No body named 'Sketch1'."},
        {"Box1", "Box1/" + edge, "Box1 has no face '" + edge + "'."},
        {"Box1", edge, "Box1 has no face '" + edge + "'."},
        {"Box1", "Box1/Face99", "Box1 has no face 'Face99'."},
        {"Box1", "Box2/" + face, "Box1 has no face 'Box2/" + face + "'."},
        {"Box1", "Nothing/" + face, "Box1 has no face 'Nothing/" + face + "'."},
    };
    for (const Case& c : refusals) {
        SCOPED_TRACE(c.body + " " + c.face);
        const Result<CutDrawing> refused = bodyCutDrawing(document, c.body, c.face);
        EXPECT_EQ(refused.error(), c.error);
    }
    EXPECT_TRUE(standIn.calls.empty());

    // The body by any letter case; the face with or without the body's name, or none at all.
    for (const std::string& text : {"box1/" + face, face, std::string()}) {
        const Result<CutDrawing> drawing = bodyCutDrawing(document, "BOX1", text);
        ASSERT_TRUE(drawing.ok()) << drawing.error();
        EXPECT_EQ(drawing->curves.size(), 3u);
        EXPECT_EQ(drawing->thickness, 2.0);
    }
    ASSERT_EQ(standIn.faces.size(), 3u);
    EXPECT_TRUE(standIn.faces[0].IsSame(body().shape().names.element(face)));
    EXPECT_TRUE(standIn.faces[1].IsSame(standIn.faces[0]));
    EXPECT_TRUE(standIn.faces[2].IsNull());
    EXPECT_EQ(standIn.calls, (std::vector<std::string>{"flat", "flat", "flat"}));
    EXPECT_EQ(standIn.deflections, (std::vector<double>{0.01, 0.01, 0.01}));
}

TEST_F(BodyCutDrawing, FlatPatternOrCutPathsAndTheirFailures)
{
    {
        StandInCutDrawings plain(false);
        const Result<CutDrawing> drawing = bodyCutDrawing(document, "Box1", "");
        ASSERT_TRUE(drawing.ok());
        EXPECT_EQ(drawing->thickness, 0.0);
        EXPECT_EQ(plain.calls, std::vector<std::string>{"cut"});
    }
    {
        StandInCutDrawings failing(true, "The flat pattern came out empty.");
        EXPECT_EQ(bodyCutDrawing(document, "Box1", "").error(), "Box1: The flat pattern came out empty.");
    }
    {
        StandInCutDrawings failing(false, "The body has no flat face to lay it on.");
        EXPECT_EQ(bodyCutDrawing(document, "Box1", "").error(), "The body has no flat face to lay it on.");
    }
}

}  // namespace
}  // namespace cad::test
