// The floating card over the 3D view that hosts one panel, form, browser or log: a dark rounded
// card with a soft shadow, a header with an icon, an upper-case title, header buttons and a
// chevron that collapses the card to its header.
#pragma once

#include <QIcon>
#include <QRect>
#include <QString>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QToolButton;

namespace cad::ui {

class OverlayPanel : public QWidget {
    Q_OBJECT

public:
    /// A card titled `title` with the named icon; `content` (may be null) is re-parented to it.
    OverlayPanel(const QString& title, const QString& iconName, QWidget* content, QWidget* parent);

    /// The header's icon (14 x 14) and the title in upper case. A hidden card draws the icon when
    /// it is first shown; the header keeps the icon's room meanwhile.
    void setTitle(const QString& title, const QString& iconName);
    /// An auto-raised header button with the named icon, left of the chevron and of the buttons
    /// added before it; the caller connects its click.
    QToolButton* addHeaderButton(const QString& iconName, const QString& toolTip);
    /// Collapsed, only the header shows; emits `collapsedChanged` when the state changes.
    void setCollapsed(bool collapsed);
    bool isCollapsed() const { return collapsed_; }
    /// The header's height, which is the card's height when collapsed (logical pixels).
    static int headerHeight();
    /// Places the card so that the visible card fills `card`; the widget grows by the shadow's
    /// margins (10 left and right, 8 on top, 12 below).
    void setCardGeometry(const QRect& card);
    QWidget* content() const { return content_; }

signals:
    void collapsedChanged(bool collapsed);
    /// The content asked for a new layout: once per event-loop pass, and only while visible.
    void contentResized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitContentResized();
    void showTitleIcon();

    QWidget* content_ = nullptr;
    QWidget* header_ = nullptr;
    QHBoxLayout* headerLayout_ = nullptr;
    QLabel* iconLabel_ = nullptr;
    QIcon titleIcon_;
    bool titleIconPending_ = false;  // set while hidden: drawn at the next show
    QLabel* titleLabel_ = nullptr;
    QToolButton* chevron_ = nullptr;
    bool collapsed_ = false;
    bool resizePending_ = false;
};

}  // namespace cad::ui
