// Imported curves into sketch entities: scaling and placing, free names after what the sketch
// holds, Beziers as lines or sampled splines, and coincident constraints where ends meet; and the
// reader dispatch by extension, with the files it refuses.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>
#include <vector>

#include "core/exchange/drawing_reader.h"
#include "core/exchange/drawing_to_sketch.h"
#include "tests/exchange/drawing_fixtures.h"
#include "tests/exchange/pdf_fixtures.h"
#include "tests/support/state_wait.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

ImportedCurve line(double x1, double y1, double x2, double y2)
{
    ImportedCurve curve;
    curve.points = {gp_Pnt2d(x1, y1), gp_Pnt2d(x2, y2)};
    return curve;
}

ImportedCurve bezier(std::vector<gp_Pnt2d> points)
{
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Bezier;
    curve.points = std::move(points);
    return curve;
}

ImportedCurve circle(double x, double y, double radius)
{
    ImportedCurve curve;
    curve.kind = ImportedCurveKind::Circle;
    curve.points = {gp_Pnt2d(x, y)};
    curve.radius = radius;
    return curve;
}

ImportedDrawing drawingOf(std::vector<ImportedCurve> curves)
{
    return {std::move(curves), "DXF"};
}

std::vector<std::string> namesOf(const std::vector<sketch::Entity>& entities)
{
    std::vector<std::string> names;
    for (const sketch::Entity& entity : entities) names.push_back(entity.name);
    return names;
}

std::string describe(const sketch::Constraint& constraint)
{
    return constraint.id + " " + constraint.refs[0].entity + "." + constraint.refs[0].part + " " +
           constraint.refs[1].entity + "." + constraint.refs[1].part;
}

TEST(DrawingToSketch, ScaleWidthAndPlacement)
{
    const ImportedDrawing vertical = drawingOf({line(5, 0, 5, 10)});
    DrawingImportOptions options;
    options.width = 50.0;
    Result<DrawingImportResult> result = drawingToSketch(vertical, options, {}, {});
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.error(), "The drawing has no width to scale.");
    options.width = 0.0;
    options.scale = 2.0;
    result = drawingToSketch(vertical, options, {}, {});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_DOUBLE_EQ(result->height, 20.0);

    // Width wins over scale; a scale of 0 counts as 1; a circle's bounds are centre +- radius.
    const ImportedDrawing round = drawingOf({circle(3, 4, 2), line(3, 4, 11, 4)});
    options = {};
    options.scale = 5.0;
    options.width = 200.0;
    options.placement = DrawingPlacement::Corner;
    options.x = 10.0;
    options.y = 20.0;
    result = drawingToSketch(round, options, {}, {});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_DOUBLE_EQ(result->width, 200.0);
    const auto& placed = std::get<sketch::Circle>(result->entities[0].geometry);
    EXPECT_NEAR(placed.center.X() - placed.radius, 10.0, 1e-9);
    EXPECT_NEAR(placed.center.Y() - placed.radius, 20.0, 1e-9);
    options = {};
    options.scale = 0.0;
    options.placement = DrawingPlacement::Center;
    result = drawingToSketch(round, options, {}, {});
    ASSERT_TRUE(result.ok());
    EXPECT_DOUBLE_EQ(result->width, 10.0);
    EXPECT_NEAR(std::get<sketch::Line>(result->entities[1].geometry).end.X(), 5.0, 1e-9);

    EXPECT_EQ(drawingToSketch(drawingOf({}), {}, {}, {}).error(), "The drawing is empty.");
    EXPECT_EQ(drawingToSketch(drawingOf({line(1, 1, 1, 1)}), {}, {}, {}).error(),
              "Nothing in the drawing became sketch geometry.");
}

TEST(DrawingToSketch, NamesAndIdsContinueAfterTheSketchs)
{
    const std::vector<sketch::Entity> existing = {{"Line1", sketch::Line{{0, 0}, {1, 0}}},
                                                  {"Line2", sketch::Line{{1, 0}, {1, 1}}}};
    sketch::Constraint coincident;
    coincident.id = "Coincident1";
    coincident.kind = sketch::ConstraintKind::Coincident;
    coincident.refs = {{"Line1", "end"}, {"Line2", "start"}};
    // Three lines meeting at (10, 0); a circle too small for the sketch is left out silently.
    const ImportedDrawing drawing = drawingOf(
        {line(0, 0, 10, 0), circle(0, 0, 1e-9), line(10, 0, 10, 10), line(10, 0, 20, 5), circle(5, 5, 1)});
    DrawingImportOptions options;
    options.placement = DrawingPlacement::File;
    options.construction = true;
    const Result<DrawingImportResult> result = drawingToSketch(drawing, options, existing, {coincident});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(namesOf(result->entities), (std::vector<std::string>{"Line3", "Line4", "Line5", "Circle1"}));
    EXPECT_TRUE(result->entities[0].construction);
    ASSERT_EQ(result->constraints.size(), 2u);
    EXPECT_EQ(describe(result->constraints[0]), "Coincident2 Line3.end Line4.start");
    EXPECT_EQ(describe(result->constraints[1]), "Coincident3 Line3.end Line5.start");
}

TEST(DrawingToSketch, BeziersBecomeLinesOrSplinesAndPolylinesJoinAllRound)
{
    ImportedCurve closedSpline;
    closedSpline.kind = ImportedCurveKind::Spline;
    closedSpline.closed = true;
    closedSpline.points = {{100, 0}, {110, 0}, {110, 10}};
    ImportedCurve openLoop = closedSpline;
    openLoop.closed = false;
    openLoop.points = {{200, 0}, {210, 0}, {210, 10}, {200, 0}};
    ImportedCurve square;
    square.kind = ImportedCurveKind::Polyline;
    square.closed = true;
    square.points = {{0, 50}, {10, 50}, {10, 60}, {0, 60}};
    const ImportedDrawing drawing = drawingOf({
        // Control polygon 10 + 10 + 10 = 30 mm: 3 + 10 samples, limited to 12.
        bezier({{0, 0}, {0, 10}, {10, 10}, {10, 0}}),
        // 1 mm of control polygon: 3 samples.
        bezier({{30, 0}, {30, 0.4}, {30.2, 0.4}, {30.2, 0}}),
        // Straight: controls on the chord.
        bezier({{40, 0}, {43, 0}, {46, 0}, {49, 0}}),
        // All four points together: nothing.
        bezier({{60, 0}, {60, 0}, {60, 0}, {60, 0}}),
        closedSpline,
        openLoop,
        square,
    });
    DrawingImportOptions options;
    options.placement = DrawingPlacement::File;
    const Result<DrawingImportResult> result = drawingToSketch(drawing, options, {}, {});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(namesOf(result->entities),
              (std::vector<std::string>{"Spline1", "Spline2", "Line1", "Spline3", "Spline4", "Line2", "Line3",
                                        "Line4", "Line5"}));
    const auto& sampled = std::get<sketch::Spline>(result->entities[0].geometry);
    ASSERT_EQ(sampled.points.size(), 12u);
    EXPECT_EQ(sampled.points.back().X(), 10.0);
    EXPECT_EQ(std::get<sketch::Spline>(result->entities[1].geometry).points.size(), 3u);
    // Only the square's four corners are tied: a spline's own ends never are.
    std::vector<std::string> constraints;
    for (const sketch::Constraint& constraint : result->constraints)
        constraints.push_back(describe(constraint));
    EXPECT_EQ(constraints, (std::vector<std::string>{
                               "Coincident1 Line2.end Line3.start", "Coincident2 Line3.end Line4.start",
                               "Coincident3 Line4.end Line5.start", "Coincident4 Line2.start Line5.end"}));
}

TEST(DrawingToSketch, CurvesOutOfRangeAreLeftOutAndCounted)
{
    // A line to y = -1e20 among two that are fine: placed by its corner it would move the others
    // out of range with it. It is left out, the bounds are the others', and it is counted with
    // the one the reader already dropped.
    ImportedDrawing drawing = drawingOf({line(0, 0, 10, 0), line(0, 0, 0, -1e20), line(10, 0, 10, 10)});
    drawing.dropped = 1;
    DrawingImportOptions options;
    options.placement = DrawingPlacement::Corner;
    options.x = 5.0;
    Result<DrawingImportResult> result = drawingToSketch(drawing, options, {}, {});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(namesOf(result->entities), (std::vector<std::string>{"Line1", "Line2"}));
    EXPECT_EQ(result->dropped, 2u);
    EXPECT_DOUBLE_EQ(result->width, 10.0);
    EXPECT_DOUBLE_EQ(result->height, 10.0);
    EXPECT_DOUBLE_EQ(std::get<sketch::Line>(result->entities[0].geometry).start.X(), 5.0);

    // A circle that reaches past the range by its radius; scaling that takes a curve out of range.
    result = drawingToSketch(drawingOf({circle(0, 0, 9e6), circle(5e6, 0, 6e6), line(0, 0, 1e6, 0)}),
                             DrawingImportOptions{5.0, 0.0, DrawingPlacement::File, 0, 0, false}, {}, {});
    ASSERT_TRUE(result.ok()) << result.error();
    EXPECT_EQ(namesOf(result->entities), (std::vector<std::string>{"Line1"}));
    EXPECT_EQ(result->dropped, 2u);

    const std::string outOfRange =
        "Every curve of the drawing is out of range: lengths and coordinates must stay "
        "within \u00B11e7 mm (10 km), where the model keeps its precision.";
    EXPECT_EQ(drawingToSketch(drawingOf({line(0, 0, 2e7, 0)}), {}, {}, {}).error(), outOfRange);
    EXPECT_EQ(drawingToSketch(drawingOf({line(0, 0, 2e6, 0)}), DrawingImportOptions{10.0}, {}, {}).error(),
              outOfRange);
}

TEST(DrawingToSketch, OneImportMakesAtMostWhatASketchHandles)
{
    // Lines count one, splines four: 5000 lines pass, 5001 do not; 1250 splines pass, 1251 not.
    const auto lines = [](int count) {
        std::vector<ImportedCurve> curves;
        for (int i = 0; i < count; ++i) curves.push_back(line(i, 0, i, 1));
        return drawingOf(std::move(curves));
    };
    const auto splines = [](int count) {
        std::vector<ImportedCurve> curves;
        for (int i = 0; i < count; ++i)
            curves.push_back(bezier({{10.0 * i, 0}, {10.0 * i, 4}, {10.0 * i + 4, 4}, {10.0 * i + 4, 0}}));
        return drawingOf(std::move(curves));
    };
    EXPECT_TRUE(drawingToSketch(lines(5000), {}, {}, {}).ok());
    EXPECT_TRUE(drawingToSketch(splines(1250), {}, {}, {}).ok());
    EXPECT_EQ(
        drawingToSketch(lines(5001), {}, {}, {}).error(),
        "That drawing would put 5001 curves into the sketch (5001 counting each spline as 4); one import "
        "puts at most 5000. Simplify the drawing, or import it in parts.");
    EXPECT_EQ(
        drawingToSketch(splines(1251), {}, {}, {}).error(),
        "That drawing would put 1251 curves into the sketch (5004 counting each spline as 4); one import "
        "puts at most 5000. Simplify the drawing, or import it in parts.");
}

TEST(DrawingReaderDispatch, ChoosesByExtensionAndRefusesWhatItCannotOpen)
{
    ScratchFolder folder;
    const std::string lineFile = dxfWithEntities("0\nLINE\n10\n0\n20\n0\n11\n5\n21\n0\n");
    for (const char* name : {"a:b.dxf", "CAPS.DXF"}) {
        const Result<ImportedDrawing> drawing = readDrawingFile(folder.write(name, lineFile));
        ASSERT_TRUE(drawing.ok()) << name << ": " << drawing.error();
        EXPECT_EQ(drawing->format, "DXF");
    }
    for (const char* name : {"x.eps", "noextension", ".svg", "x.dxf.bak"}) {
        EXPECT_EQ(readDrawingFile(folder.write(name, lineFile)).error(),
                  "Import .svg, .dxf, .ai or .pdf files.")
            << name;
    }
    const std::string missing = (folder.path() / "missing.dxf").string();
    EXPECT_EQ(readDrawingFile(missing).error(), "Couldn't open " + missing + ".");
    const std::string directory = (folder.path() / "folder.svg").string();
    std::filesystem::create_directory(directory);
    EXPECT_EQ(readDrawingFile(directory).error(), "Couldn't open " + directory + ".");
    // A pipe is refused without waiting for a writer that never comes (the test opens one for it
    // only when the read has waited for a minute, so that a fault ends).
    const std::string fifo = (folder.path() / "pipe.dxf").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::future<std::string> refused =
        std::async(std::launch::async, [&] { return readDrawingFile(fifo).error(); });
    const bool atOnce =
        refused.wait_for(std::chrono::milliseconds(cad::test::kStateWaitMs)) == std::future_status::ready;
    if (!atOnce) {
        std::ofstream(fifo) << "0\nEOF\n";
    }
    EXPECT_TRUE(atOnce) << "the read waited for a writer";
    EXPECT_EQ(refused.get(), "Couldn't open " + fifo + ".");
    const std::string huge = folder.write("huge.dxf", "");
    std::filesystem::resize_file(huge, (std::uintmax_t{64} << 20) + 1);
    EXPECT_EQ(readDrawingFile(huge).error(),
              huge + " is larger than 64 MB; a drawing file can be 64 MB at most.");

    const std::string plain = folder.write("plain.pdf", "not a drawing");
    EXPECT_EQ(readDrawingFile(plain).error(), plain + " isn't a PDF or Illustrator file I can read.");
    const std::string pdf = folder.write("late.ai", std::string(1030, ' ') + "%PDF-1.4");
    EXPECT_EQ(readDrawingFile(pdf).error(), pdf + " isn't a PDF or Illustrator file I can read.");
    // The head decides: "%PDF" anywhere in the first 1024 bytes before "%!PS-Adobe"; the
    // extension names the format.
    const std::string page = pagePdf("0 0 72 36 re S");
    const std::string postScript = postScriptFile("0 0 m 72 0 l S");
    const struct {
        std::string name;
        std::string bytes;
        std::string result;
    } heads[] = {
        {"page.pdf", page, "PDF"},
        {"page.AI", page, "Illustrator"},
        {"late.pdf", std::string(1000, ' ') + page, "PDF"},
        {"both.ai", "%!PS-Adobe-3.0 %PDF-1.4\n" + page, "Illustrator"},
        {"ps.pdf", postScript, "Illustrator"},
        {"empty.pdf", "%PDF-1.4\n", "empty.pdf has no PDF objects I can read."},
    };
    for (const auto& head : heads) {
        const std::string file = folder.write(head.name, head.bytes);
        Result<ImportedDrawing> drawing = readDrawingFile(file);
        EXPECT_EQ(drawing ? drawing->format : drawing.error().substr(file.size() - head.name.size()),
                  head.result)
            << head.name;
    }
    EXPECT_EQ(readDrawingFile((folder.path() / "gone.ai").string()).error(),
              "Couldn't open " + (folder.path() / "gone.ai").string() + ".");
}

}  // namespace
}  // namespace cad::test
