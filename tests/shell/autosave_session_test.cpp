// Tests of the autosave session: the delay from the environment, the session folder with its
// lock through write, discard and end, the scan for autosaves left by runs that died (a forked
// child killed with SIGKILL stands for a crashed program), and the backups kept before saves.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "app/shell/autosave_session.h"
#include "app/shell/data_folder.h"
#include "core/commands/command_record.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/project/project_archive.h"

namespace cad::ui {
namespace {

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(bytes);
}

void setModified(const QString& path, const QDateTime& time)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_TRUE(file.setFileTime(time, QFileDevice::FileModificationTime));
}

QJsonObject readJson(const QString& path)
{
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
    return QJsonDocument::fromJson(file.readAll()).object();
}

QStringList namesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden, QDir::Name);
}

/// A document with one box.
struct BoxDocument {
    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
    BoxDocument()
    {
        CommandRecord box("create_box");
        box.set("width", 10.0).set("depth", 20.0).set("height", 30.0);
        EXPECT_TRUE(stack.run(box).ok);
    }
};

/// A session of another process that acquires its folder, writes an autosave when asked and
/// then dies by SIGKILL, holding its lock: the folder it leaves, or empty.
QString folderOfKilledRun(const QString& dataFolder, bool withAutosave)
{
    int channel[2];
    if (::pipe(channel) != 0) {
        return {};
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(channel[0]);
        AutosaveSession session(dataFolder);
        if (session.acquire() && (!withAutosave || session.write(BoxDocument().document, {}).isEmpty())) {
            const QByteArray id = session.id().toUtf8();
            [[maybe_unused]] const ssize_t written = ::write(channel[1], id.constData(), id.size());
        }
        ::close(channel[1]);
        std::raise(SIGKILL);
        std::_Exit(1);
    }
    ::close(channel[1]);
    char id[64] = {};
    const ssize_t length = ::read(channel[0], id, sizeof id - 1);
    ::close(channel[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (length <= 0 || !WIFSIGNALED(status)) {
        return {};
    }
    return dataFolder + "/recovery/" + QString::fromUtf8(id, static_cast<int>(length));
}

TEST(AutosaveInterval, EnvironmentReadAsIntegerWithBasePrefixesElseOneMinute)
{
    const struct {
        const char* value;  // null: unset
        int ms;
    } cases[] = {{nullptr, 60000}, {"1500", 1500}, {"0x10", 16},   {"010", 8}, {"", 60000},
                 {"0", 60000},     {"-5", 60000},  {"abc", 60000}, {"1", 1}};
    for (const auto& c : cases) {
        if (c.value == nullptr) {
            qunsetenv("KESTRAVACAD_AUTOSAVE_MS");
        } else {
            qputenv("KESTRAVACAD_AUTOSAVE_MS", c.value);
        }
        EXPECT_EQ(autosaveIntervalMs(), c.ms) << (c.value ? c.value : "unset");
    }
    qunsetenv("KESTRAVACAD_AUTOSAVE_MS");
}

TEST(AutosaveSession, FolderLockAutosaveAndInfoThroughWriteDiscardAndEnd)
{
    QTemporaryDir data;
    BoxDocument box;
    AutosaveSession session(data.path());
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/recovery")) << "construction touches no file";
    ASSERT_TRUE(session.acquire());
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                    .match(session.id())
                    .hasMatch())
        << session.id().toStdString();
    EXPECT_EQ(session.folder(), data.path() + "/recovery/" + session.id());
    EXPECT_EQ(namesIn(session.folder()), QStringList{"session.lock"});
    const QString id = session.id();
    ASSERT_TRUE(session.acquire());
    EXPECT_EQ(session.id(), id) << "a held session keeps its folder";

    ASSERT_EQ(session.write(box.document, "/work/p.ksd"), "");
    EXPECT_EQ(namesIn(session.folder()), (QStringList{"autosave.ksd", "info.json", "session.lock"}));
    Result<std::unique_ptr<Document>> loaded = loadProject(localFilePath(session.autosavePath()));
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_NE(loaded.value()->findByNameExact("Box1"), nullptr);
    const QJsonObject info = readJson(session.folder() + "/info.json");
    EXPECT_EQ(info.keys(), (QStringList{"originalPath", "savedAt"}));
    EXPECT_EQ(info.value("originalPath").toString(), "/work/p.ksd");
    const QString savedAt = info.value("savedAt").toString();
    EXPECT_TRUE(QRegularExpression(R"(^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ$)").match(savedAt).hasMatch())
        << savedAt.toStdString();
    EXPECT_LE(std::abs(QDateTime::fromString(savedAt, Qt::ISODate).secsTo(QDateTime::currentDateTimeUtc())),
              5);

    session.discard();
    EXPECT_EQ(namesIn(session.folder()), QStringList{"session.lock"}) << "discard keeps folder and lock";
    session.discard();
    session.end();
    EXPECT_FALSE(QFileInfo::exists(session.folder()));
    session.end();
    EXPECT_FALSE(session.isHeld());

    // Destroying a session drops its lock file but leaves the folder and its autosave.
    QString left;
    {
        AutosaveSession other(data.path());
        ASSERT_EQ(other.write(box.document, {}), "");
        left = other.folder();
    }
    EXPECT_EQ(namesIn(left), (QStringList{"autosave.ksd", "info.json"}));
}

TEST(AutosaveSession, WriteFailuresGiveTheFolderMessageOrTheWritersMessage)
{
    QTemporaryDir data;
    BoxDocument box;
    // A file where the data folder should be: no recovery folder can be made.
    writeFile(data.filePath("blocked"), "file");
    AutosaveSession blocked(data.filePath("blocked") + "/k");
    EXPECT_FALSE(blocked.acquire());
    EXPECT_EQ(blocked.write(box.document, {}), "Could not create the recovery folder in " +
                                                   QDir::toNativeSeparators(data.filePath("blocked")) +
                                                   "/k.");

    // The held folder replaced by a file: the project writer's own message.
    AutosaveSession session(data.path());
    ASSERT_TRUE(session.acquire());
    ASSERT_TRUE(QDir(session.folder()).removeRecursively());
    writeFile(session.folder(), "in the way");
    const QString message = session.write(box.document, {});
    EXPECT_TRUE(message.startsWith("Could not write")) << message.toStdString();
}

TEST(AutosaveSession, ScanOffersDeadRunsNewestFirstAndLeavesLiveOnes)
{
    QTemporaryDir data;
    const QString recovery = data.path() + "/recovery";
    AutosaveSession own(data.path());
    ASSERT_EQ(own.write(BoxDocument().document, {}), "");

    // Killed runs: one before its first autosave (only the lock remains), three with autosaves.
    const QString lockOnly = folderOfKilledRun(data.path(), false);
    ASSERT_FALSE(lockOnly.isEmpty());
    ASSERT_TRUE(QFileInfo::exists(lockOnly + "/session.lock")) << "SIGKILL leaves the lock file";
    QStringList killed;
    for (int i = 0; i < 3; ++i) {
        killed.append(folderOfKilledRun(data.path(), true));
        ASSERT_FALSE(killed.last().isEmpty());
    }
    const QDateTime now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch(), Qt::UTC);
    // The first says where it came from and when; the second has a damaged info.json and an
    // old file time; the third has none and the newest file time.
    writeFile(killed[0] + "/info.json",
              QJsonDocument(QJsonObject{{"originalPath", "/work/<b>p</b>.ksd"},
                                        {"savedAt", now.addSecs(-60).toString(Qt::ISODate)}})
                  .toJson());
    writeFile(killed[1] + "/info.json", R"({"originalPath": 5, "savedAt": "yesterday"})");
    setModified(killed[1] + "/autosave.ksd", now.addSecs(-3600));
    QFile::remove(killed[2] + "/info.json");
    setModified(killed[2] + "/autosave.ksd", now.addSecs(-5));

    // A running program's folder (a live lock), a plain file, and a link to a folder elsewhere.
    AutosaveSession live(data.path());
    ASSERT_EQ(live.write(BoxDocument().document, {}), "");
    writeFile(recovery + "/stray.txt", "x");
    QTemporaryDir elsewhere;
    writeFile(elsewhere.filePath("keep.txt"), "x");
    ASSERT_TRUE(QFile::link(elsewhere.path(), recovery + "/linked"));

    const std::vector<RecoveryCandidate> found = own.recoveries();
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].folder, killed[2]);
    EXPECT_EQ(found[0].originalPath, "");
    EXPECT_EQ(found[0].savedAt, QFileInfo(killed[2] + "/autosave.ksd").lastModified());
    EXPECT_EQ(found[1].folder, killed[0]);
    EXPECT_EQ(found[1].originalPath, "/work/<b>p</b>.ksd");
    EXPECT_EQ(found[1].savedAt, now.addSecs(-60).toLocalTime());
    EXPECT_EQ(found[1].savedAt.timeSpec(), Qt::LocalTime);
    EXPECT_EQ(found[1].autosavePath, killed[0] + "/autosave.ksd");
    EXPECT_EQ(found[2].folder, killed[1]);
    EXPECT_EQ(found[2].originalPath, "") << "a number is no path";

    EXPECT_FALSE(QFileInfo::exists(lockOnly)) << "a dead run's folder without autosave goes";
    EXPECT_TRUE(QFileInfo::exists(live.autosavePath())) << "a running program's folder stays";
    EXPECT_TRUE(QFileInfo::exists(own.autosavePath()));
    EXPECT_TRUE(QFileInfo::exists(recovery + "/stray.txt"));
    EXPECT_TRUE(QFileInfo::exists(elsewhere.filePath("keep.txt")));

    own.removeRecovery(found[0]);
    EXPECT_FALSE(QFileInfo::exists(killed[2]));
    EXPECT_EQ(own.recoveries().size(), 2u) << "an offered but kept candidate is offered again";
}

TEST(AutosaveSession, BackupsKeepTheTenNewestOfEachFile)
{
    QTemporaryDir data;
    QTemporaryDir projects;
    AutosaveSession session(data.path());
    const QString plate = projects.filePath("plate.ksd");
    const QDateTime first = QDateTime::currentDateTime().addDays(-1);
    const QString backups = session.backupFolderOf(plate);
    const auto backupOf = [&](int second, const QString& more = QString()) {
        return "plate-" + first.addSecs(second).toString("yyyyMMdd-HHmmss") + more + ".ksd";
    };
    // A file in the backups folder that is no backup of plate.ksd.
    QDir().mkpath(backups);
    writeFile(backups + "/plate-notes.ksd", "mine");

    for (int save = 0; save < 12; ++save) {
        session.backupFile(plate, kBackupsKept);
        if (save == 0) {
            EXPECT_EQ(namesIn(backups).size(), 1) << "the first save has nothing to back up";
        }
        writeFile(plate, QByteArray::number(save));
        setModified(plate, first.addSecs(save));
    }
    QStringList expected;
    for (int save = 1; save <= 10; ++save) {
        expected.append(backupOf(save));
    }
    expected.append("plate-notes.ksd");
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(namesIn(backups), expected);
    QFile oldest(backups + "/" + backupOf(1));
    ASSERT_TRUE(oldest.open(QIODevice::ReadOnly));
    EXPECT_EQ(oldest.readAll(), "1") << "the copy holds the replaced file";

    // Saves within one second of modification time each keep their copy: none is skipped, and
    // they count as newer than the copies of earlier seconds.
    session.backupFile(plate, kBackupsKept);
    writeFile(plate, "changed");
    setModified(plate, first.addSecs(11));
    session.backupFile(plate, kBackupsKept);
    writeFile(plate, "again");
    setModified(plate, first.addSecs(11));
    session.backupFile(plate, kBackupsKept);
    const struct {
        QString name;
        QByteArray bytes;
    } sameSecond[] = {{backupOf(11), "11"}, {backupOf(11, "_2"), "changed"}, {backupOf(11, "_3"), "again"}};
    for (const auto& copy : sameSecond) {
        QFile file(backups + "/" + copy.name);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << copy.name.toStdString();
        EXPECT_EQ(file.readAll(), copy.bytes);
    }
    EXPECT_EQ(namesIn(backups).size(), 11);
    for (int gone : {1, 2, 3}) {
        EXPECT_FALSE(QFileInfo::exists(backups + "/" + backupOf(gone))) << "the oldest went: " << gone;
    }
    EXPECT_TRUE(QFileInfo::exists(backups + "/" + backupOf(4)));
    EXPECT_TRUE(QFileInfo::exists(backups + "/plate-notes.ksd"));
}

// Two projects of one base name in two folders keep their own backups and their own count.
TEST(AutosaveSession, BackupsAreKeptPerFileNotPerBaseName)
{
    QTemporaryDir data;
    QTemporaryDir here;
    QTemporaryDir there;
    AutosaveSession session(data.path());
    const QString mine = here.filePath("bracket.ksd");
    const QString theirs = there.filePath("bracket.ksd");
    const QDateTime first = QDateTime::currentDateTime().addDays(-3);
    ASSERT_NE(session.backupFolderOf(mine), session.backupFolderOf(theirs));
    const QRegularExpression folderName("^bracket-[0-9a-f]{16}$");
    EXPECT_TRUE(folderName.match(QFileInfo(session.backupFolderOf(mine)).fileName()).hasMatch());
    EXPECT_EQ(QFileInfo(session.backupFolderOf(mine)).path(), session.backupsFolder());
    // The same file named through another path (a link to its folder) is the same file.
    const QString link = data.filePath("link");
    ASSERT_TRUE(QFile::link(here.path(), link));
    writeFile(mine, "0");
    EXPECT_EQ(session.backupFolderOf(link + "/bracket.ksd"), session.backupFolderOf(mine));

    for (int save = 0; save < 12; ++save) {
        writeFile(mine, "mine " + QByteArray::number(save));
        setModified(mine, first.addSecs(save));
        session.backupFile(mine, kBackupsKept);
    }
    writeFile(theirs, "theirs");
    setModified(theirs, first.addSecs(5));
    session.backupFile(theirs, kBackupsKept);
    EXPECT_EQ(namesIn(session.backupFolderOf(mine)).size(), 10);
    EXPECT_EQ(namesIn(session.backupFolderOf(theirs)),
              QStringList{"bracket-" + first.addSecs(5).toString("yyyyMMdd-HHmmss") + ".ksd"});
    QFile kept(session.backupFolderOf(mine) + "/bracket-" + first.addSecs(5).toString("yyyyMMdd-HHmmss") +
               ".ksd");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "mine 5") << "the other file's backup of the same second is its own";
}

TEST(AutosaveSession, BackupFolderIsNamedByTheBaseAndDotNamesUseUnderscore)
{
    QTemporaryDir data;
    QTemporaryDir projects;
    AutosaveSession session(data.path());
    const QDateTime time = QDateTime::currentDateTime().addDays(-2);
    const QString stamp = time.toString("yyyyMMdd-HHmmss");
    const struct {
        const char* file;
        const char* folderBase;
        const char* backup;
    } cases[] = {{"bracket.left.ksd", "bracket.left", "bracket.left-%1.ksd"},
                 {".ksd", "_", "-%1.ksd"},
                 {"..ksd", "_", ".-%1.ksd"},
                 {"...ksd", "_", "..-%1.ksd"},
                 {"plain", "plain", "plain-%1"}};
    QStringList folders;
    for (const auto& c : cases) {
        const QString path = projects.filePath(c.file);
        writeFile(path, c.file);
        setModified(path, time);
        session.backupFile(path, kBackupsKept);
        const QString folder = session.backupFolderOf(path);
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith(QString(c.folderBase) + "-"))
            << folder.toStdString();
        folders.append(QFileInfo(folder).fileName());
        QFile copy(folder + "/" + QString(c.backup).arg(stamp));
        ASSERT_TRUE(copy.open(QIODevice::ReadOnly)) << c.file << " -> " << copy.fileName().toStdString();
        EXPECT_EQ(copy.readAll(), QByteArray(c.file));
    }
    std::sort(folders.begin(), folders.end());
    EXPECT_EQ(namesIn(session.backupsFolder()), folders) << "nothing lands in the backups folder itself";
    EXPECT_EQ(namesIn(data.path()), QStringList{"backups"});

    // Missing files and folders are no files: nothing happens.
    session.backupFile(projects.filePath("missing.ksd"), kBackupsKept);
    session.backupFile(projects.path(), kBackupsKept);
    EXPECT_EQ(namesIn(session.backupsFolder()).size(), 5);
}

}  // namespace
}  // namespace cad::ui
