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

}  // namespace cad
