// Polling a folder for finished downloads. A full pass reads the folder with readdir and looks at
// each wanted name with one stat; later polls look only at recent names and at those the folder's
// inotify reports named, so a poll of a large downloads folder costs a few system calls.
#include "app/services/download_watcher.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace cad::ui {
namespace {

constexpr std::uint32_t kReportedChanges = IN_CREATE | IN_MODIFY | IN_CLOSE_WRITE | IN_ATTRIB | IN_MOVED_TO |
                                           IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF |
                                           IN_ONLYDIR;

struct Candidate {
    QString path;
    qint64 modified = 0;  // ms since the epoch
    qint64 size = 0;
};

/// Closes a directory stream on leaving.
struct Folder {
    DIR* stream = nullptr;
    ~Folder()
    {
        if (stream != nullptr) {
            ::closedir(stream);
        }
    }
};

}  // namespace

DownloadWatcher::DownloadWatcher(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &DownloadWatcher::poll);
}

DownloadWatcher::~DownloadWatcher()
{
    closeChangeReports();
}

void DownloadWatcher::start(const QString& folder, const QStringList& suffixes, int minutes)
{
    folder_ = QDir(folder).absolutePath();
    endings_.clear();
    for (const QString& suffix : suffixes) {
        if (!suffix.isEmpty()) {
            endings_.append(QFile::encodeName(QLatin1Char('.') + suffix.toLower()));
        }
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    startTime_ = now - kStartSlackMs;
    deadline_ = now + std::max<qint64>(minutes, 0) * 60 * 1000;
    sizes_.clear();
    reported_.clear();
    recent_.clear();
    ++generation_;
    openChangeReports();
    timer_.start();
}

void DownloadWatcher::stop()
{
    if (timer_.isActive()) {
        timer_.stop();
        closeChangeReports();
        emit stopped();
    }
}

void DownloadWatcher::openChangeReports()
{
    closeChangeReports();
    notifier_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (notifier_ >= 0) {
        watch_ = ::inotify_add_watch(notifier_, QFile::encodeName(folder_).constData(), kReportedChanges);
    }
    fullPass_ = true;
}

void DownloadWatcher::closeChangeReports()
{
    if (notifier_ >= 0) {
        ::close(notifier_);
    }
    notifier_ = -1;
    watch_ = -1;
    fullPass_ = true;
}

bool DownloadWatcher::wanted(const char* name) const
{
    if (name[0] == '.') {
        return false;
    }
    const std::size_t length = std::strlen(name);
    for (const QByteArray& ending : endings_) {
        const auto size = static_cast<std::size_t>(ending.size());
        if (length > size && ::strncasecmp(name + length - size, ending.constData(), size) == 0) {
            return true;
        }
    }
    return false;
}

bool DownloadWatcher::readChanges(QSet<QByteArray>& changed)
{
    if (notifier_ < 0) {
        return false;
    }
    if (watch_ < 0) {
        // The folder was gone or replaced: watch it again (it may exist now), then pass over it all.
        watch_ = ::inotify_add_watch(notifier_, QFile::encodeName(folder_).constData(), kReportedChanges);
        return false;
    }
    bool trusted = true;
    alignas(inotify_event) char buffer[64 * 1024];
    while (true) {
        const ssize_t got = ::read(notifier_, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            if ((event->mask & (IN_Q_OVERFLOW | IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) != 0) {
                trusted = false;
                if ((event->mask & IN_Q_OVERFLOW) == 0) {
                    watch_ = -1;
                }
                continue;
            }
            if (event->len > 0 && wanted(event->name)) {
                changed.insert(QByteArray(event->name));
            }
        }
    }
    return trusted;
}

QSet<QByteArray> DownloadWatcher::namesToLook()
{
    QSet<QByteArray> changed;
    const bool reportsHold = readChanges(changed);
    if (!fullPass_ && reportsHold) {
        changed.unite(recent_);
        return changed;
    }
    fullPass_ = watch_ < 0;
    QSet<QByteArray> names;
    Folder folder{::opendir(QFile::encodeName(folder_).constData())};
    if (folder.stream == nullptr) {
        return names;
    }
    while (const dirent* entry = ::readdir(folder.stream)) {
        if ((entry->d_type == DT_REG || entry->d_type == DT_UNKNOWN) && wanted(entry->d_name)) {
            names.insert(QByteArray(entry->d_name));
        }
    }
    return names;
}

void DownloadWatcher::poll()
{
    if (QDateTime::currentMSecsSinceEpoch() > deadline_) {
        stop();
        return;
    }
    const QSet<QByteArray> names = namesToLook();
    const QByteArray folder = QFile::encodeName(folder_);
    const int folderHandle = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle < 0) {
        recent_.clear();
        return;
    }
    std::vector<Candidate> candidates;
    for (const QByteArray& name : names) {
        struct stat info {};
        if (::fstatat(folderHandle, name.constData(), &info, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(info.st_mode)) {
            recent_.remove(name);
            continue;
        }
        const qint64 modified = static_cast<qint64>(info.st_mtim.tv_sec) * 1000 +
                                static_cast<qint64>(info.st_mtim.tv_nsec / 1000000);
        if (modified < startTime_) {
            recent_.remove(name);
            continue;
        }
        recent_.insert(name);
        candidates.push_back({folder_ + QLatin1Char('/') + QFile::decodeName(name), modified,
                              static_cast<qint64>(info.st_size)});
    }
    ::close(folderHandle);

    std::sort(candidates.begin(), candidates.end(),
              [](const Candidate& a, const Candidate& b) { return a.modified > b.modified; });
    for (const Candidate& candidate : candidates) {
        if (reported_.contains(candidate.path)) {
            continue;
        }
        const auto seen = sizes_.constFind(candidate.path);
        if (seen != sizes_.constEnd() && *seen == candidate.size && candidate.size != 0) {
            reported_.insert(candidate.path);
            const quint64 generation = generation_;
            emit fileReady(candidate.path);
            // A receiver that stopped or started watching again ends this poll.
            if (generation != generation_ || !timer_.isActive()) {
                return;
            }
            continue;
        }
        sizes_.insert(candidate.path, candidate.size);
    }
}

}  // namespace cad::ui
