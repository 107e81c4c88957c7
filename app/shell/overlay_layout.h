// Where everything that floats over the 3D view goes for a view size: the fixed margins and sizes,
// and one placement rule per overlay. Plain sizes and flags in, positions and rectangles out; the
// main window reads its widgets into the input and applies the result.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QPoint>
#include <QPointF>
#include <QRect>
#include <QSize>

namespace cad::ui::overlay {

// Sizes in logical pixels.
constexpr int kMargin = 12;
constexpr int kHeaderHeight = 34;  ///< a card's header
constexpr int kLogMaxWidth = 620;
constexpr int kLogExpandedHeight = 200;
constexpr int kLogCollapsedWidth = 220;
constexpr int kBrowserWidth = 260;
constexpr int kMinimumCardHeight = 120;
constexpr int kCardTop = 140;
constexpr int kHistoryExpandedWidth = 214;
constexpr int kHistoryCollapsedWidth = 52;
constexpr int kNarrowWindowWidth = 1300;    ///< windows narrower than this are narrow
constexpr int kHintMinimumViewWidth = 900;  ///< the hint shows only in wider views
constexpr int kToastMaxWidth = 520;
constexpr int kPointerGap = 24;  ///< between the pointer and the dimension bar

/// A floating card that collapses to its header.
struct CardInput {
    bool visible = false;
    bool collapsed = false;
};

/// The object browser's card: a card whose expanded height follows its rows.
struct BrowserInput : CardInput {
    int contentHeight = 0;  ///< the rows' height, without the header
};

/// One card of the shared top-right spot. Sizes are the card's outer ones, shadow included.
struct RightCardInput {
    int preferredWidth = 300;
    int minimumHintWidth = 0;
    int hintHeight = 0;
    /// The card's height for an outer width; empty when its height does not depend on its width.
    std::function<int(int)> heightForWidth;
};

/// A control drawn around the view cube, at an offset in view-cube sizes from its centre.
struct CubeControlInput {
    QSize size;
    double dx = 0.0;
    double dy = 0.0;
};

/// What the layout reads. Absent overlays are absent or not visible.
struct LayoutInput {
    QSize view;           ///< the 3D view
    int windowWidth = 0;  ///< the main window, for the narrow test
    QPointF cubeCentre;
    double cubeSize = 0.0;
    std::vector<CubeControlInput> cubeControls;
    CardInput commandLog;
    BrowserInput browser;
    QSize hud;                          ///< the status line, sized to its text
    std::optional<QSize> dimensionBar;  ///< when shown
    QPointF pointer;                    ///< the sketch session's last pointer position, view pixels
    QSize hint;
    std::optional<bool> historyExpanded;     ///< when the history panel exists
    std::vector<RightCardInput> rightCards;  ///< the visible ones, in placement order
    std::optional<QSize> modeBanner;         ///< when shown
    std::optional<QSize> componentBanner;    ///< when shown
    bool editingSketch = false;
    std::optional<QSize> toast;  ///< when shown, sized within `toastMaximumWidth`
};

/// Where everything goes. Card rectangles are content rectangles; a rectangle of a card that is
/// not visible is null.
struct LayoutResult {
    std::vector<QPoint> cubeControls;
    QRect commandLog;
    QRect browser;
    QPoint hud;
    QPoint dimensionBar;
    QPoint hint;
    bool hintVisible = false;
    int cardHeightLimit = 0;
    QRect history;
    int formHeight = 0;  ///< what a form in the top-right card may take
    std::vector<QRect> rightCards;
    bool narrow = false;
    int documentNameMaxWidth = 0;
    QPoint modeBanner;
    QPoint componentBanner;
    QPoint toast;
};

/// The toast's widest size in a view `viewWidth` wide.
int toastMaximumWidth(int viewWidth);

/// The placement of every overlay. Call only for a view of some area.
LayoutResult layOut(const LayoutInput& input);

}  // namespace cad::ui::overlay
