// The sidebar: its two button groups, the labels shown or hidden by the toggle, and the stored
// expanded state ("ui/sidebarExpanded").
#include "app/chrome/sidebar.h"

#include <QPushButton>
#include <QSettings>
#include <QVBoxLayout>

#include "app/chrome/icon.h"

namespace cad::ui {
namespace {

constexpr int kButtonHeight = 34;
constexpr int kIconSize = 18;
const char* const kExpandedKey = "ui/sidebarExpanded";

void makeSidebarButton(QPushButton* button)
{
    button->setProperty("sidebar", true);
    button->setIconSize(QSize(kIconSize, kIconSize));
    button->setFixedHeight(kButtonHeight);
    button->setFocusPolicy(Qt::NoFocus);
}

}  // namespace

QString sidebarToolTip(const QString& label, const QString& hint)
{
    QString tip = QStringLiteral("<b>%1</b>").arg(label);
    if (!hint.isEmpty()) {
        tip += QStringLiteral("&nbsp;&nbsp;<span style='color:#8b97a5'>%1</span>").arg(hint);
    }
    return tip;
}

Sidebar::Sidebar(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("sidebar"));
    setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(6, 8, 6, 8);
    column->setSpacing(2);
    topGroup_ = new QVBoxLayout();
    topGroup_->setSpacing(2);
    bottomGroup_ = new QVBoxLayout();
    bottomGroup_->setSpacing(2);
    column->addLayout(topGroup_);
    column->addStretch(1);
    column->addLayout(bottomGroup_);
    column->addSpacing(6);

    toggle_ = new QPushButton(this);
    toggle_->setObjectName(QStringLiteral("sidebarToggle"));
    makeSidebarButton(toggle_);
    column->addWidget(toggle_);
    connect(toggle_, &QPushButton::clicked, this, [this] {
        expanded_ = !expanded_;
        QSettings().setValue(QString::fromLatin1(kExpandedKey), expanded_);
        applyExpanded();
        emit expandedChanged(expanded_);
    });

    expanded_ = QSettings().value(QString::fromLatin1(kExpandedKey), false).toBool();
    applyExpanded();
}

QPushButton* Sidebar::addButton(const QString& objectName, const QString& label, const QString& iconName,
                                bool bottom, const QString& hint)
{
    auto* button = new QPushButton(this);
    button->setObjectName(objectName);
    makeSidebarButton(button);
    button->setProperty("label", label);
    button->setIcon(icon(iconName));
    button->setToolTip(sidebarToolTip(label, hint));
    (bottom ? bottomGroup_ : topGroup_)->addWidget(button);
    buttons_.push_back(button);
    applyExpanded();
    return button;
}

QPushButton* Sidebar::setFooterButton(const QString& objectName, const QString& text, const QString& toolTip)
{
    if (footer_ == nullptr) {
        footer_ = new QPushButton(this);
        footer_->setFlat(true);
        footer_->setCursor(Qt::PointingHandCursor);
        footer_->setFocusPolicy(Qt::NoFocus);
        footer_->setStyleSheet(
            QStringLiteral("QPushButton { color: #6e7a88; background: transparent; border: none; font-size: "
                           "7pt; padding: 2px 0; }"
                           "QPushButton:hover { color: #e6edf3; }"));
        layout()->addWidget(footer_);
    }
    footer_->setObjectName(objectName);
    footer_->setText(text);
    footer_->setToolTip(sidebarToolTip(toolTip, {}));
    return footer_;
}

void Sidebar::applyExpanded()
{
    setFixedWidth(expanded_ ? kExpandedWidth : kCollapsedWidth);
    for (QPushButton* button : buttons_) {
        button->setText(expanded_ ? QStringLiteral("  ") + button->property("label").toString() : QString());
    }
    toggle_->setIcon(icon(expanded_ ? QStringLiteral("collapse-left") : QStringLiteral("expand-right")));
    toggle_->setText(expanded_ ? QStringLiteral("  ") + tr("Collapse") : QString());
    toggle_->setToolTip(sidebarToolTip(expanded_ ? tr("Collapse Sidebar") : tr("Expand Sidebar"), {}));
}

}  // namespace cad::ui
