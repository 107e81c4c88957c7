// The mouse orbit driven by real X input (xdotool): turn per pixel, upside-down cameras, dropped
// jumps, the cursor wrapped at the edges and put back where the orbit started.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include <QCursor>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <gp.hxx>
#include <gp_Ax1.hxx>

#include "tests/rendering/support/viewport_fixture.h"

namespace cad::rendering::test {
namespace {

/// Counts the mouse events a widget receives, so a test can wait for the X input it caused.
class MouseEventCounter : public QObject {
public:
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
            type == QEvent::MouseButtonRelease) {
            ++count;
        }
        return false;
    }
};

class ViewportXdotool : public ViewportTest {
public:
    void SetUp() override
    {
        ViewportTest::SetUp();
        displayBox();
        showAndRender();
        viewport().installEventFilter(&mouseEvents_);
    }
    void TearDown() override
    {
        viewport().removeEventFilter(&mouseEvents_);
        ViewportTest::TearDown();
    }

    const Handle(Graphic3d_Camera) & camera() { return viewport().view()->Camera(); }

    /// Runs xdotool with `arguments`, then lets the program handle the X events it caused: waits
    /// (up to two seconds, on a loaded machine) for the first mouse event to reach the view, then
    /// a little longer for any that follow it (a cursor warp).
    void xdotool(const QStringList& arguments)
    {
        const int before = mouseEvents_.count;
        QProcess process;
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(5000)) << "xdotool did not finish";
        ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        QElapsedTimer waited;
        waited.start();
        while (mouseEvents_.count == before && waited.elapsed() < 2000) {
            QTest::qWait(5);
        }
        QTest::qWait(15);
        render();
    }
    QPoint global(const QPointF& local) { return viewport().mapToGlobal(local).toPoint(); }
    void pointerTo(const QPoint& global)
    {
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())});
    }
    void pointerBy(int dx, int dy)
    {
        xdotool({"mousemove_relative", "--", QString::number(dx), QString::number(dy)});
    }
    void rightDown() { xdotool({"mousedown", "3"}); }
    void rightUp() { xdotool({"mouseup", "3"}); }

private:
    MouseEventCounter mouseEvents_;
};

/// The camera turned by `angle` radians about world +Z through `pivot`.
CameraState turnedAboutZ(const CameraState& camera, const gp_Pnt& pivot, double angle)
{
    gp_Trsf turn;
    turn.SetRotation(gp_Ax1(pivot, gp::DZ()), angle);
    return {camera.eye.Transformed(turn), camera.center.Transformed(turn), camera.up.Transformed(turn),
            camera.scale};
}

TEST_F(ViewportXdotool, RightDragTurnsAboutZThroughTheSceneCentre)
{
    struct Case {
        const char* name;
        bool upsideDown;
        double expected;  // radians
    };
    const Case cases[] = {{"upright camera", false, -0.3}, {"upside-down camera", true, 0.3}};
    for (const Case& testCase : cases) {
        viewport().goHome(false);
        if (testCase.upsideDown) camera()->SetUp(camera()->Up().Reversed());
        render();
        const CameraState start = stateOf(camera());
        const QPoint pressPoint = global(QPointF(400, 300));
        pointerTo(pressPoint);
        rightDown();
        pointerBy(100, 0);
        rightUp();
        EXPECT_TRUE(sameCamera(turnedAboutZ(start, boxCentre(), testCase.expected), stateOf(camera()), 1e-6))
            << testCase.name;
        EXPECT_EQ(pressPoint, QCursor::pos()) << testCase.name;
    }
}

TEST_F(ViewportXdotool, AJumpOfMoreThan250PixelsTurnsNothing)
{
    const CameraState start = stateOf(camera());
    pointerTo(global(QPointF(150, 300)));
    rightDown();
    pointerBy(251, 0);
    EXPECT_TRUE(sameCamera(start, stateOf(camera()), 1e-12));
    pointerBy(10, 0);
    EXPECT_TRUE(sameCamera(turnedAboutZ(start, boxCentre(), -0.03), stateOf(camera()), 1e-6))
        << "the next move counts from where the jump ended";
    rightUp();
}

TEST_F(ViewportXdotool, LongDragWrapsTheCursorAndKeepsTurning)
{
    const QPoint pressPoint = global(QPointF(400, 300));
    pointerTo(pressPoint);
    rightDown();
    double turned = 0.0;
    gp_Dir previous = camera()->Direction();
    for (int i = 0; i < 60; ++i) {
        pointerBy(20, 0);
        turned += angleAboutZ(gp_Vec(previous), gp_Vec(camera()->Direction()));
        previous = camera()->Direction();
    }
    EXPECT_NEAR(-3.6, turned, 0.06 + 1e-9) << "60 moves of 20 px, one of them may fall to a warp";
    const QRect inside(global(QPointF(0, 0)), viewport().size());
    EXPECT_TRUE(inside.contains(QCursor::pos())) << "the cursor was wrapped back into the view";
    rightUp();
    EXPECT_EQ(pressPoint, QCursor::pos());
    EXPECT_NE(Qt::BlankCursor, viewport().cursor().shape());
}

}  // namespace
}  // namespace cad::rendering::test
