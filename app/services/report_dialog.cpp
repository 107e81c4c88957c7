// The "Report an Issue" dialog: its form and checks, the report with its Base64 attachments, the
// submission on the global thread pool and the outcome shown back in the dialog.
#include "app/services/report_dialog.h"

#include <exception>
#include <string>
#include <utility>

#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringList>
#include <QThreadPool>
#include <QVBoxLayout>

#include "app/panels/panel_parts.h"
#include "core/project/project_archive.h"

namespace cad::ui {
namespace {

constexpr int kLongestReportTitle = 120;
constexpr int kReportDetailsHeight = 140;
constexpr int kReportDialogWidth = 520;

std::string reportBase64(const QByteArray& bytes)
{
    const QByteArray text = bytes.toBase64();
    return std::string(text.constData(), static_cast<std::size_t>(text.size()));
}

nlohmann::json reportAttachment(std::string name, const char* type, const QByteArray& bytes)
{
    return {{"name", std::move(name)}, {"type", type}, {"data", reportBase64(bytes)}};
}

QLabel* makeReportLabel(const QString& text, const char* objectName, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(objectName));
    // Version and system texts, and the service's own words, are never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

QByteArray viewPicturePng(QWidget* view)
{
    const QPixmap picture = view->grab();
    if (picture.isNull()) {
        return {};
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG")) {
        return {};
    }
    return bytes;
}

QByteArray reportModelBytes(const Document& document)
{
    Result<std::string> bytes = projectArchiveBytes(document, "report.ksd", "KestravaCAD report");
    if (!bytes.ok()) {
        return {};
    }
    return QByteArray(bytes.value().data(), static_cast<qsizetype>(bytes.value().size()));
}

QString lastLines(const QString& text, int count)
{
    const QStringList lines = text.split(QLatin1Char('\n'));
    if (lines.size() <= count) {
        return text;
    }
    return lines.mid(lines.size() - count).join(QLatin1Char('\n'));
}

ReportDialog::ReportDialog(ReportContext context, ReportSubmit submit, QWidget* parent)
    : QDialog(parent), context_(std::move(context)), submit_(std::move(submit))
{
    setObjectName(QStringLiteral("reportDialog"));
    setWindowTitle(tr("Report an Issue"));
    setMinimumWidth(kReportDialogWidth);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(10);
    column->addWidget(makeReportLabel(tr("Report an Issue"), "panelTitle", this));

    auto* form = new QFormLayout();
    form->setSpacing(8);
    kind_ = new QComboBox(this);
    kind_->setObjectName(QStringLiteral("reportKind"));
    kind_->addItem(tr("Bug"), QStringLiteral("bug"));
    kind_->addItem(tr("Feature request"), QStringLiteral("feature"));
    kind_->addItem(tr("Question"), QStringLiteral("question"));
    form->addRow(tr("Type"), kind_);
    title_ = new QLineEdit(this);
    title_->setObjectName(QStringLiteral("reportTitle"));
    title_->setMaxLength(kLongestReportTitle);
    title_->setPlaceholderText(tr("Fillet fails on the inside edge of a pocket"));
    form->addRow(tr("Title"), title_);
    details_ = new QPlainTextEdit(this);
    details_->setObjectName(QStringLiteral("reportDescription"));
    details_->setPlaceholderText(
        tr("What happened, and what did you expect? The steps that lead to it help most."));
    details_->setMinimumHeight(kReportDetailsHeight);
    form->addRow(tr("Details"), details_);
    email_ = new QLineEdit(this);
    email_->setObjectName(QStringLiteral("reportEmail"));
    email_->setPlaceholderText(tr("you@example.com"));
    email_->setToolTip(tr("Optional: for a reply. It isn't shown with the report."));
    form->addRow(tr("Email"), email_);
    column->addLayout(form);

    viewBox_ = new QCheckBox(tr("Attach a picture of the view"), this);
    viewBox_->setObjectName(QStringLiteral("reportScreenshot"));
    viewBox_->setChecked(true);
    logBox_ = new QCheckBox(tr("Attach the command log (recent commands and file names)"), this);
    logBox_->setObjectName(QStringLiteral("reportLog"));
    logBox_->setChecked(true);
    modelBox_ = new QCheckBox(context_.modelName.isEmpty()
                                  ? tr("Attach the current model")
                                  : tr("Attach the current model (%1)").arg(context_.modelName),
                              this);
    modelBox_->setObjectName(QStringLiteral("reportModel"));
    modelBox_->setChecked(false);
    modelBox_->setEnabled(static_cast<bool>(context_.model));
    column->addWidget(viewBox_);
    column->addWidget(logBox_);
    column->addWidget(modelBox_);

    column->addWidget(
        makeReportLabel(tr("Besides what you tick, the report names KestravaCAD %1 and the system it runs "
                           "on, %2.")
                            .arg(context_.versionText, context_.systemText),
                        "panelMessage", this));
    status_ = makeMessageLabel(this);
    status_->setProperty("error", true);
    status_->hide();
    column->addWidget(status_);

    auto* buttons = new QHBoxLayout();
    buttons->addStretch(1);
    cancel_ = new QPushButton(tr("Cancel"), this);
    cancel_->setObjectName(QStringLiteral("secondaryButton"));
    cancel_->setAutoDefault(false);
    send_ = new QPushButton(tr("Send"), this);
    send_->setObjectName(QStringLiteral("primaryButton"));
    send_->setDefault(true);
    buttons->addWidget(cancel_);
    buttons->addWidget(send_);
    column->addLayout(buttons);

    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(send_, &QPushButton::clicked, this, &ReportDialog::send);
    connect(title_, &QLineEdit::textEdited, status_, &QWidget::hide);
    connect(email_, &QLineEdit::textEdited, status_, &QWidget::hide);
    connect(details_, &QPlainTextEdit::textChanged, status_, &QWidget::hide);
}

ReportDialog::~ReportDialog() = default;

void ReportDialog::send()
{
    if (title_->text().trimmed().isEmpty()) {
        showMessage(tr("Give it a title."), true);
        title_->setFocus();
        return;
    }
    if (details_->toPlainText().trimmed().isEmpty()) {
        showMessage(tr("Describe what happened or what you'd like."), true);
        details_->setFocus();
        return;
    }
    static const QRegularExpression kEmailShape(QStringLiteral("^[^@\\s]+@[^@\\s]+\\.[^@\\s]+$"));
    const QString email = email_->text().trimmed();
    if (!email.isEmpty() && !kEmailShape.match(email).hasMatch()) {
        showMessage(tr("That email address doesn't look right. Fix it, or leave it empty."), true);
        email_->setFocus();
        return;
    }
    // The model is saved once per Send: the bytes checked here are the bytes attached.
    QByteArray model;
    const bool withModel = modelBox_->isChecked() && context_.model;
    if (withModel) {
        model = context_.model();
        if (model.size() > kLargestReportModel) {
            showMessage(tr("The model is over 20 MB, too big to attach. Untick it, or send it to %1.")
                            .arg(QString::fromLatin1(kSupportEmail)),
                        true);
            return;
        }
    }
    nlohmann::json report = payload(withModel ? &model : nullptr);
    model.clear();
    send_->setEnabled(false);
    send_->setText(tr("Sending..."));

    // The task shares nothing with the dialog: its own submit function and report, and a guarded
    // pointer it only hands back to the GUI thread, where it is tested.
    QThreadPool::globalInstance()->start(
        [dialog = QPointer<ReportDialog>(this), submit = submit_, report = std::move(report)]() mutable {
            ReportResult result;
            try {
                result = submit(report);
            } catch (const std::exception& error) {
                result = ReportResult{};
                result.message = error.what();
            }
            report = nlohmann::json();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [dialog = std::move(dialog), result = std::move(result)] {
                    if (!dialog.isNull()) {
                        dialog->showResult(result);
                    }
                },
                Qt::QueuedConnection);
        });
}

nlohmann::json ReportDialog::buildPayload() const
{
    if (!modelBox_->isChecked() || !context_.model) {
        return payload(nullptr);
    }
    const QByteArray model = context_.model();
    return payload(&model);
}

nlohmann::json ReportDialog::payload(const QByteArray* model) const
{
    nlohmann::json report = nlohmann::json::object();
    report["kind"] = kind_->currentData().toString().toStdString();
    report["title"] = title_->text().trimmed().toStdString();
    report["description"] = details_->toPlainText().trimmed().toStdString();
    const QString email = email_->text().trimmed();
    if (!email.isEmpty()) {
        report["email"] = email.toStdString();
    }
    report["app"] = {{"version", context_.versionText.toStdString()},
                     {"system", context_.systemText.toStdString()}};
    nlohmann::json attachments = nlohmann::json::array();
    if (viewBox_->isChecked() && context_.viewPicture) {
        if (const QByteArray picture = context_.viewPicture(); !picture.isEmpty()) {
            attachments.push_back(reportAttachment("view.png", "image/png", picture));
        }
    }
    if (logBox_->isChecked() && context_.commandLog) {
        if (const QString log = context_.commandLog(); !log.isEmpty()) {
            attachments.push_back(reportAttachment("command-log.txt", "text/plain", log.toUtf8()));
        }
    }
    if (model != nullptr && !model->isEmpty() && model->size() <= kLargestReportModel) {
        const QString name = context_.modelName.isEmpty() ? QStringLiteral("model.ksd") : context_.modelName;
        attachments.push_back(reportAttachment(name.toStdString(), "application/octet-stream", *model));
    }
    report["attachments"] = std::move(attachments);
    return report;
}

void ReportDialog::showMessage(const QString& text, bool isError)
{
    showPanelMessage(status_, text, isError);
    status_->show();
}

void ReportDialog::showResult(const ReportResult& result)
{
    send_->setEnabled(true);
    send_->setText(tr("Send"));
    if (!result.savedForLater && !result.sent) {
        showMessage(tr("It couldn't be sent: %1").arg(QString::fromStdString(result.message)), true);
        return;
    }
    if (result.savedForLater) {
        showMessage(
            tr("The KestravaCAD server can't be reached right now. Your report is saved and will be sent "
               "the next time KestravaCAD starts online."),
            false);
    } else if (result.reference.empty()) {
        showMessage(tr("Thanks, your report was sent."), false);
    } else {
        showMessage(tr("Thanks, your report was sent. Its reference is %1.")
                        .arg(QString::fromStdString(result.reference)),
                    false);
    }
    send_->hide();
    cancel_->setText(tr("Close"));
    setInputsEnabled(false);
}

void ReportDialog::setInputsEnabled(bool enabled)
{
    for (QWidget* input :
         std::initializer_list<QWidget*>{kind_, title_, details_, email_, viewBox_, logBox_, modelBox_}) {
        input->setEnabled(enabled);
    }
}

}  // namespace cad::ui
