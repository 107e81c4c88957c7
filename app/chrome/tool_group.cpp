// The tool group: its settings, its label menu with the pin and mode switches, the recent tools
// and the buttons made for them.
#include "app/chrome/tool_group.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QMenu>
#include <QSettings>
#include <QStringList>
#include <QTimer>
#include <QToolButton>

#include "app/chrome/action_title.h"
#include "app/chrome/tool_menu_button.h"
#include "app/chrome/tool_strip.h"

namespace cad::ui {
namespace {

QString settingsKey(const QString& key, const char* leaf)
{
    return QStringLiteral("toolbar/%1/%2").arg(key, QString::fromLatin1(leaf));
}

/// The actions of `actions` whose titles `titles` lists, in the order of `titles`.
QList<QAction*> actionsByTitle(const QList<QAction*>& actions, const QStringList& titles)
{
    QList<QAction*> found;
    for (const QString& title : titles) {
        for (QAction* action : actions) {
            if (actionTitle(action) == title && !found.contains(action)) {
                found.append(action);
                break;
            }
        }
    }
    return found;
}

QStringList titlesOf(const QList<QAction*>& actions)
{
    QStringList titles;
    for (const QAction* action : actions) {
        titles.append(actionTitle(action));
    }
    return titles;
}

}  // namespace

bool isToolMenuEntry(const QAction* action)
{
    for (const QObject* owner = action->parent(); owner != nullptr; owner = owner->parent()) {
        if (qobject_cast<const ToolGroup*>(owner) != nullptr ||
            qobject_cast<const ToolStrip*>(owner) != nullptr) {
            return true;
        }
    }
    return false;
}

ToolGroup::ToolGroup(const QString& title, const QString& key, const QList<QAction*>& actions,
                     const QList<QAction*>& defaultPinned, QWidget* parent)
    : QWidget(parent), title_(title), key_(key), actions_(actions)
{
    setObjectName(QStringLiteral("toolGroup"));
    row_ = new QHBoxLayout(this);
    row_->setContentsMargins(0, 0, 0, 0);
    row_->setSpacing(2);

    label_ = new QToolButton(this);
    label_->setObjectName(QStringLiteral("panelLabel"));
    label_->setText(title + QStringLiteral(" \u25be"));
    label_->setToolTip(tr("All %1 tools").arg(title.toLower()));
    label_->setPopupMode(QToolButton::InstantPopup);
    label_->setAutoRaise(true);
    labelMenu_ = new QMenu(label_);
    label_->setMenu(labelMenu_);
    connect(labelMenu_, &QMenu::aboutToShow, this, &ToolGroup::fillLabelMenu);
    row_->addWidget(label_);

    const QSettings settings;
    recentMode_ = settings.value(settingsKey(key_, "mode")).toString() == QLatin1String("recent");
    const QList<QAction*> pinned =
        settings.contains(settingsKey(key_, "pinned"))
            ? actionsByTitle(actions_, settings.value(settingsKey(key_, "pinned")).toStringList())
            : defaultPinned;
    for (QAction* action : actions_) {
        if (pinned.contains(action)) {
            pinned_.append(action);
        }
    }
    used_ = actionsByTitle(actions_, settings.value(settingsKey(key_, "used")).toStringList());
    while (used_.size() > kRecentCount) {
        used_.removeLast();
    }

    for (QAction* action : actions_) {
        connect(action, &QAction::triggered, this, [this, action] { actionUsed(action); });
    }
    rebuildButtons();
}

ToolGroup::~ToolGroup() = default;

void ToolGroup::addTool(const QList<QAction*>& set)
{
    sets_.push_back(set);
    rebuildButtons();
}

void ToolGroup::setPinned(QAction* action, bool pinned)
{
    if (!actions_.contains(action) || pinned_.contains(action) == pinned) {
        return;
    }
    QList<QAction*> next;
    for (QAction* candidate : actions_) {
        if (candidate == action ? pinned : pinned_.contains(candidate)) {
            next.append(candidate);
        }
    }
    pinned_ = next;
    saveSettings();
    rebuildButtons();
}

void ToolGroup::saveSettings() const
{
    QSettings settings;
    settings.setValue(settingsKey(key_, "mode"),
                      recentMode_ ? QStringLiteral("recent") : QStringLiteral("pinned"));
    settings.setValue(settingsKey(key_, "pinned"), titlesOf(pinned_));
    settings.setValue(settingsKey(key_, "used"), titlesOf(used_));
}

void ToolGroup::rebuildButtons()
{
    QList<QAction*> shown;
    if (recentMode_) {
        shown = used_;
        for (QAction* action : pinned_) {
            if (shown.size() >= kRecentCount) {
                break;
            }
            if (!shown.contains(action)) {
                shown.append(action);
            }
        }
        while (shown.size() > kRecentCount) {
            shown.removeLast();
        }
    } else {
        shown = pinned_;
    }

    for (QToolButton* button : buttons_) {
        button->hide();
        button->deleteLater();
    }
    buttons_.clear();

    std::vector<const QList<QAction*>*> setsShown;
    for (QAction* action : shown) {
        const auto set = std::find_if(sets_.begin(), sets_.end(), [action](const QList<QAction*>& candidate) {
            return candidate.contains(action);
        });
        QToolButton* button = nullptr;
        if (set != sets_.end()) {
            if (std::find(setsShown.begin(), setsShown.end(), &*set) != setsShown.end()) {
                continue;
            }
            setsShown.push_back(&*set);
            button = new ToolMenuButton(*set, this);
            for (QAction* recent : used_) {
                if (set->contains(recent)) {
                    button->setDefaultAction(recent);
                    break;
                }
            }
        } else {
            button = new QToolButton(this);
            button->setDefaultAction(action);
            button->setAutoRaise(true);
            button->setIconSize(QSize(18, 18));
            button->setFixedSize(32, 32);
            button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        }
        row_->addWidget(button);
        // Shown now, not on a later turn of the event loop, so the group's size counts it at once.
        button->show();
        buttons_.push_back(button);
    }

    adjustSize();
    updateGeometry();
    if (parentWidget() != nullptr) {
        QCoreApplication::postEvent(parentWidget(), new QEvent(QEvent::LayoutRequest));
    }
}

void ToolGroup::actionUsed(QAction* action)
{
    used_.removeAll(action);
    used_.prepend(action);
    while (used_.size() > kRecentCount) {
        used_.removeLast();
    }
    saveSettings();
    if (recentMode_) {
        // Not at once: the button that triggered the action may be among those rebuilt.
        QTimer::singleShot(0, this, &ToolGroup::rebuildButtons);
    }
}

void ToolGroup::setRecentMode(bool recent)
{
    recentMode_ = recent;
    saveSettings();
    rebuildButtons();
}

void ToolGroup::fillLabelMenu()
{
    labelMenu_->clear();
    // The submenu is the label menu's child, which clearing the menu leaves alive.
    delete toolbarMenu_;
    labelMenu_->addActions(actions_);
    labelMenu_->addSeparator();
    toolbarMenu_ = labelMenu_->addMenu(tr("Toolbar"));

    auto* modes = new QActionGroup(toolbarMenu_);
    modes->setExclusive(true);
    QAction* pinnedMode = toolbarMenu_->addAction(tr("Show Pinned Tools"));
    QAction* recentMode = toolbarMenu_->addAction(tr("Show Last %1 Used").arg(kRecentCount));
    for (QAction* mode : {pinnedMode, recentMode}) {
        mode->setCheckable(true);
        modes->addAction(mode);
    }
    pinnedMode->setChecked(!recentMode_);
    recentMode->setChecked(recentMode_);
    connect(pinnedMode, &QAction::triggered, this, [this] { setRecentMode(false); });
    connect(recentMode, &QAction::triggered, this, [this] { setRecentMode(true); });

    toolbarMenu_->addSection(tr("Pinned"));
    for (QAction* action : actions_) {
        QAction* pin = toolbarMenu_->addAction(action->icon(), actionTitle(action));
        pin->setCheckable(true);
        pin->setChecked(pinned_.contains(action));
        connect(pin, &QAction::toggled, this, [this, action](bool on) { setPinned(action, on); });
    }
}

}  // namespace cad::ui
