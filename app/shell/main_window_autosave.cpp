// The main window's autosave: the timer's hook after every change, the autosave itself, and the
// start: the offer to restore what a crashed or killed run left behind, or the project named.
#include <QFileInfo>
#include <QLocale>
#include <QLoggingCategory>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "app/rendering/viewport.h"
#include "app/shell/autosave_session.h"
#include "app/shell/data_folder.h"
#include "app/shell/main_window.h"
#include "core/project/project_archive.h"

namespace cad::ui {
namespace {

Q_LOGGING_CATEGORY(autosaveLog, "kestravacad.autosave")

/// A warning box whose text is shown as it is (names from disk may hold markup characters).
void plainWarning(QWidget* parent, const QString& title, const QString& text)
{
    QMessageBox box(QMessageBox::Warning, title, text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

}  // namespace

void MainWindow::scheduleAutosave()
{
    if (!isModified()) {
        autosaveTimer_->stop();
        autosaveSession_->discard();
        return;
    }
    if (!autosaveTimer_->isActive()) {
        autosaveTimer_->start();
    }
}

bool MainWindow::autosaveTick()
{
    autosaveTimer_->stop();
    if (commandRunning()) {
        // Never a half-made state: the next tick comes after the command.
        autosaveTimer_->start();
        return false;
    }
    if (!isModified()) {
        autosaveSession_->discard();
        return true;
    }
    const QString error = autosaveSession_->write(document_, currentPath_);
    if (error.isEmpty()) {
        return true;
    }
    if (autosaveFailureShown_) {
        qCDebug(autosaveLog).noquote() << "Autosave failed again:" << error;
        return false;
    }
    autosaveFailureShown_ = true;
    const QString message = tr("Autosave failed: %1").arg(error);
    qCWarning(autosaveLog).noquote() << message;
    logComment(message);
    showToast(message);
    return false;
}

void MainWindow::startUp(const QString& projectPath)
{
    startingUp_ = true;
    // A restored autosave wins over the project named on the command line.
    if (!offerRecovery() && !projectPath.isEmpty()) {
        openFile(projectPath);
    }
    startingUp_ = false;
    if (closeAfterStartUp_) {
        closeAfterStartUp_ = false;
        QTimer::singleShot(0, this, &QWidget::close);
    }
}

bool MainWindow::offerRecovery()
{
    const std::vector<RecoveryCandidate> candidates = autosaveSession_->recoveries();
    if (candidates.empty()) {
        return false;
    }
    const RecoveryCandidate& newest = candidates.front();
    const QString name =
        newest.originalPath.isEmpty()
            ? tr("an unsaved document")
            : QStringLiteral("\u201c%1\u201d").arg(QFileInfo(newest.originalPath).fileName());
    QString message =
        tr("KestravaCAD didn't close properly. An autosaved copy of %1 from %2 can be restored.")
            .arg(name, QLocale().toString(newest.savedAt, QLocale::ShortFormat));
    if (candidates.size() > 1) {
        message += '\n' + tr("%n more autosave(s) will be offered next time.", nullptr,
                             static_cast<int>(candidates.size() - 1));
    }

    qCInfo(autosaveLog).noquote() << "Offering" << newest.folder << "for recovery:" << message;
    QMessageBox box(QMessageBox::Warning, tr("Restore your work?"), message, QMessageBox::NoButton, this);
    box.setTextFormat(Qt::PlainText);
    QPushButton* restore = box.addButton(tr("Restore"), QMessageBox::AcceptRole);
    QPushButton* discard = box.addButton(tr("Discard"), QMessageBox::DestructiveRole);
    box.addButton(tr("Decide Later"), QMessageBox::RejectRole);
    box.setDefaultButton(restore);
    box.exec();
    if (box.clickedButton() == restore) {
        return restoreAutosave(newest);
    }
    if (box.clickedButton() == discard) {
        autosaveSession_->removeRecovery(newest);
        qCInfo(autosaveLog).noquote() << "Discarded" << newest.folder;
    }
    return false;
}

bool MainWindow::restoreAutosave(const RecoveryCandidate& candidate)
{
    Result<std::unique_ptr<Document>> loaded = loadProject(localFilePath(candidate.autosavePath));
    if (!loaded.ok()) {
        plainWarning(this, tr("Restore"), QString::fromStdString(loaded.error()));
        return false;
    }
    resetForDocumentChange();
    document_.adopt(*loaded.value());
    stack_.clear();
    // Changed until it is saved, even with nothing to undo.
    stack_.setSavedSequence(-1);
    currentPath_ = candidate.originalPath;
    document_.setProjectPath(currentPath_.isEmpty() ? std::string() : localFilePath(currentPath_).string());
    applyUnit();
    updateTitle();
    refreshActionStates();
    viewport_->fitAll();
    // The left copy goes only once this session holds the restored document; else it stays for
    // the next start.
    if (autosaveTick()) {
        autosaveSession_->removeRecovery(candidate);
    }
    qCInfo(autosaveLog).noquote() << "Restored" << candidate.folder;
    logComment(
        tr("Restored autosave from %1").arg(QLocale().toString(candidate.savedAt, QLocale::ShortFormat)));
    return true;
}

}  // namespace cad::ui
