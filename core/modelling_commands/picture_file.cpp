// Bounded reading of picture files with the POSIX calls, so a FIFO, a device or a directory
// named as a picture is refused instead of blocking or filling memory.
#include "core/modelling_commands/picture_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "core/document/text_utils.h"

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

// A size in whole mebibytes for the message.
std::string mebibytes(std::uint64_t bytes)
{
    return std::to_string(bytes >> 20);
}

}  // namespace

Result<std::string> readPictureFile(const std::string& path, std::uint64_t maxBytes)
{
    const std::string shown = text::excerpt(path);
    // A NUL inside the text would cut the path short and open another file.
    if (path.empty() || path.find('\0') != std::string::npos) {
        return Error{"Couldn't open " + shown + "."};
    }
    // Non-blocking, so that opening a FIFO with no writer returns at once; it is refused below.
    Descriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0) {
        return Error{"Couldn't open " + shown + "."};
    }
    struct stat status {};
    if (::fstat(file.get(), &status) != 0) {
        return Error{"Couldn't open " + shown + "."};
    }
    if (!S_ISREG(status.st_mode)) {
        return Error{shown + " isn't a file (a folder, device or pipe can't be a picture)."};
    }
    const auto size = static_cast<std::uint64_t>(status.st_size);
    if (size > maxBytes) {
        return Error{shown + " is larger than " + mebibytes(maxBytes) +
                     " MB; a picture for a canvas can be " + mebibytes(maxBytes) + " MB at most."};
    }
    std::string bytes(static_cast<std::size_t>(size), '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t got = ::read(file.get(), bytes.data() + filled, bytes.size() - filled);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            return Error{"Couldn't read " + shown + "."};
        }
        if (got == 0) {
            break;  // the file shrank since it was measured
        }
        filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    return bytes;
}

}  // namespace cad
