// Tests of the buttons around the view cube and the cube's menu on a real display: where the
// buttons sit, a turn by one of them, the menu opened by a real right click (xdotool), the
// projection kept across a restart, and the toasts of the stored home and front.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QProcess>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include <Graphic3d_Camera.hxx>

#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

struct ExpectedButton {
    const char* name;
    const char* title;
    double dx;
    double dy;
};

const std::vector<ExpectedButton> kButtons{
    {"cubeHome", "Home View", -1.25, -1.25},      {"cubeRollLeft", "Roll Left", 0.85, -1.35},
    {"cubeRollRight", "Roll Right", 1.35, -0.85}, {"cubeUp", "Turn Up", 0.0, -1.4},
    {"cubeDown", "Turn Down", 0.0, 1.4},          {"cubeLeft", "Turn Left", -1.4, 0.0},
    {"cubeRight", "Turn Right", 1.4, 0.0},
};

class MainWindowViewCube : public MainWindowTest {
protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        run(CommandRecord("create_box").set("width", 40.0).set("depth", 30.0).set("height", 20.0));
        fit();
    }
    void TearDown() override
    {
        for (QMenu* menu : window().findChildren<QMenu*>("viewCubeMenu")) {
            menu->close();
        }
        QSettings().remove("view");
        MainWindowTest::TearDown();
    }
    QToolButton* button(const char* name) { return view().findChild<QToolButton*>(name); }
    /// The cube menu that is open; null when none is.
    QMenu* openMenu()
    {
        for (QMenu* menu : window().findChildren<QMenu*>("viewCubeMenu")) {
            if (menu->isVisible()) {
                return menu;
            }
        }
        return nullptr;
    }
    QAction* menuEntry(QMenu* menu, const char* objectName)
    {
        for (QAction* entry : menu->actions()) {
            if (entry->objectName() == objectName) {
                return entry;
            }
        }
        ADD_FAILURE() << "no entry " << objectName;
        return nullptr;
    }
};

TEST_F(MainWindowViewCube, SevenButtonsSitAroundTheCube)
{
    for (const QSize& size : {QSize(1000, 628), QSize(1400, 800)}) {
        SCOPED_TRACE(testing::Message() << size.width());
        resizeView(size);
        const QPointF centre = view().viewCubeCenter();
        const double cube = view().viewCubeSize();
        EXPECT_NEAR(centre.x(), size.width() - 80.0, 1e-9);
        for (const ExpectedButton& expected : kButtons) {
            SCOPED_TRACE(expected.name);
            QToolButton* control = button(expected.name);
            ASSERT_NE(control, nullptr);
            EXPECT_TRUE(control->property("cubeControl").toBool());
            EXPECT_EQ(control->size(), QSize(22, 22));
            EXPECT_EQ(control->iconSize(), QSize(16, 16));
            EXPECT_EQ(control->focusPolicy(), Qt::NoFocus);
            EXPECT_TRUE(control->autoRaise());
            EXPECT_EQ(control->toolTip(), QString("<b>%1</b>").arg(expected.title));
            EXPECT_TRUE(control->isVisible());
            const QPointF at = QRectF(control->geometry()).center();
            EXPECT_NEAR(at.x(), centre.x() + cube * expected.dx, 1.0);
            EXPECT_NEAR(at.y(), centre.y() + cube * expected.dy, 1.0);
        }
    }
    render();
    screenshot("view_cube_buttons");
}

TEST_F(MainWindowViewCube, TurnUpLooksAlongTheOldDownDirection)
{
    const gp_Dir up = view().view()->Camera()->Up();
    QTest::mouseClick(button("cubeUp"), Qt::LeftButton);
    const gp_Dir wanted = up.Reversed();
    // The turn is animated: frames move it on until the camera arrives.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            render();
            return view().view()->Camera()->Direction().IsEqual(wanted, 1e-6);
        },
        cad::test::kStateWaitMs));
}

TEST_F(MainWindowViewCube, RightClickOnTheCubeOpensItsMenu)
{
    const QPoint at = view().mapToGlobal(view().viewCubeCenter().toPoint());
    render();
    QProcess xdotool;
    xdotool.start("xdotool", {"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "3"});
    ASSERT_TRUE(xdotool.waitForFinished(cad::test::kStateWaitMs));
    ASSERT_EQ(xdotool.exitCode(), 0) << xdotool.readAllStandardError().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return openMenu() != nullptr; }, cad::test::kStateWaitMs))
        << "no menu opened";
    QMenu* menu = openMenu();
    QStringList texts;
    for (const QAction* entry : menu->actions()) {
        texts << (entry->isSeparator() ? QStringLiteral("-") : entry->text());
    }
    EXPECT_EQ(texts, (QStringList{"Home View", "Fit", "-", "Orthographic", "Perspective", "-",
                                  "Set Current View as Home", "Reset Home", "Set Current View as Front",
                                  "Reset Front"}));
    EXPECT_EQ(menu->actions()[0], window().windowActions().homeView);
    EXPECT_EQ(menu->actions()[1], window().windowActions().fit);
    EXPECT_TRUE(menuEntry(menu, "orthographic")->isChecked());
    EXPECT_FALSE(menuEntry(menu, "perspective")->isChecked());
    EXPECT_TRUE(menu->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_LE((menu->pos() - at).manhattanLength(), 2) << "opens where the click was";
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        menu->grab().save(folder + "/view_cube_menu.png");
    }
    menu->close();
}

TEST_F(MainWindowViewCube, PerspectiveStaysCheckedAfterARestart)
{
    window().showViewCubeMenu(view().mapToGlobal(QPoint(100, 100)));
    QMenu* menu = openMenu();
    ASSERT_NE(menu, nullptr);
    menuEntry(menu, "perspective")->trigger();
    EXPECT_TRUE(view().isPerspective());
    menu->close();

    MainWindow restarted;
    restarted.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&restarted, cad::test::kStateWaitMs));
    EXPECT_TRUE(restarted.viewport()->isPerspective());
    restarted.showViewCubeMenu(QPoint(200, 200));
    QMenu* again = nullptr;
    for (QMenu* candidate : restarted.findChildren<QMenu*>("viewCubeMenu")) {
        again = candidate;
    }
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(menuEntry(again, "perspective")->isChecked());
    EXPECT_FALSE(menuEntry(again, "orthographic")->isChecked());
    menuEntry(again, "orthographic")->trigger();
    EXPECT_FALSE(restarted.viewport()->isPerspective());
    again->close();
}

TEST_F(MainWindowViewCube, StoringHomeAndFrontToastsAndResettingForgets)
{
    const auto choose = [this](const char* objectName) {
        window().showViewCubeMenu(view().mapToGlobal(QPoint(100, 100)));
        QMenu* menu = openMenu();
        ASSERT_NE(menu, nullptr);
        menuEntry(menu, objectName)->trigger();
        menu->close();
    };
    choose("setHome");
    EXPECT_EQ(label("toast")->text(), "Home is this view");
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_EQ(QSettings().value("view/home").toList().size(), 6);
    choose("setFront");
    EXPECT_EQ(label("toast")->text(), "Front is this view");
    EXPECT_EQ(QSettings().value("view/front").toList().size(), 9);
    choose("resetHome");
    choose("resetFront");
    EXPECT_FALSE(QSettings().contains("view/home"));
    EXPECT_FALSE(QSettings().contains("view/front"));
}

}  // namespace
}  // namespace cad::ui::test
