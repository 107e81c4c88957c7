// The post dialog: a setup's posted program with the experimental warning, a summary, the post's
// errors and warnings, the program text, the backplot switch and Save..., which writes a program
// without errors after a once-per-run confirmation.
#pragma once

#include <QDialog>
#include <QString>

#include "core/cam/gcode_writer.h"

class QCheckBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace cad::ui {

class PostDialog : public QDialog {
    Q_OBJECT

public:
    /// The dialog (object name "postDialog", 760 x 620), empty; modeless.
    explicit PostDialog(QWidget* parent = nullptr);

    /// Shows `result`: titled "Post · <title>", the notes errors first, the program, the summary;
    /// Save... offers `defaultPath`, and is disabled (its tooltip says why) while a note is an error.
    void setProgram(const cam::PostResult& result, const QString& title, const QString& defaultPath);
    /// Save...: the experimental notice once per run, then the file dialog, then `writeProgram`.
    /// Nothing when the program has errors.
    void save();
    /// Writes the program as UTF-8 to `path`, whole or not at all (an existing file stays as it was
    /// when any step fails); the summary says "Saved <path>." or "Couldn't write <path>.". A program
    /// with errors is not written.
    bool writeProgram(const QString& path);

    const QString& program() const { return program_; }
    const QString& defaultPath() const { return defaultPath_; }
    QCheckBox* backplotBox() const { return backplot_; }

    /// Whether the user confirmed the experimental notice of Save... in this run.
    static bool experimentConfirmed();

signals:
    void backplotToggled(bool on);

private:
    QString program_;
    QString defaultPath_;
    bool hasErrors_ = false;  ///< a note of the program shown is an error
    QLabel* summary_ = nullptr;
    QLabel* notice_ = nullptr;
    QListWidget* issues_ = nullptr;
    QPlainTextEdit* programView_ = nullptr;
    QCheckBox* backplot_ = nullptr;
    QPushButton* saveButton_ = nullptr;
};

}  // namespace cad::ui
