// Bounded reading of whole files with the POSIX calls, so that a FIFO, a device or a folder named
// as a file is refused instead of blocking or filling memory.
#include "core/document/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace cad {
namespace {

// Closes the descriptor when the read ends, however it ends.
class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor()
    {
        if (fd_ >= 0) {
            ::close(fd_);
        }
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

FileRead readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    FileRead read;
    const std::string& native = path.native();
    // A NUL inside the text would cut the path short and open another file.
    if (native.empty() || native.find('\0') != std::string::npos) {
        return read;
    }
    // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused below.
    const Descriptor file(::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    struct stat status {};
    if (file.get() < 0 || ::fstat(file.get(), &status) != 0) {
        return read;
    }
    if (!S_ISREG(status.st_mode)) {
        read.status = FileReadStatus::NotAFile;
        return read;
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes) {
        read.status = FileReadStatus::TooLarge;
        return read;
    }
    read.bytes.resize(static_cast<std::size_t>(size));
    std::size_t filled = 0;
    while (filled < read.bytes.size()) {
        const ssize_t got = ::read(file.get(), read.bytes.data() + filled, read.bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            read.bytes.clear();
            read.status = FileReadStatus::CannotRead;
            return read;
        }
        if (got == 0) {
            break;  // the file shrank since it was measured
        }
        filled += static_cast<std::size_t>(got);
    }
    read.bytes.resize(filled);
    read.status = FileReadStatus::Read;
    return read;
}

}  // namespace cad
