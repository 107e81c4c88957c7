// The per-user footprint library: one JSON file per footprint in the "footprints" folder of the
// data folder, found by the name stored inside it. Listing, finding, reading, saving and deleting
// work on the folder's current files; nothing is cached.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/result.h"
#include "core/base/utf8_path.h"
#include "core/sketch/footprint.h"

namespace cad {

/// Every library file's name ends with this.
inline constexpr std::string_view kFootprintFileEnding = ".footprint.json";
/// The largest footprint file that is read or written, bytes (8 MiB).
inline constexpr std::uint64_t kMaxFootprintFileBytes = std::uint64_t{8} << 20;
/// The most library files one walk over the folder reads; files beyond are not seen.
inline constexpr std::size_t kMaxFootprintFiles = 10000;
/// The longest file name stem made from a footprint's name, bytes; longer names are cut (at a
/// character boundary) so the file name fits the file system's limit.
inline constexpr std::size_t kMaxFootprintStemBytes = 200;

/// The footprint library folder: the "footprints" folder of the data folder (`userDataFolder`).
/// Fails with "There's no folder for footprints: set KESTRAVACAD_DATA_DIR." when there is no data
/// folder. Not created.
Result<std::filesystem::path> footprintFolder();

/// footprintFolder's rule over a given data folder (UTF-8 path text; empty when there is none).
Result<std::filesystem::path> footprintFolderIn(std::string_view dataFolder);

/// The file that first holds a footprint of that name in `folder`: the name with each of
/// < > : " / \ | ? * and every byte below 32 replaced by "_" (other bytes kept, so UTF-8 survives),
/// cut to kMaxFootprintStemBytes, then ".footprint.json". Saving takes the next name of the form
/// "<stem> (2).footprint.json" when that file holds another footprint.
std::filesystem::path footprintFilePath(const std::filesystem::path& folder,
                                        const sketch::Footprint& footprint);

/// One library file, read and checked: only a regular file of at most kMaxFootprintFileBytes.
/// Messages (with the file's name): "Couldn't read <name>.", "<name> isn't a regular file.",
/// "<name> is larger than 8 MB; a footprint file can be 8 MB at most.", "<name>: " + the text
/// reader's complaint, "<name> isn't an KestravaCAD footprint.". A file without a name (or an
/// empty one) gives the footprint its file name without ".footprint.json".
Result<sketch::Footprint> readFootprintFile(const std::filesystem::path& file);

/// Every readable footprint of the folder's regular "*.footprint.json" files (ending in exactly
/// that case), sorted by name ignoring ASCII case and otherwise in the folder's order. A missing
/// folder gives none; unreadable and foreign files are left out.
std::vector<sketch::Footprint> listFootprints(const std::filesystem::path& folder);

/// The first listed footprint whose name equals `name` ignoring ASCII case, or "There's no
/// footprint named '<name>'.".
Result<sketch::Footprint> findFootprint(const std::filesystem::path& folder, std::string_view name);

/// Removes a file; answers whether it is gone. The library's removals go through one of these so
/// that tests can make one fail.
using FileRemover = std::function<bool(const std::filesystem::path& file)>;
/// The file system's own removal.
bool removeLibraryFile(const std::filesystem::path& file);

/// Removes the file of the footprint of that name (ignoring ASCII case). Fails with "There's no
/// footprint named '<name>'." or, leaving the footprint in place, "Couldn't delete <file>." (the
/// full path).
Result<void> deleteFootprint(const std::filesystem::path& folder, std::string_view name,
                             const FileRemover& remove = removeLibraryFile);

/// Writes the footprint into the library (creating the folder). Refusals: "A footprint needs a
/// name.", "There's nothing to save: the sketch is empty.", "A footprint named '<name>' already
/// exists." (without `replace`), "'<name>' is too large for the footprint library: a footprint
/// file can be 8 MB at most.". The text goes to a temporary file that is then moved over its
/// target, so a failed write ("Couldn't write <path>.") leaves every old file whole; a file that
/// holds another footprint is never written over. With `replace`, the older footprint of that
/// name is removed once the new file is in place when it lived in another file; if that removal
/// fails, the new file is taken back and the answer is "Couldn't delete <file>.".
Result<void> saveFootprint(const std::filesystem::path& folder, const sketch::Footprint& footprint,
                           bool replace, const FileRemover& remove = removeLibraryFile);

}  // namespace cad
