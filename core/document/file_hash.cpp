// FNV-1a 64 over a file, read in pieces from a regular file only.
#include "core/document/file_hash.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <map>
#include <mutex>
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

std::string contentHash(std::string_view bytes)
{
    return hexText(mix(kOffsetBasis, bytes));
}

namespace {

/// A file as the last hash saw it.
struct HashedFile {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modified = 0;  // ns
    std::string hash;
};

std::int64_t modifiedNs(const struct stat& info)
{
    return static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1'000'000'000 + info.st_mtim.tv_nsec;
}

}  // namespace

BoundedFileHash fileContentHashUpTo(const std::string& path, std::uint64_t maxBytes)
{
    static std::mutex mutex;
    static std::map<std::string, HashedFile> hashed;  // by path, a few hundred at most
    constexpr std::size_t kMostRemembered = 256;

    BoundedFileHash out;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return out;
    out.exists = true;
    if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
        out.tooLarge = true;
        return out;
    }
    {
        const std::lock_guard lock(mutex);
        const auto found = hashed.find(path);
        if (found != hashed.end() && found->second.device == info.st_dev &&
            found->second.inode == info.st_ino && found->second.size == info.st_size &&
            found->second.modified == modifiedNs(info)) {
            out.hash = found->second.hash;
            return out;
        }
    }
    out.hash = fileContentHash(path);
    out.exists = !out.hash.empty();
    if (out.exists) {
        const std::lock_guard lock(mutex);
        if (hashed.size() >= kMostRemembered) hashed.clear();
        hashed[path] = HashedFile{info.st_dev, info.st_ino, info.st_size, modifiedNs(info), out.hash};
    }
    return out;
}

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
