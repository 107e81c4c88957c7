// Waits for a file that the user saves from a web browser into a folder and hands on its path once
// it is complete: the folder is polled once a second, only files with the wanted suffixes written
// since the start count, and a file is complete when its size stayed the same, above zero, between
// two polls. Watching ends at a deadline or on `stop`.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace cad::ui {

class DownloadWatcher : public QObject {
    Q_OBJECT

public:
    /// Time between two polls, ms.
    static constexpr int kPollMs = 1000;
    /// Files last modified this long before `start` still count, ms.
    static constexpr qint64 kStartSlackMs = 2000;

    /// Sets the poll timer up; does not start it.
    explicit DownloadWatcher(QObject* parent = nullptr);
    ~DownloadWatcher() override;

    /// Begins, or begins again, to watch `folder` for regular files ending in "." and one of
    /// `suffixes` (any letter case; hidden files and links are passed over) for `minutes` (0 or
    /// less: until the first poll). Forgets the files seen and handed on before. Emits nothing.
    void start(const QString& folder, const QStringList& suffixes, int minutes);
    /// Ends watching early: `stopped` once when watching, nothing when idle.
    void stop();
    /// One look at the folder, newest files first: a file seen with the same size above zero at
    /// the last poll is handed on once. Past the deadline it ends watching instead.
    void poll();
    /// Whether the watcher is watching.
    bool isWatching() const { return timer_.isActive(); }

signals:
    /// The absolute path of a complete file.
    void fileReady(const QString& path);
    /// Watching has ended.
    void stopped();

private:
    /// Whether a name is a wanted file name (not hidden, with a wanted ending).
    bool wanted(const char* name) const;
    /// The wanted names to look at this poll: every one in the folder on a full pass, else the
    /// recent ones and those the system reported changed.
    QSet<QByteArray> namesToLook();
    /// Reads the system's change reports; false when they can't be trusted for this poll.
    bool readChanges(QSet<QByteArray>& changed);
    void openChangeReports();
    void closeChangeReports();

    QTimer timer_;
    QString folder_;
    /// Each wanted ending (a dot and a suffix), lower case, in the file system's encoding.
    QList<QByteArray> endings_;
    /// Times in milliseconds since the epoch (UTC): files modified before `startTime_` are
    /// passed over; watching ends after `deadline_`.
    qint64 startTime_ = 0;
    qint64 deadline_ = 0;
    /// The size of each candidate seen at the last poll, by absolute path.
    QHash<QString, qint64> sizes_;
    /// Absolute paths handed on since the last `start`.
    QSet<QString> reported_;
    /// Counts the starts.
    quint64 generation_ = 0;

    // The folder's change reports (inotify) spare a poll a stat of each old file: a name is looked
    // at again only when it is recent or reported changed. Without reports, every poll is a full
    // pass over the folder.
    int notifier_ = -1;
    int watch_ = -1;
    bool fullPass_ = true;
    /// Wanted names modified at or after `startTime_` when last looked at.
    QSet<QByteArray> recent_;
};

}  // namespace cad::ui
