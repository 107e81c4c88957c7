// Tests of the tool strip on a real display: its size, the overflow button after the last item
// that fits (in place of a trailing divider) with the strip then at rest, and the overflow menu's
// contents.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QMenu>
#include <QPalette>
#include <QSettings>
#include <QTest>
#include <QToolButton>

#include "app/chrome/icon.h"
#include "app/chrome/tool_group.h"
#include "app/chrome/tool_menu_button.h"
#include "app/chrome/tool_strip.h"
#include "app/shell/theme.h"
#include "tests/support/state_wait.h"

namespace cad::ui {
namespace {

QFrame* divider()
{
    auto* line = new QFrame();
    line->setObjectName(QStringLiteral("topBarDivider"));
    return line;
}

QToolButton* single(QAction* action)
{
    auto* button = new QToolButton();
    button->setDefaultAction(action);
    button->setFixedSize(32, 32);
    return button;
}

class ToolStripTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        QSettings().remove(QStringLiteral("toolbar"));
        window_ = std::make_unique<QWidget>();
        // The view's dark background, without a style sheet that its children would inherit.
        QPalette dark = window_->palette();
        dark.setColor(QPalette::Window, QColor(0x0d, 0x10, 0x14));
        window_->setPalette(dark);
        window_->setAutoFillBackground(true);
        for (const char* text :
             {"Line", "Rectangle", "Center Rectangle", "Circle", "Trim", "Offset", "Extrude"}) {
            actions_.append(
                new QAction(icon(QStringLiteral("line")), QString::fromLatin1(text), window_.get()));
        }
        strip_ = new ToolStrip(window_.get());
        // Items: the Line button (32), CREATE (label and 3 buttons: Rectangle's set, Circle),
        // a divider, MODIFY (label, Trim, Offset), a divider, the Extrude button.
        first_ = single(actions_[0]);
        strip_->addGroup(first_);
        create_ =
            new ToolGroup(QStringLiteral("CREATE"), QStringLiteral("strip.create"),
                          {actions_[1], actions_[2], actions_[3]}, {actions_[1], actions_[2], actions_[3]});
        create_->addTool({actions_[1], actions_[2]});
        strip_->addGroup(create_);
        divider1_ = divider();
        strip_->addGroup(divider1_);
        modify_ = new ToolGroup(QStringLiteral("MODIFY"), QStringLiteral("strip.modify"),
                                {actions_[4], actions_[5]}, {actions_[4], actions_[5]});
        strip_->addGroup(modify_);
        strip_->addGroup(divider());
        last_ = single(actions_[6]);
        strip_->addGroup(last_);
        window_->resize(900, 60);
        window_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.get(), cad::test::kStateWaitMs));
        setWidth(strip_->sizeHint().width());
    }
    void TearDown() override { QSettings().remove(QStringLiteral("toolbar")); }

    void setWidth(int width)
    {
        strip_->setGeometry(0, 10, width, strip_->sizeHint().height());
        QApplication::processEvents();
    }
    int rightOf(QWidget* item) const { return item->geometry().right() + 1; }

    std::unique_ptr<QWidget> window_;
    QList<QAction*> actions_;
    ToolStrip* strip_ = nullptr;
    QToolButton* first_ = nullptr;
    ToolGroup* create_ = nullptr;
    QFrame* divider1_ = nullptr;
    ToolGroup* modify_ = nullptr;
    QToolButton* last_ = nullptr;
};

TEST_F(ToolStripTest, SizeIsTheItemsWithTwoPixelGapsAndShrinksToTheOverflowButton)
{
    int width = 0;
    for (QWidget* item : strip_->items()) {
        // A fixed-size button counts at its fixed size, even where its hint is smaller.
        width += std::max({0, item->sizeHint().width(), item->minimumWidth()});
        EXPECT_GT(item->height(), 0) << "a divider takes the strip's height";
    }
    width += 2 * static_cast<int>(strip_->items().size() - 1);
    EXPECT_EQ(strip_->sizeHint().width(), width);
    EXPECT_EQ(strip_->minimumSizeHint().width(), 28);
    QToolButton* more = strip_->overflowButton();
    EXPECT_EQ(more->objectName(), "overflowButton");
    EXPECT_EQ(more->text(), QString::fromUtf8("\u00bb"));
    EXPECT_EQ(more->toolTip(), "More tools");

    setWidth(strip_->sizeHint().width());
    EXPECT_FALSE(more->isVisible());
    EXPECT_TRUE(strip_->overflowed().empty());
    EXPECT_EQ(create_->x(), rightOf(first_) + 2);
    EXPECT_EQ(rightOf(last_), strip_->width());
}

TEST_F(ToolStripTest, ANarrowStripShowsTheOverflowButtonAfterTheLastItemThatFits)
{
    // Room for the Line button and CREATE, not for the divider after them: the divider would be
    // the last item, so the button takes its place.
    const int fits = rightOf(create_) + 2 + divider1_->width();
    setWidth(fits + 2 + 28 + 4);
    QToolButton* more = strip_->overflowButton();
    ASSERT_TRUE(more->isVisible());
    EXPECT_FALSE(divider1_->isVisible()) << "no divider right before the button";
    EXPECT_EQ(more->x(), divider1_->x());
    EXPECT_FALSE(modify_->isVisible());
    EXPECT_FALSE(last_->isVisible());
    EXPECT_EQ(strip_->overflowed(), (std::vector<QWidget*>{modify_, strip_->items()[4], last_}));
    if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
        QDir().mkpath(folder);
        window_->grab().save(folder + "/tool_strip_overflow.png");
    }

    setWidth(rightOf(first_) + 2 + 28);
    EXPECT_TRUE(more->isVisible());
    EXPECT_EQ(more->x(), rightOf(first_) + 2);
    EXPECT_FALSE(create_->isVisible());

    setWidth(strip_->sizeHint().width());
    EXPECT_FALSE(more->isVisible());
    for (QWidget* item : strip_->items()) {
        EXPECT_TRUE(item->isVisible());
    }
}

TEST_F(ToolStripTest, AStripWhoseRowWouldEndAtADividerSettles)
{
    // The divider is placed and then given up for the button: the strip must not keep asking for
    // new layouts (each one repaints the window around it).
    struct LayoutRequests : QObject {
        int count = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            count += event->type() == QEvent::LayoutRequest ? 1 : 0;
            return false;
        }
    } requests;
    setWidth(rightOf(create_) + 2 + divider1_->width() + 2 + 28 + 4);
    ASSERT_TRUE(strip_->overflowButton()->isVisible());
    ASSERT_FALSE(divider1_->isVisible());
    // The layouts the new width asked for are done; then requests are counted for a while.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QApplication::processEvents();
    strip_->installEventFilter(&requests);
    QTest::qWait(200);
    strip_->removeEventFilter(&requests);
    // A strip that lays itself out again and again asks thousands of times in that while.
    EXPECT_LE(requests.count, 1);
    EXPECT_FALSE(divider1_->isVisible());
    EXPECT_EQ(strip_->overflowButton()->x(), divider1_->x());
}

TEST_F(ToolStripTest, TheOverflowMenuListsEachHiddenActionOnceWithoutALeadingSeparator)
{
    // The Extrude action is in the MODIFY group too: the menu lists it once.
    auto* again = new ToolGroup(QStringLiteral("MORE"), QStringLiteral("strip.more"),
                                {actions_[6], actions_[0]}, {actions_[6]});
    strip_->addGroup(again);
    setWidth(rightOf(first_) + 2 + 28);
    ASSERT_TRUE(strip_->overflowButton()->isVisible());
    QMenu* menu = strip_->overflowButton()->menu();
    emit menu->aboutToShow();
    const QList<QAction*> entries = menu->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_FALSE(entries.first()->isSeparator() && entries.first()->text().isEmpty());
    QList<QAction*> listed;
    QStringList sections;
    for (QAction* entry : entries) {
        if (entry->isSeparator()) {
            if (!entry->text().isEmpty()) {
                sections.append(entry->text());
            }
            continue;
        }
        EXPECT_FALSE(listed.contains(entry)) << entry->text().toStdString();
        listed.append(entry);
    }
    EXPECT_EQ(sections, (QStringList{"CREATE", "MODIFY", "MORE"}));
    EXPECT_EQ(listed, (QList<QAction*>{actions_[1], actions_[2], actions_[3], actions_[4], actions_[5],
                                       actions_[6], actions_[0]}));
    emit menu->aboutToShow();
    EXPECT_EQ(menu->actions().size(), entries.size()) << "refilled, not added to";
}

TEST_F(ToolStripTest, AGroupThatChangesItsButtonsLaysTheStripOutAgain)
{
    setWidth(strip_->sizeHint().width() + 100);
    const int before = divider1_->x();
    modify_->setPinned(actions_[4], false);
    create_->setPinned(actions_[3], false);
    QApplication::processEvents();
    EXPECT_LT(divider1_->x(), before) << "CREATE lost a button";
    EXPECT_EQ(divider1_->x(), rightOf(create_) + 2);
}

TEST(ToolMenuButton, DrawsItsMarkAndTakesTheActionChosenFromItsMenu)
{
    QWidget owner;
    QAction rectangle(icon(QStringLiteral("rectangle")), QStringLiteral("Rectangle"), &owner);
    QAction centre(icon(QStringLiteral("rectangle-center")), QStringLiteral("Center Rectangle"), &owner);
    ToolMenuButton button({&rectangle, &centre}, &owner);
    EXPECT_EQ(button.defaultAction(), &rectangle);
    EXPECT_EQ(button.iconSize(), QSize(18, 18));
    EXPECT_TRUE(button.autoRaise());
    emit button.menu()->triggered(&centre);
    EXPECT_EQ(button.defaultAction(), &centre);
    rectangle.trigger();
    EXPECT_EQ(button.defaultAction(), &rectangle);

    // The mark: a small grey triangle 6.5 px from the right edge.
    const QImage enabled = button.grab().toImage();
    const double scale = enabled.devicePixelRatio();
    const QColor mark = enabled.pixelColor(int((40 - 6.5) * scale), int(17 * scale));
    EXPECT_EQ(mark.rgb(), QColor(0x8b, 0x97, 0xa5).rgb());
    button.setEnabled(false);
    const QImage disabled = button.grab().toImage();
    EXPECT_EQ(disabled.pixelColor(int((40 - 6.5) * scale), int(17 * scale)).rgb(),
              QColor(0x4b, 0x55, 0x63).rgb());
}

}  // namespace
}  // namespace cad::ui
