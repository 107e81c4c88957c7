// The Software Update dialog in the real window on a virtual display, against a local stand-in for
// the update service: Help's "Check for Updates..." and each kind of answer, the toast and the
// sidebar button, a download with its progress bar, the refusals that leave no file, the hand-off
// with the unsaved-changes question, and the automatic checks as the menu sets them.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include "app/services/update_checker.h"
#include "app/services/update_dialog.h"
#include "core/commands/command_record.h"
#include "tests/services/release_fixture.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

constexpr char kNotUnderstood[] = "Couldn't check for updates: the server's answer wasn't understood.";
constexpr char kUpToDate[] = "KestravaCAD 0.9.4 is up to date.";
constexpr char kMismatch[] =
    "The download didn't match the published installer (it may have been damaged). Try again.";
constexpr char kBadSignature[] =
    "The downloaded installer isn't validly signed, so it wasn't run. Download it again, or get it from "
    "https://kestravacad.com.";

QAction* helpEntry(MainWindow& window, const QString& text)
{
    for (QAction* menu : window.mainMenu()->actions()) {
        if (menu->menu() != nullptr && menu->text() == "Help") {
            for (QAction* entry : menu->menu()->actions()) {
                if (entry->text() == text) {
                    return entry;
                }
            }
        }
    }
    ADD_FAILURE() << "no Help entry " << text.toStdString();
    return nullptr;
}

class UpdateWindow : public MainWindowTest {
protected:
    static void SetUpTestSuite()
    {
        MainWindowTest::SetUpTestSuite();
        service_ = new ReleaseService();
        server_ = &service_->server;
    }
    static void TearDownTestSuite() { delete service_; }
    void SetUp() override
    {
        service_->reset();
        qputenv("KESTRAVACAD_UPDATE_URL", server_->base().toUtf8());
        qputenv("KESTRAVACAD_DATA_DIR", QByteArray::fromStdString(data_.path().string()));
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qunsetenv("KESTRAVACAD_UPDATE_URL");
        qunsetenv("KESTRAVACAD_DATA_DIR");
        QSettings().remove("updates");
    }

    UpdateChecker& checker() { return *window().updateChecker(); }
    UpdateDialog* dialog() { return window().updateDialog(); }
    QLabel* status() { return dialog()->findChild<QLabel*>("updateStatus"); }
    QPushButton* primary() { return dialog()->findChild<QPushButton*>("primaryButton"); }
    QPlainTextEdit* notes() { return dialog()->findChild<QPlainTextEdit*>("updateNotes"); }
    QProgressBar* bar() { return dialog()->findChild<QProgressBar*>(); }
    QString updatesFolder() const { return QString::fromStdString((data_ / "updates").string()); }
    QStringList leftFiles() const { return QDir(updatesFolder()).entryList(QDir::Files | QDir::Hidden); }

    /// Help > Check for Updates..., then waits for the answer.
    void checkFromMenu()
    {
        helpEntry(window(), "Check for Updates...")->trigger();
        ASSERT_NE(dialog(), nullptr);
        ASSERT_TRUE(dialog()->isVisible());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !checker().checking(); }, cad::test::kStateWaitMs));
    }
    /// Clicks the dialog's primary button.
    void clickPrimary()
    {
        ASSERT_TRUE(primary()->isEnabled()) << primary()->text().toStdString();
        QTest::mouseClick(primary(), Qt::LeftButton);
    }
    /// Clicks "Download and Install" and waits for the download and its checks to end.
    void downloadFromDialog()
    {
        ASSERT_EQ(primary()->text(), "Download and Install");
        QSignalSpy finished(&checker(), &UpdateChecker::downloadFinished);
        clickPrimary();
        ASSERT_TRUE(!finished.isEmpty() || finished.wait(20000));
    }
    /// Serves `bytes` as the signed installer of release `version` and answers with its record.
    Json serveRelease(const std::string& version, const QByteArray& bytes)
    {
        const Json release = service_->signedRelease(version, bytes, "KestravaCAD-" + version + ".AppImage");
        server_->answer(200, release.dump());
        return release;
    }
    /// Downloads, through the dialog, a served installer that writes "ran" into `marker` when
    /// started, and expects "Install Now".
    void downloadInstallerScript(const std::filesystem::path& marker)
    {
        serveRelease("1.0", QByteArray::fromStdString("#!/bin/sh\necho ran > '" + marker.string() + "'\n"));
        checkFromMenu();
        downloadFromDialog();
        ASSERT_EQ(primary()->text(), "Install Now");
    }
    void dialogShot(const char* name)
    {
        if (const QString folder = qEnvironmentVariable("KCAD_TEST_SCREENSHOTS"); !folder.isEmpty()) {
            QDir().mkpath(folder);
            dialog()->grab().save(folder + "/" + name + ".png");
        }
    }

    static ReleaseService* service_;
    static UpdateServer* server_;
    cad::test::TemporaryFolder data_{"kcad-update-data"};
};

ReleaseService* UpdateWindow::service_ = nullptr;
UpdateServer* UpdateWindow::server_ = nullptr;

TEST_F(UpdateWindow, ShowsEachAnswerAsItsReleaseRanks)
{
    struct Case {
        const char* name;
        int status;
        std::string body;
        const char* text;
        const char* button;
    };
    const auto release = [](const char* version, const char* label = nullptr) {
        Json record = releaseJson(version);
        if (label != nullptr) {
            record["label"] = label;
        }
        return record.dump();
    };
    Json withNotes = releaseJson("1.0");
    withNotes["label"] = "1.0";
    withNotes["notes"] = "Faster rebuilds.\nSafer downloads.";
    Json noDate = releaseJson("2.0");
    noDate.erase("date");
    // In this order: an older answer replaces a newer release, but a failed one keeps it.
    const std::vector<Case> cases = {
        {"404", 404, "", kUpToDate, "Check Again"},
        {"the same", 200, release("0.9.4"), kUpToDate, "Check Again"},
        {"the same with v", 200, release(" v0.9.4"), kUpToDate, "Check Again"},
        {"a release candidate", 200, release("0.9.4-rc1"), kUpToDate, "Check Again"},
        {"older", 200, release("0.9.3.9"), kUpToDate, "Check Again"},
        {"1.0", 200, withNotes.dump(), "KestravaCAD 1.0 is available. You have 0.9.4.",
         "Download and Install"},
        {"0.9.10", 200, release("0.9.10"), "KestravaCAD 0.9.10 is available. You have 0.9.4.",
         "Download and Install"},
        {"0.9.4.1", 200, release("0.9.4.1", "0.9.4 Update 1"),
         "KestravaCAD 0.9.4 Update 1 is available. You have 0.9.4.", "Download and Install"},
        {"25 digits", 200, release("1234567890123456789012345"), kNotUnderstood, "Download and Install"},
        {"no date", 200, noDate.dump(), kNotUnderstood, "Download and Install"},
        {"an array", 200, "[1]", kNotUnderstood, "Download and Install"},
    };
    for (const Case& each : cases) {
        server_->answer(each.status, each.body);
        checkFromMenu();
        EXPECT_EQ(status()->text(), each.text) << each.name;
        EXPECT_EQ(primary()->text(), each.button) << each.name;
        EXPECT_TRUE(primary()->isEnabled()) << each.name;
        EXPECT_FALSE(bar()->isVisible()) << each.name;
        if (std::string(each.name) == "1.0") {
            EXPECT_TRUE(notes()->isVisible());
            EXPECT_EQ(notes()->toPlainText(), "Faster rebuilds.\nSafer downloads.");
            dialogShot("update_available");
        } else if (std::string(each.text) == kUpToDate) {
            EXPECT_FALSE(notes()->isVisible()) << each.name;
        }
    }
    dialogShot("update_not_understood");
    EXPECT_EQ(server_->requests().size(), cases.size()) << "one request per check";

    // From the sidebar's "Update Available" button the dialog opens without a new check; from the
    // version button with one.
    dialog()->hide();
    QPushButton* update = window().findChild<QPushButton*>("updateButton");
    ASSERT_NE(update, nullptr);
    ASSERT_TRUE(update->isVisible()) << "a newer release is stored";
    QTest::mouseClick(update, Qt::LeftButton);
    EXPECT_TRUE(dialog()->isVisible());
    EXPECT_FALSE(checker().checking());
    EXPECT_EQ(server_->requests().size(), cases.size());
    dialog()->hide();
    QTest::mouseClick(window().findChild<QPushButton*>("versionButton"), Qt::LeftButton);
    EXPECT_TRUE(dialog()->isVisible());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker().checking(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(server_->requests().size(), cases.size() + 1);
}

TEST_F(UpdateWindow, AnnouncesANewReleaseOncePerRun)
{
    QLabel* toast = label("toast");
    QWidget* button = window().findChild<QWidget*>("updateButton");
    ASSERT_NE(button, nullptr);
    EXPECT_FALSE(button->isVisible());
    server_->answer(200, releaseJson("1.0").dump());
    checkFromMenu();
    EXPECT_TRUE(toast->isVisible());
    EXPECT_EQ(toast->text(), "KestravaCAD 1.0 is available: Update Available in the sidebar.");
    screenshot("update_toast");
    EXPECT_TRUE(button->isVisible()) << "the sidebar offers the update";

    toast->clear();
    toast->hide();
    checkFromMenu();
    EXPECT_FALSE(toast->isVisible()) << "the same version is announced once";
    server_->answer(200, releaseJson("1.1").dump());
    checkFromMenu();
    EXPECT_EQ(toast->text(), "KestravaCAD 1.1 is available: Update Available in the sidebar.");

    server_->answer(200, releaseJson("0.9.4").dump());
    checkFromMenu();
    EXPECT_FALSE(button->isVisible()) << "gone once the release isn't newer";

    // Texts from the service are shown as they are, never as markup.
    Json marked = releaseJson("2.0");
    marked["label"] = "<b>2.0</b>";
    marked["notes"] = "<i>notes</i>";
    server_->answer(200, marked.dump());
    checkFromMenu();
    EXPECT_EQ(status()->textFormat(), Qt::PlainText);
    EXPECT_EQ(status()->text(), "KestravaCAD <b>2.0</b> is available. You have 0.9.4.");
    EXPECT_EQ(notes()->toPlainText(), "<i>notes</i>");
    EXPECT_EQ(toast->textFormat(), Qt::PlainText);
    EXPECT_EQ(toast->text(), "KestravaCAD <b>2.0</b> is available: Update Available in the sidebar.");
    dialogShot("update_plain_label");
}

TEST_F(UpdateWindow, DownloadsWithAMovingBarThenOffersInstallNow)
{
    const QByteArray bytes = randomBytes(3 << 20, 11);
    serveRelease("1.0", bytes);
    server_->pace(65536, 0.012);
    checkFromMenu();

    std::vector<int> values;
    QStringList texts;
    QObject::connect(&checker(), &UpdateChecker::changed, dialog(), [&] {
        if (bar()->isVisible()) {
            values.push_back(bar()->value());
            texts << status()->text();
            if (values.size() == 5) {
                dialogShot("update_downloading");
            }
        }
    });
    QSignalSpy finished(&checker(), &UpdateChecker::downloadFinished);
    clickPrimary();
    EXPECT_FALSE(primary()->isEnabled()) << "while the download runs";
    EXPECT_EQ(primary()->text(), "Download and Install");
    ASSERT_TRUE(finished.wait(30000));
    ASSERT_TRUE(finished.first().at(0).toBool()) << finished.first().at(1).toString().toStdString();

    ASSERT_GE(values.size(), 5u);
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end()));
    // The bar moved through values between empty and full (how many depends on how the download's
    // pieces arrive, fewer on a loaded machine).
    EXPECT_GT(std::count_if(values.begin(), values.end(), [](int v) { return v > 0 && v < 1000; }), 0);
    EXPECT_LE(values.back(), 1000);
    EXPECT_TRUE(
        texts.filter(QRegularExpression("^Downloading KestravaCAD 1\\.0\\.\\.\\. [1-9][0-9]?%$")).size() > 0)
        << texts.join(" | ").toStdString();

    EXPECT_EQ(status()->text(),
              "KestravaCAD 1.0 is ready to install. KestravaCAD closes while it installs "
              "(you'll be asked to save first).");
    EXPECT_EQ(primary()->text(), "Install Now");
    EXPECT_TRUE(primary()->isEnabled());
    EXPECT_EQ(dialog()->focusWidget(), primary()) << "Install Now takes the focus";
    EXPECT_FALSE(bar()->isVisible());
    EXPECT_EQ(leftFiles(), QStringList{"KestravaCAD-1.0.AppImage"});
    EXPECT_EQ(readFile((data_ / "updates" / "KestravaCAD-1.0.AppImage")), bytes.toStdString());
    dialogShot("update_ready");

    // Opened again, the dialog offers the installer at once.
    dialog()->hide();
    window().showUpdateDialog(false);
    EXPECT_EQ(primary()->text(), "Install Now");
}

TEST_F(UpdateWindow, RefusesEveryBadDownloadAndLeavesNoFile)
{
    const QByteArray bytes = randomBytes(300000, 12);
    const Json good = serveRelease("1.0", bytes);
    const ReleaseKey other;
    const std::string foreign = other.sign(server_->filesFolder() + "/KestravaCAD-1.0.AppImage").signature;
    struct Case {
        const char* name;
        std::function<void(Json&)> change;
        const char* text;
    };
    const std::vector<Case> cases = {
        {"wrong sha256", [](Json& r) { r["sha256"] = std::string(64, 'a'); }, kMismatch},
        {"smaller size", [&](Json& r) { r["size"] = bytes.size() - 1; }, kMismatch},
        {"larger size", [&](Json& r) { r["size"] = bytes.size() + 1; },
         "The download was incomplete. Try again."},
        {"another key's signature", [&](Json& r) { r["signature"] = foreign; }, kBadSignature},
        {"no signature", [](Json& r) { r.erase("signature"); }, kBadSignature},
        {"no key", [](Json&) { QSettings().remove(kUpdateKeySetting); },
         "No update signing key is set, so updates can't be installed."},
        {"a malformed key", [](Json&) { QSettings().setValue(kUpdateKeySetting, "c2hvcnQ="); },
         kBadSignature},
    };
    for (const Case& each : cases) {
        QSettings().setValue(kUpdateKeySetting, QString::fromStdString(service_->key.publicKey()));
        Json release = good;
        each.change(release);
        server_->answer(200, release.dump());
        checkFromMenu();
        downloadFromDialog();
        EXPECT_EQ(status()->text(), each.text) << each.name;
        EXPECT_EQ(primary()->text(), "Download and Install") << each.name;
        EXPECT_TRUE(primary()->isEnabled()) << each.name;
        EXPECT_TRUE(leftFiles().isEmpty()) << each.name << ": " << leftFiles().join(", ").toStdString();
    }
    dialogShot("update_refused");
}

TEST_F(UpdateWindow, InstallNowAsksThenRunsTheInstallerAndCloses)
{
    const auto marker = data_ / "installer-ran";
    ASSERT_NO_FATAL_FAILURE(downloadInstallerScript(marker));
    CommandRecord box("create_box");
    box.set("width", 10.0).set("depth", 10.0).set("height", 10.0);
    run(box);
    ASSERT_TRUE(window().isModified());

    auto cancelled = answerNextBox("Cancel", "update_unsaved_question");
    clickPrimary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return cancelled->shown; }, cad::test::kStateWaitMs));
    EXPECT_EQ(cancelled->title, "Unsaved changes");
    EXPECT_EQ(cancelled->text, "Save changes to Untitled?");
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing ran";
    EXPECT_FALSE(checker().verifying());
    EXPECT_EQ(primary()->text(), "Install Now");
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(window().isModified());

    auto discarded = answerNextBox("Discard", "update_unsaved_discard");
    clickPrimary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window().isVisible(); }, cad::test::kStateWaitMs))
        << status()->text().toStdString();
    EXPECT_TRUE(discarded->shown);
    ASSERT_TRUE(QTest::qWaitFor([&] { return readFile(marker) == "ran\n"; }, cad::test::kStateWaitMs))
        << "the installer ran";
    EXPECT_FALSE(dialog()->isVisible());
    EXPECT_FALSE(window().isModified()) << "closing asked nothing more";
    const QWidgetList shown = QApplication::topLevelWidgets();
    EXPECT_TRUE(std::none_of(shown.begin(), shown.end(), [](QWidget* widget) { return widget->isVisible(); }))
        << "no window is left, so the program's event loop ends";
}

TEST_F(UpdateWindow, RefusesAnInstallerChangedAfterDownload)
{
    const auto marker = data_ / "installer-ran";
    ASSERT_NO_FATAL_FAILURE(downloadInstallerScript(marker));
    const auto installer = data_ / "updates" / "KestravaCAD-1.0.AppImage";
    std::string changed = readFile(installer);
    changed.replace(changed.find("ran"), 3, "RAN");
    writeFile(installer, changed);

    clickPrimary();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !checker().verifying(); }, cad::test::kStateWaitMs));
    EXPECT_EQ(status()->text(), kMismatch);
    EXPECT_EQ(primary()->text(), "Download and Install");
    QTest::qWait(300);
    EXPECT_FALSE(std::filesystem::exists(marker)) << "nothing ran";
    EXPECT_TRUE(window().isVisible());
    EXPECT_TRUE(leftFiles().isEmpty()) << "the changed file is deleted";
}

TEST_F(UpdateWindow, AnInstallerThatDoesNotStartLeavesTheWindowOpen)
{
    serveRelease("1.0", QByteArray("\x7f"
                                   "ELF",
                                   4) +
                            QByteArray(200, '\0'));
    checkFromMenu();
    downloadFromDialog();
    clickPrimary();
    const QString expected = "The installer couldn't be started. It's in " + updatesFolder() + ".";
    ASSERT_TRUE(QTest::qWaitFor([&] { return label("toast")->text() == expected; }, cad::test::kStateWaitMs))
        << label("toast")->text().toStdString();
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_TRUE(window().isVisible());
    EXPECT_EQ(primary()->text(), "Install Now");
}

TEST_F(UpdateWindow, AutomaticChecksFollowTheSetting)
{
    QAction* autoUpdates = helpEntry(window(), "Check for Updates Automatically");
    ASSERT_TRUE(autoUpdates->isChecked());
    window().startUpdateChecks();
    QTimer& first = checker().firstCheckTimer();
    EXPECT_TRUE(first.isActive());
    EXPECT_TRUE(first.isSingleShot());
    EXPECT_EQ(first.interval(), 15000);
    EXPECT_TRUE(checker().periodicTimer().isActive());
    EXPECT_EQ(checker().periodicTimer().interval(), 21600000);
    EXPECT_TRUE(server_->requests().empty()) << "nothing at once";

    // As if 15 s had passed.
    first.start(0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server_->requests().empty() && !checker().checking(); },
                                cad::test::kStateWaitMs));
    ASSERT_EQ(server_->requests().size(), 1u);
    EXPECT_EQ(server_->requests()[0]["agent"], "KestravaCAD/0.9.4 update-check");
    EXPECT_EQ(server_->requests()[0]["path"], "/api/releases/latest");
    EXPECT_FALSE(first.isActive());

    // Unchecked in the menu: stored, and no further automatic check.
    autoUpdates->trigger();
    EXPECT_FALSE(QSettings().value("updates/autoCheck").toBool());
    EXPECT_FALSE(checker().periodicTimer().isActive());

    MainWindow next;
    EXPECT_FALSE(helpEntry(next, "Check for Updates Automatically")->isChecked());
    next.startUpdateChecks();
    EXPECT_FALSE(next.updateChecker()->firstCheckTimer().isActive());
    EXPECT_FALSE(next.updateChecker()->periodicTimer().isActive());
    QTest::qWait(200);
    EXPECT_EQ(server_->requests().size(), 1u);
    // Checked again later: only the periodic timer, no check at once.
    helpEntry(next, "Check for Updates Automatically")->trigger();
    EXPECT_TRUE(next.updateChecker()->periodicTimer().isActive());
    EXPECT_FALSE(next.updateChecker()->firstCheckTimer().isActive());
    EXPECT_EQ(server_->requests().size(), 1u);
}

}  // namespace
}  // namespace cad::ui::test
