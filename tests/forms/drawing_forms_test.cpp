// Tests of the drawing helpers and of the Flat Pattern and Nest Parts forms in the real window: the
// folder memory and save dialog, preview edges counted and measured, an L bracket saved flat and
// read back by ezdxf, two plates nested and checked with shapely; the document never changes.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>

#include <QAction>
#include <QDir>
#include <QSettings>
#include <QSpinBox>

#include <BRep_Tool.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>

#include "app/chrome/object_browser.h"
#include "app/forms/drawing_files.h"
#include "app/forms/drawing_forms.h"
#include "core/document/geometry_object.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/forms/drawing_forms_fixture.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

int edgeCount(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer it(shape, TopAbs_EDGE); it.More(); it.Next()) ++count;
    return count;
}

/// The parameter span of the compound's only edge, radians.
double onlyEdgeSpan(const TopoDS_Shape& shape)
{
    TopExp_Explorer it(shape, TopAbs_EDGE);
    if (!it.More()) return -1.0;
    double first = 0.0, last = 0.0;
    BRep_Tool::Curve(TopoDS::Edge(it.Current()), first, last);
    return last - first;
}

DrawingCurve polyline(std::vector<gp_Pnt2d> points, bool closed)
{
    DrawingCurve curve;
    curve.kind = DrawingCurveKind::Polyline;
    curve.points = std::move(points);
    curve.closed = closed;
    return curve;
}

DrawingCurve arc(double start, double end)
{
    DrawingCurve curve;
    curve.kind = DrawingCurveKind::Arc;
    curve.points = {gp_Pnt2d(5, 5)};
    curve.radius = 10.0;
    curve.startAngle = start;
    curve.endAngle = end;
    return curve;
}

gp_Pnt lifted(const gp_Pnt2d& p)
{
    return gp_Pnt(p.X() + 1.0, p.Y(), 3.0);
}

TEST(DrawingFiles, FolderMemoryFallsBackAndTheSaveDialogFollowsTheFormat)
{
    cad::test::TemporaryFolder scratch("kcad-folders");
    const QString gone = QString::fromStdString((scratch.path() / "gone").string());
    QDir().mkpath(gone);
    rememberFolder("exports", gone + "/part.dxf");
    EXPECT_EQ(lastFolder("exports", "/fallback"), gone) << "a file's folder is remembered";
    rememberFolder("exports", QString());
    EXPECT_EQ(lastFolder("exports", "/fallback"), gone) << "an empty path changes nothing";
    QDir(gone).removeRecursively();
    EXPECT_EQ(lastFolder("exports", "/fallback"), "/fallback");
    EXPECT_EQ(lastFolder("exports", QString()), QDir::homePath());
    EXPECT_EQ(lastFolder("never", QString()), QDir::homePath());

    const struct {
        const char* format;
        const char* filter;
    } filters[] = {
        {"svg", "SVG drawing (*.svg)"}, {"SVG", "DXF drawing (*.dxf)"}, {"dxf", "DXF drawing (*.dxf)"}};
    for (const auto& row : filters) {
        EXPECT_EQ(drawingFileFilter(row.format), row.filter) << row.format;
    }
    // No remembered folder that exists: the project's folder.
    const QString project = QString::fromStdString((scratch.path() / "P" / "bracket.ksd").string());
    EXPECT_EQ(proposedDrawingFile("Nest", "dxf", project),
              QString::fromStdString((scratch.path() / "P" / "Nest.dxf").string()));
    QSettings().remove("folders/exports");
}

TEST(DrawingFiles, PreviewEdgesOfArcsCirclesAndPolylines)
{
    EXPECT_NEAR(onlyEdgeSpan(drawingPreviewShape({arc(350, 10)}, lifted)), 20.0 * std::numbers::pi / 180.0,
                1e-9);
    EXPECT_NEAR(onlyEdgeSpan(drawingPreviewShape({arc(30, 30)}, lifted)), 2.0 * std::numbers::pi, 1e-9);
    EXPECT_NEAR(onlyEdgeSpan(drawingPreviewShape({arc(10, 350)}, lifted)), 340.0 * std::numbers::pi / 180.0,
                1e-9);

    const std::vector<gp_Pnt2d> square{gp_Pnt2d(0, 0), gp_Pnt2d(10, 0), gp_Pnt2d(10, 10), gp_Pnt2d(0, 10)};
    const struct {
        const char* what;
        DrawingCurve curve;
        int edges;
    } polylines[] = {
        {"closed square", polyline(square, true), 4},
        {"open square", polyline(square, false), 3},
        {"repeated points", polyline({gp_Pnt2d(0, 0), gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), gp_Pnt2d(5, 0)}, false),
         1},
        {"closed with the first point again",
         polyline({gp_Pnt2d(0, 0), gp_Pnt2d(5, 0), gp_Pnt2d(5, 5), gp_Pnt2d(0, 0)}, true), 3},
        {"one point", polyline({gp_Pnt2d(1, 1)}, false), 0},
    };
    for (const auto& row : polylines) {
        EXPECT_EQ(edgeCount(drawingPreviewShape({row.curve}, lifted)), row.edges) << row.what;
    }
    EXPECT_EQ(edgeCount(drawingPreviewShape({}, lifted)), 0);

    // Points are carried by the mapping; a circle lies about its mapped centre.
    DrawingCurve circle;
    circle.kind = DrawingCurveKind::Circle;
    circle.points = {gp_Pnt2d(2, 3)};
    circle.radius = 4.0;
    TopExp_Explorer it(drawingPreviewShape({circle}, lifted), TopAbs_EDGE);
    ASSERT_TRUE(it.More());
    double first = 0.0, last = 0.0;
    const gp_Pnt onCircle = BRep_Tool::Curve(TopoDS::Edge(it.Current()), first, last)->Value(first);
    EXPECT_NEAR(onCircle.Distance(gp_Pnt(3, 3, 3)), 4.0, 1e-9);
    EXPECT_NEAR(onCircle.Z(), 3.0, 1e-12);
    // The kernel's refusal of a negative radius reaches the caller, whose guard shows no preview.
    circle.radius = -1.0;
    EXPECT_ANY_THROW(drawingPreviewShape({circle}, lifted));
}

class FlatPatternForm : public DrawingFormsTest {
protected:
    /// Body1: the L of legs 50 and 30 bent by sheet_flange, 2 thick, bend radius 2, 40 wide.
    void bracket()
    {
        call("create_sketch", {{"plane", "XY"}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 50}, {"x2", 0}, {"y2", 0}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 30}, {"y2", 0}});
        call("sheet_flange", {{"sketch", "Sketch1"}, {"thickness", 2}, {"bend_radius", 2}, {"width", 40}});
        call("set_view", {{"name", "iso"}});
        view().fitAll();
        render();
    }
};

TEST_F(FlatPatternForm, AnLBracketSavedFlatIsReadBackByEzdxf)
{
    bracket();
    // A hole of 6 through the long leg: an inner loop.
    call("create_sketch", {{"plane", "YZ"}});
    call("add_point", {{"sketch", "Sketch2"}, {"x", 25}, {"y", 20}});
    call("hole",
         {{"sketch", "Sketch2"}, {"target", "Body1"}, {"diameter", 6}, {"through", true}, {"flip", true}});
    window().openFlatPatternForm("Body1");
    ASSERT_TRUE(window().isFormOpen());
    QApplication::processEvents();
    EXPECT_EQ(cardTitle(), "FLAT PATTERN");
    EXPECT_EQ(form().length("k_factor"), 0.44) << "from the flange's rules";
    EXPECT_EQ(form().length("thickness"), 2.0);
    // The L flat: the legs' flats 46 and 26 and one bend of 90 degrees, (pi / 2)(R + K T) long.
    const double bend = std::numbers::pi / 2.0 * (2.0 + 0.44 * 2.0);
    const double width = 72.0 + bend;
    const QString message = form().message();
    EXPECT_TRUE(message.endsWith(" mm x 40 mm  \u00B7  1 bend  \u00B7  2 mm thick")) << message.toStdString();
    EXPECT_NEAR(message.section(' ', 0, 0).toDouble(), width, 0.006) << message.toStdString();
    ASSERT_FALSE(card().previewPresentation().IsNull());
    const Quantity_Color violet(0.75, 0.0, 0.75, Quantity_TOC_RGB);
    Quantity_Color shownColor;
    card().previewPresentation()->Color(shownColor);
    EXPECT_TRUE(shownColor.IsEqual(violet));
    screenshot("flat_pattern_form");

    const std::size_t steps = window().commandStack().undoSteps().size();
    const QString path = file("part.dxf");
    const Dialog dialog = saveWithOk(path);
    EXPECT_EQ(dialog.title, "Save Body1 flat");
    EXPECT_EQ(dialog.filter, "DXF drawing (*.dxf)");
    EXPECT_TRUE(dialog.proposed.endsWith("/Body1.dxf")) << dialog.proposed.toStdString();
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_EQ(toastText(), "Saved part.dxf");
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps) << "nothing was run";
    EXPECT_TRUE(executed.empty());
    EXPECT_EQ(QSettings().value("folders/exports").toString(),
              QString::fromStdString(folder->path().string()));

    const cad::test::ProgramRun read = cad::test::runPython(R"(
import sys, ezdxf
from ezdxf import bbox
doc = ezdxf.readfile(sys.argv[1])
print('audit', len(doc.audit().errors))
msp = doc.modelspace()
print('layers', ' '.join(sorted({e.dxf.layer for e in msp})))
box = bbox.extents(e for e in msp if e.dxf.layer.startswith('CUT'))
print('size %.9f %.9f' % (box.size.x, box.size.y))
)",
                                                            {path.toStdString()});
    ASSERT_EQ(read.status, 0) << read.output;
    std::istringstream lines(read.output);
    std::string word;
    int errors = -1;
    lines >> word >> errors;
    EXPECT_EQ(errors, 0) << read.output;
    std::string layers;
    std::getline(lines, layers);
    std::getline(lines, layers);
    EXPECT_EQ(layers.rfind("layers BEND CUT_INSIDE CUT_OUTSIDE", 0), 0u) << read.output;
    double w = 0.0, h = 0.0;
    lines >> word >> w >> h;
    EXPECT_NEAR(h, 40.0, 1e-6) << read.output;
    EXPECT_NEAR(w - 72.0, bend, 0.01) << "the length across the bend: " << read.output;
}

TEST_F(FlatPatternForm, AFileOfAnotherKindShowsTheWritersErrorAndTheFormStays)
{
    bracket();
    call("create_sketch", {{"plane", "XY"}});
    call("add_circle", {{"sketch", "Sketch2"}, {"cx", 15}, {"cy", 20}, {"radius", 3}});
    QSettings().setValue("flat/format", "svg");
    window().openFlatPatternForm("Body1");
    QApplication::processEvents();
    EXPECT_EQ(form().choice("format"), "svg") << "the stored format is the default";

    const Dialog cancelled = saveWithOk(QString());
    EXPECT_EQ(cancelled.filter, "SVG drawing (*.svg)");
    EXPECT_TRUE(window().isFormOpen()) << "a cancelled dialog keeps the form";

    type("K-factor", "0.3");
    const Dialog dialog = saveWithOk(file("part.txt"));
    EXPECT_TRUE(dialog.shown);
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().message(), "Export as .dxf or .svg.");
    EXPECT_FALSE(fs::exists(folder->path() / "part.txt"));
    EXPECT_EQ(form().length("k_factor"), 0.3) << "typed values stay";
    EXPECT_EQ(QSettings().value("flat/format").toString(), "svg");

    // Picking something that is no part says so; the form stays usable.
    form().setPicks("body", {"Sketch2"});
    window().refreshForm();
    EXPECT_EQ(form().message(), "Click the part to unfold.");
    EXPECT_FALSE(okButton()->isEnabled());
    QSettings().remove("flat/format");
}

TEST_F(FlatPatternForm, ThePartComesFromTheViewOrTheBrowserAndBringsItsRules)
{
    bracket();
    call("create_box", {{"width", 30}, {"depth", 20}, {"height", 10}, {"x", 100}});
    const std::string face = clickLargestFace("Body1");
    ASSERT_FALSE(face.empty());
    window().findChild<QAction*>("flatPattern")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().picks("body"), std::vector<std::string>{"Body1"});
    EXPECT_EQ(form().picks("face"), std::vector<std::string>{"Body1/" + face});
    EXPECT_EQ(form().length("k_factor"), 0.44);
    EXPECT_EQ(form().length("thickness"), 2.0);
    EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();

    // A typed K-factor stays while the fixed face changes; another part brings its own values.
    type("K-factor", "0.3");
    form().setPicks("face", {});
    window().refreshForm();
    EXPECT_EQ(form().length("k_factor"), 0.3);
    form().setPicks("body", {"Box1"});
    window().refreshForm();
    EXPECT_EQ(form().length("k_factor"), 0.44) << "no rules: the default";
    EXPECT_EQ(form().length("thickness"), 0.0);
    // A face the part does not have.
    form().setPicks("body", {"Body1"});
    form().setPicks("face", {"Body1/NoSuchFace"});
    window().refreshForm();
    EXPECT_EQ(form().message(), "Pick a flat face of the part.");
    EXPECT_FALSE(okButton()->isEnabled());
    window().closeForm();

    // The browser's Export Flat Pattern... of a body opens the form on it.
    emit window().browser()->exportFlatPatternRequested(document().findAs<GeometryObject>("Body1")->id());
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(form().picks("body"), std::vector<std::string>{"Body1"});
    EXPECT_TRUE(form().picks("face").empty());
}

class NestForm : public DrawingFormsTest {
protected:
    void TearDown() override
    {
        for (const char* key : {"nest/width", "nest/height", "nest/spacing", "nest/margin", "nest/turning",
                                "nest/format", "folders/exports"}) {
            QSettings().remove(key);
        }
        DrawingFormsTest::TearDown();
    }
    /// Two 100 x 50 x 2 plates, Box1 and Box2.
    void plates()
    {
        call("create_box", {{"width", 100}, {"depth", 50}, {"height", 2}});
        call("create_box", {{"width", 100}, {"depth", 50}, {"height", 2}, {"x", 150}});
    }
};

TEST_F(NestForm, SixPlatesOnOneSheetAreSavedWithoutOverlapInsideTheMargin)
{
    plates();
    const fs::path project = folder->path() / "P";
    fs::create_directories(project);
    call("save_project", {{"path", (project / "plates.ksd").string()}});
    window().openNestForm();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(cardTitle(), "NEST PARTS");
    EXPECT_EQ(form().length("sheet_width"), 600.0);
    EXPECT_EQ(form().length("sheet_height"), 400.0);
    EXPECT_EQ(form().length("spacing"), 3.0);
    EXPECT_EQ(form().length("margin"), 5.0);
    EXPECT_TRUE(form().flag("turning"));
    EXPECT_EQ(form().choice("format"), "dxf");
    form().setPicks("bodies", {"Box1", "Box2"});
    QTest::keyClick(form().findChild<QSpinBox*>(), Qt::Key_Up);
    QTest::keyClick(form().findChild<QSpinBox*>(), Qt::Key_Up);
    QApplication::processEvents();
    ASSERT_EQ(form().integer("quantity"), 3);
    EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    ASSERT_FALSE(card().previewPresentation().IsNull());
    screenshot("nest_form");

    // Cancelled: the settings are stored all the same.
    type("Sheet width", "600");
    const Dialog cancelled = saveWithOk(QString());
    EXPECT_EQ(cancelled.proposed, QString::fromStdString((project / "Nest.dxf").string()));
    EXPECT_EQ(cancelled.title, "Save the nest");
    EXPECT_TRUE(window().isFormOpen());
    EXPECT_EQ(QSettings().value("nest/width").toDouble(), 600.0);

    const std::size_t steps = window().commandStack().undoSteps().size();
    const QString path = file("Nest.dxf");
    saveWithOk(path);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_EQ(toastText(), "Saved Nest.dxf  \u00B7  6 parts on 1 sheet(s), 13% used");
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
    EXPECT_TRUE(executed.empty());

    const cad::test::ProgramRun read = cad::test::runPython(R"(
import sys, ezdxf
from shapely.geometry import LineString, Polygon
from shapely.ops import polygonize, unary_union
doc = ezdxf.readfile(sys.argv[1])
margin = float(sys.argv[2])
sheets, outlines = [], []
for e in doc.modelspace():
    kind, layer = e.dxftype(), e.dxf.layer
    if kind == 'LINE':
        pts, closed = [(e.dxf.start.x, e.dxf.start.y), (e.dxf.end.x, e.dxf.end.y)], False
    elif kind == 'POLYLINE':
        pts, closed = [(v.dxf.location.x, v.dxf.location.y) for v in e.vertices], e.is_closed
    elif kind == 'LWPOLYLINE':
        pts, closed = [(p[0], p[1]) for p in e.get_points()], e.closed
    else:
        print('other', kind, layer)
        continue
    if layer == 'SHEET':
        sheets.append(Polygon(pts))
    elif layer == 'CUT_OUTSIDE':
        outlines.append(LineString(pts + ([pts[0]] if closed else [])))
parts = list(polygonize(unary_union(outlines)))
print('sheets', len(sheets))
print('parts', len(parts))
print('overlaps', sum(1 for i in range(len(parts)) for j in range(i + 1, len(parts))
                      if parts[i].intersection(parts[j]).area > 1e-6))
usable = [s.buffer(-margin, join_style=2).buffer(1e-6, join_style=2) for s in sheets]
print('outside', sum(1 for p in parts if not any(u.contains(p) for u in usable)))
print('area %.3f' % sum(p.area for p in parts))
)",
                                                            {path.toStdString(), "5"});
    ASSERT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "sheets 1\nparts 6\noverlaps 0\noutside 0\narea 30000.000\n");

    // The next form starts from what was stored.
    window().openNestForm();
    EXPECT_EQ(form().length("sheet_width"), 600.0);
    EXPECT_TRUE(form().picks("bodies").empty()) << "nothing selected in the browser";
}

TEST_F(NestForm, NegativeSpacingAndSettingsKeptAfterACancelledDialog)
{
    plates();
    window().openNestForm();
    form().setPicks("bodies", {"Box1"});
    type("Spacing", "-1");
    EXPECT_EQ(form().message(), "Spacing and margin can't be negative.");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_FALSE(view().context()->IsDisplayed(card().previewPresentation())) << "no preview";

    type("Spacing", "4");
    type("Sheet width", "1000");
    type("Sheet height", "500");
    EXPECT_TRUE(okButton()->isEnabled()) << form().message().toStdString();
    saveWithOk(QString());
    window().closeForm();
    window().openNestForm();
    EXPECT_EQ(form().length("sheet_width"), 1000.0);
    EXPECT_EQ(form().length("sheet_height"), 500.0);
    EXPECT_EQ(form().length("spacing"), 4.0);

    // A pick that names no body.
    form().setPicks("bodies", {"Nothing"});
    window().refreshForm();
    EXPECT_EQ(form().message(), "No body named 'Nothing'.");
}

TEST(DrawingFiles, TheNestToastRoundsHalvesAwayFromZero)
{
    geometry::Nest nest;
    nest.sheets = 2;
    nest.placed.resize(7);
    const struct {
        double share;
        const char* text;
    } rows[] = {{0.125, "13"}, {0.1249, "12"}, {0.005, "1"}, {0.0, "0"}, {1.0, "100"}};
    for (const auto& row : rows) {
        nest.usedShare = row.share;
        EXPECT_EQ(nestToast("n.svg", nest),
                  QString("Saved n.svg  \u00B7  7 parts on 2 sheet(s), %1% used").arg(row.text))
            << row.share;
    }
}

}  // namespace
}  // namespace cad::ui::test
