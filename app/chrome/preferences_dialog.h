// The modal Preferences dialog: new documents' unit and material, the hole sizes to start on, the
// sheet-metal starting values and the 3D mouse. Made for one showing; OK saves and accepts.
#pragma once

#include <optional>
#include <vector>

#include <QDialog>

#include "app/chrome/preferences.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;

namespace cad::ui {

class LengthEdit;

class PreferencesDialog : public QDialog {
    Q_OBJECT

public:
    /// Loads the stored preferences and shows them.
    explicit PreferencesDialog(QWidget* parent = nullptr);

    /// The record the widgets describe: a thickness that is not a length above 0 reads 1.5, a
    /// bend radius that is not one of 0 or more reads 0.
    Preferences preferences() const;

private:
    /// The sheet-metal fields show the same lengths in the unit combo's unit.
    void unitChosen();
    /// A sheet-metal field's length in millimetres: the exact value last shown while the field
    /// still shows its text (a unit switch rounds only what is shown), else the text read.
    std::optional<double> lengthOf(const LengthEdit* field) const;
    void showLength(LengthEdit* field, double millimeters);

    /// What each sheet-metal field was last given, and the text it showed for it.
    struct ShownLength {
        const LengthEdit* field = nullptr;
        QString text;
        double millimeters = 0.0;
    };

    QComboBox* unit_ = nullptr;
    QComboBox* material_ = nullptr;
    QComboBox* holeStandard_ = nullptr;
    LengthEdit* thickness_ = nullptr;
    LengthEdit* bendRadius_ = nullptr;
    QDoubleSpinBox* speed_ = nullptr;
    QCheckBox* invertPan_ = nullptr;
    QCheckBox* invertZoom_ = nullptr;
    QCheckBox* invertTurn_ = nullptr;
    QCheckBox* levelHorizon_ = nullptr;
    QCheckBox* dominant_ = nullptr;
    std::vector<ShownLength> shown_;
};

}  // namespace cad::ui
