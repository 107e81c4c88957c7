// Starting a downloaded installer: posix_spawn in a new session, reaped by a thread of its own so
// that no zombie is left while the program still runs.
#include "app/services/installer_launch.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QUrl>

extern char** environ;

namespace cad::ui {
namespace {

constexpr qsizetype kMaxFileName = 200;
constexpr qsizetype kMaxVersionInName = 64;

bool isPlainCharacter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) ||
           (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || c == QLatin1Char('.') ||
           c == QLatin1Char('_') || c == QLatin1Char('+') || c == QLatin1Char('-');
}

bool isPlainFileName(const QString& name)
{
    if (name.isEmpty() || name.size() > kMaxFileName || name.startsWith(QLatin1Char('.')) ||
        name.startsWith(QLatin1Char('-'))) {
        return false;
    }
    for (const QChar c : name) {
        if (!isPlainCharacter(c)) {
            return false;
        }
    }
    return true;
}

QString systemMessage(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

}  // namespace

QString installerFileName(const QUrl& url, const QString& version)
{
    const QString name = url.fileName(QUrl::FullyDecoded);
    if (isPlainFileName(name) && name.endsWith(QLatin1String(".AppImage"), Qt::CaseInsensitive)) {
        return name;
    }
    QString plain = version.left(kMaxVersionInName);
    for (QChar& c : plain) {
        if (!isPlainCharacter(c)) {
            c = QLatin1Char('_');
        }
    }
    return QStringLiteral("KestravaCAD-v%1-x86_64.AppImage").arg(plain);
}

QString launchInstaller(const QString& path)
{
    const QByteArray file = QFile::encodeName(path);
    struct stat info {};
    if (::lstat(file.constData(), &info) != 0) {
        return systemMessage(errno);
    }
    if (!S_ISREG(info.st_mode)) {
        return systemMessage(EINVAL);
    }
    if (::chmod(file.constData(), (info.st_mode & 07777) | S_IXUSR) != 0) {
        return systemMessage(errno);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own session, every signal at its default and none blocked, whatever this thread has.
    sigset_t none;
    sigemptyset(&none);
    sigset_t all;
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    char* const arguments[] = {const_cast<char*>(file.constData()), nullptr};
    pid_t child = 0;
    const int failed = ::posix_spawn(&child, file.constData(), nullptr, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    if (failed != 0) {
        return systemMessage(failed);
    }
    std::thread([child] {
        int status = 0;
        while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

}  // namespace cad::ui
