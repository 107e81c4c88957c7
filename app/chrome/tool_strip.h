// A row of tool groups, single tool buttons and dividers laid out left to right with 2 px gaps;
// what does not fit hides behind a "»" button whose menu offers the hidden actions.
#pragma once

#include <vector>

#include <QSize>
#include <QWidget>

class QMenu;
class QToolButton;

namespace cad::ui {

class ToolStrip : public QWidget {
    Q_OBJECT

public:
    explicit ToolStrip(QWidget* parent = nullptr);

    /// Appends a tool group, a tool button or a divider ("topBarDivider") and lays out at once.
    void addGroup(QWidget* item);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    const std::vector<QWidget*>& items() const { return items_; }
    /// The items the last layout hid because they did not fit, first hidden first.
    const std::vector<QWidget*>& overflowed() const { return overflowed_; }
    QToolButton* overflowButton() const { return overflowButton_; }
    /// Places the items for the strip's width.
    void relayout();

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fillOverflowMenu();
    /// Each item's size, asked once and kept until an item asks for a new layout: a resize alone
    /// does not change them.
    const std::vector<QSize>& itemSizes() const;

    std::vector<QWidget*> items_;
    mutable std::vector<QSize> itemSizes_;
    mutable bool sizesValid_ = false;
    std::vector<QWidget*> overflowed_;
    bool layingOut_ = false;
    QSize cachedHint_;
    QToolButton* overflowButton_ = nullptr;
    QMenu* overflowMenu_ = nullptr;
};

}  // namespace cad::ui
