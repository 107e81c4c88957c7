// Tests of the overlays over the main window's 3D view on a real display: what the window makes,
// where the layout puts it for several view sizes (run by the view's resize), and the toast's
// 5-second life.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>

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

/// How long after `start` the toast hid, in ms; -1 when it did not hide within `limitMs`.
qint64 hiddenAfter(QLabel* toast, const QElapsedTimer& start, int limitMs)
{
    if (!QTest::qWaitFor([toast] { return !toast->isVisible(); }, limitMs)) {
        return -1;
    }
    return start.elapsed();
}

TEST_F(MainWindowToasts, ANewerToastReplacesTheOlderAndStaysItsOwnFiveSeconds)
{
    QLabel* toast = label("toast");
    QElapsedTimer start;
    start.start();
    window().showToast("A");
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), "A");
    QTest::qWait(2000);
    window().showToast("B");
    EXPECT_EQ(toast->text(), "B") << "at once";
    EXPECT_TRUE(toast->isVisible());
    QTest::qWait(5800 - static_cast<int>(start.elapsed()));
    EXPECT_TRUE(toast->isVisible()) << "the first toast's timer leaves the second text";
    const qint64 hidden = hiddenAfter(toast, start, 4000);
    EXPECT_GE(hidden, 6600);
    EXPECT_LE(hidden, 7900);
}

TEST_F(MainWindowToasts, TheSameTextAgainHidesWithTheFirstTimer)
{
    QLabel* toast = label("toast");
    QElapsedTimer start;
    start.start();
    window().showToast("Nothing to undo.");
    QTest::qWait(2000);
    window().showToast("Nothing to undo.");
    const qint64 hidden = hiddenAfter(toast, start, 8000);
    EXPECT_GE(hidden, 4600);
    EXPECT_LE(hidden, 5900);
}

}  // namespace
}  // namespace cad::ui::test
