// Tests of tool groups and tool menu buttons on a real display: pinned and recent tools, their
// settings, the label menu with its pin and mode switches, and sets of actions on one button.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "app/chrome/action_title.h"
#include "app/chrome/icon.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_menu_button.h"

namespace cad::ui {
namespace {

class ToolGroupTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().remove(QStringLiteral("toolbar"));
        owner_ = std::make_unique<QWidget>();
        for (const char* text :
             {"Sketch", "Extrude", "Revolve", "Sweep", "Loft", "&Hole", "Thread", "Box\u2026"}) {
            auto* action = new QAction(icon(QStringLiteral("box")), QString::fromUtf8(text), owner_.get());
            actions_.append(action);
        }
    }
    void TearDown() override { QSettings().remove(QStringLiteral("toolbar")); }

    QAction* at(int index) const { return actions_[index]; }
    /// The groups' shown actions, by their buttons' default actions.
    static QList<QAction*> shown(const ToolGroup& group)
    {
        QList<QAction*> actions;
        for (QToolButton* button : group.buttons()) {
            actions.append(button->defaultAction());
        }
        return actions;
    }
    std::unique_ptr<ToolGroup> makeGroup(const QList<QAction*>& pinned)
    {
        auto group = std::make_unique<ToolGroup>(QStringLiteral("CREATE"), QStringLiteral("test.create"),
                                                 actions_, pinned, owner_.get());
        group->show();
        return group;
    }
    static QStringList stored(const char* leaf)
    {
        return QSettings().value(QStringLiteral("toolbar/test.create/") + leaf).toStringList();
    }

    std::unique_ptr<QWidget> owner_;
    QList<QAction*> actions_;
};

TEST_F(ToolGroupTest, ANewGroupShowsItsDefaultPinsAfterItsLabel)
{
    auto group = makeGroup({at(0), at(1), at(2), at(5)});
    EXPECT_EQ(group->objectName(), "toolGroup");
    EXPECT_FALSE(group->recentMode());
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(0), at(1), at(2), at(5)}));
    QToolButton* label = group->labelButton();
    EXPECT_EQ(label->objectName(), "panelLabel");
    EXPECT_EQ(label->text(), QString::fromUtf8("CREATE \u25be"));
    EXPECT_EQ(label->toolTip(), "All create tools");
    QApplication::processEvents();
    EXPECT_LT(label->x(), group->buttons().front()->x());
    for (QToolButton* button : group->buttons()) {
        EXPECT_EQ(button->size(), QSize(32, 32));
        EXPECT_EQ(button->toolButtonStyle(), Qt::ToolButtonIconOnly);
    }
    EXPECT_EQ(actionTitle(at(5)), "Hole");
    EXPECT_EQ(actionTitle(at(7)), "Box");
}

TEST_F(ToolGroupTest, RecentModeShowsTheLastFourUsedNewestFirst)
{
    QSettings().setValue(QStringLiteral("toolbar/test.create/mode"), QStringLiteral("recent"));
    auto group = makeGroup({at(0), at(1), at(2), at(5)});
    ASSERT_TRUE(group->recentMode());
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(0), at(1), at(2), at(5)})) << "the pins fill in";

    at(3)->trigger();
    EXPECT_EQ(shown(*group).first(), at(0)) << "rebuilt on the next turn, not at once";
    QApplication::processEvents();
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(3), at(0), at(1), at(2)}));

    for (const int used : {4, 6, 7, 1, 4}) {
        at(used)->trigger();
    }
    QApplication::processEvents();
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(4), at(1), at(7), at(6)}));
    EXPECT_EQ(stored("used"), (QStringList{"Loft", "Extrude", "Box", "Thread"}));
    EXPECT_EQ(QSettings().value(QStringLiteral("toolbar/test.create/mode")).toString(), "recent");

    // A group made again reads its recent tools back, and drops titles it has no action for.
    QSettings().setValue(QStringLiteral("toolbar/test.create/used"), QStringList{"Gone", "Hole", "Sketch"});
    auto again = makeGroup({at(0)});
    EXPECT_EQ(again->used(), (QList<QAction*>{at(5), at(0)}));
}

TEST_F(ToolGroupTest, UnpinningTheOnlyPinLeavesTheLabelAndIsRemembered)
{
    auto group = makeGroup({at(2)});
    ASSERT_EQ(group->buttons().size(), 1u);
    group->setPinned(at(2), false);
    EXPECT_TRUE(group->buttons().empty());
    EXPECT_TRUE(QSettings().contains(QStringLiteral("toolbar/test.create/pinned")));
    EXPECT_TRUE(stored("pinned").isEmpty());

    auto again = makeGroup({at(0), at(1)});
    EXPECT_TRUE(again->pinned().isEmpty()) << "an empty stored list is no default";
    again->setPinned(at(6), true);
    again->setPinned(at(1), true);
    again->setPinned(at(1), true);
    EXPECT_EQ(again->pinned(), (QList<QAction*>{at(1), at(6)})) << "in the group's order";
    EXPECT_EQ(stored("pinned"), (QStringList{"Extrude", "Thread"}));
    QAction stranger(QStringLiteral("Stranger"));
    again->setPinned(&stranger, true);
    EXPECT_EQ(again->pinned().size(), 2);
}

TEST_F(ToolGroupTest, ASetOfActionsSharesOneMenuButtonThatFollowsTheLastUsed)
{
    auto group = makeGroup({at(0), at(1), at(2), at(3)});
    group->addTool({at(1), at(2)});
    ASSERT_EQ(group->buttons().size(), 3u);
    auto* shared = qobject_cast<ToolMenuButton*>(group->buttons()[1]);
    ASSERT_NE(shared, nullptr) << "where the first of the set would be";
    EXPECT_EQ(shared->objectName(), "toolMenuButton");
    EXPECT_EQ(shared->size(), QSize(40, 32));
    EXPECT_EQ(shared->popupMode(), QToolButton::MenuButtonPopup);
    EXPECT_EQ(shared->menu()->actions(), (QList<QAction*>{at(1), at(2)}));
    EXPECT_EQ(shared->defaultAction(), at(1));
    at(2)->trigger();
    EXPECT_EQ(shared->defaultAction(), at(2));
    EXPECT_EQ(group->buttons()[2]->defaultAction(), at(3));

    group->rebuildButtons();
    auto* rebuilt = qobject_cast<ToolMenuButton*>(group->buttons()[1]);
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_EQ(rebuilt->defaultAction(), at(2)) << "the set's most recent action";
}

TEST_F(ToolGroupTest, TheLabelMenuListsTheToolsAndSwitchesModeAndPins)
{
    auto group = makeGroup({at(0), at(1)});
    QMenu* menu = group->labelButton()->menu();
    ASSERT_NE(menu, nullptr);
    for (int opening = 0; opening < 3; ++opening) {
        emit menu->aboutToShow();
    }
    EXPECT_EQ(menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly).size(), 1)
        << "one Toolbar menu, not three";
    const QList<QAction*> entries = menu->actions();
    ASSERT_EQ(entries.size(), actions_.size() + 2);
    EXPECT_EQ(entries.mid(0, actions_.size()), actions_);
    EXPECT_TRUE(entries[actions_.size()]->isSeparator());
    QMenu* toolbar = entries.last()->menu();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(entries.last()->text(), "Toolbar");

    const QList<QAction*> switches = toolbar->actions();
    ASSERT_EQ(switches.size(), 3 + actions_.size());
    EXPECT_EQ(switches[0]->text(), "Show Pinned Tools");
    EXPECT_TRUE(switches[0]->isChecked());
    EXPECT_EQ(switches[1]->text(), "Show Last 4 Used");
    EXPECT_FALSE(switches[1]->isChecked());
    EXPECT_TRUE(switches[2]->isSeparator());
    EXPECT_EQ(switches[2]->text(), "Pinned");
    for (int i = 0; i < actions_.size(); ++i) {
        QAction* pin = switches[3 + i];
        EXPECT_EQ(pin->text(), actionTitle(at(i)));
        EXPECT_EQ(pin->isChecked(), i < 2) << i;
        EXPECT_TRUE(isToolMenuEntry(pin));
        EXPECT_FALSE(isToolMenuEntry(at(i)));
    }

    switches[3 + 4]->trigger();  // pins Loft
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(0), at(1), at(4)}));
    switches[3 + 0]->trigger();  // unpins Sketch
    EXPECT_EQ(shown(*group), (QList<QAction*>{at(1), at(4)}));
    switches[1]->trigger();
    EXPECT_TRUE(group->recentMode());
    EXPECT_EQ(QSettings().value(QStringLiteral("toolbar/test.create/mode")).toString(), "recent");
    emit menu->aboutToShow();
    QMenu* reopened = menu->actions().last()->menu();
    EXPECT_TRUE(reopened->actions()[1]->isChecked());
    reopened->actions()[0]->trigger();
    EXPECT_FALSE(group->recentMode());
    EXPECT_EQ(QSettings().value(QStringLiteral("toolbar/test.create/mode")).toString(), "pinned");
}

}  // namespace
}  // namespace cad::ui
