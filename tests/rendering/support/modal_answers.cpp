// Answering the program's modal dialogs in GUI tests.
#include "tests/rendering/support/modal_answers.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace cad::ui::test {

namespace {

/// Turns after which a dialog that has not taken its file is cancelled.
constexpr int kMostTurns = 50;

}  // namespace

std::shared_ptr<bool> whenModal(std::function<bool(QWidget*)> handle)
{
    auto waiting = std::make_shared<bool>(true);
    auto* timer = new QTimer(qApp);
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [=] {
        if (*waiting) {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal == nullptr || !modal->isVisible() || !handle(modal)) {
                return;
            }
            *waiting = false;
        }
        timer->stop();
        timer->deleteLater();
    });
    timer->start();
    return waiting;
}

bool answerFileDialogTurn(QFileDialog& dialog, const QString& file, FileDialogSeen& seen)
{
    if (!seen.shown) {
        seen.shown = true;
        seen.name = dialog.objectName();
        seen.title = dialog.windowTitle();
        seen.directory = dialog.directory().absolutePath();
        seen.proposed = dialog.selectedFiles().value(0);
        seen.filter = dialog.selectedNameFilter();
        seen.filters = dialog.nameFilters();
    }
    if (file.isEmpty() || ++seen.turns > kMostTurns) {
        dialog.reject();
        seen.answered = true;
        return true;
    }
    // The dialog leaves its name field alone while that has the keyboard focus, which the window
    // manager hands over at its own pace: the field lets go of it first, and the answer is given
    // only once the dialog holds the file (else again at the next turn).
    if (auto* name = dialog.findChild<QLineEdit*>("fileNameEdit")) {
        name->clearFocus();
    }
    dialog.selectFile(file);
    if (dialog.selectedFiles().value(0) == file) {
        static_cast<QDialog&>(dialog).accept();
    }
    seen.answered = !dialog.isVisible();
    return seen.answered;
}

FileDialogAnswer answerNextFileDialog(const QString& file)
{
    auto seen = std::make_shared<FileDialogSeen>();
    auto waiting = whenModal([file, seen](QWidget* modal) {
        auto* dialog = qobject_cast<QFileDialog*>(modal);
        return dialog != nullptr && answerFileDialogTurn(*dialog, file, *seen);
    });
    return {std::move(waiting), std::move(seen)};
}

FileDialogSeen answerFileDialog(const QString& file, const std::function<void()>& open)
{
    const FileDialogAnswer answer = answerNextFileDialog(file);
    open();
    QApplication::processEvents();
    *answer.waiting = false;
    return *answer.seen;
}

}  // namespace cad::ui::test
