// The mouse orbit driven by real X input (xdotool): turn per pixel, upside-down cameras, dropped
// jumps, the cursor wrapped at the edges and put back where the orbit started.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <functional>
#include <vector>

#include <QCursor>
#include <QEvent>
#include <QMouseEvent>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTest>

#include <gp.hxx>
#include <gp_Ax1.hxx>

#include "tests/rendering/support/viewport_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::rendering::test {
namespace {

/// Records the mouse events a widget receives, so a test can wait for the one its X input caused.
class MouseEventLog : public QObject {
public:
    struct Event {
        QEvent::Type type;
        QPoint global;
    };
    std::vector<Event> events;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if (type == QEvent::MouseMove || type == QEvent::MouseButtonPress ||
            type == QEvent::MouseButtonRelease) {
            events.push_back({type, static_cast<QMouseEvent*>(event)->globalPosition().toPoint()});
        }
        return false;
    }
};

class ViewportXdotool : public ViewportTest {
    ProgramMultisampling multisampling_;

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
    /// until the view has received the mouse event
    /// of `type` that the input ends with (a move: to where the pointer now is). X delivers events
    /// in order, so the events of earlier input have been handled by then. When the view moves the
    /// pointer itself (wrapping it at the edges), the move that causes is waited for too, so that
    /// Qt does not merge it with the next input. A move with no button held reaches no widget (the
    /// view does not track the mouse) and needs no wait: the next press carries its own position.
    void xdotool(const QStringList& arguments, QEvent::Type type)
    {
        const std::size_t before = mouseEvents_.events.size();
        const QPoint from = QCursor::pos();
        QProcess process;
        process.start("xdotool", arguments);
        ASSERT_TRUE(process.waitForFinished(cad::test::kStateWaitMs)) << "xdotool did not finish";
        ASSERT_EQ(0, process.exitCode()) << process.readAllStandardError().toStdString();
        const QPoint to = QCursor::pos();  // a round trip to the X server: where the pointer is now
        if (type == QEvent::MouseButtonPress) buttonHeld_ = true;
        if (type == QEvent::MouseButtonRelease) buttonHeld_ = false;
        if (type == QEvent::MouseMove && (!buttonHeld_ || to == from)) {
            render();
            return;
        }
        std::size_t handled = waitForEvent(type, to, before);
        render();
        QPoint at = to;
        for (int warp = 0; warp < 3 && buttonHeld_ && QCursor::pos() != at; ++warp) {
            at = QCursor::pos();
            handled = waitForEvent(QEvent::MouseMove, at, handled + 1);
            render();
        }
    }
    /// Waits until the view has received an event of `type` (a move: to `global`) at or after
    /// index `first` of the log; returns its index (the log's size when none came).
    std::size_t waitForEvent(QEvent::Type type, const QPoint& global, std::size_t first)
    {
        std::size_t found = mouseEvents_.events.size();
        const auto arrived = [&] {
            for (std::size_t i = first; i < mouseEvents_.events.size(); ++i) {
                const MouseEventLog::Event& event = mouseEvents_.events[i];
                if (event.type == type && (type != QEvent::MouseMove || event.global == global)) {
                    found = i;
                    return true;
                }
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor(arrived, cad::test::kStateWaitMs))
            << "the view did not receive the X input";
        return found;
    }
    QPoint global(const QPointF& local) { return viewport().mapToGlobal(local).toPoint(); }
    void pointerTo(const QPoint& global)
    {
        xdotool({"mousemove", QString::number(global.x()), QString::number(global.y())}, QEvent::MouseMove);
    }
    void pointerBy(int dx, int dy)
    {
        xdotool({"mousemove_relative", "--", QString::number(dx), QString::number(dy)}, QEvent::MouseMove);
    }
    void rightDown() { xdotool({"mousedown", "3"}, QEvent::MouseButtonPress); }
    void rightUp() { xdotool({"mouseup", "3"}, QEvent::MouseButtonRelease); }

private:
    MouseEventLog mouseEvents_;
    bool buttonHeld_ = false;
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
