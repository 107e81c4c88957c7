// The content hash by which a linked file's change is noticed: 64-bit FNV-1a over its bytes.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace cad {

/// The FNV-1a 64 hash of the file's bytes in lower-case hex without leading zeros; empty when the
/// path is not a regular file that can be opened (a folder or a FIFO counts as missing). Reads the
/// file in pieces, never whole.
std::string fileContentHash(const std::string& path);

/// The hash text of bytes already in memory, as fileContentHash gives it for a file.
std::string contentHash(std::string_view bytes);

/// What a bounded hash of a file found.
struct BoundedFileHash {
    bool exists = false;    ///< a regular file that could be opened
    bool tooLarge = false;  ///< larger than the bound: not read, no hash
    std::string hash;       ///< fileContentHash's text; empty when not hashed
};

/// fileContentHash, for a file of at most `maxBytes` bytes. A file hashed before whose size,
/// modification time and identity on disk are unchanged is not read again.
BoundedFileHash fileContentHashUpTo(const std::string& path, std::uint64_t maxBytes);

}  // namespace cad
