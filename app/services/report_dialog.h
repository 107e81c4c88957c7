// The "Report an Issue" dialog: the user describes a bug, a wish or a question, chooses what to
// attach (a picture of the view, the recent command log, the model), and sends it as one JSON
// report, submitted on a worker; the outcome comes back to the dialog as a queued call.
#pragma once

#include <functional>

#include <QByteArray>
#include <QDialog>
#include <QString>

#include <nlohmann/json.hpp>

#include "app/services/report_queue.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace cad {
class Document;
}

namespace cad::ui {

/// What the dialog attaches and shows besides the form. Every source runs on the GUI thread.
struct ReportContext {
    QString versionText;                      ///< "0.9.4 (2026-10-09)"
    QString systemText;                       ///< the operating system and its kernel
    std::function<QByteArray()> viewPicture;  ///< PNG of the 3D view; empty function: no source
    std::function<QString()> commandLog;      ///< the recent command log
    std::function<QByteArray()> model;        ///< the project file's bytes; empty function: no model
    QString modelName;                        ///< the model's file name; empty when there is no model
};

/// Uploads or keeps one report; called on a worker thread, never on the GUI thread.
using ReportSubmit = std::function<ReportResult(const nlohmann::json& report)>;

/// The largest model that is attached, bytes (20 MiB).
inline constexpr qsizetype kLargestReportModel = 20971520;
/// Lines of the command log attached: the newest ones.
inline constexpr int kReportLogLines = 300;
/// Where the size message sends a model too big to attach.
inline constexpr char kSupportEmail[] = "support@kestravacad.com";

/// Qt's grab of the whole widget as PNG bytes; empty when the grab or the encoding fails.
QByteArray viewPicturePng(QWidget* view);
/// The document as the bytes of a project file (generator "KestravaCAD report"), built in memory
/// as a save would write them; empty bytes when the document can't be written.
QByteArray reportModelBytes(const Document& document);
/// The last `count` lines of `text` (split at line feeds, empty lines kept), joined by line feeds.
QString lastLines(const QString& text, int count);

class ReportDialog : public QDialog {
    Q_OBJECT

public:
    ReportDialog(ReportContext context, ReportSubmit submit, QWidget* parent = nullptr);
    ~ReportDialog() override;

    /// The Send button: checks the form, reads the model once, and submits the report on a
    /// worker of the global thread pool; the result reaches `showResult` while the dialog exists.
    void send();
    /// The report from the current form, calling each ticked attachment's source.
    nlohmann::json buildPayload() const;
    /// Shows `text` (as plain text) in the status line, red when `isError`.
    void showMessage(const QString& text, bool isError);
    /// Shows the outcome of a submission: sent or kept ends the form; otherwise it stays editable.
    void showResult(const ReportResult& result);

private:
    /// The report with `model` as the model's bytes (not read again), or none when null.
    nlohmann::json payload(const QByteArray* model) const;
    void setInputsEnabled(bool enabled);

    ReportContext context_;
    ReportSubmit submit_;
    QComboBox* kind_ = nullptr;
    QLineEdit* title_ = nullptr;
    QPlainTextEdit* details_ = nullptr;
    QLineEdit* email_ = nullptr;
    QCheckBox* viewBox_ = nullptr;
    QCheckBox* logBox_ = nullptr;
    QCheckBox* modelBox_ = nullptr;
    QLabel* status_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* send_ = nullptr;
};

}  // namespace cad::ui
