// The download watcher on a real folder: a growing file is handed on one poll after its size
// settles, and one another process writes by the watcher's own polls; empty, old, hidden, linked and unwanted
// files never; two files newest first; the deadline and stop.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>

#include <QDateTime>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "app/services/download_watcher.h"
#include "tests/services/release_fixture.h"
#include "tests/support/state_wait.h"
#include "tests/support/temporary_folder.h"

namespace cad::ui::test {
namespace {

const QStringList kStepSuffixes{"step", "stp", "STEP", "STP"};

/// Sets a file's modification time `seconds` before now.
void age(const std::filesystem::path& path, double seconds)
{
    const double when = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - seconds;
    struct timespec times[2];
    times[0].tv_sec = times[1].tv_sec = static_cast<time_t>(when);
    times[0].tv_nsec = times[1].tv_nsec =
        static_cast<long>((when - static_cast<double>(times[0].tv_sec)) * 1e9);
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST(DownloadWatcher, HandsOnAFileOnePollAfterItsSizeSettles)
{
    cad::test::TemporaryFolder folder;
    DownloadWatcher watcher;
    QSignalSpy ready(&watcher, &DownloadWatcher::fileReady);
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);

    // The file grows in 16 pieces, as a browser writes it, a poll after each (the event loop does
    // not turn meanwhile, so the watcher's own timer adds none).
    const auto file = folder / "bracket.step";
    for (int piece = 0; piece < 16; ++piece) {
        std::ofstream(file, std::ios::binary | std::ios::app) << std::string(500, '0');
        watcher.poll();
        ASSERT_TRUE(ready.isEmpty()) << "not while it grows (piece " << piece << ")";
    }
    EXPECT_EQ(std::filesystem::file_size(file), 16u * 500u);
    // The poll after the last piece saw the final size; the next one sees it again.
    watcher.poll();
    ASSERT_EQ(ready.size(), 1) << "handed on at the second poll that saw the final size";
    EXPECT_EQ(ready.first().at(0).toString(), QString::fromStdString(file.string()));
    watcher.poll();
    watcher.poll();
    EXPECT_EQ(ready.size(), 1) << "handed on once";
    EXPECT_TRUE(watcher.isWatching()) << "later downloads are handed on too";

    // Another process writes the next file; the watcher's own polls, once a second, hand it on.
    const auto next = folder / "plate.step";
    QProcess writer;
    writer.start("/bin/sh", {"-c", QString("for i in $(seq 4); do printf '%0500d' 0 >> '%1'; done")
                                       .arg(QString::fromStdString(next.string()))});
    ASSERT_TRUE(writer.waitForFinished(cad::test::kStateWaitMs));
    ASSERT_TRUE(ready.wait(cad::test::kStateWaitMs)) << "the timer's polls handed on nothing";
    ASSERT_EQ(ready.size(), 2);
    EXPECT_EQ(ready.last().at(0).toString(), QString::fromStdString(next.string()));
}

TEST(DownloadWatcher, PassesOverEmptyOldHiddenLinkedAndUnwantedFiles)
{
    cad::test::TemporaryFolder folder;
    writeFile(folder / "empty.step", "");
    writeFile(folder / "old.step", "solid");
    age(folder / "old.step", 3.0);
    writeFile(folder / "recent.STP", "solid");
    age(folder / "recent.STP", 1.0);
    writeFile(folder / "notes.txt", "text");
    writeFile(folder / ".hidden.step", "solid");
    std::filesystem::create_symlink(folder / "recent.STP", folder / "link.step");
    std::filesystem::create_directory(folder / "folder.step");

    DownloadWatcher watcher;
    QSignalSpy ready(&watcher, &DownloadWatcher::fileReady);
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    watcher.poll();
    EXPECT_TRUE(ready.isEmpty()) << "never at the first sight";
    for (int i = 0; i < 5; ++i) {
        watcher.poll();
    }
    ASSERT_EQ(ready.size(), 1);
    EXPECT_EQ(ready.first().at(0).toString(), QString::fromStdString((folder / "recent.STP").string()))
        << "modified within 2 s before the start counts; older, empty, hidden, linked and other files never";

    // Starting again forgets what was handed on.
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    watcher.poll();
    watcher.poll();
    EXPECT_EQ(ready.size(), 2);
    watcher.stop();
}

TEST(DownloadWatcher, SeesOldFilesRewrittenAndFoldersMadeLater)
{
    cad::test::TemporaryFolder folder;
    writeFile(folder / "old.step", "solid");
    age(folder / "old.step", 60.0);
    const auto later = folder / "later";
    DownloadWatcher watcher;
    QSignalSpy ready(&watcher, &DownloadWatcher::fileReady);
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    DownloadWatcher waiting;
    QSignalSpy readyLater(&waiting, &DownloadWatcher::fileReady);
    waiting.start(QString::fromStdString(later.string()), kStepSuffixes, 30);
    for (int i = 0; i < 3; ++i) {
        watcher.poll();
        waiting.poll();
    }
    EXPECT_TRUE(ready.isEmpty());

    // Written again in place (the same file, not a new one): it counts from now on.
    std::ofstream(folder / "old.step", std::ios::app) << " again";
    watcher.poll();
    EXPECT_TRUE(ready.isEmpty()) << "seen once so far";
    watcher.poll();
    ASSERT_EQ(ready.size(), 1);
    EXPECT_TRUE(ready.first().at(0).toString().endsWith("/old.step"));

    // A folder that appears after the start is watched once it exists; a file renamed into it counts.
    std::filesystem::create_directory(later);
    writeFile(folder / "moved.step.part", "solid");
    std::filesystem::rename(folder / "moved.step.part", later / "moved.step");
    for (int i = 0; i < 3; ++i) {
        waiting.poll();
    }
    ASSERT_EQ(readyLater.size(), 1);
    EXPECT_EQ(readyLater.first().at(0).toString(), QString::fromStdString((later / "moved.step").string()));
    writeFile(later / "second.stp", "solid");
    waiting.poll();
    waiting.poll();
    EXPECT_EQ(readyLater.size(), 2);
}

TEST(DownloadWatcher, HandsOnTwoFilesNewestFirst)
{
    cad::test::TemporaryFolder folder;
    DownloadWatcher watcher;
    QSignalSpy ready(&watcher, &DownloadWatcher::fileReady);
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    writeFile(folder / "first.step", "a");
    age(folder / "first.step", 0.5);
    writeFile(folder / "second.stp", "b");
    watcher.poll();
    watcher.poll();
    ASSERT_EQ(ready.size(), 2);
    EXPECT_TRUE(ready.at(0).at(0).toString().endsWith("second.stp"));
    EXPECT_TRUE(ready.at(1).at(0).toString().endsWith("first.step"));

    // A receiver that stops watching ends the poll there.
    DownloadWatcher stopping;
    QSignalSpy handed(&stopping, &DownloadWatcher::fileReady);
    QObject::connect(&stopping, &DownloadWatcher::fileReady, &stopping, &DownloadWatcher::stop);
    stopping.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    stopping.poll();
    stopping.poll();
    EXPECT_EQ(handed.size(), 1);
}

TEST(DownloadWatcher, EndsAtTheDeadlineOrOnStop)
{
    cad::test::TemporaryFolder folder;
    writeFile(folder / "part.step", "solid");
    DownloadWatcher watcher;
    QSignalSpy ready(&watcher, &DownloadWatcher::fileReady);
    QSignalSpy stopped(&watcher, &DownloadWatcher::stopped);

    watcher.stop();
    EXPECT_TRUE(stopped.isEmpty()) << "stop while idle: nothing";

    // 0 minutes: the first poll, a second after the start, ends the watch.
    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 0);
    EXPECT_TRUE(watcher.isWatching());
    ASSERT_TRUE(stopped.wait(cad::test::kStateWaitMs));
    EXPECT_EQ(stopped.size(), 1);
    EXPECT_FALSE(watcher.isWatching());
    EXPECT_TRUE(ready.isEmpty());
    watcher.poll();
    EXPECT_EQ(stopped.size(), 1) << "once";

    watcher.start(QString::fromStdString(folder.path().string()), kStepSuffixes, 30);
    watcher.stop();
    watcher.stop();
    EXPECT_EQ(stopped.size(), 2);

    // A folder that isn't there lists nothing until the deadline.
    watcher.start(QString::fromStdString((folder / "missing").string()), kStepSuffixes, 30);
    watcher.poll();
    watcher.poll();
    EXPECT_TRUE(ready.isEmpty());
    watcher.stop();
}

}  // namespace
}  // namespace cad::ui::test
