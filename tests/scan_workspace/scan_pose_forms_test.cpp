// The Align and Move Scan forms in the window: the scan shown live in the pose OK then stores,
// the same pose MCP's align_scan and move_scan give, Cancel putting every scan back, and turns
// about the fixed axes worked out by hand.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTest>

#include "app/rendering/scan_presentation.h"
#include "app/scan_workspace/scan_form_parts.h"
#include "app/scan_workspace/scan_forms.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_form_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::ui::test {
namespace {

using AlignForm = ScanFormTest;
using MoveScanForm = ScanFormTest;

/// The wavy height field moved off the origin planes' squares, towards -X and -Y.
scan::Mesh partMesh()
{
    scan::Mesh mesh = gridMesh(30, false);
    for (auto& v : mesh.vertices) {
        v[0] -= 40.0f;
        v[1] -= 40.0f;
    }
    return mesh;
}

/// Where the shown scan draws its point `p` (mm): the presentation's transformation.
gp_Pnt shownAt(MainWindow& window, const std::string& scan, const gp_Pnt& p)
{
    const auto* object = window.document().findAs<ScanObject>(scan);
    const Handle(ScanPresentation) shown = window.presenter()->scanPresentation(object->id());
    return p.Transformed(shown->LocalTransformation());
}

/// The points of an XYZ export.
std::vector<gp_Pnt> pointsOf(const std::string& text)
{
    std::vector<gp_Pnt> points;
    std::istringstream in(text);
    double x = 0, y = 0, z = 0;
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream row(line);
        if (row >> x >> y >> z) points.emplace_back(x, y, z);
    }
    return points;
}

bool holdsPoint(const std::vector<gp_Pnt>& points, const gp_Pnt& wanted)
{
    return std::any_of(points.begin(), points.end(),
                       [&](const gp_Pnt& p) { return p.Distance(wanted) < 1e-4; });
}

QComboBox* comboNamed(FeatureForm& form, const QString& label, int which = 0)
{
    int seen = 0;
    for (QComboBox* combo : form.findChildren<QComboBox*>()) {
        if (combo->accessibleName() == label && seen++ == which) return combo;
    }
    return nullptr;
}

TEST_F(AlignForm, PrimaryOntoYZShowsTheLivePoseThatOkStoresAsMcpsAlignScanDoes)
{
    importAs(partMesh(), "part");
    view().setStandardView(V3d_Zpos);
    scanAction("alignScan")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(formScanName(form()), "part");
    EXPECT_EQ(form().activePick(), "primary");
    EXPECT_FALSE(okButton()->isEnabled());

    QComboBox* onto = comboNamed(form(), "Onto");
    ASSERT_NE(onto, nullptr);
    onto->setCurrentIndex(2);
    ASSERT_EQ(form().choice("primary_to"), "YZ");
    render();
    const double size = card().picker().planeSize();
    click(at(gp_Pnt(0.3 * size, 0.3 * size, 0.0)));
    ASSERT_EQ(form().picks("primary"), std::vector<std::string>{"XY"});
    EXPECT_EQ(buildAlignRecord(form()).toText(), R"(align_scan(scan="part", primary="XY", primary_to="YZ"))");
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    // The scan is shown turned, the document still holds it where it was.
    EXPECT_TRUE(document().findAs<ScanObject>("part")->transform.isIdentity());
    EXPECT_GT(shownAt(window(), "part", gp_Pnt(0, 0, 1)).Distance(gp_Pnt(0, 0, 1)), 0.5);

    // A secondary the same way as the primary can't turn the scan about it.
    click(at(gp_Pnt(0.3 * size, 0.3 * size, 0.0)));
    ASSERT_EQ(form().picks("secondary"), std::vector<std::string>{"XY"});
    EXPECT_EQ(message(), "align_scan: the secondary runs the same way as the primary.");
    EXPECT_FALSE(okButton()->isEnabled());
    form().setPicks("secondary", {});
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();

    // What OK stores is what was shown: the frames before and after OK match, the picked plane's
    // highlight (which goes with the form) left out.
    form().setActivePick(QString());
    view().fitAll();
    screenshot("scan_align_preview");
    view().context()->Erase(card().picker().highlightPresentation(), Standard_False);
    const gp_Pnt previewed = shownAt(window(), "part", gp_Pnt(1, 2, 3));
    const QImage before = render();
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_EQ(window().commandStack().lastUndo()->toText(),
              R"(align_scan(scan="part", primary="XY", primary_to="YZ"))");
    EXPECT_LT(shownAt(window(), "part", gp_Pnt(1, 2, 3)).Distance(previewed), 1e-9);
    const QImage after = render();
    EXPECT_EQ(differingPixels(before, after), 0);

    call("import_scan", {{"path", (folder() / "part.stl").string()}, {"name", "Fresh"}});
    call("align_scan", {{"scan", "Fresh"}, {"primary", "XY"}, {"primary_to", "YZ"}});
    EXPECT_TRUE(exported("part", "form.stl") == exported("Fresh", "mcp.stl")) << "the form aligned otherwise";
}

TEST_F(AlignForm, CancelShowsEveryScanWhereItIsStoredAndChangesNothing)
{
    importAs(partMesh(), "part");
    importAs(gridMesh(20, false), "other");
    call("move_scan", {{"scan", "other"}, {"x", 30}});
    view().fitAll();
    const QImage opening = render();
    const QString tip = undoTip();
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());

    scanAction("alignScan")->trigger();
    ASSERT_EQ(formScanName(form()), "other");
    form().setPicks("scan", {"part"});
    comboNamed(form(), "Onto")->setCurrentIndex(2);
    form().setPicks("primary", {"XY"});
    ASSERT_TRUE(okButton()->isEnabled()) << message().toStdString();
    // Both scans shown elsewhere for a moment: the other one by hand, as another form might.
    showScanAt(window().presenter(), &view(), *document().findAs<ScanObject>("other"),
               scan::RigidTransform{});
    EXPECT_GT(differingPixels(opening, render()), 0);

    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_EQ(differingPixels(opening, render()), 0);
    EXPECT_EQ(undoTip(), tip);
    EXPECT_EQ(cad::test::takeSnapshot(document()), before);
}

TEST_F(MoveScanForm, TurnsAboutTheFixedAxesThenTheMoveAsPreviewedAndExported)
{
    scan::Mesh corner;
    corner.vertices = {{0.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}};
    corner.triangles = {{0, 1, 2}};
    importAs(corner, "corner");

    struct Case {
        std::vector<std::pair<QString, QString>> typed;
        const char* record;
        // Worked out by hand: a point and where it goes.
        std::vector<std::pair<gp_Pnt, gp_Pnt>> moves;
    };
    const Case cases[] = {
        {{{"Turn about Z", "90"}, {"Move X", "10"}},
         R"(move_scan(scan="corner", rotate_z=90, x=10))",
         {{gp_Pnt(1, 0, 0), gp_Pnt(10, 1, 0)}, {gp_Pnt(0, 1, 0), gp_Pnt(9, 0, 0)}}},
        // The turn about X comes first, then the one about the fixed Y axis.
        {{{"Turn about X", "90"}, {"Turn about Y", "90"}},
         R"(move_scan(scan="corner", rotate_x=90, rotate_y=90))",
         {{gp_Pnt(0, 1, 0), gp_Pnt(1, 0, 0)}, {gp_Pnt(1, 0, 0), gp_Pnt(0, 0, -1)}}},
    };
    for (const Case& c : cases) {
        scanAction("moveScan")->trigger();
        ASSERT_EQ(formScanName(form()), "corner");
        EXPECT_TRUE(form().activePick().isEmpty());
        for (const auto& [label, text] : c.typed) type(label, text);
        EXPECT_EQ(buildMoveRecord(form()).toText(), c.record);
        for (const auto& [from, to] : c.moves) {
            EXPECT_LT(shownAt(window(), "corner", from).Distance(to), 1e-9) << c.record;
        }
        view().fitAll();
        const QImage previewed = render();
        QTest::mouseClick(okButton(), Qt::LeftButton);
        EXPECT_EQ(window().commandStack().lastUndo()->toText(), c.record);
        EXPECT_EQ(differingPixels(previewed, render()), 0) << c.record;
        const std::vector<gp_Pnt> points = pointsOf(exported("corner", "corner.xyz"));
        for (const auto& [from, to] : c.moves) EXPECT_TRUE(holdsPoint(points, to)) << c.record;
        call("undo");
    }
}

TEST_F(MoveScanForm, AnEntryThatIsNotAFiniteNumberIsRefusedAndTheScanShownWhereItIsStored)
{
    importAs(gridMesh(20, false), "hill");
    scanAction("moveScan")->trigger();
    type("Turn about Z", "30");
    ASSERT_TRUE(okButton()->isEnabled());
    EXPECT_GT(shownAt(window(), "hill", gp_Pnt(5, 0, 0)).Distance(gp_Pnt(5, 0, 0)), 1.0);
    for (const char* entry : {"1e400", "inf", "nan", "2*1e308"}) {
        type("Move Y", entry);
        EXPECT_TRUE(message().startsWith("Move Y:")) << entry << ": " << message().toStdString();
        EXPECT_FALSE(okButton()->isEnabled()) << entry;
        EXPECT_LT(shownAt(window(), "hill", gp_Pnt(5, 0, 0)).Distance(gp_Pnt(5, 0, 0)), 1e-12) << entry;
    }
    const std::size_t steps = window().commandStack().undoSteps().size();
    QTest::keyClick(numberField("Move Y"), Qt::Key_Return);
    EXPECT_EQ(window().commandStack().undoSteps().size(), steps);
}

TEST(ScanFormParts, ScanFieldReadsTrianglePicksAsTheirScan)
{
    const FeatureForm::Field field = scanPickField();
    EXPECT_EQ(field.key, "scan");
    EXPECT_TRUE(field.pickFilter.scanTriangles);
    EXPECT_EQ(field.pickFilter, [] {
        ReferencePicker::Filter f;
        f.scanTriangles = true;
        return f;
    }());
    EXPECT_EQ(field.pickTransform("Scan1/Triangle(17)"), "Scan1");
    EXPECT_EQ(field.pickTransform("Scan1"), "Scan1");
    EXPECT_EQ(field.pickTransform("Scan1/Triangle(x)"), "Scan1/Triangle(x)");

    FeatureForm form;
    FeatureForm::Spec spec;
    spec.fields = {field, numberField("share", "Keep", 50.0, "tip", "More")};
    form.build(spec);
    EXPECT_EQ(formScanName(form), "");
    presetScanField("")(form);
    EXPECT_TRUE(form.picks("scan").empty());
    EXPECT_TRUE(form.activePick().isEmpty());
    form.setPicks("scan", {"Scan1/Triangle(17)"});
    EXPECT_EQ(formScanName(form), "Scan1");
    presetScanField("Scan2")(form);
    EXPECT_EQ(formScanName(form), "Scan2");
    EXPECT_TRUE(form.activePick().isEmpty());
    EXPECT_EQ(form.length("share"), 50.0);
}

TEST(ScanFormParts, PlacementsAndTheAdjacencyCache)
{
    const gp_Trsf identity = rigidToTrsf(scan::RigidTransform{});
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 4; ++c) EXPECT_EQ(identity.Value(r, c), r == c ? 1.0 : 0.0) << r << c;
    }
    scan::RigidTransform shift;
    shift.translation = {1.0, 2.0, 3.0};
    EXPECT_LT(gp_Pnt(0, 0, 0).Transformed(rigidToTrsf(shift)).Distance(gp_Pnt(1, 2, 3)), 1e-15);
    scan::RigidTransform quarter;  // a quarter turn about Z
    quarter.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    EXPECT_LT(gp_Pnt(1, 0, 0).Transformed(rigidToTrsf(quarter)).Distance(gp_Pnt(0, 1, 0)), 1e-15);
    EXPECT_EQ(formatFixed(2.0, 6), "2.000000");
    EXPECT_EQ(formatFixed(0.5, 3), "0.500");

    ScanCache cache;
    const auto mesh = std::make_shared<const scan::Mesh>(gridMesh(10, false));
    const auto first = cache.adjacency(mesh);
    EXPECT_EQ(cache.adjacency(mesh), first);
    EXPECT_GT(cache.tolerance, 0.0);
    const auto copy = std::make_shared<const scan::Mesh>(*mesh);
    EXPECT_NE(cache.adjacency(copy), first);
}

}  // namespace
}  // namespace cad::ui::test
