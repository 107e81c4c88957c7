// Tests of the main window's autosave on a real display: the timer after changes, the autosave
// and its removal on save and clean close, the first failure's toast and log line, the recovery
// offer with its three answers and the restore's log line, restores that fail, a close asked for
// with an answer at start, and the backup made by a save.
#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include "app/chrome/command_log.h"
#include "app/shell/autosave_session.h"
#include "app/shell/data_folder.h"
#include "app/shell/window_texts.h"
#include "core/commands/core_commands.h"
#include "core/project/project_archive.h"
#include "tests/shell/main_window_fixture.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {
namespace {

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

class MainWindowAutosave : public MainWindowTest {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(data_.isValid());
        qputenv("KESTRAVACAD_DATA_DIR", dataFolder().toUtf8());
        // Far longer than any test: the timer fires only when a test makes it expire.
        qputenv("KESTRAVACAD_AUTOSAVE_MS", "600000");
        MainWindowTest::SetUp();
    }
    void TearDown() override
    {
        MainWindowTest::TearDown();
        qunsetenv("KESTRAVACAD_DATA_DIR");
        qunsetenv("KESTRAVACAD_AUTOSAVE_MS");
    }

    /// The data folder the window uses; a sub-folder of the test's own folder.
    virtual QString dataFolder() const { return data_.filePath("k"); }
    QString file(const QString& name) const { return data_.filePath(name); }
    AutosaveSession& session() { return window().autosaveSession(); }

    /// Lets the running autosave timer expire now instead of after its delay, as if that much
    /// time had passed, and waits until it has fired.
    void expireAutosaveTimer()
    {
        QTimer* timer = window().autosaveTimer();
        ASSERT_TRUE(timer->isActive());
        const int delay = timer->interval();
        timer->start(0);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !timer->isActive(); }, cad::test::kStateWaitMs));
        timer->setInterval(delay);
    }

    void box(const char* name = nullptr)
    {
        CommandRecord record("create_box");
        record.set("width", 20.0).set("depth", 20.0).set("height", 20.0);
        if (name != nullptr) {
            record.set("name", std::string(name));
        }
        run(record);
    }

    /// What a run that died leaves: a session folder with an autosave of one box named `body` in a
    /// document of that length unit, and info.json with `originalPath` and `savedAt`.
    QString leftOver(const char* body, const QString& originalPath, const QDateTime& savedAt,
                     units::Length unit = units::Length::Millimeters)
    {
        Document document;
        document.setLengthUnit(unit);
        const CommandRegistry registry = registerCoreCommands();
        CommandStack stack(document, registry);
        CommandRecord record("create_box");
        record.set("width", 20.0).set("depth", 20.0).set("height", 20.0).set("name", std::string(body));
        EXPECT_TRUE(stack.run(record).ok);
        AutosaveSession left(dataFolder());
        EXPECT_EQ(left.write(document, originalPath), "");
        QFile info(left.folder() + "/info.json");
        EXPECT_TRUE(info.open(QIODevice::WriteOnly | QIODevice::Truncate));
        info.write(QJsonDocument(QJsonObject{{"originalPath", originalPath},
                                             {"savedAt", savedAt.toUTC().toString(Qt::ISODate)}})
                       .toJson());
        return left.folder();
    }

    /// The command log's lines as they read.
    QStringList logLines()
    {
        QStringList lines;
        for (QTextBlock block = window().commandLog()->document()->begin(); block.isValid();
             block = block.next()) {
            lines << block.text().replace(QChar::Nbsp, QLatin1Char(' '));
        }
        return lines;
    }

    /// The window system's request to close the window, as Qt's X11 connection passes on a
    /// WM_DELETE_WINDOW.
    void closeRequest() { window().windowHandle()->close(); }

    /// Runs the program's event loop as the program does after the start; true when it ended by
    /// itself, as it does when its last window closes, within the minute a user would wait.
    static bool programEnds()
    {
        QTimer stuck;
        stuck.setSingleShot(true);
        QObject::connect(&stuck, &QTimer::timeout, [] { QCoreApplication::exit(1); });
        stuck.start(60000);
        return QApplication::exec() == 0;
    }

    static QString offerText(const QString& name, const QDateTime& savedAt)
    {
        return "KestravaCAD didn't close properly. An autosaved copy of " + name + " from " +
               QLocale().toString(savedAt, QLocale::ShortFormat) + " can be restored.";
    }

private:
    QTemporaryDir data_;
};

TEST_F(MainWindowAutosave, TimerFromFirstChangeAutosaveGoesOnUndoSaveAndCleanClose)
{
    ASSERT_EQ(window().autosaveTimer()->interval(), 600000);
    ASSERT_TRUE(session().isHeld()) << "the session is held from construction";
    const QString folder = session().folder();
    EXPECT_TRUE(QFileInfo::exists(folder + "/session.lock"));

    // A change undone before the timer fires leaves no autosave; the timer does not restart.
    // (Exact timing, so that its remaining time shows a restart; a coarse one may move by 5 %.)
    window().autosaveTimer()->setTimerType(Qt::PreciseTimer);
    box();
    ASSERT_TRUE(window().autosaveTimer()->isActive());
    // Some of its time has passed: a restart would give it back.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return window().autosaveTimer()->remainingTime() < window().autosaveTimer()->interval(); },
        cad::test::kStateWaitMs));
    const int remaining = window().autosaveTimer()->remainingTime();
    box();
    EXPECT_LE(window().autosaveTimer()->remainingTime(), remaining) << "a later change does not push it back";
    window().commandStack().undo();
    window().commandStack().undo();
    EXPECT_FALSE(window().autosaveTimer()->isActive());
    QCoreApplication::processEvents();
    EXPECT_FALSE(QFileInfo::exists(session().autosavePath()));

    // The timer writes the autosave of a change.
    box("Autosaved");
    expireAutosaveTimer();
    ASSERT_TRUE(QFileInfo::exists(folder + "/info.json"));
    EXPECT_EQ(readJson(folder + "/info.json").value("originalPath").toString(), "");
    Result<std::unique_ptr<Document>> autosaved = loadProject(localFilePath(session().autosavePath()));
    ASSERT_TRUE(autosaved.ok()) << autosaved.error();
    EXPECT_NE(autosaved.value()->findByNameExact("Autosaved"), nullptr);

    // A save drops it and keeps folder and lock; the next change records the saved path.
    ASSERT_EQ(window().writeProject(file("p.ksd")), "");
    EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList{"session.lock"});
    box();
    expireAutosaveTimer();
    ASSERT_TRUE(QFileInfo::exists(folder + "/info.json"));
    EXPECT_EQ(readJson(folder + "/info.json").value("originalPath").toString(), file("p.ksd"));

    // A close that goes through removes the folder.
    window().commandStack().undo();
    window().close();
    EXPECT_FALSE(QFileInfo::exists(folder));
}

TEST_F(MainWindowAutosave, SavesBackUpTheFileTheyReplace)
{
    box();
    ASSERT_EQ(window().writeProject(file("plate.ksd")), "");
    const QString backups = window().autosaveSession().backupFolderOf(file("plate.ksd"));
    EXPECT_FALSE(QFileInfo::exists(backups)) << "the first save has nothing to back up";
    QFile saved(file("plate.ksd"));
    ASSERT_TRUE(saved.open(QIODevice::ReadWrite));
    const QDateTime earlier = QDateTime::currentDateTime().addSecs(-100);
    ASSERT_TRUE(saved.setFileTime(earlier, QFileDevice::FileModificationTime));
    saved.close();
    box();
    ASSERT_EQ(window().writeProject(file("plate.ksd")), "");
    EXPECT_EQ(QDir(backups).entryList(QDir::Files),
              QStringList{"plate-" + earlier.toString("yyyyMMdd-HHmmss") + ".ksd"});
}

TEST_F(MainWindowAutosave, OfferRestoresTheNewestAndCountsTheOthers)
{
    const QDateTime now = QDateTime::currentDateTime();
    const QString oldest = leftOver("Oldest", "", now.addSecs(-300), units::Length::Inches);
    const QString middle = leftOver("Middle", "/work/a<b>&amp;.ksd", now.addSecs(-200));
    const QString newest = leftOver("Newest", file("p.ksd"), now.addSecs(-100));

    // Decide Later keeps everything.
    auto later = answerNextBox("Decide Later", "recovery-offer");
    EXPECT_FALSE(window().offerRecovery());
    ASSERT_TRUE(later->shown);
    EXPECT_EQ(later->title, "Restore your work?");
    EXPECT_EQ(later->text, offerText("\u201cp.ksd\u201d", now.addSecs(-100)) +
                               "\n2 more autosave(s) will be offered next time.");
    EXPECT_EQ(later->format, Qt::PlainText);
    EXPECT_EQ(later->buttons.size(), 3);
    for (const QString& folder : {oldest, middle, newest}) {
        EXPECT_TRUE(QFileInfo::exists(folder + "/autosave.ksd"));
    }

    // Discard removes the offered one only; a name with markup is shown as it is.
    auto discarded = answerNextBox("Discard", "recovery-discard");
    EXPECT_FALSE(window().offerRecovery());
    EXPECT_FALSE(QFileInfo::exists(newest));
    auto restored = answerNextBox("Restore", "recovery-markup");
    ASSERT_TRUE(window().offerRecovery());
    EXPECT_EQ(restored->text, offerText("\u201ca<b>&amp;.ksd\u201d", now.addSecs(-200)) +
                                  "\n1 more autosave(s) will be offered next time.");
    EXPECT_EQ(restored->format, Qt::PlainText);

    // Restored: the content, changed, under the candidate's path; the copy moved into this session.
    EXPECT_NE(window().document().findByNameExact("Middle"), nullptr);
    EXPECT_TRUE(window().isModified());
    EXPECT_EQ(window().currentPath(), "/work/a<b>&amp;.ksd");
    EXPECT_EQ(window().windowTitle(), "KestravaCAD \u2014 a<b>&amp; \u2022");
    EXPECT_EQ(logLines().last(),
              "# Restored autosave from " + QLocale().toString(now.addSecs(-200), QLocale::ShortFormat));
    EXPECT_FALSE(QFileInfo::exists(middle));
    EXPECT_TRUE(QFileInfo::exists(session().autosavePath()));
    EXPECT_EQ(readJson(session().folder() + "/info.json").value("originalPath").toString(),
              "/work/a<b>&amp;.ksd");
    screenshot("recovery-restored");

    // The last one comes without the count line, and restores an unsaved document.
    auto last = answerNextBox("Restore", "recovery-last");
    ASSERT_TRUE(window().offerRecovery());
    EXPECT_EQ(last->text, offerText("an unsaved document", now.addSecs(-300)));
    EXPECT_EQ(logLines().last(),
              "# Restored autosave from " + QLocale().toString(now.addSecs(-300), QLocale::ShortFormat));
    EXPECT_EQ(window().windowTitle(), "KestravaCAD \u2014 Untitled \u2022");
    EXPECT_NE(window().document().findByNameExact("Oldest"), nullptr);
    EXPECT_EQ(window().findChild<QToolButton*>("unitButton")->text(), unitButtonText(units::Length::Inches))
        << "the unit shown is the restored document's";
    EXPECT_EQ(window().document().findByNameExact("Middle"), nullptr);
    EXPECT_FALSE(window().offerRecovery()) << "nothing left: no box";
}

TEST_F(MainWindowAutosave, RestoresThatFailKeepTheCandidate)
{
    // A damaged autosave: the reader's message, nothing changes.
    const QString damaged = leftOver("Damaged", "", QDateTime::currentDateTime());
    QFile autosave(damaged + "/autosave.ksd");
    ASSERT_TRUE(autosave.resize(autosave.size() / 2));
    Result<std::unique_ptr<Document>> expected = loadProject(localFilePath(damaged + "/autosave.ksd"));
    ASSERT_FALSE(expected.ok());
    auto warning = answerNextBox("OK", "recovery-damaged");
    auto offer = answerNextBox("Restore", "recovery-damaged-offer");
    EXPECT_FALSE(window().offerRecovery());
    ASSERT_TRUE(warning->shown);
    EXPECT_EQ(warning->title, "Restore");
    EXPECT_EQ(warning->text, QString::fromStdString(expected.error()));
    EXPECT_TRUE(QFileInfo::exists(damaged + "/autosave.ksd"));
    EXPECT_FALSE(window().isModified());
    QDir(damaged).removeRecursively();

    // This session cannot hold the restored copy (its folder replaced while the box is open):
    // the document is restored, the failure toasted, and the candidate stays for the next start.
    const QString kept = leftOver("Kept", "", QDateTime::currentDateTime());
    auto blocked = answerNextBox("Restore", "recovery-blocked", [this] {
        QDir(session().folder()).removeRecursively();
        QFile inTheWay(session().folder());
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
    });
    EXPECT_TRUE(window().offerRecovery());
    EXPECT_NE(window().document().findByNameExact("Kept"), nullptr);
    EXPECT_TRUE(QFileInfo::exists(kept + "/autosave.ksd"));
    EXPECT_TRUE(label("toast")->isVisible());
    EXPECT_TRUE(label("toast")->text().startsWith("Autosave failed: Could not write"))
        << label("toast")->text().toStdString();
    screenshot("recovery-blocked");
}

// Answering a box shown at start hides it at once, and the window system's close request can be
// the next event of the same batch, handled inside the box's own loop before the program's event
// loop runs (a busy machine collects both): the close waits for the start, then ends the program.
TEST_F(MainWindowAutosave, CloseAskedWithTheAnswerAtStartEndsTheProgram)
{
    const QString damaged = leftOver("Damaged", "", QDateTime::currentDateTime());
    QFile autosave(damaged + "/autosave.ksd");
    ASSERT_TRUE(autosave.resize(autosave.size() / 2));
    auto warning = answerNextBox("OK", "recovery-damaged-close", {}, [this] { closeRequest(); });
    auto offer = answerNextBox("Restore", "recovery-damaged-close-offer");
    window().startUp(QString());
    ASSERT_TRUE(warning->shown);
    EXPECT_EQ(warning->title, "Restore");
    EXPECT_TRUE(window().isVisible()) << "the close waits until the start is done";
    EXPECT_TRUE(programEnds()) << "the program did not close";
    EXPECT_FALSE(window().isVisible());
    EXPECT_TRUE(QFileInfo::exists(damaged + "/autosave.ksd")) << "the damaged candidate stays";
}

TEST_F(MainWindowAutosave, CloseAskedWithTheRestoreAtStartAsksAboutTheRestoredDocument)
{
    const QString kept = leftOver("Kept", "", QDateTime::currentDateTime());
    auto offer = answerNextBox("Restore", "recovery-restore-close", {}, [this] { closeRequest(); });
    window().startUp(QString());
    ASSERT_TRUE(offer->shown);
    EXPECT_NE(window().document().findByNameExact("Kept"), nullptr) << "restored into the open window";
    EXPECT_TRUE(session().isHeld());
    EXPECT_TRUE(QFileInfo::exists(session().autosavePath())) << "this session holds the restored copy";
    // The close, once the start is done, asks about the restored document as any close does.
    auto question = answerNextBox("Discard", "recovery-restore-close-question");
    EXPECT_TRUE(programEnds()) << "the program did not close";
    ASSERT_TRUE(question->shown);
    EXPECT_EQ(question->title, "Unsaved changes");
    EXPECT_EQ(question->text, "Save changes to Untitled?");
}

class MainWindowAutosaveBlocked : public MainWindowAutosave {
protected:
    void SetUp() override
    {
        QFile inTheWay(file("blocked"));
        ASSERT_TRUE(inTheWay.open(QIODevice::WriteOnly));
        MainWindowAutosave::SetUp();
    }
    QString dataFolder() const override { return file("blocked") + "/k"; }
};

TEST_F(MainWindowAutosaveBlocked, OnlyTheFirstFailureIsToasted)
{
    EXPECT_FALSE(session().isHeld());
    box();
    expireAutosaveTimer();
    ASSERT_TRUE(label("toast")->isVisible());
    const QString failure = "Autosave failed: Could not create the recovery folder in " +
                            QDir::toNativeSeparators(dataFolder()) + ".";
    EXPECT_EQ(label("toast")->text(), failure);
    EXPECT_EQ(logLines().last(), "# " + failure);
    screenshot("autosave-failed");
    label("toast")->hide();
    box();
    ASSERT_TRUE(window().autosaveTimer()->isActive()) << "later changes keep trying";
    expireAutosaveTimer();
    EXPECT_FALSE(label("toast")->isVisible());
    EXPECT_EQ(logLines().count("# " + failure), 1) << "later failures are not logged";
}

}  // namespace
}  // namespace cad::ui::test
