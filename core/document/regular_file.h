// Reading a whole file that comes from outside: only a regular file below a size cap, opened so
// that a FIFO or device at the path never blocks, and read once into a buffer of its size.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace cad {

/// How reading a file ended.
enum class FileReadStatus {
    Read,        ///< `bytes` holds the whole file
    CannotOpen,  ///< no such file, no permission, an empty path or one holding a NUL byte
    NotAFile,    ///< a folder, a FIFO, a device or a socket
    TooLarge,    ///< larger than the cap; nothing was read
    CannotRead,  ///< an error of the file system while reading
};

/// The outcome of readRegularFile.
struct FileRead {
    FileReadStatus status = FileReadStatus::CannotOpen;
    std::string bytes;
};

/// The content of the file at `path` when it is a regular file (a link to one counts) of at most
/// `maxBytes` bytes.
FileRead readRegularFile(const std::filesystem::path& path, std::uint64_t maxBytes);

/// A regular file of at most a given size opened to be read in pieces, for readers that turn a
/// large file into something else as they go instead of holding its bytes and the result at once.
/// Refuses what readRegularFile refuses, with the same statuses.
class RegularFileReader {
public:
    RegularFileReader(const std::filesystem::path& path, std::uint64_t maxBytes);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    /// Read when the file is open; otherwise why it could not be opened.
    FileReadStatus status() const { return status_; }
    /// The file's size when it was opened, bytes.
    std::uint64_t size() const { return size_; }
    /// Reads up to `count` bytes into `into`; the number read, 0 at the end. A failing read makes
    /// status() CannotRead and answers 0.
    std::size_t read(char* into, std::size_t count);
    /// Every byte not read yet, appended to `bytes`, which holds the bytes read so far (CannotRead
    /// when a read fails).
    void readRest(std::string& bytes);

private:
    int fd_ = -1;
    FileReadStatus status_ = FileReadStatus::CannotOpen;
    std::uint64_t size_ = 0;
};

}  // namespace cad
