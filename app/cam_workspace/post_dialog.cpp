// The post dialog.
#include "app/cam_workspace/post_dialog.h"

#include <algorithm>
#include <filesystem>
#include <string_view>

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/base/atomic_file.h"
#include "core/cam/post.h"

namespace cad::ui {
namespace {

/// Set once the user has accepted the experimental notice of Save...; kept for the whole run.
bool confirmedThisRun = false;

const QColor kErrorColor(239, 83, 80);
const QColor kWarningColor(232, 180, 60);

}  // namespace

bool PostDialog::experimentConfirmed()
{
    return confirmedThisRun;
}

PostDialog::PostDialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("postDialog"));
    setWindowTitle(tr("Post"));
    resize(760, 620);
    auto* column = new QVBoxLayout(this);

    notice_ = new QLabel(this);
    notice_->setObjectName(QStringLiteral("experimentalNotice"));
    notice_->setWordWrap(true);
    notice_->setTextFormat(Qt::RichText);
    notice_->setText(
        tr("<b>Experimental.</b> KestravaCAD CAM is not fully tested. Check every program in a "
           "simulator and make a careful first run (single block, low feed override, cutting "
           "air) before trusting it."));
    notice_->setStyleSheet(
        QStringLiteral("QLabel { background: #3a2f12; color: #f0d890; border: 1px solid "
                       "#6b5520; border-radius: 6px; padding: 8px 10px; }"));
    column->addWidget(notice_);

    // Paths and names in the summary are shown as written.
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("panelSubtitle"));
    summary_->setWordWrap(true);
    summary_->setTextFormat(Qt::PlainText);
    column->addWidget(summary_);

    issues_ = new QListWidget(this);
    issues_->setObjectName(QStringLiteral("postIssues"));
    issues_->setMaximumHeight(130);
    issues_->hide();
    column->addWidget(issues_);

    programView_ = new QPlainTextEdit(this);
    programView_->setObjectName(QStringLiteral("postProgram"));
    programView_->setReadOnly(true);
    programView_->setLineWrapMode(QPlainTextEdit::NoWrap);
    programView_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    column->addWidget(programView_, 1);

    auto* row = new QHBoxLayout();
    backplot_ = new QCheckBox(tr("Show Backplot"), this);
    backplot_->setObjectName(QStringLiteral("showBackplot"));
    backplot_->setToolTip(tr("Draw the program as the machine will read it"));
    row->addWidget(backplot_);
    row->addStretch(1);
    auto* close = new QPushButton(tr("Close"), this);
    close->setObjectName(QStringLiteral("secondaryButton"));
    close->setAutoDefault(false);
    row->addWidget(close);
    saveButton_ = new QPushButton(tr("Save..."), this);
    saveButton_->setObjectName(QStringLiteral("primaryButton"));
    row->addWidget(saveButton_);
    column->addLayout(row);

    connect(backplot_, &QCheckBox::toggled, this, &PostDialog::backplotToggled);
    connect(close, &QPushButton::clicked, this, &QDialog::hide);
    connect(saveButton_, &QPushButton::clicked, this, &PostDialog::save);
}

void PostDialog::setProgram(const cam::PostResult& result, const QString& title, const QString& defaultPath)
{
    program_ = QString::fromStdString(result.code);
    defaultPath_ = defaultPath;
    setWindowTitle(tr("Post \u00b7 %1").arg(title));
    programView_->setPlainText(program_);

    issues_->clear();
    bool anyError = false;
    bool anyWarning = false;
    for (const bool errors : {true, false}) {
        for (const cam::PostNote& note : result.notes) {
            if ((note.level == 0) != errors) {
                continue;
            }
            (errors ? anyError : anyWarning) = true;
            QString text = errors ? tr("Error") : tr("Warning");
            text += QStringLiteral(": ");
            if (!note.where.empty()) {
                text += QString::fromStdString(note.where) + QStringLiteral(" - ");
            }
            text += QString::fromStdString(note.text);
            auto* row = new QListWidgetItem(text, issues_);
            row->setForeground(errors ? kErrorColor : kWarningColor);
        }
    }
    issues_->setVisible(anyError || anyWarning);
    // A program the post calls unsafe is not saved from here: the errors are fixed and the setup
    // posted again first.
    hasErrors_ = anyError;
    saveButton_->setEnabled(!anyError);
    saveButton_->setToolTip(anyError ? tr("The program has errors (listed above): fix them and post again "
                                          "to save it.")
                                     : QString());

    const int lines = static_cast<int>(std::count(result.code.begin(), result.code.end(), '\n'));
    if (anyError) {
        summary_->setText(tr("%n line(s). Fix the errors before running this program.", nullptr, lines));
    } else {
        QString text = tr("%n line(s), ready to save.", nullptr, lines);
        if (anyWarning) {
            text += tr(" Check the warnings.");
        }
        summary_->setText(text);
    }
}

void PostDialog::save()
{
    if (hasErrors_) {
        return;
    }
    if (!confirmedThisRun) {
        QMessageBox box(QMessageBox::Warning, tr("Experimental CAM"),
                        tr("KestravaCAD CAM is experimental and not fully tested.\n\nCheck this program in a "
                           "simulator and make a careful first run on the machine (single block, low feed "
                           "override, cutting air) before trusting it."),
                        QMessageBox::Cancel, this);
        box.setTextFormat(Qt::PlainText);
        QPushButton* understood = box.addButton(tr("I Understand"), QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        if (box.clickedButton() != understood) {
            return;
        }
        confirmedThisRun = true;
    }
    QStringList patterns;
    for (const std::string_view extension : cam::kProgramExtensions) {
        patterns << QStringLiteral("*.") +
                        QString::fromLatin1(extension.data(), static_cast<int>(extension.size()));
    }
    QFileDialog dialog(this, tr("Save Program"), defaultPath_,
                       tr("G-code (%1);;All files (*)").arg(patterns.join(QLatin1Char(' '))));
    dialog.setObjectName(QStringLiteral("saveProgramDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return;
    }
    writeProgram(dialog.selectedFiles().first());
}

bool PostDialog::writeProgram(const QString& path)
{
    if (hasErrors_) {
        summary_->setText(tr("The program has errors: fix them and post again to save it."));
        return false;
    }
    // Written beside the target and moved over it only once whole and flushed (a short write
    // included): a failure leaves an existing file as it was.
    const QByteArray bytes = program_.toUtf8();
    const AtomicWriteStatus status =
        path.isEmpty() ? AtomicWriteStatus::CannotWrite
                       : writeFileAtomically(std::filesystem::path(QFile::encodeName(path).toStdString()),
                                             std::string_view(bytes.constData(), bytes.size()));
    if (status != AtomicWriteStatus::Written) {
        summary_->setText(tr("Couldn't write %1.").arg(path));
        return false;
    }
    summary_->setText(tr("Saved %1.").arg(path));
    return true;
}

}  // namespace cad::ui
