// The placement rules of the overlays over the 3D view.
#include "app/shell/overlay_layout.h"

#include <algorithm>

namespace cad::ui::overlay {
namespace {

constexpr int kCardShadow = 20;         // a card's outer size exceeds its content by this much
constexpr int kCardHeightMargin = 152;  // the view height the cards leave free
constexpr int kMinimumCardLimit = 160;
constexpr int kHintGap = 8;
constexpr int kHistoryGap = 10;  // between the history panel and the cards
constexpr int kBannerGap = 8;
constexpr int kSketchBannerShift = 44;  // the component banner clears the sketch banner
constexpr int kNarrowNameWidth = 140;
constexpr int kWideNameWidth = 260;

/// Left edge that centres something `width` wide in the view.
int centred(int viewWidth, int width)
{
    return (viewWidth - width) / 2;
}

QPoint dimensionBarAt(const QSize& view, const QSize& bar, const QPointF& pointer)
{
    const int x = static_cast<int>(pointer.x());
    const int y = static_cast<int>(pointer.y());
    int left = x + kPointerGap;
    int top = y + kPointerGap;
    if (view.width() - kMargin < bar.width() + x + kPointerGap) {
        left = x - bar.width() - kPointerGap;
    }
    if (view.height() - kMargin < bar.height() + y + kPointerGap) {
        top = y - bar.height() - kPointerGap;
    }
    left = std::clamp(left, kMargin, std::max(kMargin, view.width() - bar.width() - kMargin));
    top = std::clamp(top, kMargin, std::max(kMargin, view.height() - bar.height() - kMargin));
    return {left, top};
}

QRect browserRect(const BrowserInput& browser, int viewHeight, int logHeight)
{
    const int available = logHeight == 0 ? viewHeight - 2 * kMargin : viewHeight - logHeight - kHeaderHeight;
    const int wanted = kHeaderHeight + browser.contentHeight;
    int height = kHeaderHeight;
    if (!browser.collapsed) {
        const int room = std::max(available, kMinimumCardHeight);
        height = room < wanted ? room : std::max(wanted, kMinimumCardHeight);
    }
    return {kMargin, kMargin, kBrowserWidth, height};
}

QRect rightCardRect(const RightCardInput& card, int rightEdge, int heightLimit)
{
    const int width =
        std::min(std::max(card.preferredWidth, card.minimumHintWidth - kCardShadow), rightEdge - kMargin);
    int outer = card.hintHeight;
    if (card.heightForWidth) {
        outer = std::max(outer, card.heightForWidth(width + kCardShadow));
    }
    const int height = std::min(outer - kCardShadow, heightLimit);
    return {rightEdge - width, kCardTop, width, height};
}

}  // namespace

int toastMaximumWidth(int viewWidth)
{
    return std::min(viewWidth - 2 * kMargin, kToastMaxWidth);
}

LayoutResult layOut(const LayoutInput& input)
{
    LayoutResult result;
    const int width = input.view.width();
    const int height = input.view.height();

    for (const CubeControlInput& control : input.cubeControls) {
        result.cubeControls.emplace_back(
            static_cast<int>(input.cubeSize * control.dx + input.cubeCentre.x() - control.size.width() * 0.5),
            static_cast<int>(input.cubeSize * control.dy + input.cubeCentre.y() -
                             control.size.height() * 0.5));
    }

    int logHeight = 0;
    if (input.commandLog.visible) {
        logHeight = input.commandLog.collapsed ? kHeaderHeight : kLogExpandedHeight;
        const int logWidth =
            input.commandLog.collapsed ? kLogCollapsedWidth : std::min(width - 2 * kMargin, kLogMaxWidth);
        result.commandLog = QRect(kMargin, height - logHeight - kMargin, logWidth, logHeight);
    }
    if (input.browser.visible) {
        result.browser = browserRect(input.browser, height, logHeight);
    }

    result.hud = QPoint(centred(width, input.hud.width()), height - input.hud.height() - kMargin);
    if (input.dimensionBar) {
        result.dimensionBar = dimensionBarAt(input.view, *input.dimensionBar, input.pointer);
    }
    result.hint = QPoint(width - input.hint.width() - kMargin, height - input.hint.height() - kMargin);
    result.hintVisible = width > kHintMinimumViewWidth;

    result.cardHeightLimit = std::max(height - kCardHeightMargin, kMinimumCardLimit);
    int rightEdge = width - kMargin;
    if (input.historyExpanded) {
        const int column = *input.historyExpanded ? kHistoryExpandedWidth : kHistoryCollapsedWidth;
        const int hintRoom = result.hintVisible ? input.hint.height() + kHintGap : 0;
        result.history = QRect(width - kMargin - column, kCardTop, column,
                               std::max(height - kCardHeightMargin - hintRoom, kMinimumCardHeight));
        rightEdge = width - kMargin - kHistoryGap - column;
    }
    result.formHeight = result.cardHeightLimit - kHeaderHeight;
    for (const RightCardInput& card : input.rightCards) {
        result.rightCards.push_back(rightCardRect(card, rightEdge, result.cardHeightLimit));
    }

    result.narrow = input.windowWidth < kNarrowWindowWidth;
    result.documentNameMaxWidth = result.narrow ? kNarrowNameWidth : kWideNameWidth;

    int y = kMargin;
    if (input.modeBanner) {
        result.modeBanner = QPoint(centred(width, input.modeBanner->width()), kMargin);
        y = kMargin + input.modeBanner->height() + kBannerGap;
    }
    if (input.componentBanner) {
        result.componentBanner = QPoint(centred(width, input.componentBanner->width()),
                                        input.editingSketch ? y + kSketchBannerShift : y);
        y += input.componentBanner->height() + kBannerGap;
    }
    if (input.toast) {
        result.toast = QPoint(centred(width, input.toast->width()), y);
    }
    return result;
}

}  // namespace cad::ui::overlay
