// Replacing a file so that a failure at any step leaves the old file whole: the bytes go to
// "<file>.saving" beside it, are flushed to disk, and the temporary file is moved over the target.
#pragma once

#include <filesystem>
#include <functional>
#include <string_view>

namespace cad {

/// How writing a file through its temporary file ended.
enum class AtomicWriteStatus { Written, CannotWrite, CannotReplace };

/// Writes `bytes` to "<file>.saving" (never following a link there), flushes it, moves it over
/// `file` and flushes the folder. On CannotWrite or CannotReplace the temporary file is removed
/// and `file` is untouched. A file that is replaced keeps its permission bits.
AtomicWriteStatus writeFileAtomically(const std::filesystem::path& file, std::string_view bytes);

/// The same for writers that only take a path (the geometry kernel's): "<file>.saving" is made
/// afresh as an empty regular file (a leftover file or link of that name is removed first; a
/// folder there is CannotWrite), `write` fills it through the path it is handed and answers
/// whether it succeeded, and the file is then flushed and moved over `file`.
AtomicWriteStatus writeFileAtomically(
    const std::filesystem::path& file,
    const std::function<bool(const std::filesystem::path& temporary)>& write);

}  // namespace cad
