// The content hash by which a linked file's change is noticed: 64-bit FNV-1a over its bytes.
#pragma once

#include <string>

namespace cad {

/// The FNV-1a 64 hash of the file's bytes in lower-case hex without leading zeros; empty when the
/// path is not a regular file that can be opened (a folder or a FIFO counts as missing). Reads the
/// file in pieces, never whole.
std::string fileContentHash(const std::string& path);

/// The hash text of bytes already in memory, as fileContentHash gives it for a file.
std::string contentHash(std::string_view bytes);

}  // namespace cad
