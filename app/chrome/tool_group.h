// A labelled cluster of tool buttons in a tool strip: the pinned tools, or the last four used,
// with a drop-down label listing all of the group's actions and the choice between the two;
// mode, pins and recent tools persist per group under "toolbar/<key>/".
#pragma once

#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;

namespace cad::ui {

class ToolGroup : public QWidget {
    Q_OBJECT

public:
    /// How many recent tools a group remembers and shows.
    static constexpr int kRecentCount = 4;

    /// A group titled `title` (shown with " ▾") over `actions` (not owned), keeping its settings
    /// under `key`; `defaultPinned` is pinned while the settings name no pins.
    ToolGroup(const QString& title, const QString& key, const QList<QAction*>& actions,
              const QList<QAction*>& defaultPinned, QWidget* parent = nullptr);
    ~ToolGroup() override;

    /// Declares `set`, actions of this group, as alternatives that share one tool menu button.
    void addTool(const QList<QAction*>& set);
    /// Pins or unpins one of the group's actions, saves and rebuilds the buttons.
    void setPinned(QAction* action, bool pinned);
    /// Writes the mode, the pinned titles and the recent titles.
    void saveSettings() const;
    /// Makes the tool buttons again for the mode, the pins and the recent tools.
    void rebuildButtons();

    const QString& title() const { return title_; }
    const QString& key() const { return key_; }
    const QList<QAction*>& actions() const { return actions_; }
    /// Pinned actions, in the group's order.
    const QList<QAction*>& pinned() const { return pinned_; }
    /// Recently used actions, newest first.
    const QList<QAction*>& used() const { return used_; }
    bool recentMode() const { return recentMode_; }
    QToolButton* labelButton() const { return label_; }
    /// The tool buttons shown after the label, in order.
    const std::vector<QToolButton*>& buttons() const { return buttons_; }

private:
    void actionUsed(QAction* action);
    void setRecentMode(bool recent);
    void fillLabelMenu();

    QString title_;
    QString key_;
    QList<QAction*> actions_;
    QList<QAction*> pinned_;
    QList<QAction*> used_;
    bool recentMode_ = false;
    QToolButton* label_ = nullptr;
    QMenu* labelMenu_ = nullptr;
    QPointer<QMenu> toolbarMenu_;
    QHBoxLayout* row_ = nullptr;
    std::vector<QToolButton*> buttons_;
    std::vector<QList<QAction*>> sets_;
};

/// Whether `action` is an entry that a tool group or strip made in its own menus (the pin and
/// mode switches, section titles), as opposed to one of the window's actions.
bool isToolMenuEntry(const QAction* action);

}  // namespace cad::ui
