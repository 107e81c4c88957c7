// Tests of the overlay placement rules for given view sizes, without widgets: margins, the
// browser's share of the height beside the command log, the hint's threshold, the dimension bar
// beside the pointer, the history column and the top-right cards, the narrow window and the
// top-centre stack of banners and toast.
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "app/shell/overlay_layout.h"

namespace cad::ui::overlay {
namespace {

LayoutInput viewOf(int width, int height)
{
    LayoutInput input;
    input.view = QSize(width, height);
    input.windowWidth = width;
    input.hud = QSize(100, 30);
    input.hint = QSize(300, 16);
    return input;
}

TEST(OverlayLayout, StatusLineAndHintSitAtTheBottomAndTheHintShowsOnlyAbove900)
{
    struct Case {
        int width, height;
        QSize hud;
        QPoint hudAt;
        QPoint hintAt;
        bool hint;
    };
    const std::vector<Case> cases{
        {901, 600, {100, 30}, {400, 558}, {589, 572}, true},
        {900, 600, {100, 30}, {400, 558}, {588, 572}, false},
        {1600, 1000, {333, 31}, {633, 957}, {1288, 972}, true},
        // Wider than the view: centred to the left, the division truncating toward zero.
        {50, 80, {101, 30}, {-25, 38}, {-262, 52}, false},
    };
    for (const Case& c : cases) {
        LayoutInput input = viewOf(c.width, c.height);
        input.hud = c.hud;
        const LayoutResult placed = layOut(input);
        EXPECT_EQ(placed.hud, c.hudAt) << c.width << " x " << c.height;
        EXPECT_EQ(placed.hint, c.hintAt) << c.width << " x " << c.height;
        EXPECT_EQ(placed.hintVisible, c.hint) << c.width << " x " << c.height;
    }
}

TEST(OverlayLayout, BrowserTakesTheHeightTheCommandLogLeaves)
{
    struct Case {
        const char* what;
        CardInput log;
        int contentHeight;
        bool collapsed;
        int height;
    };
    const int h = 800;
    const std::vector<Case> cases{
        {"log hidden, rows need more", {false, false}, 5000, false, h - 24},
        {"log collapsed, rows need more", {true, true}, 5000, false, h - 68},
        {"log expanded, rows need more", {true, false}, 5000, false, h - 234},
        {"no rows", {false, false}, 0, false, 120},
        {"a few rows", {true, false}, 200, false, 234},
        {"collapsed browser", {true, false}, 5000, true, 34},
    };
    for (const Case& c : cases) {
        LayoutInput input = viewOf(1000, h);
        input.commandLog = c.log;
        input.browser.visible = true;
        input.browser.collapsed = c.collapsed;
        input.browser.contentHeight = c.contentHeight;
        const LayoutResult placed = layOut(input);
        EXPECT_EQ(placed.browser, QRect(12, 12, 260, c.height)) << c.what;
    }
    // Too little room for the log and the browser: the browser keeps 120.
    LayoutInput tight = viewOf(1000, 200);
    tight.commandLog = {true, false};
    tight.browser = {{true, false}, 5000};
    EXPECT_EQ(layOut(tight).browser.height(), 120);
    EXPECT_TRUE(layOut(viewOf(1000, h)).browser.isNull()) << "hidden browser";
}

TEST(OverlayLayout, CommandLogSitsBottomLeft)
{
    LayoutInput input = viewOf(1000, 700);
    input.commandLog = {true, true};
    EXPECT_EQ(layOut(input).commandLog, QRect(12, 654, 220, 34));
    input.commandLog.collapsed = false;
    EXPECT_EQ(layOut(input).commandLog, QRect(12, 488, 620, 200));
    input.view = QSize(500, 700);
    EXPECT_EQ(layOut(input).commandLog, QRect(12, 488, 476, 200));
}

TEST(OverlayLayout, DimensionBarFollowsThePointerAndStaysInsideTheMargin)
{
    struct Case {
        const char* what;
        QSize view;
        QPointF pointer;
        QPoint at;
    };
    const QSize bar(200, 40);
    const std::vector<Case> cases{
        {"below right of the pointer", {1000, 700}, {100.7, 200.9}, {124, 224}},
        {"near the lower-right corner: upper left", {1000, 700}, {900, 680}, {676, 616}},
        {"near the left edge after flipping", {250, 700}, {100, 100}, {12, 124}},
        {"view smaller than the bar", {150, 30}, {75, 15}, {12, 12}},
    };
    for (const Case& c : cases) {
        LayoutInput input = viewOf(c.view.width(), c.view.height());
        input.dimensionBar = bar;
        input.pointer = c.pointer;
        EXPECT_EQ(layOut(input).dimensionBar, c.at) << c.what;
    }
}

TEST(OverlayLayout, HistoryColumnAndTopRightCardsShareTheRightEdge)
{
    LayoutInput input = viewOf(1200, 800);
    RightCardInput fixed;
    fixed.preferredWidth = 300;
    fixed.minimumHintWidth = 260;
    fixed.hintHeight = 420;
    RightCardInput wide;
    wide.preferredWidth = 280;
    wide.minimumHintWidth = 400;
    wide.hintHeight = 100;
    wide.heightForWidth = [](int width) { return width == 400 ? 2000 : 0; };
    input.rightCards = {fixed, wide};

    LayoutResult placed = layOut(input);
    EXPECT_EQ(placed.cardHeightLimit, 648);
    EXPECT_EQ(placed.formHeight, 614);
    EXPECT_TRUE(placed.history.isNull()) << "no history panel";
    EXPECT_EQ(placed.rightCards.at(0), QRect(888, 140, 300, 400));
    EXPECT_EQ(placed.rightCards.at(1), QRect(808, 140, 380, 648)) << "height for width, held to the limit";

    input.historyExpanded = true;
    placed = layOut(input);
    EXPECT_EQ(placed.history, QRect(974, 140, 214, 800 - 152 - 24));
    EXPECT_EQ(placed.rightCards.at(0), QRect(664, 140, 300, 400));
    input.historyExpanded = false;
    placed = layOut(input);
    EXPECT_EQ(placed.history, QRect(1136, 140, 52, 624));
    EXPECT_EQ(placed.rightCards.at(0).right(), 1136 - 10 - 1);

    // Without the hint the history column grows by its height and gap; small views keep 120 and 160.
    input.view = QSize(900, 200);
    placed = layOut(input);
    EXPECT_EQ(placed.history.height(), 120);
    EXPECT_EQ(placed.cardHeightLimit, 160);
    input.view = QSize(900, 800);
    EXPECT_EQ(layOut(input).history.height(), 648);
    // A card never grows past the room left of the right edge.
    input.view = QSize(300, 800);
    input.historyExpanded.reset();
    EXPECT_EQ(layOut(input).rightCards.at(0), QRect(12, 140, 276, 400));
}

TEST(OverlayLayout, NarrowWindowBelow1300)
{
    for (const auto& [width, narrow, nameWidth] :
         std::vector<std::tuple<int, bool, int>>{{1299, true, 140}, {1300, false, 260}, {600, true, 140}}) {
        LayoutInput input = viewOf(800, 600);
        input.windowWidth = width;
        const LayoutResult placed = layOut(input);
        EXPECT_EQ(placed.narrow, narrow) << width;
        EXPECT_EQ(placed.documentNameMaxWidth, nameWidth) << width;
    }
}

TEST(OverlayLayout, BannersAndToastStackAtTheTopCentre)
{
    LayoutInput input = viewOf(1000, 700);
    input.toast = QSize(300, 40);
    EXPECT_EQ(layOut(input).toast, QPoint(350, 12)) << "alone at the top";

    input.modeBanner = QSize(400, 28);
    LayoutResult placed = layOut(input);
    EXPECT_EQ(placed.modeBanner, QPoint(300, 12));
    EXPECT_EQ(placed.toast, QPoint(350, 48)) << "banner height + 20";

    input.componentBanner = QSize(200, 30);
    placed = layOut(input);
    EXPECT_EQ(placed.componentBanner, QPoint(400, 48));
    EXPECT_EQ(placed.toast, QPoint(350, 86));
    input.editingSketch = true;
    placed = layOut(input);
    EXPECT_EQ(placed.componentBanner, QPoint(400, 92)) << "clears the sketch banner";
    EXPECT_EQ(placed.toast, QPoint(350, 86)) << "the shift does not move the toast";

    EXPECT_EQ(toastMaximumWidth(1000), 520);
    EXPECT_EQ(toastMaximumWidth(400), 376);
}

TEST(OverlayLayout, ViewCubeControlsSitAroundTheCubeCentre)
{
    LayoutInput input = viewOf(1000, 700);
    input.cubeCentre = QPointF(910.5, 90.0);
    input.cubeSize = 100.0;
    input.cubeControls = {{QSize(20, 21), -0.75, 0.0}, {QSize(24, 24), 0.5, 0.655}};
    const LayoutResult placed = layOut(input);
    ASSERT_EQ(placed.cubeControls.size(), 2u);
    EXPECT_EQ(placed.cubeControls[0], QPoint(825, 79));
    EXPECT_EQ(placed.cubeControls[1], QPoint(948, 143));
}

}  // namespace
}  // namespace cad::ui::overlay
