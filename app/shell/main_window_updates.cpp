// The main window's software updates: the update checker with the sidebar button and the toast it
// drives, the Software Update dialog, and the hand-off to a downloaded installer.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <utility>

#include "app/services/installer_launch.h"
#include "app/services/update_checker.h"
#include "app/services/update_dialog.h"
#include "app/shell/main_window.h"
#include "core/base/data_folder.h"

namespace cad::ui {

void MainWindow::setupUpdates()
{
    QString base = qEnvironmentVariable("KESTRAVACAD_UPDATE_URL");
    if (base.isEmpty()) {
        base = QString::fromLatin1(kMakerSite);
    }
    // No data folder, no downloads: the checker refuses a folder that isn't absolute.
    const std::string data = userDataFolder();
    const QString downloads = data.empty() ? QString() : QString::fromStdString(userDataSubfolder("updates"));
    updateChecker_ = new UpdateChecker(base, QApplication::applicationVersion(), downloads, this);
    connect(updateChecker_, &UpdateChecker::changed, this, &MainWindow::refreshUpdateButton);
    connect(updateChecker_, &UpdateChecker::foundNewer, this, [this](const QString& label) {
        showToast(tr("KestravaCAD %1 is available: Update Available in the sidebar.").arg(label));
    });
    connect(updateChecker_, &UpdateChecker::installerConfirmed, this, &MainWindow::handOverToInstaller);
    hooks_.showUpdateDialog = [this](bool check) { showUpdateDialog(check); };
    hooks_.setAutoUpdateCheck = [this](bool on) { updateChecker_->setAutoCheck(on); };
    hooks_.updateBaseUrl = [this] { return updateChecker_->baseUrl(); };
}

namespace {

/// Runs a step once, at the first time its window is on the screen: `show` only asks for the
/// window, and on a busy machine the display maps it a good while later.
class FirstExposure : public QObject {
public:
    FirstExposure(QWindow* window, std::function<void()> step) : QObject(window), step_(std::move(step))
    {
        window->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        auto* window = static_cast<QWindow*>(watched);
        if (event->type() == QEvent::Expose && window->isExposed() && step_) {
            // After the window has drawn this exposure, not before.
            QTimer::singleShot(0, window, std::exchange(step_, {}));
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> step_;
};

}  // namespace

void MainWindow::startUpdateChecks()
{
    if (updateChecker_ == nullptr) {
        return;
    }
    QWindow* window = windowHandle();
    if (window == nullptr || window->isExposed()) {
        updateChecker_->startAutoChecks();
        return;
    }
    new FirstExposure(window, [checker = QPointer<UpdateChecker>(updateChecker_)] {
        if (!checker.isNull()) {
            checker->startAutoChecks();
        }
    });
}

void MainWindow::refreshUpdateButton()
{
    if (updateButton_.isNull()) {
        return;
    }
    updateButton_->setVisible(updateChecker_->release().has_value() && updateChecker_->releaseStatus() != 0);
}

void MainWindow::showUpdateDialog(bool check)
{
    if (updateChecker_ == nullptr) {
        return;
    }
    if (updateDialog_ == nullptr) {
        updateDialog_ = new UpdateDialog(
            *updateChecker_, [this](const QString& path) { installUpdate(path); }, this);
    }
    if (check) {
        updateChecker_->check(true);
    }
    updateDialog_->refresh();
    updateDialog_->show();
    updateDialog_->raise();
    updateDialog_->activateWindow();
}

void MainWindow::installUpdate(const QString& path)
{
    if (!maybeSave()) {
        return;
    }
    // The file may have changed since it was downloaded, hours ago: it is checked again now, off
    // this thread, and started only when it passes.
    handOffSequence_ = stack_.currentSequence();
    updateChecker_->confirmInstaller();
}

void MainWindow::handOverToInstaller(const QString& path)
{
    if (!handOffSequence_) {
        return;
    }
    const std::int64_t agreed = *handOffSequence_;
    handOffSequence_.reset();
    if (stack_.currentSequence() != agreed) {
        // Edited while the installer was checked: the question's answer no longer holds.
        installUpdate(path);
        return;
    }
    const QString failure = launchInstaller(path);
    if (!failure.isEmpty()) {
        showToast(tr("The installer couldn't be started. It's in %1.")
                      .arg(QDir::toNativeSeparators(QFileInfo(path).absolutePath())));
        return;
    }
    if (updateDialog_ != nullptr) {
        updateDialog_->hide();
    }
    stack_.markSaved();
    close();
}

}  // namespace cad::ui
