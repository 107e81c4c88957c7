// Waits for a file that the user saves from a web browser into a folder and hands on its path once
// it is complete: the folder is polled once a second, only files with the wanted suffixes written
// since the start count, and a file is complete when its size stayed the same, above zero, between
// two polls. Watching ends at a deadline or on `stop`.
#pragma once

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
    QTimer timer_;
    QString folder_;
    /// Each wanted suffix with its leading dot, lower case.
    QStringList endings_;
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
};

}  // namespace cad::ui
