// The measure card's content: what a click picks, the precision of every value, and the result
// rows of the measure tool's picks and measurement, rebuilt from the tool at each change.
#pragma once

#include <QWidget>

#include "app/panels/measure_tool.h"

class QComboBox;
class QGridLayout;

namespace cad {
class Document;
}

namespace cad::ui {

class MeasurePanel : public QWidget {
    Q_OBJECT

public:
    explicit MeasurePanel(QWidget* parent = nullptr);

    /// Rebuilds the rows from the tool's picks, measurement, mode and decimals, lengths in the
    /// document's unit; sets both choices without emitting.
    void showResults(const Document& document, const MeasureTool& tool);

signals:
    /// The user chose what a click picks.
    void modeChanged(cad::ui::MeasureTool::Mode mode);
    /// The user chose a precision: -1 for "Auto", else 0 to 6 decimals.
    void decimalsChanged(int decimals);

private:
    void addSpanning(QWidget* widget);
    void addRow(const QString& name, const QString& value, bool strong);
    void addPickRows(const Document& document, const MeasureTool& tool, std::size_t index);

    QComboBox* select_ = nullptr;
    QComboBox* precision_ = nullptr;
    QGridLayout* grid_ = nullptr;
    int rows_ = 0;
};

}  // namespace cad::ui
