// FNV-1a 64 over a file, read in pieces from a regular file only.
#include "core/document/file_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <vector>

namespace cad {
namespace {

constexpr std::uint64_t kOffsetBasis = 14695981039346656037ULL;
constexpr std::uint64_t kPrime = 1099511628211ULL;

std::uint64_t mix(std::uint64_t hash, std::string_view bytes)
{
    for (const char c : bytes) {
        hash ^= static_cast<unsigned char>(c);
        hash *= kPrime;
    }
    return hash;
}

std::string hexText(std::uint64_t hash)
{
    char digits[16];
    const auto [end, error] = std::to_chars(digits, digits + sizeof digits, hash, 16);
    (void)error;  // 16 hex digits hold any 64-bit value
    return std::string(digits, end);
}

}  // namespace

std::string contentHash(std::string_view bytes) { return hexText(mix(kOffsetBasis, bytes)); }

std::string fileContentHash(const std::string& path)
{
    // Opened without blocking, so that a FIFO at the path cannot hang the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return {};
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return {};
    }
    std::uint64_t hash = kOffsetBasis;
    std::vector<char> buffer(std::size_t{1} << 16);
    bool failed = false;
    while (true) {
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0) {
            if (errno == EINTR) continue;
            failed = true;
            break;
        }
        if (got == 0) break;
        hash = mix(hash, std::string_view(buffer.data(), static_cast<std::size_t>(got)));
    }
    ::close(fd);
    return failed ? std::string() : hexText(hash);
}

}  // namespace cad
