// Our one adapter over the zip library: builds an archive in memory entry by entry, and reads the
// entries of an archive file one at a time with names, sizes, counts and checksums checked.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"

namespace cad {

/// What an archive read from outside may hold.
struct ZipLimits {
    /// Entries in the central directory.
    std::size_t maxEntries = 100'000;
    /// Uncompressed bytes of one entry (1 GiB; exactly 1 GiB is accepted).
    std::uint64_t maxEntryBytes = std::uint64_t{1} << 30;
    /// Uncompressed bytes all reads of one archive may extract together.
    std::uint64_t maxTotalBytes = std::uint64_t{1} << 30;
    /// Uncompressed to compressed size of an entry above 1 MiB (deflate cannot exceed ~1032).
    std::uint64_t maxRatio = 1100;
    /// Uncompressed to compressed size of an entry above `largeEntryBytes`: what the program writes
    /// packs far less tightly (JSON some 5 to 20 times, meshes and shapes less), so a larger entry
    /// that packs tighter is a bomb, refused before it costs its inflating and parsing.
    std::uint64_t maxLargeRatio = 100;
    /// Uncompressed bytes above which an entry is held to `maxLargeRatio` (16 MiB).
    std::uint64_t largeEntryBytes = std::uint64_t{16} << 20;
    /// Bytes of an entry name.
    std::size_t maxNameBytes = 1024;
};

/// Builds a zip archive in memory. The bytes given to `add` must stay alive until `finish`.
class ZipWriter {
public:
    ZipWriter();
    ~ZipWriter();
    ZipWriter(const ZipWriter&) = delete;
    ZipWriter& operator=(const ZipWriter&) = delete;

    /// Whether the archive could be started.
    bool started() const;
    /// Adds one deflated entry at `level` (1 fast .. 9 small); false when the library refuses it
    /// (a repeated name, for one).
    bool add(std::string_view name, std::string_view bytes, int level);
    /// The archive's bytes, or nothing when it cannot be finished. Ends the writer.
    std::optional<std::string> finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

/// Why an archive could not be opened.
enum class ZipOpenError { CannotOpen, NotAnArchive, Unsafe };

/// An archive file opened for reading; entries are read one by one from the file.
class ZipReader {
public:
    ~ZipReader();
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;

    /// The result of `open`: the reader, or why there is none and a message for the damage.
    struct Opened {
        std::unique_ptr<ZipReader> reader;
        ZipOpenError error = ZipOpenError::CannotOpen;
        /// For Unsafe: what is wrong ("it holds an unsafe entry name \"../x\"").
        std::string message;
    };
    /// Opens a regular file (a folder, FIFO or device cannot be opened) and checks its directory:
    /// the entry count, and every name relative, without "..", "." or "\" parts, not repeated
    /// ignoring case, and no entry a link or a device.
    static Opened open(const std::filesystem::path& file, const ZipLimits& limits = {});

    /// The names of the entries in directory order.
    std::vector<std::string> names() const;
    /// The entry's bytes, looked up by name ignoring case. Its declared size is checked before
    /// anything is inflated: against `maxBytes` (what the caller can use of that entry; 0 for no
    /// bound of its own), the entry and load limits and the compression ratio. Errors: "missing
    /// <name>", "<name> is too large or unreadable", "<name> would unpack to <n> bytes from <m>,
    /// more than <r> times its packed size", "<name> is damaged" (a checksum or size mismatch, a
    /// bad stream).
    Result<std::string> read(std::string_view name, std::uint64_t maxBytes = 0);
    /// Uncompressed bytes the reads of this archive may still extract together.
    std::uint64_t bytesLeft() const
    {
        return limits_.maxTotalBytes - std::min(totalRead_, limits_.maxTotalBytes);
    }

private:
    ZipReader() = default;
    struct State;
    std::unique_ptr<State> state_;
    ZipLimits limits_;
    std::uint64_t totalRead_ = 0;
};

}  // namespace cad
