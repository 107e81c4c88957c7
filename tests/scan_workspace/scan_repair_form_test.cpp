// The Scan Repair and Auto Regions forms in the window: Fill Holes picks holes by their width
// and by clicks on their dots and fills exactly what MCP's repair_scan fills with those numbers;
// the notes of Mesh Points and Reduce; Smooth's passes; regions refused on point clouds and found
// in the background on meshes.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include <QAction>
#include <QApplication>
#include <QPushButton>
#include <QTest>

#include <TopExp_Explorer.hxx>

#include "app/scan_workspace/scan_form_parts.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_form_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

using ScanRepairForm = ScanFormTest;
using RegionsForm = ScanFormTest;

/// A 100 x 100 mm open sheet (1 mm cells) with round holes 4, 8 and 16 mm across: the cells
/// whose centre lies in a hole are left out. With the outer edge, four open loops.
scan::Mesh sheetWithHoles()
{
    const scan::Mesh sheet = sheetMesh(100, 100, 1.0);
    struct Round {
        double x, y, diameter;
    };
    const Round holes[] = {{20.0, 30.0, 4.0}, {45.0, 70.0, 8.0}, {70.0, 35.0, 16.0}};
    scan::Mesh mesh = sheet;
    mesh.triangles.clear();
    for (std::size_t t = 0; t < sheet.triangles.size(); t += 2) {
        // The cell's centre: the midpoint of its diagonal.
        const auto& a = sheet.vertices[sheet.triangles[t][1]];
        const auto& b = sheet.vertices[sheet.triangles[t][2]];
        const double cx = 0.5 * (a[0] + b[0]);
        const double cy = 0.5 * (a[1] + b[1]);
        bool open = false;
        for (const Round& h : holes) {
            open = open || std::hypot(cx - h.x, cy - h.y) < 0.5 * h.diameter;
        }
        if (!open) {
            mesh.triangles.push_back(sheet.triangles[t]);
            mesh.triangles.push_back(sheet.triangles[t + 1]);
        }
    }
    return mesh;
}

int wiresOf(const TopoDS_Shape& shape)
{
    int count = 0;
    for (TopExp_Explorer wire(shape, TopAbs_WIRE); wire.More(); wire.Next()) ++count;
    return count;
}

QString holesNote(int chosen, int all)
{
    return QStringLiteral("%1 of %2 holes to fill. Click a hole's dot to leave it out or add it.")
        .arg(chosen)
        .arg(all);
}

TEST_F(ScanRepairForm, FillHolesPicksByWidthTogglesByDotsAndFillsWhatRepairScanFills)
{
    importAs(sheetWithHoles(), "sheet");
    window().setScanWorkspace(true);
    view().setStandardView(V3d_Zpos);
    view().fitAll();
    scanAction("fillHoles")->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_EQ(formScanName(form()), "sheet");
    EXPECT_EQ(okButton()->text(), "Fill");
    // "Largest hole" 10 takes the 4 and 8 mm holes: two green outlines and the note.
    EXPECT_EQ(message(), holesNote(2, 4));
    ASSERT_FALSE(card().previewPresentation().IsNull());
    EXPECT_EQ(wiresOf(card().previewPresentation()->Shape()), 2);
    ASSERT_EQ(card().picker().markers().size(), 4u);
    render();
    screenshot("scan_fill_holes");

    type("Largest hole", "0");
    EXPECT_EQ(message(), holesNote(4, 4));
    EXPECT_EQ(wiresOf(card().previewPresentation()->Shape()), 4);
    type("Largest hole", "10");
    EXPECT_EQ(message(), holesNote(2, 4));

    // Clicks on the dots leave the first and the fourth hole chosen; the count follows each click.
    const std::vector<ReferencePicker::Marker> dots = card().picker().markers();
    for (std::size_t i = 0; i < dots.size(); ++i) {
        const std::vector<std::string> picks = form().picks("holes");
        const bool chosen =
            std::find(picks.begin(), picks.end(), "@hole" + std::to_string(i + 1)) != picks.end();
        const bool wanted = i == 0 || i == 3;
        if (chosen == wanted) continue;
        click(at(dots[i].point));
        EXPECT_EQ(message(), holesNote(static_cast<int>(form().picks("holes").size()), 4)) << "dot " << i + 1;
        EXPECT_EQ(form().picks("holes").size(), picks.size() + (wanted ? 1 : -1)) << "dot " << i + 1;
    }
    ASSERT_EQ(message(), holesNote(2, 4));

    window().showToast(QString());
    QTest::mouseClick(okButton(), Qt::LeftButton);
    // The form goes at once; the repair starts on the next turn and runs in the background.
    EXPECT_FALSE(window().isFormOpen());
    EXPECT_TRUE(card().picker().markers().empty());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toast().startsWith("Working on sheet"); }, cad::test::kStateWaitMs))
        << toast().toStdString();
    ASSERT_TRUE(waitForStep("repair_scan"));
    EXPECT_EQ(window().commandStack().lastUndo()->toText(),
              R"(repair_scan(scan="sheet", operation="fill_holes", holes="0; 3"))");
    const std::string filled = exported("sheet", "form.stl");

    call("import_scan", {{"path", (folder() / "sheet.stl").string()}, {"name", "Fresh"}});
    call("repair_scan", {{"scan", "Fresh"}, {"operation", "fill_holes"}, {"holes", "0; 3"}});
    EXPECT_TRUE(exported("Fresh", "mcp.stl") == filled) << "the form filled other holes than repair_scan";
}

TEST_F(ScanRepairForm, WithNoHoleChosenFillIsRefused)
{
    importAs(sheetWithHoles(), "sheet");
    scanAction("fillHoles")->trigger();
    ASSERT_EQ(message(), holesNote(2, 4));
    const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
    for (const std::string& pick : std::vector<std::string>(form().picks("holes"))) {
        const std::size_t index = std::stoul(pick.substr(5)) - 1;
        click(at(card().picker().markers()[index].point));
    }
    EXPECT_EQ(message(), "No holes chosen to fill.");
    EXPECT_FALSE(okButton()->isEnabled());
    EXPECT_TRUE(card().previewPresentation().IsNull() ||
                !window().viewport()->context()->IsDisplayed(card().previewPresentation()));
    // A flag does not bring the holes back; the size does, from scratch.
    type("Largest hole", "20");
    EXPECT_EQ(message(), holesNote(3, 4));
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_EQ(cad::test::takeSnapshot(document()), before);
}

TEST_F(ScanRepairForm, NotesSayWhatMeshPointsAndReduceWillDo)
{
    // A cloud of 12000 points on a wavy sheet, written as XYZ text.
    const std::filesystem::path cloud = folder() / "cloud.xyz";
    {
        std::ofstream out(cloud);
        for (int i = 0; i < 12000; ++i) {
            const int x = i % 120;
            const int y = i / 120;
            out << x * 0.5 << ' ' << y * 0.5 << ' ' << 0.3 * std::sin(x * 0.1) << '\n';
        }
    }
    call("import_scan", {{"path", cloud.string()}});
    scanAction("meshPoints")->trigger();
    EXPECT_EQ(message(), "12000 points to mesh");
    EXPECT_EQ(okButton()->text(), "Mesh");

    importAs(sheetMesh(100, 50, 1.0), "plate");
    scanAction("reduceScan")->trigger();
    EXPECT_EQ(formScanName(form()), "plate");
    EXPECT_EQ(message(), "About 5000 of 10000 triangles kept");
    type("Keep", "150");
    EXPECT_EQ(message(), "About 10000 of 10000 triangles kept");
    scanAction("meshPoints")->trigger();
    EXPECT_EQ(message(), "This scan is a mesh already.");
    EXPECT_TRUE(okButton()->isEnabled());
}

TEST_F(ScanRepairForm, SmoothWithThreePassesIsMcpsSmoothWithIterationsThree)
{
    importAs(gridMesh(40, false), "Fresh");
    call("import_scan", {{"path", (folder() / "Fresh.stl").string()}, {"name", "hill"}});
    // The form starts on the document's last scan.
    scanAction("smoothScan")->trigger();
    ASSERT_EQ(formScanName(form()), "hill");
    EXPECT_EQ(form().integer("iterations"), 3);
    QTest::mouseClick(okButton(), Qt::LeftButton);
    ASSERT_TRUE(waitForStep("repair_scan"));
    EXPECT_EQ(window().commandStack().lastUndo()->toText(),
              R"(repair_scan(scan="hill", operation="smooth", iterations=3, strength=50))");
    call("repair_scan", {{"scan", "Fresh"}, {"operation", "smooth"}, {"iterations", 3}});
    EXPECT_TRUE(exported("hill", "form.stl") == exported("Fresh", "mcp.stl"))
        << "the form smoothed otherwise";
}

TEST_F(RegionsForm, PointCloudsAreRefusedAndMeshesLeaveShowRegionsChecked)
{
    const std::filesystem::path cloud = folder() / "cloud.xyz";
    {
        std::ofstream out(cloud);
        for (int i = 0; i < 400; ++i) out << (i % 20) << ' ' << (i / 20) << " 0\n";
    }
    call("import_scan", {{"path", cloud.string()}});
    scanAction("autoRegions")->trigger();
    EXPECT_EQ(message(), "Regions are found on a mesh; this scan is a point cloud.");
    EXPECT_FALSE(okButton()->isEnabled());
    window().closeForm();

    importAs(gridMesh(40, false), "hill");
    QAction* show = scanAction("showRegions");
    // Show Regions on a scan without regions opens the form, checked again.
    show->trigger();
    ASSERT_TRUE(window().isFormOpen());
    EXPECT_TRUE(show->isChecked());
    EXPECT_EQ(okButton()->text(), "Find Regions");
    EXPECT_EQ(formScanName(form()), "hill");
    show->setChecked(false);
    window().showToast(QString());
    QTest::mouseClick(okButton(), Qt::LeftButton);
    EXPECT_FALSE(window().isFormOpen());
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return toast().startsWith("Working on hill"); }, cad::test::kStateWaitMs))
        << toast().toStdString();
    EXPECT_FALSE(show->isChecked());
    ASSERT_TRUE(waitForStep("scan_regions"));
    EXPECT_EQ(window().commandStack().lastUndo()->toText(), R"(scan_regions(scan="hill", sensitivity=50))");
    EXPECT_NE(document().findAs<ScanObject>("hill")->regions(), nullptr);
    EXPECT_TRUE(show->isChecked());
}

}  // namespace
}  // namespace cad::ui::test
