// The narrow button bar at the window's left edge: a top and a bottom group of large icon
// buttons, a toggle that shows or hides their labels (remembered across runs) and an optional
// small footer button. The window adds the buttons and connects their clicks.
#pragma once

#include <vector>

#include <QString>
#include <QWidget>

class QPushButton;
class QVBoxLayout;

namespace cad::ui {

class Sidebar : public QWidget {
    Q_OBJECT

public:
    explicit Sidebar(QWidget* parent = nullptr);

    /// A button with the named icon whose tooltip names `label` in bold and then `hint` (such as
    /// its shortcut) in grey; in the bottom group when `bottom`, else in the top one.
    QPushButton* addButton(const QString& objectName, const QString& label, const QString& iconName,
                           bool bottom, const QString& hint);
    /// The small button at the very bottom, made on the first call; every call names and labels it.
    QPushButton* setFooterButton(const QString& objectName, const QString& text, const QString& toolTip);

    bool isExpanded() const { return expanded_; }
    QPushButton* toggle() const { return toggle_; }

    /// Bar widths, logical pixels.
    static constexpr int kCollapsedWidth = 48;
    static constexpr int kExpandedWidth = 184;

signals:
    /// The user clicked the toggle; the new state.
    void expandedChanged(bool expanded);

private:
    void applyExpanded();

    QVBoxLayout* topGroup_ = nullptr;
    QVBoxLayout* bottomGroup_ = nullptr;
    QPushButton* toggle_ = nullptr;
    QPushButton* footer_ = nullptr;
    std::vector<QPushButton*> buttons_;
    bool expanded_ = false;
};

/// "<b>label</b>", then `hint` in grey after two non-breaking blanks when it is not empty.
QString sidebarToolTip(const QString& label, const QString& hint);

}  // namespace cad::ui
