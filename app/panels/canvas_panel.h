// The canvas card's content: the placed picture's size, centre, angle, opacity and flips, each
// change emitted as one ready edit_canvas record, and the calibration steps with the typed distance.
// It changes nothing itself: the window runs what it emits.
#pragma once

#include <string>

#include <QWidget>

#include "core/base/units.h"
#include "core/commands/command_record.h"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;

namespace cad {
class Document;
}

namespace cad::ui {

class LengthEdit;

class CanvasPanel : public QWidget {
    Q_OBJECT

public:
    explicit CanvasPanel(QWidget* parent = nullptr);

    /// Edits the canvas named `name` from now on and shows its values, emitting nothing; when no
    /// such canvas exists only the name is kept.
    void loadCanvas(const Document& document, const std::string& name);
    /// The unit of the width, centre and distance fields (the angle stays in degrees).
    void setUnit(units::Length unit);
    /// The calibration box and its prompt for `step` (the points the tool holds) while `active`;
    /// else the "Calibrate..." button.
    void showCalibrationStep(bool active, int step);
    /// The result or error line under the fields; hidden while empty.
    void setMessage(const QString& text, bool error);
    const std::string& canvasName() const { return canvasName_; }

signals:
    /// One change of one value: edit_canvas with "canvas" and the changed key.
    void edited(const cad::CommandRecord& record);
    void calibrateRequested();
    /// The typed true distance between the two points, mm (greater than 0).
    void calibrateAccepted(double distance);
    void done();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void emitEdit(const char* key, CommandValue value);
    void acceptDistance();

    std::string canvasName_;
    QLabel* info_ = nullptr;
    LengthEdit* width_ = nullptr;
    LengthEdit* centerX_ = nullptr;
    LengthEdit* centerY_ = nullptr;
    LengthEdit* angle_ = nullptr;
    QSlider* opacity_ = nullptr;
    QToolButton* flipH_ = nullptr;
    QToolButton* flipV_ = nullptr;
    QPushButton* calibrate_ = nullptr;
    QWidget* calibrationBox_ = nullptr;
    QLabel* prompt_ = nullptr;
    LengthEdit* distance_ = nullptr;
    QPushButton* apply_ = nullptr;
    QLabel* message_ = nullptr;
};

}  // namespace cad::ui
