// Tests of the window's drag handle over the real 3D view (its place, its steps at a known zoom,
// fine steps with Shift, show and dismiss during a drag, its hover colour), and of the command
// palette running a tool that a client then reads over the window's MCP socket.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <future>
#include <string>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <Graphic3d_Camera.hxx>

#include "app/chrome/command_palette.h"
#include "app/chrome/drag_handle.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_strip.h"
#include "tests/rendering/support/pointer_move.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/shell/socket_line.h"
#include "tests/support/popup_menu.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

constexpr double kPixelsPerUnit = 20.0;

class MainWindowDragHandle : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        handle_ = window().dragHandle();
        ASSERT_NE(handle_, nullptr);
        // Looking down on XY, one model unit 20 px wide.
        view().setStandardView(V3d_Zpos);
        render();
        const Handle(Graphic3d_Camera)& camera = view().view()->Camera();
        for (int i = 0; i < 3; ++i) {
            const double measured = unitPixels();
            camera->SetScale(camera->Scale() * measured / kPixelsPerUnit);
            view().requestRedraw();
            render();
        }
        ASSERT_NEAR(unitPixels(), kPixelsPerUnit, 1e-6);
    }

    double unitPixels()
    {
        const QPointF a = at(gp_Pnt(0, 0, 0));
        const QPointF b = at(gp_Pnt(1, 0, 0));
        return std::hypot(b.x() - a.x(), b.y() - a.y());
    }

    /// A press on the handle's middle, then pointer moves by whole pixels along x (view pixels).
    void press()
    {
        pressAt_ = handle_->mapToParent(QPoint(26, 26));
        QTest::mousePress(handle_, Qt::LeftButton, Qt::NoModifier, QPoint(26, 26));
    }
    void moveBy(int dx, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF target = QPointF(pressAt_) + QPointF(dx, 0);
        const QPointF local = target - QPointF(handle_->pos());
        QMouseEvent move(QEvent::MouseMove, local, handle_->mapToGlobal(local), Qt::NoButton, Qt::LeftButton,
                         modifiers);
        QApplication::sendEvent(handle_, &move);
    }
    void release()
    {
        QTest::mouseRelease(handle_, Qt::LeftButton, Qt::NoModifier,
                            (QPointF(pressAt_) - QPointF(handle_->pos())).toPoint());
    }

    DragHandle* handle_ = nullptr;
    QPoint pressAt_;
};

TEST_F(MainWindowDragHandle, SitsAheadOfItsPointAndIsHiddenUntilShown)
{
    EXPECT_EQ(handle_->objectName(), "dragHandle");
    EXPECT_EQ(handle_->parentWidget(), &view());
    EXPECT_FALSE(handle_->isVisible());
    EXPECT_EQ(handle_->size(), QSize(52, 52));
    EXPECT_EQ(handle_->toolTip(), "Drag to change");
    EXPECT_EQ(handle_->cursor().shape(), Qt::SizeAllCursor);

    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), 1.0, 1.0);
    ASSERT_TRUE(handle_->isVisible());
    const QPointF point = at(gp_Pnt(1, 0, 0));
    EXPECT_EQ(handle_->pos(), QPoint(int(point.x() + 18 - 26), int(point.y() - 26)));
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), -1.0, 0.0);
    const QPointF behind = at(gp_Pnt(-1, 0, 0));
    EXPECT_EQ(handle_->pos(), QPoint(int(behind.x() - 18 - 26), int(behind.y() - 26)))
        << "scale 0 counts as 1; a negative value turns the arrow";
    // Along the line of sight the arrow stands upright.
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(0, 0, 1), 0.0, 1.0);
    const QPointF origin = at(gp_Pnt(0, 0, 0));
    EXPECT_EQ(std::abs(handle_->pos().x() - int(origin.x() - 26)), 0);
    EXPECT_EQ(std::abs(handle_->pos().y() - int(origin.y() - 26)), 18);

    handle_->dismiss();
    EXPECT_FALSE(handle_->isVisible());
    EXPECT_EQ(handle_->mode(), DragHandle::Mode::None);
}

TEST_F(MainWindowDragHandle, ADragStepsByTwoTenthsAtTwentyPixelsAUnitAndShiftByAFiftieth)
{
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), 1.0, 1.0);
    render();
    QSignalSpy dragged(handle_, &DragHandle::valueDragged);
    QSignalSpy finished(handle_, &DragHandle::dragFinished);
    press();
    ASSERT_TRUE(handle_->isDragging());
    for (int dx = 1; dx <= 40; ++dx) {
        moveBy(dx);
    }
    std::vector<double> values;
    for (const QList<QVariant>& signal : dragged) {
        values.push_back(signal[0].toDouble());
    }
    ASSERT_EQ(values.size(), 10u) << "40 px are 2 units, ten steps of 0.2";
    for (std::size_t i = 0; i < values.size(); ++i) {
        EXPECT_NEAR(values[i], 1.0 + 0.2 * double(i + 1), 1e-9);
    }
    release();
    ASSERT_EQ(finished.count(), 1);
    EXPECT_NEAR(finished[0][0].toDouble(), 3.0, 1e-9);
    screenshot("drag_handle");

    dragged.clear();
    press();
    for (int dx = -1; dx >= -20; --dx) {
        moveBy(dx, Qt::ShiftModifier);
    }
    release();
    ASSERT_GE(dragged.count(), 15) << "a fine step for nearly every pixel";
    bool offTheCoarseSteps = false;
    for (const QList<QVariant>& signal : dragged) {
        const double steps = (3.0 - signal[0].toDouble()) / 0.02;
        EXPECT_NEAR(steps, std::round(steps), 1e-6) << signal[0].toDouble();
        const double coarse = (3.0 - signal[0].toDouble()) / 0.2;
        offTheCoarseSteps = offTheCoarseSteps || std::abs(coarse - std::round(coarse)) > 1e-6;
    }
    EXPECT_TRUE(offTheCoarseSteps);
    EXPECT_NEAR(handle_->value(), 2.0, 1e-9);
    EXPECT_NEAR(finished.last()[0].toDouble(), 2.0, 1e-9);
}

TEST_F(MainWindowDragHandle, ShowingDuringADragChangesNothingAndDismissEndsItSilently)
{
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), 1.0, 1.0);
    QSignalSpy finished(handle_, &DragHandle::dragFinished);
    press();
    moveBy(8);
    EXPECT_NEAR(handle_->value(), 1.4, 1e-9);
    const QPoint placed = handle_->pos();
    handle_->showLinear(gp_Pnt(5, 5, 0), gp_Vec(0, 1, 0), 7.0, 3.0);
    handle_->showAngular(gp_Ax1(), gp_Pnt(1, 0, 0), 30.0);
    EXPECT_NEAR(handle_->value(), 1.4, 1e-9);
    EXPECT_EQ(handle_->pos(), placed);
    EXPECT_EQ(handle_->mode(), DragHandle::Mode::Linear);
    moveBy(12);
    EXPECT_NEAR(handle_->value(), 1.6, 1e-9) << "the drag goes on from where it was";

    handle_->dismiss();
    EXPECT_FALSE(handle_->isVisible());
    release();
    EXPECT_EQ(finished.count(), 0);

    // Releasing without any change still reports the value.
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), 2.0, 1.0);
    QSignalSpy dragged(handle_, &DragHandle::valueDragged);
    press();
    moveBy(1);
    release();
    EXPECT_EQ(dragged.count(), 0);
    ASSERT_EQ(finished.count(), 1);
    EXPECT_DOUBLE_EQ(finished[0][0].toDouble(), 2.0);
}

TEST_F(MainWindowDragHandle, AnAngularDragTurnsByWholeDegrees)
{
    handle_->showAngular(gp_Ax1(gp_Pnt(0, 0, 0), gp_Dir(0, 0, 1)), gp_Pnt(5, 0, 0), 0.0);
    QSignalSpy dragged(handle_, &DragHandle::valueDragged);
    press();
    // The press is at the handle's middle, 18 px ahead of (5, 0, 0) along the turn's tangent (+Y,
    // up on screen); 20 px to the left turns about the axis by the angle between the two pointer
    // positions seen from it, in whole degrees.
    moveBy(-20);
    release();
    ASSERT_FALSE(dragged.isEmpty());
    const double value = handle_->value();
    EXPECT_NEAR(value, std::round(value), 1e-9) << "whole degrees";
    const QPointF centre = at(gp_Pnt(0, 0, 0));
    const QPointF start = QPointF(pressAt_);
    const QPointF end = start + QPointF(-20, 0);
    const double expected = (std::atan2(-(end.y() - centre.y()), end.x() - centre.x()) -
                             std::atan2(-(start.y() - centre.y()), start.x() - centre.x())) *
                            180.0 / M_PI;
    EXPECT_NEAR(value, std::round(expected), 1e-9);
    EXPECT_GT(value, 0.0) << "counter-clockwise seen from above";
}

TEST_F(MainWindowDragHandle, HoveringTurnsTheHandleGreen)
{
    handle_->showLinear(gp_Pnt(0, 0, 0), gp_Vec(1, 0, 0), 2.0, 1.0);
    QApplication::processEvents();
    // The shaft between the dot and the head, at the handle's middle less 8 px along the arrow.
    const auto shaftColour = [this] {
        const QImage picture = handle_->grab().toImage();
        const double ratio = picture.devicePixelRatio();
        return QColor(picture.pixel(int(18 * ratio), int(26 * ratio))).rgb();
    };
    EXPECT_EQ(shaftColour(), QColor(0xEC, 0xF1, 0xF6).rgb());
    ASSERT_TRUE(movePointer(handle_, QPoint(26, 26)));
    EXPECT_EQ(shaftColour(), QColor(0x6F, 0xDC, 0x8C).rgb());
    screenshot("drag_handle_hover");
    ASSERT_TRUE(movePointer(&view(), QPoint(5, 5)));
    EXPECT_EQ(shaftColour(), QColor(0xEC, 0xF1, 0xF6).rgb());
}

TEST(MainWindowPaletteTool, AGroupsMenuLeavesNoPinSwitchInThePaletteAndReturnRunsTheTool)
{
    QSettings().remove(QStringLiteral("toolbar"));
    QTemporaryDir folder;
    qunsetenv("KESTRAVACAD_MCP");
    qputenv("KESTRAVACAD_MCP_PIPE", folder.filePath("s").toUtf8());
    MainWindow window;
    ASSERT_NE(window.mcpBridge(), nullptr);
    window.resize(1000, 700);
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window, cad::test::kStateWaitMs));

    // Open CREATE's label menu (it fills itself with the pin switches), then close it.
    auto* model = window.topBar()->findChild<ToolStrip*>(QStringLiteral("modelingTools"));
    ASSERT_NE(model, nullptr);
    ToolGroup* create = qobject_cast<ToolGroup*>(model->items().front());
    ASSERT_NE(create, nullptr);
    const QStringList entries =
        cad::test::chooseInMenu([&] { QTest::mouseClick(create->labelButton(), Qt::LeftButton); }, QString());
    EXPECT_FALSE(entries.isEmpty()) << "the label opened no menu";

    QTest::keyClick(&window, Qt::Key_K, Qt::ControlModifier);
    CommandPalette* palette = window.commandPalette();
    ASSERT_TRUE(palette->isVisible());
    QTest::keyClicks(palette->searchField(), QStringLiteral("box"));
    ASSERT_EQ(palette->list()->count(), 1) << "the Box tool, not its pin switch too";
    EXPECT_EQ(palette->list()->item(0)->text(), "Box");
    QTest::keyClick(palette->searchField(), Qt::Key_Return);
    EXPECT_FALSE(palette->isVisible());
    ASSERT_EQ(window.commandStack().undoSteps().size(), 1u) << "one tool, one undo step";
    EXPECT_EQ(window.commandStack().lastUndo()->name, "create_box");

    std::future<std::string> answer =
        cad::test::sendLine(folder.filePath("s").toStdString(),
                            R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"get_body",)"
                            R"("arguments":{"body":"Box1"}}})"
                            "\n");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return answer.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
                        cad::test::kStateWaitMs));
    const std::string reply = answer.get();
    EXPECT_NE(reply.find("Box1"), std::string::npos) << reply;
    EXPECT_EQ(reply.find("\"isError\":true"), std::string::npos) << reply;
    qputenv("KESTRAVACAD_MCP", "0");
}

}  // namespace
}  // namespace cad::ui::test
