// Tests of the floating card on a real display: its header, geometry with the shadow's margins,
// collapsing, header buttons, the coalesced resize signal, the wheel, and how it looks.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "app/chrome/overlay_panel.h"
#include "app/shell/theme.h"
#include "tests/support/state_wait.h"
#include "tests/support/wheel_counter.h"

namespace cad::ui {
namespace {

/// A dark window standing in for the 3D view.
using ViewStandIn = test::WheelCounter;

class OverlayPanelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { applyTheme(*qApp); }

    void SetUp() override
    {
        view_ = std::make_unique<ViewStandIn>();
        // The view's dark background, without a style sheet that its children would inherit.
        QPalette dark = view_->palette();
        dark.setColor(QPalette::Window, QColor(0x0d, 0x10, 0x14));
        view_->setPalette(dark);
        view_->setAutoFillBackground(true);
        view_->resize(420, 320);
        content_ = new QLabel(QStringLiteral("Rows of the browser"));
        card_ = new OverlayPanel(QStringLiteral("Browser"), QStringLiteral("layers"), content_, view_.get());
        card_->setCardGeometry(QRect(12, 12, 260, 200));
        view_->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view_.get(), cad::test::kStateWaitMs));
        QApplication::processEvents();
    }

    void requestLayout()
    {
        QEvent request(QEvent::LayoutRequest);
        QApplication::sendEvent(content_, &request);
    }

    void screenshot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            view_->grab().save(folder + "/" + name + ".png");
        }
    }

    std::unique_ptr<ViewStandIn> view_;
    QLabel* content_ = nullptr;
    OverlayPanel* card_ = nullptr;
};

TEST_F(OverlayPanelTest, HeaderShowsTheIconAndUpperCaseTitle)
{
    EXPECT_EQ(card_->objectName(), "overlayPanel");
    auto* title = card_->findChild<QLabel*>("panelTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "BROWSER");
    EXPECT_EQ(OverlayPanel::headerHeight(), 34);
    EXPECT_EQ(content_->parentWidget(), card_);
    EXPECT_EQ(content_->geometry().top(), 8 + 34) << "the content sits below the header";
    card_->setTitle(QStringLiteral("Command Log"), QStringLiteral("terminal"));
    EXPECT_EQ(title->text(), "COMMAND LOG");
    QApplication::processEvents();
    EXPECT_GE(title->width(), title->sizeHint().width()) << "the title is not cut off";
    screenshot("overlay_panel");
}

TEST_F(OverlayPanelTest, CardGeometryGrowsByTheShadowMargins)
{
    const std::pair<QRect, QRect> cases[] = {
        {QRect(12, 12, 260, 100), QRect(2, 4, 280, 120)},
        {QRect(0, 0, 300, 34), QRect(-10, -8, 320, 54)},
        {QRect(100, 50, 1, 1), QRect(90, 42, 21, 21)},
    };
    for (const auto& [card, widget] : cases) {
        card_->setCardGeometry(card);
        EXPECT_EQ(card_->geometry(), widget);
    }
}

TEST_F(OverlayPanelTest, CollapsingHidesTheContentAndSignalsOncePerChange)
{
    QSignalSpy changed(card_, &OverlayPanel::collapsedChanged);
    auto* chevron = card_->findChildren<QToolButton*>().last();
    EXPECT_EQ(chevron->toolTip(), "Collapse");
    card_->setCollapsed(true);
    card_->setCollapsed(true);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed[0][0].toBool());
    EXPECT_FALSE(content_->isVisible());
    EXPECT_EQ(chevron->toolTip(), "Expand");
    card_->setCardGeometry(QRect(12, 12, 260, OverlayPanel::headerHeight()));
    QApplication::processEvents();
    screenshot("overlay_panel_collapsed");

    QTest::mouseClick(chevron, Qt::LeftButton);
    ASSERT_EQ(changed.count(), 2);
    EXPECT_FALSE(changed[1][0].toBool());
    EXPECT_TRUE(content_->isVisible());
    EXPECT_EQ(chevron->toolTip(), "Collapse");
    EXPECT_FALSE(card_->isCollapsed());
}

TEST_F(OverlayPanelTest, HeaderButtonsGoLeftOfTheChevronInTheOrderAdded)
{
    QToolButton* first = card_->addHeaderButton(QStringLiteral("close"), QStringLiteral("Close (Esc)"));
    QToolButton* second = card_->addHeaderButton(QStringLiteral("search"), QStringLiteral("Search"));
    QApplication::processEvents();
    auto* chevron = card_->findChildren<QToolButton*>().at(0);
    for (QToolButton* button : card_->findChildren<QToolButton*>()) {
        if (button != first && button != second) {
            chevron = button;
        }
    }
    EXPECT_LT(first->x(), second->x());
    EXPECT_LT(second->x(), chevron->x());
    EXPECT_EQ(first->toolTip(), "Close (Esc)");
    EXPECT_TRUE(first->autoRaise());
    EXPECT_FALSE(first->icon().isNull());
}

TEST_F(OverlayPanelTest, ManyLayoutRequestsInOnePassGiveOneResizeSignal)
{
    QSignalSpy resized(card_, &OverlayPanel::contentResized);
    for (int i = 0; i < 50; ++i) {
        requestLayout();
    }
    EXPECT_EQ(resized.count(), 0) << "deferred to the next pass";
    QApplication::processEvents();
    EXPECT_EQ(resized.count(), 1);

    card_->hide();
    requestLayout();
    QApplication::processEvents();
    EXPECT_EQ(resized.count(), 1) << "none while hidden";

    card_->show();
    requestLayout();
    QApplication::processEvents();
    EXPECT_EQ(resized.count(), 2);

    OverlayPanel empty(QStringLiteral("Empty"), QStringLiteral("layers"), nullptr, view_.get());
    QSignalSpy emptyResized(&empty, &OverlayPanel::contentResized);
    empty.show();
    QApplication::processEvents();
    EXPECT_EQ(emptyResized.count(), 0);
}

TEST_F(OverlayPanelTest, TheWheelOverACardNeverReachesTheViewBelow)
{
    const QPoint overCard = card_->geometry().center();
    QWheelEvent wheel(QPointF(content_->mapFrom(view_.get(), overCard)),
                      QPointF(view_->mapToGlobal(overCard)), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(content_, &wheel);
    EXPECT_EQ(view_->wheels, 0);

    const QPoint outside(400, 300);
    QWheelEvent beside(QPointF(outside), QPointF(view_->mapToGlobal(outside)), QPoint(), QPoint(0, 120),
                       Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(view_.get(), &beside);
    EXPECT_EQ(view_->wheels, 1) << "the stand-in counts wheels";
}

}  // namespace
}  // namespace cad::ui
