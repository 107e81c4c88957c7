// Writing a file through "<file>.saving": write, fsync, rename, fsync the folder.
#include "core/base/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cad {
namespace {

bool writeAll(int fd, std::string_view bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

void syncFolder(const std::filesystem::path& file)
{
    std::filesystem::path folder = file.parent_path();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

std::filesystem::path temporaryOf(const std::filesystem::path& file)
{
    std::filesystem::path temporary = file;
    temporary += ".saving";
    return temporary;
}

/// The permission bits the written file gets: those of the regular file it replaces, else 0666
/// (less the umask).
mode_t modeFor(const std::filesystem::path& file)
{
    struct stat existing {};
    if (::stat(file.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) return existing.st_mode & 07777;
    return 0666;
}

/// Flushes and closes the open temporary file, gives it `mode`, and moves it over `file`; the
/// temporary file is gone afterwards whatever happened.
AtomicWriteStatus finish(int fd, bool written, mode_t mode, const std::filesystem::path& temporary,
                         const std::filesystem::path& file)
{
    struct stat made {};
    bool ok = written && ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode) && ::fsync(fd) == 0;
    if (ok && mode != 0666) ::fchmod(fd, mode);
    ok = (::close(fd) == 0) && ok;
    if (!ok) {
        ::unlink(temporary.c_str());
        return AtomicWriteStatus::CannotWrite;
    }
    if (::rename(temporary.c_str(), file.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return AtomicWriteStatus::CannotReplace;
    }
    syncFolder(file);
    return AtomicWriteStatus::Written;
}

// A NUL inside the path would cut it short and write another file.
bool holdsNul(const std::filesystem::path& file)
{
    return file.native().find('\0') != std::string::npos;
}

}  // namespace

AtomicWriteStatus writeFileAtomically(const std::filesystem::path& file, std::string_view bytes)
{
    if (holdsNul(file)) return AtomicWriteStatus::CannotWrite;
    const std::filesystem::path temporary = temporaryOf(file);
    const mode_t mode = modeFor(file);
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (fd < 0) return AtomicWriteStatus::CannotWrite;
    struct stat made {};
    const bool regular = ::fstat(fd, &made) == 0 && S_ISREG(made.st_mode);
    return finish(fd, regular && writeAll(fd, bytes), mode, temporary, file);
}

AtomicWriteStatus writeFileAtomically(
    const std::filesystem::path& file,
    const std::function<bool(const std::filesystem::path& temporary)>& write)
{
    if (holdsNul(file)) return AtomicWriteStatus::CannotWrite;
    const std::filesystem::path temporary = temporaryOf(file);
    const mode_t mode = modeFor(file);
    // The writer opens the path itself and would follow a link planted there: the file it finds
    // is one made here, just now, with no link in between.
    struct stat leftover {};
    if (::lstat(temporary.c_str(), &leftover) == 0) {
        if (S_ISDIR(leftover.st_mode) || ::unlink(temporary.c_str()) != 0)
            return AtomicWriteStatus::CannotWrite;
    }
    const int made =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK, 0666);
    if (made < 0) return AtomicWriteStatus::CannotWrite;
    ::close(made);

    const bool written = write(temporary);
    const int fd = ::open(temporary.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0) {
        ::unlink(temporary.c_str());
        return AtomicWriteStatus::CannotWrite;
    }
    return finish(fd, written, mode, temporary, file);
}

}  // namespace cad
