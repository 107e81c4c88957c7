// The tool strip: its size, the layout that hides what does not fit, and the overflow menu.
#include "app/chrome/tool_strip.h"

#include <algorithm>

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QMenu>
#include <QToolButton>

#include "app/chrome/tool_group.h"
#include "app/chrome/tool_menu_button.h"

namespace cad::ui {
namespace {

constexpr int kGap = 2;

bool isDivider(const QWidget* item)
{
    return item->objectName() == QLatin1String("topBarDivider");
}

/// The size an item is given, as a layout would give it: its size hint within its minimum and
/// maximum sizes (a tool button of fixed size hints smaller than it is). An item without a height
/// of its own (a divider) has height 0 here and takes the strip's height when placed.
QSize itemSize(const QWidget* item)
{
    return item->sizeHint()
        .expandedTo(QSize(0, 0))
        .expandedTo(item->minimumSize())
        .boundedTo(item->maximumSize());
}

}  // namespace

ToolStrip::ToolStrip(QWidget* parent) : QWidget(parent)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    overflowButton_ = new QToolButton(this);
    overflowButton_->setObjectName(QStringLiteral("overflowButton"));
    overflowButton_->setText(QStringLiteral("\u00bb"));
    overflowButton_->setToolTip(tr("More tools"));
    overflowButton_->setAutoRaise(true);
    overflowButton_->setFixedSize(28, 32);
    overflowButton_->setPopupMode(QToolButton::InstantPopup);
    overflowMenu_ = new QMenu(overflowButton_);
    overflowButton_->setMenu(overflowMenu_);
    connect(overflowMenu_, &QMenu::aboutToShow, this, &ToolStrip::fillOverflowMenu);
    overflowButton_->hide();
}

void ToolStrip::addGroup(QWidget* item)
{
    item->setParent(this);
    items_.push_back(item);
    sizesValid_ = false;
    updateGeometry();
    relayout();
}

const std::vector<QSize>& ToolStrip::itemSizes() const
{
    if (!sizesValid_) {
        itemSizes_.clear();
        for (const QWidget* item : items_) {
            itemSizes_.push_back(itemSize(item));
        }
        sizesValid_ = true;
    }
    return itemSizes_;
}

QSize ToolStrip::sizeHint() const
{
    int width = 0;
    int height = overflowButton_->sizeHint().height();
    const std::vector<QSize>& sizes = itemSizes();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        width += sizes[i].width() + (i > 0 ? kGap : 0);
        height = std::max(height, sizes[i].height());
    }
    return {width, height};
}

QSize ToolStrip::minimumSizeHint() const
{
    return {overflowButton_->width(), sizeHint().height()};
}

void ToolStrip::relayout()
{
    if (layingOut_) {
        return;
    }
    layingOut_ = true;
    const QSize hint = sizeHint();
    if (hint != cachedHint_) {
        cachedHint_ = hint;
        updateGeometry();
    }
    int available = width();
    if (available < hint.width()) {
        available = width() - overflowButton_->width() - kGap;
    }

    // Each item is shown or hidden once, after its place is known: showing or hiding a child asks
    // the strip for another layout, so an item shown and hidden again in one pass (the divider
    // that would end the row) would lay the strip out again and again.
    overflowed_.clear();
    std::vector<bool> shown(items_.size(), false);
    int x = 0;
    bool overflowing = false;
    const std::vector<QSize>& sizes = itemSizes();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        QWidget* item = items_[i];
        const QSize size(sizes[i].width(), sizes[i].height() > 0 ? sizes[i].height() : height());
        if (!overflowing && x + size.width() > available) {
            overflowing = true;
        }
        if (overflowing) {
            overflowed_.push_back(item);
        } else {
            item->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            shown[i] = true;
            x += size.width() + kGap;
        }
    }

    if (overflowing) {
        // A divider never ends the row: the button takes its place.
        const auto last = std::find(shown.rbegin(), shown.rend(), true);
        if (last != shown.rend()) {
            const std::size_t index = static_cast<std::size_t>(shown.rend() - last) - 1;
            if (isDivider(items_[index])) {
                shown[index] = false;
                x = items_[index]->x();
            }
        }
        overflowButton_->move(std::max(x, 0), (height() - overflowButton_->height()) / 2);
    }
    for (std::size_t i = 0; i < items_.size(); ++i) {
        items_[i]->setVisible(shown[i]);
    }
    overflowButton_->setVisible(overflowing);
    layingOut_ = false;
}

void ToolStrip::fillOverflowMenu()
{
    overflowMenu_->clear();
    QList<QAction*> added;
    const auto add = [&](QAction* action) {
        if (action != nullptr && !added.contains(action)) {
            overflowMenu_->addAction(action);
            added.append(action);
        }
    };
    for (QWidget* item : overflowed_) {
        if (isDivider(item)) {
            if (!overflowMenu_->isEmpty()) {
                overflowMenu_->addSeparator();
            }
        } else if (const auto* group = qobject_cast<const ToolGroup*>(item)) {
            overflowMenu_->addSection(group->title());
            for (QAction* action : group->actions()) {
                add(action);
            }
        } else if (auto* button = qobject_cast<QToolButton*>(item)) {
            if (button->objectName() == QLatin1String("panelLabel")) {
                overflowMenu_->addSection(button->text().remove(QStringLiteral(" \u25be")));
            } else if (qobject_cast<ToolMenuButton*>(button) != nullptr && button->menu() != nullptr) {
                for (QAction* action : button->menu()->actions()) {
                    add(action);
                }
            } else {
                add(button->defaultAction());
            }
        }
    }
}

bool ToolStrip::event(QEvent* event)
{
    if (event->type() == QEvent::LayoutRequest) {
        // An item's size may have changed: ask them all again.
        sizesValid_ = false;
        updateGeometry();
        relayout();
    }
    return QWidget::event(event);
}

void ToolStrip::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    relayout();
}

void ToolStrip::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    sizesValid_ = false;
    updateGeometry();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

}  // namespace cad::ui
