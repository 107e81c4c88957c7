// Tests of the overlays over the main window's 3D view on a real display: what the window makes,
// where the layout puts it for several view sizes (run by the view's resize), the cards made on
// first use taking the places of cards made with the window, and the toast's 5-second life.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMetaObject>
#include <QTimer>

#include "app/chrome/overlay_panel.h"
#include "tests/shell/main_window_fixture.h"

namespace cad::ui::test {
namespace {

using MainWindowOverlays = MainWindowTest;
using MainWindowToasts = MainWindowTest;

TEST_F(MainWindowOverlays, WindowMakesTheLabelsInStackingOrder)
{
    QLabel* hud = label("hud");
    QLabel* hint = label("hint");
    QLabel* banner = label("modeBanner");
    QLabel* toast = label("toast");
    ASSERT_TRUE(hud && hint && banner && toast);
    EXPECT_TRUE(hud->text().isEmpty());
    EXPECT_FALSE(hud->isVisible());
    EXPECT_EQ(hint->text(), "Middle-drag pan  \u00b7  Right-drag orbit  \u00b7  Wheel zoom  \u00b7  F fit");
    EXPECT_TRUE(hint->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_EQ(banner->textFormat(), Qt::RichText);
    EXPECT_TRUE(banner->testAttribute(Qt::WA_TransparentForMouseEvents));
    EXPECT_FALSE(banner->isVisible());
    EXPECT_TRUE(toast->wordWrap());
    EXPECT_FALSE(toast->isVisible());
    const QObjectList& children = view().children();
    EXPECT_LT(children.indexOf(hud), children.indexOf(hint));
    EXPECT_LT(children.indexOf(hint), children.indexOf(banner));
    EXPECT_LT(children.indexOf(banner), children.indexOf(toast));
    EXPECT_TRUE(view().acceptDrops());
}

TEST_F(MainWindowOverlays, CardsMadeOnFirstUseTakeTheirPlacesInStackingAndTabOrder)
{
    // Made out of the order the window would make them in: looks before measure, hole last.
    QWidget* const looks = window().looksCard();
    QWidget* const measure = window().measureCard();
    QWidget* const extrude = window().extrudeCard();
    QWidget* const hole = window().holeCard();
    EXPECT_EQ(window().measureCard(), measure);
    const std::vector<QWidget*> cards{extrude, hole,  window().filletCard(),
                                      measure, looks, window().canvasCard()};
    for (QWidget* card : cards) {
        ASSERT_NE(card, nullptr);
        EXPECT_FALSE(card->isVisible());
    }

    // Stacking: siblings later in the view's list are drawn above; the mode banner stays above all.
    const QObjectList& children = view().children();
    for (std::size_t i = 1; i < cards.size(); ++i) {
        EXPECT_LT(children.indexOf(cards[i - 1]), children.indexOf(cards[i])) << i;
    }
    EXPECT_LT(children.indexOf(cards.back()), children.indexOf(label("modeBanner")));

    // Tab order: walking the window's focus chain meets every widget of one card before any of the
    // next one's, and the design tools made with the top bar before them all.
    std::vector<int> met;
    int designTools = 0;
    QWidget* const modeling = window().topBar()->findChild<QWidget*>("modelingTools");
    ASSERT_NE(modeling, nullptr);
    for (QWidget* w = window().nextInFocusChain(); w != &window(); w = w->nextInFocusChain()) {
        if (w->focusPolicy() == Qt::NoFocus) {
            continue;
        }
        if (modeling->isAncestorOf(w)) {
            EXPECT_TRUE(met.empty()) << "a card's widget before the design tools'";
            ++designTools;
        }
        for (std::size_t i = 0; i < cards.size(); ++i) {
            if (cards[i] == w || cards[i]->isAncestorOf(w)) {
                met.push_back(static_cast<int>(i));
            }
        }
    }
    EXPECT_GT(designTools, 0);
    std::string runs;
    for (std::size_t i = 0; i < met.size(); ++i) {
        if (i == 0 || met[i] != met[i - 1]) runs += std::to_string(met[i]) + " ";
    }
    EXPECT_TRUE(std::is_sorted(met.begin(), met.end())) << runs;
    for (std::size_t i = 0; i < cards.size(); ++i) {
        EXPECT_NE(std::find(met.begin(), met.end(), static_cast<int>(i)), met.end()) << "card " << i;
    }
}

TEST_F(MainWindowOverlays, ResizingTheViewLaysTheOverlaysOut)
{
    window().setHudText("Box1");
    const std::vector<QSize> sizes{{901, 600}, {900, 600}, {1280, 900}, {640, 480}, {1600, 1000}};
    for (const QSize& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        resizeView(size);
        const int w = size.width();
        const int h = size.height();
        QLabel* hud = label("hud");
        QLabel* hint = label("hint");
        EXPECT_TRUE(hud->isVisible());
        EXPECT_EQ(hud->pos(), QPoint((w - hud->width()) / 2, h - hud->height() - 12));
        EXPECT_EQ(hint->pos(), QPoint(w - hint->width() - 12, h - hint->height() - 12));
        EXPECT_EQ(hint->isVisible(), w > 900);
        EXPECT_EQ(hint->size(), hint->sizeHint()) << "sized to its text";
    }
    window().setHudText("");
    EXPECT_FALSE(label("hud")->isVisible()) << "an empty status line hides";
}

TEST_F(MainWindowOverlays, ToastSitsBelowTheModeBannerAtMost520Wide)
{
    const QString longText =
        "The extrusion could not be made because the profile crosses itself at two places; pick a "
        "closed profile that does not cross itself and try again, or edit the sketch first.";
    for (const QSize& size : std::vector<QSize>{{1400, 800}, {400, 600}}) {
        SCOPED_TRACE(testing::Message() << size.width() << " x " << size.height());
        resizeView(size);
        QLabel* banner = label("modeBanner");
        banner->setText("<b>SKETCH</b> \u00b7 Sketch1");
        banner->show();
        window().showToast(longText);
        QLabel* toast = label("toast");
        ASSERT_TRUE(toast->isVisible());
        EXPECT_EQ(banner->pos(), QPoint((size.width() - banner->width()) / 2, 12));
        EXPECT_EQ(toast->y(), banner->height() + 20);
        EXPECT_EQ(toast->x(), (size.width() - toast->width()) / 2);
        EXPECT_LE(toast->width(), std::min(size.width() - 24, 520));
        EXPECT_GT(toast->height(), banner->height()) << "the long text wraps";
        screenshot(size.width() > 900 ? "toast_wide" : "toast_narrow");

        banner->hide();
        window().layoutOverlays();
        EXPECT_EQ(toast->y(), 12) << "without the banner the toast moves up";
    }
}

TEST_F(MainWindowOverlays, EmptyViewMovesNothing)
{
    window().setHudText("3 items selected");
    window().showToast("Saved.");
    std::vector<QLabel*> labels{label("hud"), label("hint"), label("toast")};
    std::vector<QRect> before;
    for (QLabel* each : labels) {
        before.push_back(each->geometry());
    }
    // The view keeps a minimum size of its own; without it, it can shrink to nothing.
    view().setMinimumSize(0, 0);
    view().resize(0, 0);  // the view's resize runs the layout
    ASSERT_TRUE(view().rect().isEmpty());
    window().layoutOverlays();
    for (std::size_t i = 0; i < labels.size(); ++i) {
        EXPECT_EQ(labels[i]->geometry(), before[i]) << labels[i]->objectName().toStdString();
    }
    EXPECT_TRUE(label("hint")->isVisible());
}

/// The toast's running timers, oldest first.
std::vector<QTimer*> toastTimers(QLabel* toast)
{
    std::vector<QTimer*> timers;
    for (QTimer* timer : toast->findChildren<QTimer*>("toastTimer", Qt::FindDirectChildrenOnly)) {
        if (timer->isActive()) {
            timers.push_back(timer);
        }
    }
    return timers;
}

/// Runs out `timer` now, as if its time had passed.
void runOut(QTimer* timer)
{
    timer->stop();
    ASSERT_TRUE(QMetaObject::invokeMethod(timer, "timeout"));
}

TEST_F(MainWindowToasts, ANewerToastReplacesTheOlderAndStaysItsOwnFiveSeconds)
{
    QLabel* toast = label("toast");
    window().showToast("A");
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), "A");
    const std::vector<QTimer*> first = toastTimers(toast);
    ASSERT_EQ(first.size(), 1U);
    EXPECT_EQ(first[0]->interval(), 5000);
    EXPECT_TRUE(first[0]->isSingleShot());

    window().showToast("B");
    EXPECT_EQ(toast->text(), "B") << "at once";
    EXPECT_TRUE(toast->isVisible());
    const std::vector<QTimer*> both = toastTimers(toast);
    ASSERT_EQ(both.size(), 2U) << "the second toast gets five seconds of its own";
    EXPECT_EQ(both[0], first[0]);
    EXPECT_EQ(both[1]->interval(), 5000);

    runOut(both[0]);
    EXPECT_TRUE(toast->isVisible()) << "the first toast's timer leaves the second text";
    EXPECT_EQ(toast->text(), "B");
    runOut(both[1]);
    EXPECT_FALSE(toast->isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(toast->findChildren<QTimer*>("toastTimer").isEmpty()) << "spent timers are deleted";
}

TEST_F(MainWindowToasts, TheSameTextAgainHidesWithTheFirstTimer)
{
    QLabel* toast = label("toast");
    window().showToast("Nothing to undo.");
    window().showToast("Nothing to undo.");
    const std::vector<QTimer*> timers = toastTimers(toast);
    ASSERT_EQ(timers.size(), 2U);
    runOut(timers[0]);
    EXPECT_FALSE(toast->isVisible());
}

}  // namespace
}  // namespace cad::ui::test
