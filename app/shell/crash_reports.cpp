// The crash folder, the fatal-signal crash report, escaped-exception reports and the log file.
#include "app/shell/crash_reports.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <set>

#include <execinfo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <QDateTime>
#include <QStandardPaths>
#include <QTime>

namespace cad::app {
namespace {

// The crash folder as plain bytes, so the signal handler reads it without allocating.
char gCrashFolder[4096] = {};
std::atomic<int> gReportsWritten{0};
std::atomic<int> gReportCounter{0};

std::mutex gReportMutex;
std::set<std::string>& reportedKeys()
{
    static std::set<std::string> keys;
    return keys;
}

std::mutex gLogMutex;
FILE* gLogFile = nullptr;

/// A folder under /tmp that only this user may use: made 0700, and refused when it is a link or
/// belongs to someone else.
bool privateFolder(const std::string& path)
{
    if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) {
        return false;
    }
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 && S_ISDIR(status.st_mode) && status.st_uid == ::geteuid() &&
           (status.st_mode & 077) == 0;
}

std::string computeCrashFolder()
{
    std::string base;
    if (const char* data = std::getenv("XDG_DATA_HOME"); data != nullptr && data[0] == '/') {
        base = data;
    } else if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.local/share";
    }
    if (!base.empty()) {
        const std::string folder = base + "/KestravaCAD/crashes";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (std::filesystem::is_directory(folder, error)) {
            return folder;
        }
    }
    const std::string top = "/tmp/KestravaCAD-" + std::to_string(::geteuid());
    if (!privateFolder(top) || !privateFolder(top + "/crashes")) {
        return {};
    }
    return top + "/crashes";
}

// ---- Async-signal-safe writing ------------------------------------------------------------

std::size_t appendText(char* buffer, std::size_t at, std::size_t size, const char* text)
{
    while (*text != '\0' && at + 1 < size) {
        buffer[at++] = *text++;
    }
    buffer[at] = '\0';
    return at;
}

std::size_t appendNumber(char* buffer, std::size_t at, std::size_t size, long value, int width)
{
    char digits[24];
    int count = 0;
    unsigned long rest = value < 0 ? 0UL : static_cast<unsigned long>(value);
    do {
        digits[count++] = static_cast<char>('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && count < 20);
    while (count < width && count < 20) {
        digits[count++] = '0';
    }
    while (count > 0 && at + 1 < size) {
        buffer[at++] = digits[--count];
    }
    buffer[at] = '\0';
    return at;
}

/// The UTC calendar date of a day count since 1970-01-01 (no library call, so signal-safe).
void civilFromDays(long days, long& year, long& month, long& day)
{
    days += 719468;
    const long era = (days >= 0 ? days : days - 146096) / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long shifted = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * shifted + 2) / 5 + 1;
    month = shifted < 10 ? shifted + 3 : shifted - 9;
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

void onFatalSignal(int signal)
{
    if (gCrashFolder[0] != '\0' && gReportsWritten.fetch_add(1) < kMaxReportsPerRun) {
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        long year = 0;
        long month = 0;
        long day = 0;
        civilFromDays(static_cast<long>(now.tv_sec / 86400), year, month, day);
        const long seconds = static_cast<long>(now.tv_sec % 86400);
        char path[4400];
        std::size_t at = appendText(path, 0, sizeof path, gCrashFolder);
        at = appendText(path, at, sizeof path, "/kestravacad-");
        at = appendNumber(path, at, sizeof path, year, 4);
        at = appendNumber(path, at, sizeof path, month, 2);
        at = appendNumber(path, at, sizeof path, day, 2);
        at = appendText(path, at, sizeof path, "-");
        at = appendNumber(path, at, sizeof path, seconds / 3600, 2);
        at = appendNumber(path, at, sizeof path, seconds / 60 % 60, 2);
        at = appendNumber(path, at, sizeof path, seconds % 60, 2);
        at = appendText(path, at, sizeof path, "-");
        at = appendNumber(path, at, sizeof path, now.tv_nsec / 1000000, 3);
        at = appendText(path, at, sizeof path, "-");
        at = appendNumber(path, at, sizeof path, gReportCounter.fetch_add(1), 1);
        appendText(path, at, sizeof path, ".crash.txt");
        const int fd = ::open(path, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            char header[128];
            std::size_t length = appendText(header, 0, sizeof header, "KestravaCAD ended on signal ");
            length = appendNumber(header, length, sizeof header, signal, 1);
            length = appendText(header, length, sizeof header, " (UTC time in the file name).\nbacktrace:\n");
            [[maybe_unused]] const ssize_t written = ::write(fd, header, length);
            void* frames[128];
            const int count = ::backtrace(frames, 128);
            ::backtrace_symbols_fd(frames, count, fd);
            ::close(fd);
        }
    }
    // The signal ends the process as it would have without this handler.
    ::signal(signal, SIG_DFL);
    ::raise(signal);
}

void logMessage(QtMsgType, const QMessageLogContext& context, const QString& message)
{
    const QByteArray line =
        (QTime::currentTime().toString("hh:mm:ss.zzz") + ' ' +
         (context.category != nullptr ? QString::fromUtf8(context.category) : QString("default")) + ": " +
         message + '\n')
            .toUtf8();
    std::lock_guard lock(gLogMutex);
    if (gLogFile != nullptr) {
        std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), gLogFile);
        std::fflush(gLogFile);
    }
}

}  // namespace

std::string crashFolder()
{
    static const std::string folder = computeCrashFolder();
    return folder;
}

void installCrashHandler()
{
    const std::string folder = crashFolder();
    if (folder.size() < sizeof gCrashFolder) {
        std::memcpy(gCrashFolder, folder.c_str(), folder.size() + 1);
    }
    // The first backtrace loads the unwinder; later ones, inside the handler, allocate nothing.
    void* frames[4];
    ::backtrace(frames, 4);
    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_NODEFER;
    for (const int signal : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

std::string timeStamp()
{
    return QDateTime::currentDateTime().toString("yyyyMMdd-HHmmss").toStdString();
}

const QLoggingCategory& crashLog()
{
    static const QLoggingCategory category("kestravacad.crash", QtDebugMsg);
    return category;
}

namespace {

/// Writes `text` as "<kind>-<time>-<n>.txt" into the crash folder once for each distinct `key`, at
/// most `kMaxReportsPerRun` reports a run.
void writeReportOnce(const std::string& key, const char* kind, const std::string& text)
{
    std::lock_guard lock(gReportMutex);
    if (!reportedKeys().insert(key).second) {
        return;
    }
    const std::string folder = crashFolder();
    if (folder.empty() || gReportsWritten.fetch_add(1) >= kMaxReportsPerRun) {
        return;
    }
    const std::string path = folder + "/" + kind + "-" + timeStamp() + "-" +
                             QTime::currentTime().toString("zzz").toStdString() + "-" +
                             std::to_string(gReportCounter.fetch_add(1)) + ".txt";
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        return;
    }
    [[maybe_unused]] const ssize_t written = ::write(fd, text.data(), text.size());
    ::close(fd);
}

}  // namespace

void reportEscapedException(std::string_view type, std::string_view message, std::string_view receiver,
                            int eventType)
{
    if (crashLog().isCriticalEnabled()) {
        qCCritical(crashLog(), "Unhandled %.*s in %.*s (event type %d): %.*s", static_cast<int>(type.size()),
                   type.data(), static_cast<int>(receiver.size()), receiver.data(), eventType,
                   static_cast<int>(message.size()), message.data());
    }
    writeReportOnce(
        std::string(type) + std::string(message), "exception",
        "KestravaCAD caught an exception that escaped an event handler.\ntype:     " + std::string(type) +
            "\nmessage:  " + std::string(message) + "\nreceiver: " + std::string(receiver) +
            "\nevent:    " + std::to_string(eventType) + "\n");
}

void reportCaughtFault(std::string_view place, std::string_view message)
{
    if (crashLog().isCriticalEnabled()) {
        qCCritical(crashLog(), "Caught a fault in %.*s and went on: %.*s", static_cast<int>(place.size()),
                   place.data(), static_cast<int>(message.size()), message.data());
    }
    writeReportOnce("fault\n" + std::string(place) + "\n" + std::string(message), "fault",
                    "KestravaCAD caught a fault and went on.\nplace:    " + std::string(place) +
                        "\nmessage:  " + std::string(message) + "\n");
}

bool installLogFile(const std::string& path)
{
    if (path.empty()) {
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return false;
    }
    {
        std::lock_guard lock(gLogMutex);
        gLogFile = file;
    }
    QLoggingCategory::setFilterRules("kestravacad.*.debug=true");
    qInstallMessageHandler(logMessage);
    return true;
}

}  // namespace cad::app
