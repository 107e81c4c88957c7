// Tests of the main window's actions driven by the keyboard and the mouse on a real display:
// hooked keys that do nothing until their handler exists, undo and redo with their labels and
// every redo key, Fit on F and Home, the window capture on Ctrl+F12, the pick filter under real
// clicks, and the Escape cascade from plane picking and forms down to the sketch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>

#include <TopAbs_ShapeEnum.hxx>

#include "app/rendering/document_presenter.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

using MainWindowActionKeys = MainWindowTest;
using MainWindowEscape = MainWindowTest;

/// Whether the view's camera equals `expected` (eye, centre and scale).
::testing::AssertionResult cameraMatches(const Handle(Graphic3d_Camera) & actual,
                                         const Handle(Graphic3d_Camera) & expected)
{
    const double tolerance = 1e-6 * std::max(1.0, expected->Scale());
    if (actual->Eye().Distance(expected->Eye()) > 1e-6 * std::max(1.0, expected->Distance()) ||
        actual->Center().Distance(expected->Center()) > 1e-6 * std::max(1.0, expected->Distance()) ||
        std::abs(actual->Scale() - expected->Scale()) > tolerance) {
        return ::testing::AssertionFailure()
               << "scale " << actual->Scale() << " instead of " << expected->Scale();
    }
    return ::testing::AssertionSuccess();
}

/// Moves the camera off its fit: panned and zoomed far out.
void disturb(rendering::Viewport& view)
{
    const Handle(Graphic3d_Camera)& camera = view.view()->Camera();
    camera->SetCenter(camera->Center().Translated(gp_Vec(300, -200, 50)));
    camera->SetEye(camera->Eye().Translated(gp_Vec(300, -200, 50)));
    camera->SetScale(camera->Scale() * 7.0);
    view.requestRedraw();
}

TEST_F(MainWindowActionKeys, HookedKeysDoNothingUntilTheirHandlerExists)
{
    // The window fills Extrude's, Hole's and Measure's handlers itself: taken away here.
    window().hooks().startExtrude = nullptr;
    window().hooks().startHole = nullptr;
    window().hooks().setMeasureMode = nullptr;
    window().refreshActionStates();
    std::vector<std::unique_ptr<QSignalSpy>> spies;
    for (const char* text : {"Extrude", "Hole", "Measure"}) {
        spies.push_back(std::make_unique<QSignalSpy>(action(text), &QAction::triggered));
    }
    key(Qt::Key_E);
    key(Qt::Key_H);
    key(Qt::Key_M);
    for (const auto& spy : spies) {
        EXPECT_EQ(spy->count(), 0);
    }
    EXPECT_TRUE(window().commandStack().undoSteps().empty());

    int extrudes = 0;
    window().hooks().startExtrude = [&extrudes] { ++extrudes; };
    window().refreshActionStates();
    EXPECT_TRUE(action("Extrude")->isEnabled());
    key(Qt::Key_E);
    EXPECT_EQ(extrudes, 1);
    key(Qt::Key_H);
    EXPECT_EQ(extrudes, 1);
}

TEST_F(MainWindowActionKeys, UndoAndRedoCarryTheirCommandAndEveryRedoKeyRedoes)
{
    run(CommandRecord("create_sketch").set("plane", std::string("XY")).set("name", std::string("S")));
    run(CommandRecord("add_line")
            .set("sketch", std::string("S"))
            .set("x1", 0.0)
            .set("y1", 0.0)
            .set("x2", 10.0)
            .set("y2", 0.0));
    const QString grey = "<span style='color:#8b97a5'>%1</span>";
    const auto lines = [this] { return window().document().findAs<SketchObject>("S")->entities().size(); };
    QAction* undo = action("Undo");
    QAction* redo = action("Redo");
    EXPECT_TRUE(undo->isEnabled());
    EXPECT_FALSE(redo->isEnabled());
    EXPECT_EQ(undo->toolTip(),
              "<b>Undo</b>&nbsp;&nbsp;" + grey.arg("Ctrl+Z") + "<br>" + grey.arg("Add line"));

    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines(), 0u);
    EXPECT_TRUE(redo->isEnabled());
    EXPECT_EQ(redo->toolTip(),
              "<b>Redo</b>&nbsp;&nbsp;" + grey.arg("Ctrl+Y") + "<br>" + grey.arg("Add line"));
    EXPECT_TRUE(undo->toolTip().endsWith(grey.arg("Create sketch")));

    key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(lines(), 1u) << "Ctrl+Shift+Z redoes";
    EXPECT_FALSE(redo->isEnabled());
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(lines(), 0u);
    key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(lines(), 1u) << "Ctrl+Y redoes";

    key(Qt::Key_Z, Qt::ControlModifier);
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(undo->isEnabled());
    EXPECT_TRUE(undo->toolTip().endsWith(grey.arg("Nothing to undo")));
    key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(window().commandStack().redoSteps().size(), 2u) << "nothing left to undo";

    // A step of several commands is named by its first.
    {
        CommandStack::GroupGuard group(window().commandStack());
        run(CommandRecord("create_box").set("width", 5.0).set("depth", 5.0).set("height", 5.0));
        run(CommandRecord("rename_object")
                .set("object", std::string("Box1"))
                .set("name", std::string("Block")));
    }
    EXPECT_TRUE(undo->toolTip().endsWith(grey.arg("Create box")));
}

TEST_F(MainWindowActionKeys, FitOnFAndHomeAndAPictureOnCtrlF12)
{
    run(CommandRecord("create_box").set("width", 40.0).set("depth", 30.0).set("height", 20.0));
    for (Qt::Key fitKey : {Qt::Key_F, Qt::Key_Home}) {
        disturb(view());
        render();
        const Handle(Graphic3d_Camera) expected = view().fittedCamera(view().view()->Camera());
        key(fitKey);
        EXPECT_TRUE(cameraMatches(view().view()->Camera(), expected)) << "key " << fitKey;
    }
    screenshot("actions_fit");

    // While a sketch is edited, Fit looks at its plane and never fits the whole scene.
    int looks = 0;
    window().hooks().sketchName = [] { return QString("Sketch1"); };
    window().hooks().lookAtSketch = [&looks] { ++looks; };
    disturb(view());
    render();
    const Handle(Graphic3d_Camera) kept = new Graphic3d_Camera(view().view()->Camera());
    key(Qt::Key_F);
    EXPECT_EQ(looks, 1);
    EXPECT_TRUE(cameraMatches(view().view()->Camera(), kept));
    window().hooks().sketchName = nullptr;

    const QString folder =
        QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + "/KestravaCAD/screenshots";
    QDir(folder).removeRecursively();
    key(Qt::Key_F12, Qt::ControlModifier);
    const QStringList pictures = QDir(folder).entryList({"*.png"}, QDir::Files);
    EXPECT_EQ(pictures.size(), 1) << pictures.join(", ").toStdString();
}

TEST_F(MainWindowActionKeys, NewOnItsStandardKeyReplacesAnUnchangedDocument)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    window().commandStack().markSaved();
    ASSERT_FALSE(window().isModified());
    key(Qt::Key_N, Qt::ControlModifier);
    EXPECT_TRUE(window().document().objects().empty());
    EXPECT_FALSE(action("Undo")->isEnabled()) << "the states follow the new document";
}

TEST_F(MainWindowActionKeys, PickFilterByRealClicksAndEscapeClearsTheSelection)
{
    run(CommandRecord("create_box").set("width", 10.0).set("depth", 10.0).set("height", 10.0));
    window().hooks().browserSelection = [] { return std::vector<ObjectId>{}; };
    window().hooks().deleteSelection = [] {};
    fit();

    action("Faces")->trigger();
    EXPECT_FALSE(action("Faces")->isChecked());
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{false, true, true}));
    // A point of the top face that no hidden edge lies behind: edges are picked through faces.
    click(at(gp_Pnt(7, 7, 10)));
    EXPECT_TRUE(window().presenter()->selection().empty()) << "a face picks nothing";
    EXPECT_FALSE(label("hud")->isVisible());
    EXPECT_FALSE(action("Delete")->isEnabled());

    click(at(gp_Pnt(10, 5, 10)));
    std::vector<SelectionEntry> picked = window().presenter()->selection();
    ASSERT_EQ(picked.size(), 1u);
    ASSERT_FALSE(picked[0].element.IsNull());
    EXPECT_EQ(picked[0].element.ShapeType(), TopAbs_EDGE);
    EXPECT_TRUE(label("hud")->isVisible());
    EXPECT_TRUE(action("Delete")->isEnabled()) << "a picked edge counts";
    EXPECT_TRUE(window().selectedObjectIds().empty()) << "an edge is not a whole object";
    screenshot("actions_edge_picked");

    key(Qt::Key_Escape);
    EXPECT_TRUE(window().presenter()->selection().empty());
    EXPECT_FALSE(label("hud")->isVisible());
    EXPECT_FALSE(action("Delete")->isEnabled());

    action("Faces")->trigger();
    action("Edges")->trigger();
    action("Vertices")->trigger();
    EXPECT_EQ(window().presenter()->pickModes(), (PickModes{true, false, false}));
    click(at(gp_Pnt(5, 5, 10)));
    picked = window().presenter()->selection();
    ASSERT_EQ(picked.size(), 1u);
    EXPECT_EQ(picked[0].element.ShapeType(), TopAbs_FACE);
}

/// Fake owners of the modes Escape walks out of, each logging what Escape asked of it.
class EscapeOwners {
public:
    explicit EscapeOwners(MainWindow::Hooks& hooks)
    {
        hooks.stopPlanePicking = [this] { log.push_back("stopPlanePicking"); };
        hooks.isFormOpen = [this] { return formOpen; };
        hooks.closeForm = [this] {
            log.push_back("closeForm");
            formOpen = false;
        };
        hooks.isMeasuring = [this] { return measuring; };
        hooks.clearMeasurePicks = [this] {
            log.push_back("clearMeasurePicks");
            const bool had = measurePicks > 0;
            measurePicks = 0;
            return had;
        };
        hooks.setMeasureMode = [this](bool on) {
            log.push_back(on ? "setMeasureMode(true)" : "setMeasureMode(false)");
            measuring = on;
        };
        hooks.sketchName = [this] { return sketch; };
        hooks.cancelSketchStep = [this] {
            log.push_back("cancelSketchStep");
            const bool had = stepPending;
            stepPending = false;
            return had;
        };
        hooks.sketchTool = [this] { return tool; };
        hooks.setSketchTool = [this](int value) {
            log.push_back("setSketchTool(" + std::to_string(value) + ")");
            tool = value;
        };
        hooks.stopSketch = [this] {
            log.push_back("stopSketch");
            sketch.clear();
        };
    }

    std::vector<std::string> take() { return std::exchange(log, {}); }

    std::vector<std::string> log;
    bool formOpen = false;
    bool measuring = false;
    int measurePicks = 0;
    QString sketch;
    bool stepPending = false;
    int tool = 0;
};

TEST_F(MainWindowEscape, EachPressEndsTheInnermostModeOnly)
{
    EscapeOwners owners(window().hooks());
    owners.formOpen = true;
    owners.sketch = "Sketch1";
    owners.stepPending = true;
    owners.tool = 1;

    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), std::vector<std::string>{"closeForm"});
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), std::vector<std::string>{"cancelSketchStep"});
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), (std::vector<std::string>{"cancelSketchStep", "setSketchTool(0)"}));
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), (std::vector<std::string>{"cancelSketchStep", "stopSketch"}));
    // Nothing running and nothing selected: harmless.
    key(Qt::Key_Escape);
    EXPECT_TRUE(owners.take().empty());

    owners.measuring = true;
    owners.measurePicks = 2;
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), std::vector<std::string>{"clearMeasurePicks"});
    EXPECT_TRUE(owners.measuring);
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), (std::vector<std::string>{"clearMeasurePicks", "setMeasureMode(false)"}));
    EXPECT_FALSE(owners.measuring);
}

TEST_F(MainWindowEscape, PlanePickingEndsFirstAndGivesTheOriginBack)
{
    EscapeOwners owners(window().hooks());
    owners.formOpen = true;
    action("Origin")->setChecked(true);
    ASSERT_EQ(window().originPresentations().size(), 7u);
    window().setPlanePickerActive(true);
    window().showOrigin(true);
    EXPECT_TRUE(window().originPresentations().empty()) << "the picker draws its own planes";
    QLabel* banner = label("modeBanner");
    banner->setText("Click a plane");
    banner->show();

    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), std::vector<std::string>{"stopPlanePicking"});
    EXPECT_EQ(window().originPresentations().size(), 7u);
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(owners.formOpen) << "one level per press";
    key(Qt::Key_Escape);
    EXPECT_EQ(owners.take(), std::vector<std::string>{"closeForm"});
}

}  // namespace
}  // namespace cad::ui::test
