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

RegularFileReader::RegularFileReader(const std::filesystem::path& path, std::uint64_t maxBytes)
{
    const std::string& native = path.native();
    if (native.empty() || native.find('\0') != std::string::npos) return;
    fd_ = ::open(native.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat status {};
    if (fd_ < 0 || ::fstat(fd_, &status) != 0) return;
    if (!S_ISREG(status.st_mode)) {
        status_ = FileReadStatus::NotAFile;
        return;
    }
    size_ = static_cast<std::uint64_t>(status.st_size);
    status_ = size_ > maxBytes ? FileReadStatus::TooLarge : FileReadStatus::Read;
}

RegularFileReader::~RegularFileReader()
{
    if (fd_ >= 0) ::close(fd_);
}

std::size_t RegularFileReader::read(char* into, std::size_t count)
{
    if (status_ != FileReadStatus::Read) return 0;
    std::size_t filled = 0;
    while (filled < count) {
        const ssize_t got = ::read(fd_, into + filled, count - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            status_ = FileReadStatus::CannotRead;
            return 0;
        }
        if (got == 0) break;
        filled += static_cast<std::size_t>(got);
    }
    return filled;
}

void RegularFileReader::readRest(std::string& bytes)
{
    const std::size_t start = bytes.size();
    const std::uint64_t rest = size_ > start ? size_ - start : 0;
    bytes.resize(start + static_cast<std::size_t>(rest));
    bytes.resize(start + read(bytes.data() + start, static_cast<std::size_t>(rest)));
}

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
