// A row of mutually exclusive text buttons for two to four short choices (Place / Move,
// Blind / Through, ...); its look comes from the style sheet ("segmented").
#pragma once

#include <vector>

#include <QStringList>
#include <QWidget>

class QToolButton;

namespace cad::ui {

class Segmented : public QWidget {
    Q_OBJECT

public:
    /// One checkable button per label (at least one), the first chosen.
    explicit Segmented(const QStringList& labels, QWidget* parent = nullptr);

    /// The first checked button's index; 0 when none is checked.
    int currentIndex() const;
    /// Checks the button at `index`; an index out of range is ignored. Emits nothing.
    void setCurrentIndex(int index);

    /// The buttons in the order of the labels; callers enable, relabel and check them directly.
    std::vector<QToolButton*> buttons;

signals:
    /// The user clicked the button at `index`, also when it was already the chosen one.
    void changed(int index);
};

}  // namespace cad::ui
