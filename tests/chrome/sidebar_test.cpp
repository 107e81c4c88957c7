// Tests of the sidebar on its own: its two widths and the labels that go with them, the stored
// state, the tooltips of buttons and toggle, and the one footer.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/chrome/sidebar.h"

namespace cad::ui {
namespace {

class SidebarTest : public ::testing::Test {
protected:
    void SetUp() override { QSettings().remove(QStringLiteral("ui")); }
    void TearDown() override { QSettings().remove(QStringLiteral("ui")); }
};

TEST_F(SidebarTest, StartsCollapsedWithoutSettingsAndTogglesTwiceBack)
{
    Sidebar bar;
    QPushButton* design = bar.addButton(QStringLiteral("designWorkspace"), QStringLiteral("Design"),
                                        QStringLiteral("box"), false, QStringLiteral("Ctrl+1"));
    bar.show();
    EXPECT_EQ(bar.objectName(), "sidebar");
    EXPECT_EQ(bar.width(), 48);
    EXPECT_TRUE(design->text().isEmpty());
    EXPECT_TRUE(design->property("sidebar").toBool());
    EXPECT_EQ(design->property("label").toString(), "Design");
    EXPECT_EQ(design->height(), 34);
    EXPECT_EQ(design->focusPolicy(), Qt::NoFocus);
    EXPECT_FALSE(design->icon().isNull());
    EXPECT_EQ(bar.toggle()->objectName(), "sidebarToggle");
    EXPECT_EQ(bar.toggle()->toolTip(), "<b>Expand Sidebar</b>");

    QSignalSpy expanded(&bar, &Sidebar::expandedChanged);
    QTest::mouseClick(bar.toggle(), Qt::LeftButton);
    EXPECT_EQ(bar.width(), 184);
    EXPECT_EQ(design->text(), "  Design");
    EXPECT_EQ(bar.toggle()->text(), "  Collapse");
    EXPECT_EQ(bar.toggle()->toolTip(), "<b>Collapse Sidebar</b>");
    EXPECT_TRUE(QSettings().value(QStringLiteral("ui/sidebarExpanded")).toBool());

    QTest::mouseClick(bar.toggle(), Qt::LeftButton);
    EXPECT_EQ(bar.width(), 48);
    EXPECT_TRUE(design->text().isEmpty());
    EXPECT_TRUE(bar.toggle()->text().isEmpty());
    EXPECT_FALSE(QSettings().value(QStringLiteral("ui/sidebarExpanded")).toBool());
    ASSERT_EQ(expanded.count(), 2);
    EXPECT_TRUE(expanded[0][0].toBool());
    EXPECT_FALSE(expanded[1][0].toBool());
}

TEST_F(SidebarTest, StartsInTheStoredStateAndLabelsButtonsAddedLater)
{
    QSettings().setValue(QStringLiteral("ui/sidebarExpanded"), true);
    Sidebar bar;
    EXPECT_TRUE(bar.isExpanded());
    EXPECT_EQ(bar.width(), 184);
    QPushButton* docs = bar.addButton(QStringLiteral("documentation"), QStringLiteral("Documentation"),
                                      QStringLiteral("book"), true, {});
    EXPECT_EQ(docs->text(), "  Documentation");
    EXPECT_EQ(docs->toolTip(), "<b>Documentation</b>") << "no hint, no grey part";
    QPushButton* design = bar.addButton(QStringLiteral("designWorkspace"), QStringLiteral("Design"),
                                        QStringLiteral("box"), false, QStringLiteral("Ctrl+1"));
    EXPECT_EQ(design->toolTip(), "<b>Design</b>&nbsp;&nbsp;<span style='color:#8b97a5'>Ctrl+1</span>");
    bar.show();
    QApplication::processEvents();
    EXPECT_LT(design->y(), docs->y()) << "the top group above the bottom one";

    QPushButton* unknown = bar.addButton(QStringLiteral("odd"), QStringLiteral("Odd"),
                                         QStringLiteral("no-such-icon"), false, {});
    EXPECT_TRUE(unknown->icon().isNull());
}

TEST_F(SidebarTest, TheFooterIsMadeOnceAndRenamedByLaterCalls)
{
    Sidebar bar;
    QPushButton* first = bar.setFooterButton(QStringLiteral("versionButton"), QStringLiteral("v0.9.4"),
                                             QStringLiteral("Check for Updates"));
    QPushButton* second =
        bar.setFooterButton(QStringLiteral("footer"), QStringLiteral("v1"), QStringLiteral("Tip"));
    EXPECT_EQ(first, second);
    EXPECT_EQ(bar.findChildren<QPushButton*>(QStringLiteral("versionButton")).size(), 0);
    EXPECT_EQ(second->objectName(), "footer");
    EXPECT_EQ(second->text(), "v1");
    EXPECT_EQ(second->toolTip(), "<b>Tip</b>");
    EXPECT_TRUE(second->isFlat());
    bar.show();
    QApplication::processEvents();
    EXPECT_GT(second->y(), bar.toggle()->y()) << "below the toggle";
}

}  // namespace
}  // namespace cad::ui
