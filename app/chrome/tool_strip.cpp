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
/// maximum sizes (a tool button of fixed size hints smaller than it is); an item without a height
/// of its own (a divider) takes `height`.
QSize itemSize(const QWidget* item, int height)
{
    QSize size = item->sizeHint().expandedTo(QSize(0, 0));
    if (size.height() == 0) {
        size.setHeight(height);
    }
    return size.expandedTo(item->minimumSize()).boundedTo(item->maximumSize());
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
    updateGeometry();
    relayout();
}

QSize ToolStrip::sizeHint() const
{
    int width = 0;
    int height = overflowButton_->sizeHint().height();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const QSize hint = itemSize(items_[i], 0);
        width += hint.width() + (i > 0 ? kGap : 0);
        height = std::max(height, hint.height());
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

    overflowed_.clear();
    int x = 0;
    bool overflowing = false;
    for (QWidget* item : items_) {
        const QSize size = itemSize(item, height());
        if (!overflowing && x + size.width() > available) {
            overflowing = true;
        }
        if (overflowing) {
            overflowed_.push_back(item);
            item->hide();
        } else {
            item->setGeometry(x, (height() - size.height()) / 2, size.width(), size.height());
            item->show();
            x += size.width() + kGap;
        }
    }

    if (overflowing) {
        // A divider never ends the row: the button takes its place.
        const auto last =
            std::find_if(items_.rbegin(), items_.rend(), [](QWidget* item) { return !item->isHidden(); });
        if (last != items_.rend() && isDivider(*last)) {
            (*last)->hide();
            x = (*last)->x();
        }
        overflowButton_->move(std::max(x, 0), (height() - overflowButton_->height()) / 2);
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
    updateGeometry();
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

}  // namespace cad::ui
