// Answering the program's modal dialogs in GUI tests: a handler called with the modal widget at
// each turn of the event loop, and file dialogs answered with a file or cancelled.
#pragma once

#include <functional>
#include <memory>

#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace cad::ui::test {

/// Calls `handle` with the application's modal widget each time the event loop turns, until it
/// answers true; true until then means that it is still waiting. Setting the flag to false
/// withdraws the handler.
std::shared_ptr<bool> whenModal(std::function<bool(QWidget*)> handle);

/// What a file dialog showed at the first turn of its answer, and whether it was answered.
struct FileDialogSeen {
    bool shown = false;
    bool answered = false;  ///< accepted with the file, or cancelled
    QString name;           ///< the dialog's object name
    QString title;
    QString directory;  ///< absolute path
    QString proposed;   ///< the file it proposed: its first selected file
    QString filter;     ///< the selected name filter
    QStringList filters;
    int turns = 0;
};

/// One turn of answering `dialog`: keeps what it shows at the first turn, then cancels it when
/// `file` is empty, else selects `file` and accepts once the dialog holds it. A dialog that has not
/// taken the file after 50 turns is cancelled, so that the test fails on what it finds instead of
/// waiting for ever. True once the dialog is answered.
bool answerFileDialogTurn(QFileDialog& dialog, const QString& file, FileDialogSeen& seen);

/// The next file dialog, answered with `file` (cancelled when empty) through `whenModal`.
struct FileDialogAnswer {
    std::shared_ptr<bool> waiting;
    std::shared_ptr<FileDialogSeen> seen;
};
FileDialogAnswer answerNextFileDialog(const QString& file);

/// Runs `open`, which shows a file dialog, and answers that dialog with `file` (cancels it when
/// empty); what it showed. The answer is withdrawn once `open` has returned.
FileDialogSeen answerFileDialog(const QString& file, const std::function<void()>& open);

}  // namespace cad::ui::test
