// Where the view's mouse and key input goes: to the active tool, to the orbit, or to the kernel's
// controller, told through a tool that records what it receives.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include <QEvent>
#include <QSignalSpy>
#include <QTest>

#include "tests/rendering/support/recording_tool.h"
#include "tests/rendering/support/viewport_fixture.h"

namespace cad::rendering::test {
namespace {

class ViewportRouting : public ViewportTest {
    ProgramMultisampling multisampling_;

public:
    void SetUp() override
    {
        ViewportTest::SetUp();
        displayBox();
        showAndRender();
    }
    QPointF empty() const { return QPointF(60.0, 540.0); }
    QPointF cube() { return viewport().viewCubeCenter(); }
};

/// Records whether a key press reached the watched widget.
class KeyWatcher : public QObject {
public:
    int keys = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress) ++keys;
        return false;
    }
};

TEST_F(ViewportRouting, ToolReceivesOnlyItsShareOfTheInput)
{
    struct Case {
        const char* name;
        std::function<void(ViewportRouting&)> input;
        std::string expected;
    };
    const Case cases[] = {
        {"left click", [](ViewportRouting& t) { t.click(Qt::LeftButton, t.empty()); }, "press release"},
        {"moves without buttons",
         [](ViewportRouting& t) {
             t.move(t.pointOnBox());
             t.move(t.empty());
         },
         "move move"},
        {"middle drag pans",
         [](ViewportRouting& t) {
             t.press(Qt::MiddleButton, t.empty());
             t.move(t.empty() + QPointF(30, 0), Qt::MiddleButton);
             t.release(Qt::MiddleButton, t.empty() + QPointF(30, 0));
         },
         ""},
        {"right drag orbits",
         [](ViewportRouting& t) {
             t.press(Qt::RightButton, t.empty());
             t.move(t.empty() + QPointF(30, 0), Qt::RightButton);
             t.release(Qt::RightButton, t.empty() + QPointF(30, 0));
         },
         ""},
        {"left press during an orbit",
         [](ViewportRouting& t) {
             t.press(Qt::RightButton, t.empty());
             t.press(Qt::LeftButton, t.empty(), Qt::RightButton);
             t.move(t.empty() + QPointF(10, 0), Qt::RightButton | Qt::LeftButton);
             t.release(Qt::LeftButton, t.empty(), Qt::RightButton);
             t.release(Qt::RightButton, t.empty());
         },
         ""},
        {"left click on the view cube", [](ViewportRouting& t) { t.click(Qt::LeftButton, t.cube()); }, ""},
        {"double click is a second press",
         [](ViewportRouting& t) { t.doubleClick(Qt::LeftButton, t.empty()); }, "press release press release"},
        {"key press", [](ViewportRouting& t) { t.key(Qt::Key_A); }, "key"},
        {"leaving the view",
         [](ViewportRouting& t) {
             QEvent leave(QEvent::Leave);
             QCoreApplication::sendEvent(&t.viewport(), &leave);
         },
         "leave"},
    };
    for (const Case& testCase : cases) {
        RecordingTool tool;
        viewport().setTool(&tool);
        testCase.input(*this);
        render();
        EXPECT_EQ(testCase.expected, tool.names()) << testCase.name;
        viewport().setTool(nullptr);
        finishAnimation();
    }
}

TEST_F(ViewportRouting, PressTakenByTheToolSelectsNothing)
{
    for (const bool taken : {true, false}) {
        viewport().clearSelection();
        RecordingTool tool;
        tool.pressAnswer = taken;
        viewport().setTool(&tool);
        QSignalSpy selection(&viewport(), &Viewport::selectionChanged);
        click(Qt::LeftButton, pointOnBox());
        render();
        EXPECT_EQ(0, selection.count()) << "the signal waits until after the paint";
        QCoreApplication::processEvents();
        EXPECT_EQ(taken ? 0 : 1, selection.count()) << (taken ? "taken" : "not taken");
        EXPECT_EQ(taken ? 0 : 1, viewport().context()->NbSelected()) << (taken ? "taken" : "not taken");
        viewport().setTool(nullptr);
    }
}

TEST_F(ViewportRouting, ClearSelectionSignalsAtOnce)
{
    click(Qt::LeftButton, pointOnBox());
    render();
    QCoreApplication::processEvents();
    ASSERT_EQ(1, viewport().context()->NbSelected());
    QSignalSpy selection(&viewport(), &Viewport::selectionChanged);
    viewport().clearSelection();
    EXPECT_EQ(1, selection.count());
    EXPECT_EQ(0, viewport().context()->NbSelected());
}

TEST_F(ViewportRouting, LeftClickOnTheCubeTurnsTheViewEvenWithATool)
{
    // The upper part of the cube is its top face in the axonometric home view.
    const QPointF topFace = cube() + QPointF(0.0, -0.45 * viewport().viewCubeSize());
    for (const bool withTool : {true, false}) {
        viewport().goHome(false);
        RecordingTool tool;
        viewport().setTool(withTool ? &tool : nullptr);
        click(Qt::LeftButton, topFace);
        render();
        finishAnimation();
        EXPECT_TRUE(viewport().view()->Camera()->Direction().IsEqual(gp_Dir(0, 0, -1), 1e-9))
            << (withTool ? "with a tool" : "without a tool");
        EXPECT_EQ("", tool.names());
        viewport().setTool(nullptr);
    }
}

TEST_F(ViewportRouting, RightClickOnTheCubeNeitherOrbitsNorSelects)
{
    QSignalSpy menu(&viewport(), &Viewport::viewCubeMenuRequested);
    QSignalSpy selection(&viewport(), &Viewport::selectionChanged);
    const CameraState before = stateOf(viewport().view()->Camera());
    press(Qt::RightButton, cube());
    EXPECT_NE(Qt::BlankCursor, viewport().cursor().shape());
    move(cube() + QPointF(-30, 30), Qt::RightButton);
    release(Qt::RightButton, cube() + QPointF(-30, 30));
    render();
    QCoreApplication::processEvents();
    EXPECT_EQ(1, menu.count());
    EXPECT_EQ(0, selection.count());
    EXPECT_TRUE(sameCamera(before, stateOf(viewport().view()->Camera())));
}

TEST_F(ViewportRouting, ButtonsHeldTurnOffMultisamplingAndHover)
{
    struct Case {
        const char* name;
        Qt::MouseButton button;
        bool withTool;
    };
    const Case cases[] = {
        {"middle", Qt::MiddleButton, false},
        {"right", Qt::RightButton, false},
        {"left", Qt::LeftButton, false},
        {"middle with a tool", Qt::MiddleButton, true},
    };
    for (const Case& testCase : cases) {
        RecordingTool tool;
        viewport().setTool(testCase.withTool ? &tool : nullptr);
        press(testCase.button, empty());
        EXPECT_EQ(0, viewport().view()->RenderingParams().NbMsaaSamples) << testCase.name;
        if (testCase.button != Qt::LeftButton) {
            EXPECT_FALSE(viewport().ToAllowHighlight()) << testCase.name;
        }
        move(empty() + QPointF(5, 5), testCase.button);
        render();
        release(testCase.button, empty() + QPointF(5, 5));
        EXPECT_EQ(4, viewport().view()->RenderingParams().NbMsaaSamples) << testCase.name;
        EXPECT_EQ(!testCase.withTool, viewport().ToAllowHighlight()) << testCase.name;
        viewport().setTool(nullptr);
    }
}

TEST_F(ViewportRouting, HoverHighlightsOnlyWithoutATool)
{
    move(pointOnBox());
    render();
    EXPECT_TRUE(viewport().context()->HasDetected());

    RecordingTool tool;
    viewport().setTool(&tool);
    EXPECT_FALSE(viewport().context()->HasDetected()) << "installing a tool clears the hover";
    move(pointOnBox() + QPointF(3, 0));
    render();
    EXPECT_FALSE(viewport().context()->HasDetected());
    viewport().setTool(nullptr);
}

TEST_F(ViewportRouting, ToolCursorBelongsToTheView)
{
    RecordingTool first;
    RecordingTool second;
    viewport().setTool(&first);
    EXPECT_EQ(Qt::CrossCursor, viewport().cursor().shape()) << "no tool ever chose one";
    viewport().setToolCursor(Qt::PointingHandCursor);
    EXPECT_EQ(Qt::PointingHandCursor, viewport().cursor().shape());
    viewport().setTool(nullptr);
    EXPECT_FALSE(viewport().testAttribute(Qt::WA_SetCursor));
    viewport().setTool(&second);
    EXPECT_EQ(Qt::PointingHandCursor, viewport().cursor().shape()) << "the previous tool's choice stays";

    // During an orbit the cursor stays hidden; the new shape shows when the orbit ends.
    press(Qt::RightButton, empty());
    viewport().setToolCursor(Qt::ArrowCursor);
    EXPECT_EQ(Qt::BlankCursor, viewport().cursor().shape());
    release(Qt::RightButton, empty());
    EXPECT_EQ(Qt::ArrowCursor, viewport().cursor().shape());
    viewport().setTool(nullptr);
}

TEST_F(ViewportRouting, KeysTheToolDoesNotHandleReachTheParent)
{
    for (const bool handled : {true, false}) {
        KeyWatcher watcher;
        host().installEventFilter(&watcher);
        RecordingTool tool;
        tool.keyAnswer = handled;
        viewport().setTool(&tool);
        key(Qt::Key_Escape);
        EXPECT_EQ("key", tool.names());
        EXPECT_EQ(handled ? 0 : 1, watcher.keys) << (handled ? "handled" : "not handled");
        viewport().setTool(nullptr);
        host().removeEventFilter(&watcher);
    }
}

}  // namespace
}  // namespace cad::rendering::test
