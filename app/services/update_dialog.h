// The "Software Update" dialog: shows the update checker's state and offers the one next step
// that fits it (check again, download and install, install now).
#pragma once

#include <functional>

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace cad::ui {

class UpdateChecker;

class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    /// Hands a ready installer (its path) over for installing.
    using HandOff = std::function<void(const QString& installerPath)>;

    /// Shows `checker` (not owned, outlives the dialog); `handOff` is called by "Install Now".
    UpdateDialog(UpdateChecker& checker, HandOff handOff, QWidget* parent = nullptr);

    /// Shows the checker's current state; keeps none of its own.
    void refresh();

private:
    void primaryAction();
    /// Whether a stored release ranks above the running version.
    bool newer() const;

    UpdateChecker& checker_;
    HandOff handOff_;
    QLabel* status_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
    QProgressBar* progress_ = nullptr;
    QPushButton* primary_ = nullptr;
};

}  // namespace cad::ui
