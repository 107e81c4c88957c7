// The Scan workspace in the real window: Ctrl+3 and its strip of six groups sharing the Design
// actions, the actions that need a scan, the scan they work on, and Show Regions.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QTest>

#include "app/chrome/object_browser.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "app/shell/scan_jobs.h"
#include "core/scan/scan_object.h"
#include "tests/scan_workspace/scan_window_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::ui::test {
namespace {

using ScanWorkspace = ScanWindowTest;

void typeWorkspaceKey(MainWindow& window, char digit)
{
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window)) {
        QApplication::setActiveWindow(&window);
    }
    QTest::keyClick(window.viewport(), static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')), Qt::ControlModifier);
    QApplication::processEvents();
}

QStringList groupTitles(const ToolStrip* strip)
{
    QStringList titles;
    for (const ToolGroup* group : strip->findChildren<ToolGroup*>()) {
        titles << group->title();
    }
    return titles;
}

TEST_F(ScanWorkspace, CtrlThreeShowsTheScanStripAndItsGroupsShareTheDesignActions)
{
    ToolStrip* strip = window().scanToolStrip();
    ASSERT_NE(strip, nullptr);
    EXPECT_FALSE(strip->isVisible());
    typeWorkspaceKey(window(), '3');
    EXPECT_TRUE(window().scanWorkspace());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_FALSE(window().camToolStrip()->isVisible());
    EXPECT_FALSE(window().findChild<QWidget*>("modelingTools")->isVisible());
    EXPECT_EQ(groupTitles(strip).join(",").toStdString(), "MESH,REGIONS,EXTRACT,ALIGN,MODEL,INSPECT");
    screenshot("scan_workspace_strip");

    // The Design actions are the very objects: one Extrude in the window, listed in MODEL.
    const QList<QAction*> extrudes = window().findChildren<QAction*>(QStringLiteral("extrudeFeature"));
    ASSERT_EQ(extrudes.size(), 1);
    const ToolGroup* model = nullptr;
    for (const ToolGroup* group : strip->findChildren<ToolGroup*>()) {
        if (group->key() == "scan.model") model = group;
    }
    ASSERT_NE(model, nullptr);
    EXPECT_TRUE(model->actions().contains(extrudes.front()));
    EXPECT_EQ(model->actions().size(), 12);

    // Again: nothing changes, an open form stays open.
    const QList<QAction*> tools = window().findChildren<QAction*>();
    typeWorkspaceKey(window(), '3');
    EXPECT_TRUE(window().scanWorkspace());
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(window().findChildren<QAction*>(), tools);

    typeWorkspaceKey(window(), '2');
    EXPECT_FALSE(window().scanWorkspace());
    EXPECT_TRUE(window().machineWorkspace());
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(window().camToolStrip()->isVisible());
    typeWorkspaceKey(window(), '1');
    EXPECT_FALSE(strip->isVisible());
    EXPECT_TRUE(window().findChild<QWidget*>("modelingTools")->isVisible());
}

TEST_F(ScanWorkspace, ActionsCarryTheirNamesIconsAndStates)
{
    struct Row {
        const char* name;
        const char* text;
        bool enabled;
    };
    const Row rows[] = {
        {"importScan", "Import Scan", true},
        {"exportScan", "Export Scan", true},
        {"cleanScan", "Clean Up", true},
        {"fillHoles", "Fill Holes", true},
        {"smoothScan", "Smooth", true},
        {"meshPoints", "Mesh Points", true},
        {"reduceScan", "Reduce", true},
        {"fixNormals", "Fix Normals", true},
        {"flipNormals", "Flip Normals", true},
        {"scanToBody", "Convert to Body", true},
        {"autoRegions", "Auto Regions", true},
        {"showRegions", "Show Regions", true},
        {"extractPlane", "Extract Plane", true},
        {"extractCylinder", "Extract Cylinder", true},
        {"extractCone", "Extract Cone", true},
        {"extractSphere", "Extract Sphere", true},
        {"alignScan", "Align", true},
        {"moveScan", "Move Scan", true},
        {"sectionSketch", "Section Sketch", true},
        {"outlineSketch", "Outline Sketch", true},
        {"deviation", "Deviation", true},
    };
    for (const Row& row : rows) {
        QAction* action = scanAction(row.name);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->text(), row.text);
        EXPECT_EQ(action->toolTip(), QStringLiteral("<b>%1</b>").arg(row.text)) << row.name;
        EXPECT_TRUE(action->shortcut().isEmpty()) << row.name;
        EXPECT_FALSE(action->icon().isNull()) << row.name;
        EXPECT_EQ(action->isEnabled(), row.enabled) << row.name;
        EXPECT_EQ(action->isCheckable(), std::string(row.name) == "showRegions") << row.name;
    }
    EXPECT_TRUE(scanAction("showRegions")->isChecked());
}

TEST_F(ScanWorkspace, WithoutAScanTheActionsSayImportAScanFirstAndChangeNothing)
{
    for (const char* name : {"scanToBody", "fixNormals", "flipNormals", "exportScan"}) {
        window().showToast(QString());
        const cad::test::DocumentSnapshot before = cad::test::takeSnapshot(document());
        scanAction(name)->trigger();
        QApplication::processEvents();
        EXPECT_EQ(toast().toStdString(), "Import a scan first") << name;
        EXPECT_EQ(QApplication::overrideCursor(), nullptr) << name;
        EXPECT_EQ(window().scanWorkers().count(), 0u) << name;
        EXPECT_TRUE(window().commandStack().undoSteps().empty()) << name;
        EXPECT_EQ(cad::test::takeSnapshot(document()), before) << name;
    }
    // Show Regions with nothing to show checks itself again (and would open the Regions form).
    scanAction("showRegions")->trigger();
    EXPECT_TRUE(scanAction("showRegions")->isChecked());
    EXPECT_TRUE(window().commandStack().undoSteps().empty());
}

TEST_F(ScanWorkspace, TheActionsWorkOnTheSelectedScanExtractOrDeviationElseTheLastScan)
{
    importMesh(gridMesh(12, false), "Scan1.stl");
    call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
    importMesh(gridMesh(10, false), "Scan2.stl");
    call("add_deviation", {{"scan", "Scan1"}, {"body", "Box1"}, {"tolerance", 0.1}});
    const auto idOf = [&](const char* name) { return document().findByName(name)->id(); };
    struct Case {
        std::vector<const char*> selected;
        const char* scan;
    };
    const Case cases[] = {
        {{}, "Scan2"},
        {{"Box1"}, "Scan2"},
        {{"Scan1"}, "Scan1"},
        {{"Deviation1"}, "Scan1"},
        {{"Box1", "Deviation1", "Scan2"}, "Scan1"},
        {{"Scan2", "Deviation1"}, "Scan2"},
    };
    for (const Case& c : cases) {
        std::vector<ObjectId> ids;
        for (const char* name : c.selected) ids.push_back(idOf(name));
        window().browser()->selectObjects(ids);
        EXPECT_EQ(window().currentScanName(), c.scan) << c.selected.size();
    }
    window().browser()->selectObjects({});
}

TEST_F(ScanWorkspace, ShowRegionsShowsAndHidesFoundRegionsAtOnce)
{
    importMesh(gridMesh(30, false), "Scan1.stl");
    call("scan_regions", {{"scan", "Scan1"}});
    const auto* scan = document().findAs<ScanObject>("Scan1");
    ASSERT_NE(scan->regions(), nullptr);
    ASSERT_TRUE(scan->showRegions);
    window().showToast(QString());
    const std::size_t steps = window().commandStack().undoSteps().size();

    QAction* show = scanAction("showRegions");
    show->trigger();
    // Run at once, not in the background: no "Working on" toast, no job, the step is there.
    EXPECT_EQ(window().scanWorkers().count(), 0u);
    EXPECT_FALSE(toast().startsWith("Working on"));
    EXPECT_FALSE(show->isChecked());
    EXPECT_FALSE(document().findAs<ScanObject>("Scan1")->showRegions);
    ASSERT_EQ(window().commandStack().undoSteps().size(), steps + 1);
    EXPECT_EQ(window().commandStack().lastUndo()->toText(), R"(scan_regions(scan="Scan1", show=false))");
    show->trigger();
    EXPECT_TRUE(document().findAs<ScanObject>("Scan1")->showRegions);
}

}  // namespace
}  // namespace cad::ui::test
