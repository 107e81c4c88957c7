// The footprint panel: the footprints of the library to choose from, the angle they are placed
// at, Delete and Done. It holds values and emits signals; its owner manages the library and
// places the footprints.
#pragma once

#include <vector>

#include <QString>
#include <QWidget>

#include "core/sketch/footprint.h"

class QLabel;
class QListWidget;
class QPushButton;

namespace cad::ui {

class LengthEdit;

class FootprintPanel : public QWidget {
    Q_OBJECT

public:
    explicit FootprintPanel(QWidget* parent = nullptr);

    /// Lists the footprints in the given order and selects `name` (ignoring case; the current one
    /// when empty; else the first). Emits `selectionChanged` once.
    void setFootprints(const std::vector<sketch::Footprint>& footprints, const QString& name);
    /// The selected footprint's name; empty when none is.
    QString currentName() const;
    /// The angle field's value (degrees), or 0 when it is empty or refused.
    double angle() const;

signals:
    void selectionChanged();
    /// The user edited the angle and it reads as an angle.
    void angleChanged();
    /// Delete was clicked with a footprint selected.
    void deleteRequested(const QString& name);
    void done();

private:
    QListWidget* list_ = nullptr;
    LengthEdit* angle_ = nullptr;
    QLabel* message_ = nullptr;
    QPushButton* delete_ = nullptr;
};

}  // namespace cad::ui
