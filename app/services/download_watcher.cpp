// Polling a folder for finished downloads. The folder is read with readdir and each wanted name
// looked at with one stat of its own, so a poll of a large downloads folder costs little more than
// listing it.
#include "app/services/download_watcher.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <strings.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDateTime>
#include <QDir>
#include <QFile>

namespace cad::ui {
namespace {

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

bool endsWithAny(const char* name, std::size_t length, const std::vector<QByteArray>& endings)
{
    for (const QByteArray& ending : endings) {
        const auto size = static_cast<std::size_t>(ending.size());
        if (length > size && ::strncasecmp(name + length - size, ending.constData(), size) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

DownloadWatcher::DownloadWatcher(QObject* parent) : QObject(parent)
{
    timer_.setInterval(kPollMs);
    connect(&timer_, &QTimer::timeout, this, &DownloadWatcher::poll);
}

void DownloadWatcher::start(const QString& folder, const QStringList& suffixes, int minutes)
{
    folder_ = QDir(folder).absolutePath();
    endings_.clear();
    for (const QString& suffix : suffixes) {
        if (!suffix.isEmpty()) {
            endings_.append(QLatin1Char('.') + suffix.toLower());
        }
    }
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    startTime_ = now - kStartSlackMs;
    deadline_ = now + std::max<qint64>(minutes, 0) * 60 * 1000;
    sizes_.clear();
    reported_.clear();
    ++generation_;
    timer_.start();
}

void DownloadWatcher::stop()
{
    if (timer_.isActive()) {
        timer_.stop();
        emit stopped();
    }
}

void DownloadWatcher::poll()
{
    if (QDateTime::currentMSecsSinceEpoch() > deadline_) {
        stop();
        return;
    }
    std::vector<QByteArray> endings;
    for (const QString& ending : endings_) {
        endings.push_back(QFile::encodeName(ending));
    }
    Folder folder{::opendir(QFile::encodeName(folder_).constData())};
    if (folder.stream == nullptr) {
        return;
    }
    const int folderHandle = ::dirfd(folder.stream);
    std::vector<Candidate> candidates;
    while (const dirent* entry = ::readdir(folder.stream)) {
        const char* name = entry->d_name;
        if (name[0] == '.' || (entry->d_type != DT_REG && entry->d_type != DT_UNKNOWN)) {
            continue;
        }
        if (!endsWithAny(name, std::strlen(name), endings)) {
            continue;
        }
        struct stat info {};
        if (::fstatat(folderHandle, name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)) {
            continue;
        }
        const qint64 modified =
            static_cast<qint64>(info.st_mtim.tv_sec) * 1000 + static_cast<qint64>(info.st_mtim.tv_nsec / 1000000);
        if (modified < startTime_) {
            continue;
        }
        candidates.push_back({folder_ + QLatin1Char('/') + QFile::decodeName(name), modified,
                              static_cast<qint64>(info.st_size)});
    }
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
