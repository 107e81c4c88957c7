// The project archive (.ksd): a zip of "manifest.json", "document.json" and byte entries, saved
// through "<file>.saving" that then replaces the file, and read entry by entry with every failure
// turned into one message that names the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "core/base/result.h"
#include "core/document/document.h"
#include "core/project/document_json.h"

namespace cad {

class ZipReader;
class ZipWriter;

/// The format tag and version in every manifest.
inline constexpr std::string_view kProjectFormat = "kestravacad-project";
inline constexpr int kProjectFormatVersion = 1;

/// Writes the document to `file` with `generator` in the manifest (left out when empty): the
/// archive is built in memory, written to "<file>.saving" beside it, flushed to disk and moved
/// over the file; any failure leaves the old file as it was and no ".saving" file. Messages:
/// "Could not save <file>: <why>." (a text or number the JSON cannot hold), "Could not start the
/// project archive.", "Could not write the project archive.", "Could not write <file>.", "Could
/// not replace <file>.". Reads the document only.
Result<void> saveProject(const Document& document, const std::filesystem::path& file,
                         std::string_view generator);

/// The bytes `saveProject` writes, built in memory only (for a copy of the document that is sent
/// rather than kept, such as a report's model); `name` stands for the file in the messages, which
/// are saveProject's first three. Reads the document only.
Result<std::string> projectArchiveBytes(const Document& document, const std::string& name,
                                        std::string_view generator);

/// A new document read from the project file, rebuilt; objects whose names `isNameTaken` reports
/// are renamed (see clashRenames). Messages: "Could not open <file>.", "<file> is not a project
/// file (or is damaged).", "<file> is damaged: <why>", "<file> has invalid geometry: <why>",
/// "<file>: <reader's message>". Never throws.
Result<std::unique_ptr<Document>> readProject(const std::filesystem::path& file,
                                              const NameTakenTest& isNameTaken);

/// readProject without renaming.
Result<std::unique_ptr<Document>> loadProject(const std::filesystem::path& file);

/// The text of "document.json" exactly as a save writes it, without the final line feed. Throws
/// a JsonWriteError or the JSON library's type error as the save would report them.
std::string documentToJsonText(const Document& document);

/// One entry's bytes, of at most `maxBytes` (0: the archive's own limits; see ZipReader::read for
/// the messages).
Result<std::string> readArchiveEntry(ZipReader& archive, std::string_view name, std::uint64_t maxBytes = 0);

/// The largest manifest read, bytes.
inline constexpr std::uint64_t kMaxManifestBytes = std::uint64_t{1} << 20;

/// Adds one entry: level 1 under "scans/", 6 for all others. False when the zip library refuses.
bool addArchiveEntry(ZipWriter& archive, std::string_view name, std::string_view bytes);

/// The file name a message shows: the path's last part, cut short when long.
std::string displayFileName(const std::filesystem::path& file);

}  // namespace cad
