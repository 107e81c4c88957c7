// One tool button for a small set of related actions ("Rectangle" and "Center Rectangle"): a
// click runs the one used last, its arrow lists them all.
#pragma once

#include <QList>
#include <QToolButton>

class QAction;

namespace cad::ui {

class ToolMenuButton : public QToolButton {
    Q_OBJECT

public:
    /// A 40 x 32 button whose menu holds `set` in order, the first action its default.
    ToolMenuButton(const QList<QAction*>& set, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace cad::ui
