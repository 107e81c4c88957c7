// What the tool, machine and post libraries share about their files: the folders below the data
// folder, the walk over a folder's ".json" files, the bounded reading of one file, and the one
// writer of library JSON (one blank of indentation per level, members in byte order of their
// keys, UTF-8 unescaped, no final line break) through a temporary file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/base/utf8_path.h"

namespace cad::cam {

/// The largest library file that is read, bytes (32 MiB).
inline constexpr std::uint64_t kMaxLibraryFileBytes = std::uint64_t{32} << 20;
/// The deepest nesting of arrays and objects in a library file that is read.
inline constexpr std::size_t kMaxLibraryDepth = 64;

/// The library folder `name` ("tools", "machines", "posts") inside the data folder, as UTF-8 path
/// text; just `name`, relative to the working folder, when there is no data folder. Not created.
std::string camLibraryFolder(std::string_view name);

/// The regular files (or links to them) directly in `folder` whose extension is exactly ".json",
/// in the order the file system lists them. A folder that is missing gives nothing; an error of
/// the file system while walking ends the list with what was found before it.
std::vector<std::filesystem::path> jsonFilesIn(const std::filesystem::path& folder);

/// The parsed JSON of the library file at `path` (UTF-8): only a regular file of at most 32 MiB,
/// nested at most 64 levels. Messages: "Couldn't read <path>.", "<path> isn't a file (a folder,
/// device or pipe can't be a library).", "<path> is larger than 32 MB; a library file can be 32 MB
/// at most.", or "<path>: " + the parser's text.
Result<Json> readLibraryFile(const std::string& path);

/// The text of a library file holding `value`: dumped with one blank of indentation per level,
/// the members of every object in ascending byte order of their keys, texts as UTF-8 without
/// escapes beyond those JSON needs, and no line break after the closing brace. Fails with
/// "<JSON pointer> is not a finite number." or "<JSON pointer> is not valid UTF-8." for a value
/// the text cannot hold.
Result<std::string> libraryJsonText(const Json& value);

/// Writes `value` as library JSON to `path` (UTF-8), creating the folders that hold it; the bytes
/// go through a temporary file and replace the old file only when all of them were written. Fails
/// with "Couldn't write <path>." (and ": " + the reason before the full stop when the value cannot
/// be written), leaving any old file whole.
Result<void> writeLibraryFile(const std::string& path, const Json& value);

/// Success when `name` can be the stem of a file in a library folder: not empty, not starting
/// with ".", and holding no "/", "\", NUL or other control character; otherwise "The <what> \"<name>\"
/// can't be a file name: it may not be empty, start with \".\" or hold \"/\", \"\\\" or control
/// characters.".
Result<void> checkLibraryFileName(std::string_view name, std::string_view what);

/// What `read` (JSON value -> Result<T>) makes of each regular ".json" file directly in `folder`
/// (UTF-8), in the order the file system lists them. A file that cannot be read, is not JSON or
/// is refused by `read` is passed over without a message.
template <class T, class Read>
std::vector<T> readLibraryFolder(const std::string& folder, Read read)
{
    std::vector<T> items;
    for (const std::filesystem::path& file : jsonFilesIn(utf8ToPath(folder))) {
        const Result<Json> parsed = readLibraryFile(pathToUtf8(file));
        if (!parsed.ok()) {
            continue;
        }
        Result<T> item = read(*parsed);
        if (item.ok()) {
            items.push_back(std::move(item).value());
        }
    }
    return items;
}

/// Adds `additions` to `list` in their order: an item whose id the list already holds (from the
/// list or an earlier addition) replaces that item in place; any other is appended.
template <class T>
void mergeById(std::vector<T>& list, std::vector<T> additions)
{
    for (T& added : additions) {
        bool replaced = false;
        for (T& listed : list) {
            if (listed.id == added.id) {
                listed = std::move(added);
                replaced = true;
                break;
            }
        }
        if (!replaced) {
            list.push_back(std::move(added));
        }
    }
}

}  // namespace cad::cam
