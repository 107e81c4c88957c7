// The Report an Issue dialog in the real window on a virtual display, opened from the sidebar and
// sending to a local stand-in for the report service (tests/services/scripts/report_server.py):
// the form's checks, what the service receives (read back with Pillow and Python's zipfile), each
// outcome shown, a report kept while the service is down or the dialog was closed, and the model's
// size limit with the model read once per Send. Nothing leaves the machine.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>
#include <QThreadPool>

#include "app/chrome/command_log.h"
#include "app/services/report_dialog.h"
#include "app/services/service_transport.h"
#include "core/commands/command_record.h"
#include "tests/services/report_server_fixture.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

namespace fs = std::filesystem;

constexpr char kKept[] =
    "The KestravaCAD server can't be reached right now. Your report is saved and will be sent the next time "
    "KestravaCAD starts online.";
constexpr int kWaitMs = cad::test::kStateWaitMs;

template <typename T>
T* part(QWidget* dialog, const char* objectName)
{
    T* widget = dialog->findChild<T*>(QString::fromLatin1(objectName));
    EXPECT_NE(widget, nullptr) << objectName;
    return widget;
}

/// The status line: the "panelMessage" label that carries the "error" property.
QLabel* statusOf(QWidget* dialog)
{
    for (QLabel* label : dialog->findChildren<QLabel*>(QStringLiteral("panelMessage"))) {
        if (label->property("error").isValid()) {
            return label;
        }
    }
    ADD_FAILURE() << "no status line";
    return nullptr;
}

/// Saves the window with the dialog drawn over it where it stands as `name`.png in the folder
/// KCAD_TEST_SCREENSHOTS names, if any. Both are drawn by their widgets, so the picture shows
/// their state now, whatever the display has shown yet.
void screenShot(QWidget* window, QWidget* dialog, const char* name)
{
    const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS");
    if (folder.isEmpty()) {
        return;
    }
    QDir().mkpath(folder);
    QPixmap picture = window->grab();
    QPainter painter(&picture);
    painter.drawPixmap(dialog->mapToGlobal(QPoint(0, 0)) - window->mapToGlobal(QPoint(0, 0)), dialog->grab());
    painter.end();
    picture.save(folder + "/" + name + ".png");
}

/// Runs python3 with `script` and the arguments; its standard output, trimmed.
QString python(const QString& script, const QStringList& arguments = {})
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    EXPECT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

QByteArray decoded(const nlohmann::json& attachment)
{
    return QByteArray::fromBase64(QByteArray::fromStdString(attachment.at("data").get<std::string>()));
}

/// The kept reports: the ".json" files of the folder (a report being written is a ".tmp").
std::vector<fs::path> keptIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
        if (entry.path().extension() == ".json") {
            files.push_back(entry.path());
        }
    }
    return files;
}

/// An address on this machine where nothing listens.
std::string closedAddress()
{
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost));
    const quint16 port = probe.serverPort();
    probe.close();
    return "http://127.0.0.1:" + std::to_string(port);
}

class ReportWindow : public MainWindowTest {
protected:
    void SetUp() override
    {
        qputenv("KESTRAVACAD_DATA_DIR", QByteArray::fromStdString(data_.path().string()));
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        // A dialog left open would outlive the transport its task uses.
        delete dialog_.data();
        QThreadPool::globalInstance()->waitForDone();
        MainWindowTest::TearDown();
        qunsetenv("KESTRAVACAD_DATA_DIR");
    }

    /// Points the window at `base` and opens the dialog from the sidebar button.
    ReportDialog* open(const std::string& base = {}, ServiceTimeouts timeouts = {})
    {
        if (!base.empty()) {
            server_ = makeServiceServer(base, "KestravaCAD/0.9.4", timeouts);
        }
        window().setReportServer(server_.get());
        auto* button = window().findChild<QPushButton*>(QStringLiteral("reportIssue"));
        EXPECT_NE(button, nullptr);
        EXPECT_TRUE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton);
        dialog_ = window().findChild<ReportDialog*>();
        EXPECT_NE(dialog_, nullptr);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(dialog_.data(), cad::test::kStateWaitMs));
        dialog_->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog_.data(), cad::test::kStateWaitMs));
        return dialog_.data();
    }
    QLineEdit* title() { return part<QLineEdit>(dialog_, "reportTitle"); }
    QPlainTextEdit* details() { return part<QPlainTextEdit>(dialog_, "reportDescription"); }
    QLineEdit* email() { return part<QLineEdit>(dialog_, "reportEmail"); }
    QCheckBox* box(const char* name) { return part<QCheckBox>(dialog_, name); }
    QPushButton* sendButton() { return part<QPushButton>(dialog_, "primaryButton"); }
    QPushButton* cancelButton() { return part<QPushButton>(dialog_, "secondaryButton"); }
    QLabel* status() { return statusOf(dialog_); }
    void fill(const QString& titleText, const QString& detailsText)
    {
        title()->clear();
        QTest::keyClicks(title(), titleText);
        details()->clear();
        const QStringList lines = detailsText.split('\n');
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0) {
                QTest::keyClick(details(), Qt::Key_Return);
            }
            QTest::keyClicks(details(), lines[i]);
        }
    }
    void clickSend() { QTest::mouseClick(sendButton(), Qt::LeftButton); }
    /// Waits for the status line to change from "Sending..." to a result.
    bool waitForResult()
    {
        return QTest::qWaitFor([this] { return sendButton()->text() == "Send"; }, kWaitMs);
    }
    void addTwoBoxes()
    {
        run(CommandRecord("create_box").set("width", 20.0).set("depth", 20.0).set("height", 20.0));
        run(CommandRecord("create_box")
                .set("width", 10.0)
                .set("depth", 10.0)
                .set("height", 10.0)
                .set("x", 40.0));
    }
    fs::path pending() const { return data_.path() / "pending-reports"; }

    cad::test::TemporaryFolder data_{"kcad-report-window"};
    std::unique_ptr<ServiceServer> server_;
    QPointer<ReportDialog> dialog_;
};

TEST_F(ReportWindow, SendChecksTheFormFieldByField)
{
    open();
    EXPECT_EQ(dialog_->windowTitle(), "Report an Issue");
    EXPECT_TRUE(dialog_->isModal()) << "window-modal over the window";
    EXPECT_EQ(part<QComboBox>(dialog_, "reportKind")->currentData().toString(), "bug");
    EXPECT_TRUE(box("reportScreenshot")->isChecked());
    EXPECT_TRUE(box("reportLog")->isChecked());
    EXPECT_EQ(box("reportModel")->text(), "Attach the current model") << "an empty document has no model";
    EXPECT_FALSE(box("reportModel")->isEnabled());
    EXPECT_FALSE(status()->isVisible());

    clickSend();
    EXPECT_TRUE(status()->isVisible());
    EXPECT_EQ(status()->text(), "Give it a title.") << "only the first fault shows";
    EXPECT_TRUE(status()->property("error").toBool());
    EXPECT_EQ(QApplication::focusWidget(), title());
    screenShot(&window(), dialog_, "report_dialog_no_title");
    QTest::keyClicks(title(), "   ");
    EXPECT_FALSE(status()->isVisible()) << "typing hides the message";
    clickSend();
    EXPECT_EQ(status()->text(), "Give it a title.") << "blanks only count as empty";

    QTest::keyClicks(title(), QString(200, QLatin1Char('t')));
    EXPECT_EQ(title()->text().size(), 120) << "the field stops at 120";
    clickSend();
    EXPECT_EQ(status()->text(), "Describe what happened or what you'd like.");
    EXPECT_EQ(QApplication::focusWidget(), details());
    QTest::keyClicks(details(), "It broke.");
    EXPECT_FALSE(status()->isVisible());

    // Without a transport, an address that passes the check reaches the submission and its refusal.
    const QString refusal = "It couldn't be sent: this build has no connection to the KestravaCAD server";
    struct Case {
        const char* address;
        bool passes;
    };
    for (const Case& c : {Case{"a@b.cd", true}, Case{"a@b", false}, Case{"a@@b.cd", false},
                          Case{"a b@c.de", false}, Case{"  a.b@c.d.ef  ", true}}) {
        email()->clear();
        QTest::keyClicks(email(), QString::fromLatin1(c.address));
        clickSend();
        if (c.passes) {
            ASSERT_TRUE(waitForResult()) << c.address;
            EXPECT_EQ(status()->text(), refusal) << c.address;
        } else {
            EXPECT_EQ(status()->text(), "That email address doesn't look right. Fix it, or leave it empty.")
                << c.address;
            EXPECT_EQ(QApplication::focusWidget(), email()) << c.address;
        }
        EXPECT_TRUE(sendButton()->isVisible() && sendButton()->isEnabled()) << "the form stays usable";
    }
    email()->clear();
    const nlohmann::json report = dialog_->buildPayload();
    EXPECT_FALSE(report.contains("email")) << "an empty address adds no key";
}

TEST_F(ReportWindow, ANeverSavedDocumentWithBodiesOffersItsModelUnticked)
{
    addTwoBoxes();
    open();
    EXPECT_EQ(box("reportModel")->text(), "Attach the current model (Untitled.ksd)");
    EXPECT_TRUE(box("reportModel")->isEnabled());
    EXPECT_FALSE(box("reportModel")->isChecked());
    for (const char* name : {"reportScreenshot", "reportLog"}) {
        box(name)->setChecked(false);
    }
    EXPECT_EQ(dialog_->buildPayload().at("attachments"), nlohmann::json::array()) << "all unticked";
}

TEST_F(ReportWindow, TheServiceReceivesTheFormAndItsAttachments)
{
    cad::test::ReportServer service;
    addTwoBoxes();
    fit();
    for (int i = 0; i < 310; ++i) {
        run(CommandRecord("set_units").set("length", i % 2 == 0 ? "cm" : "mm"));
    }
    const QStringList logLines = window().commandLog()->toPlainText().split('\n');
    ASSERT_GT(logLines.size(), 310);
    open(service.base("ok"));
    part<QComboBox>(dialog_, "reportKind")->setCurrentIndex(1);
    fill("  Fillet fails  ", "Steps: one.\nTwo.  ");
    box("reportModel")->setChecked(true);
    const QSize viewSize = window().viewport()->size();
    clickSend();
    EXPECT_EQ(sendButton()->text(), "Sending...");
    EXPECT_FALSE(sendButton()->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([this] { return status()->isVisible(); }, kWaitMs));

    EXPECT_EQ(status()->text(), "Thanks, your report was sent. Its reference is R-1.");
    EXPECT_FALSE(status()->property("error").toBool());
    EXPECT_FALSE(sendButton()->isVisible());
    EXPECT_EQ(cancelButton()->text(), "Close");
    for (QWidget* input :
         std::vector<QWidget*>{part<QComboBox>(dialog_, "reportKind"), title(), details(), email(),
                               box("reportScreenshot"), box("reportLog"), box("reportModel")}) {
        EXPECT_FALSE(input->isEnabled()) << input->objectName().toStdString();
    }
    screenShot(&window(), dialog_, "report_dialog_sent");

    const std::vector<nlohmann::json> requests = service.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].at("path"), "/api/report");
    const nlohmann::json report = nlohmann::json::parse(requests[0].at("body").get<std::string>());
    EXPECT_EQ(report.at("kind"), "feature");
    EXPECT_EQ(report.at("title"), "Fillet fails");
    EXPECT_EQ(report.at("description"), "Steps: one.\nTwo.");
    EXPECT_FALSE(report.contains("email"));
    EXPECT_TRUE(QRegularExpression("^0\\.9\\.4 \\(\\d{4}-\\d\\d-\\d\\d\\)$")
                    .match(QString::fromStdString(report.at("app").at("version").get<std::string>()))
                    .hasMatch())
        << report.at("app").dump();
    EXPECT_FALSE(report.at("app").at("system").get<std::string>().empty());
    const nlohmann::json& attachments = report.at("attachments");
    ASSERT_EQ(attachments.size(), 3u);
    EXPECT_EQ(attachments[0].at("name"), "view.png");
    EXPECT_EQ(attachments[0].at("type"), "image/png");
    EXPECT_EQ(attachments[1].at("name"), "command-log.txt");
    EXPECT_EQ(attachments[1].at("type"), "text/plain");
    EXPECT_EQ(attachments[2].at("name"), "Untitled.ksd");
    EXPECT_EQ(attachments[2].at("type"), "application/octet-stream");
    for (const nlohmann::json& attachment : attachments) {
        const std::string data = attachment.at("data");
        EXPECT_EQ(data.size() % 4, 0u) << "padded";
        EXPECT_EQ(data.find_first_of("\r\n"), std::string::npos) << "no line breaks";
    }

    cad::test::TemporaryFolder files{"kcad-report-files"};
    const QString picture = QString::fromStdString((files.path() / "view.png").string());
    const QString model = QString::fromStdString((files.path() / "model.ksd").string());
    std::ofstream(picture.toStdString(), std::ios::binary) << decoded(attachments[0]).toStdString();
    std::ofstream(model.toStdString(), std::ios::binary) << decoded(attachments[2]).toStdString();
    if (const QString shots = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !shots.isEmpty()) {
        QFile::copy(picture, shots + "/report_view_attachment.png");
    }
    EXPECT_EQ(
        python("import sys; from PIL import Image; i = Image.open(sys.argv[1]); print(i.format, *i.size)",
               {picture}),
        QString("PNG %1 %2").arg(viewSize.width()).arg(viewSize.height()));
    EXPECT_EQ(python("import sys, json, zipfile\n"
                     "z = zipfile.ZipFile(sys.argv[1])\n"
                     "text = z.read('document.json').decode()\n"
                     "print(' '.join(n for n in ('Box1', 'Box2', 'Box3') if '\"' + n + '\"' in text), "
                     "json.loads(z.read('manifest.json')).get('generator'))",
                     {model}),
              "Box1 Box2 KestravaCAD report");

    const QStringList sentLog = QString::fromUtf8(decoded(attachments[1])).split('\n');
    EXPECT_EQ(sentLog.size(), 300);
    EXPECT_EQ(sentLog, logLines.mid(logLines.size() - 300)) << "the newest 300 lines";
    EXPECT_EQ(sentLog.last(), "> set_units(length=\"mm\")");
}

TEST_F(ReportWindow, ARefusalShowsTheServicesWordsAsPlainTextAndKeepsTheForm)
{
    cad::test::ReportServer service;
    open(service.base("s422"));
    fill("Bad", "Details.");
    for (const std::string message : {"Bad title", "<b>Bad</b> title"}) {
        service.answer(422, nlohmann::json{{"message", message}}.dump());
        clickSend();
        ASSERT_TRUE(waitForResult());
        EXPECT_EQ(status()->text().toStdString(), "It couldn't be sent: " + message);
        EXPECT_EQ(status()->textFormat(), Qt::PlainText) << "the service's words are never markup";
        EXPECT_TRUE(status()->property("error").toBool());
        EXPECT_TRUE(sendButton()->isVisible() && sendButton()->isEnabled());
        EXPECT_TRUE(title()->isEnabled() && details()->isEnabled());
        EXPECT_EQ(cancelButton()->text(), "Cancel");
    }
    screenShot(&window(), dialog_, "report_dialog_refused");
    EXPECT_EQ(service.requests().size(), 2u);
    EXPECT_TRUE(keptIn(pending()).empty()) << "a refused report is not kept";
}

TEST_F(ReportWindow, AServiceThatIsDownGetsTheReportKept)
{
    open(closedAddress());
    fill("Down", "The service is down.");
    box("reportScreenshot")->setChecked(false);
    clickSend();
    ASSERT_TRUE(waitForResult());
    EXPECT_EQ(status()->text(), kKept);
    EXPECT_FALSE(status()->property("error").toBool());
    EXPECT_FALSE(sendButton()->isVisible());
    EXPECT_EQ(cancelButton()->text(), "Close");

    const std::vector<fs::path> kept = keptIn(pending());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(std::regex_match(kept[0].filename().string(), std::regex("report-[0-9]+\\.json")))
        << kept[0].filename();
    std::ifstream in(kept[0]);
    EXPECT_EQ(nlohmann::json::parse(in), dialog_->buildPayload()) << "kept whole";
}

TEST_F(ReportWindow, ClosingWhileSendingDropsTheOutcomeButKeepsTheReport)
{
    cad::test::ReportServer service;
    // The silent service never answers: the upload gives up after its idle time and keeps it.
    open(service.base("silent"), ServiceTimeouts{5000, 1500});
    fill("Closed", "Closed while sending.");
    clickSend();
    EXPECT_EQ(sendButton()->text(), "Sending...");
    QTest::mouseClick(cancelButton(), Qt::LeftButton);
    EXPECT_TRUE(QTest::qWaitFor([this] { return dialog_.isNull(); }, kWaitMs)) << "it deletes itself";
    ASSERT_TRUE(QTest::qWaitFor([this] { return keptIn(pending()).size() == 1; }, kWaitMs));
    QThreadPool::globalInstance()->waitForDone();
    // The dropped outcome's queued call, posted before its thread ended, runs.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    for (QWidget* top : QApplication::topLevelWidgets()) {
        EXPECT_FALSE(top != &window() && top->isVisible()) << top->metaObject()->className();
    }
    auto* toast = window().findChild<QLabel*>(QStringLiteral("toast"));
    EXPECT_TRUE(toast == nullptr || !toast->isVisible());
}

TEST_F(ReportWindow, TheModelIsReadOncePerSendAndHeldToTwentyMegabytes)
{
    auto reads = std::make_shared<std::atomic<int>>(0);
    auto size = std::make_shared<qsizetype>(kLargestReportModel + 1);
    auto submitted = std::make_shared<std::vector<nlohmann::json>>();
    ReportContext context;
    context.versionText = "0.9.4 (2026-10-09)";
    context.systemText = "Test OS";
    context.model = [reads, size] {
        ++*reads;
        return QByteArray(*size, 'k');
    };
    context.modelName = "part.ksd";
    auto* dialog = new ReportDialog(
        context,
        [submitted](const nlohmann::json& report) {
            // Runs on a worker; the test reads it only after the outcome is back.
            submitted->push_back(report);
            ReportResult result;
            result.sent = true;
            return result;
        },
        &window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog_ = dialog;
    dialog->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog, cad::test::kStateWaitMs));
    fill("Big", "A big model.");
    box("reportModel")->setChecked(true);

    clickSend();
    EXPECT_EQ(
        status()->text(),
        "The model is over 20 MB, too big to attach. Untick it, or send it to support@kestravacad.com.");
    EXPECT_TRUE(status()->property("error").toBool());
    EXPECT_EQ(sendButton()->text(), "Send") << "nothing sent";
    EXPECT_EQ(reads->load(), 1);
    screenShot(&window(), dialog_, "report_dialog_model_too_big");

    *size = kLargestReportModel;
    clickSend();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !sendButton()->isVisible(); }, kWaitMs));
    EXPECT_EQ(status()->text(), "Thanks, your report was sent.") << "no reference given";
    EXPECT_EQ(reads->load(), 2) << "one read for the check and the attachment both";
    ASSERT_EQ(submitted->size(), 1u);
    const nlohmann::json& attachments = submitted->front().at("attachments");
    ASSERT_EQ(attachments.size(), 1u) << "no view or log source given";
    EXPECT_EQ(attachments[0].at("name"), "part.ksd");
    EXPECT_EQ(decoded(attachments[0]), QByteArray(kLargestReportModel, 'k')) << "exactly 20 MiB goes";
}

TEST_F(ReportWindow, TheLogAttachmentKeepsTheNewest300Lines)
{
    struct Case {
        int lines;
        int kept;
    };
    for (const Case& c : {Case{1000, 300}, Case{301, 300}, Case{300, 300}, Case{2, 2}}) {
        QStringList lines;
        for (int i = 1; i <= c.lines; ++i) {
            lines << (i % 7 == 0 ? QString() : QString::number(i));
        }
        const QStringList kept = lastLines(lines.join('\n'), 300).split('\n');
        EXPECT_EQ(kept, lines.mid(c.lines - c.kept)) << c.lines;
    }
}

}  // namespace
}  // namespace cad::ui::test
