// The Software Update dialog's layout, its states and its primary action.
#include "app/services/update_dialog.h"

#include <cmath>

#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/services/update_checker.h"

namespace cad::ui {

UpdateDialog::UpdateDialog(UpdateChecker& checker, HandOff handOff, QWidget* parent)
    : QDialog(parent), checker_(checker), handOff_(std::move(handOff))
{
    setObjectName(QStringLiteral("updateDialog"));
    setWindowTitle(tr("Software Update"));
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);

    auto* title = new QLabel(tr("Software Update"), this);
    title->setObjectName(QStringLiteral("panelTitle"));
    column->addWidget(title);

    // Labels and notes come from the update service: shown as they are, never as markup.
    status_ = new QLabel(this);
    status_->setObjectName(QStringLiteral("updateStatus"));
    status_->setWordWrap(true);
    status_->setTextFormat(Qt::PlainText);
    column->addWidget(status_);

    notes_ = new QPlainTextEdit(this);
    notes_->setObjectName(QStringLiteral("updateNotes"));
    notes_->setReadOnly(true);
    notes_->setMinimumHeight(120);
    column->addWidget(notes_);

    progress_ = new QProgressBar(this);
    progress_->setRange(0, 1000);
    progress_->setTextVisible(false);
    column->addWidget(progress_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("secondaryButton"));
    buttons->addWidget(close);
    primary_ = new QPushButton(this);
    primary_->setObjectName(QStringLiteral("primaryButton"));
    buttons->addWidget(primary_);
    column->addLayout(buttons);

    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(primary_, &QPushButton::clicked, this, &UpdateDialog::primaryAction);
    connect(&checker_, &UpdateChecker::changed, this, &UpdateDialog::refresh);
    connect(&checker_, &UpdateChecker::downloadFinished, this, [this](bool ok, const QString&) {
        refresh();
        if (ok && isVisible()) {
            primary_->setFocus(Qt::OtherFocusReason);
        }
    });
    refresh();
}

bool UpdateDialog::newer() const
{
    return checker_.release().has_value() && checker_.releaseStatus() != 0;
}

void UpdateDialog::refresh()
{
    const bool isNewer = newer();
    const QString current =
        checker_.currentVersion().isEmpty() ? tr("this build") : checker_.currentVersion();
    const QString label = checker_.release() ? QString::fromStdString(checker_.release()->label) : QString();
    const bool ready = !checker_.installerPath().isEmpty();

    QString status;
    if (checker_.checking()) {
        status = tr("Checking for updates...");
    } else if (!checker_.errorText().isEmpty()) {
        status = checker_.errorText();
    } else if (isNewer && checker_.downloading()) {
        status = tr("Downloading KestravaCAD %1... %2%")
                     .arg(label)
                     .arg(static_cast<int>(std::lround(checker_.progress() * 100.0)));
    } else if (isNewer && checker_.verifying()) {
        status = tr("Checking the downloaded update...");
    } else if (isNewer && !ready) {
        status = tr("KestravaCAD %1 is available. You have %2.").arg(label, current);
    } else if (isNewer) {
        status =
            tr("KestravaCAD %1 is ready to install. KestravaCAD closes while it installs (you'll be asked "
               "to save first).")
                .arg(label);
    } else {
        status = tr("KestravaCAD %1 is up to date.").arg(current);
    }
    status_->setText(status);

    const QString notes = isNewer ? QString::fromStdString(checker_.release()->notes) : QString();
    if (notes_->toPlainText() != notes) {
        notes_->setPlainText(notes);
    }
    notes_->setVisible(!notes.isEmpty());

    progress_->setVisible(checker_.downloading());
    progress_->setValue(static_cast<int>(std::lround(checker_.progress() * 1000.0)));

    if (!isNewer) {
        primary_->setText(tr("Check Again"));
        primary_->setEnabled(!checker_.checking());
    } else if (!ready) {
        primary_->setText(tr("Download and Install"));
        primary_->setEnabled(!checker_.downloading() && !checker_.verifying());
    } else {
        primary_->setText(tr("Install Now"));
        primary_->setEnabled(!checker_.verifying());
    }
    adjustSize();
}

void UpdateDialog::primaryAction()
{
    if (newer()) {
        if (checker_.installerPath().isEmpty()) {
            checker_.download();
        } else if (handOff_) {
            handOff_(checker_.installerPath());
        }
    } else {
        checker_.check(true);
    }
    refresh();
}

}  // namespace cad::ui
