// Saving and reading project archives: manifest, document JSON, byte entries, and the one error
// trap that names the file.
#include "core/project/project_archive.h"

#include <exception>

#include "core/base/atomic_file.h"
#include "core/base/json_reader.h"
#include "core/base/json_text.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/project/built_bodies.h"
#include "core/project/json_format.h"
#include "core/project/json_values.h"
#include "core/project/zip_archive.h"

namespace cad {
namespace {

/// A fault the error trap reports as "<file> is damaged: <message>".
struct DamagedFile : std::runtime_error {
    using std::runtime_error::runtime_error;
};

Json parseOrDamaged(const std::string& text)
{
    Result<Json> parsed = parseJsonText(text);
    if (!parsed.ok()) throw DamagedFile(parsed.error());
    return std::move(parsed).value();
}

Json manifestJson(std::string_view generator)
{
    Json manifest = Json::object();
    manifest["format"] = std::string(kProjectFormat);
    manifest["formatVersion"] = kProjectFormatVersion;
    if (!generator.empty()) manifest["generator"] = std::string(generator);
    return manifest;
}

std::unique_ptr<Document> readDocument(ZipReader& archive, const NameTakenTest& isNameTaken)
{
    Result<std::string> manifestText = archive.read("manifest.json", kMaxManifestBytes);
    if (!manifestText.ok()) throwReadError("not a project file (" + manifestText.error() + ")");
    const Json manifest = parseOrDamaged(manifestText.value());
    const auto format = manifest.is_object() ? manifest.find("format") : manifest.end();
    if (format == manifest.end() || !format->is_string() || format->get<std::string>() != kProjectFormat) {
        throwReadError("not a project file");
    }
    const Json version = manifest.value("formatVersion", Json(0));
    if (!version.is_number_integer()) throw DamagedFile("\"formatVersion\" must be a whole number");
    const bool newer = version.is_number_unsigned() ? version.get<std::uint64_t>() > kProjectFormatVersion
                                                    : version.get<std::int64_t>() > kProjectFormatVersion;
    if (newer) {
        throwReadError("saved by a newer version (format " + version.dump() + "); this build reads format " +
                       std::to_string(kProjectFormatVersion) + " and older");
    }
    if (!version.is_number_unsigned() && version.get<std::int64_t>() < 1)
        throwReadError("unknown format version");
    if (version.is_number_unsigned() && version.get<std::uint64_t>() < 1)
        throwReadError("unknown format version");

    // The size the archive declares is checked before anything is inflated.
    Result<std::string> documentText = archive.read("document.json", JsonTextLimits{}.maxBytes);
    if (!documentText.ok()) throwReadError(documentText.error());
    Json document = parseOrDamaged(documentText.value());
    const std::string key = documentTextKey(documentText.value());
    documentText = Error{"read"};  // the text is not needed once parsed
    return documentFromJson(std::move(document), archive, isNameTaken, key);
}

}  // namespace

std::string displayFileName(const std::filesystem::path& file)
{
    return text::excerpt(file.filename().string());
}

bool addArchiveEntry(ZipWriter& archive, std::string_view name, std::string_view bytes)
{
    return archive.add(name, bytes, name.starts_with("scans/") ? 1 : 6);
}

Result<std::string> readArchiveEntry(ZipReader& archive, std::string_view name, std::uint64_t maxBytes)
{
    return archive.read(name, maxBytes);
}

std::string documentToJsonText(const Document& document)
{
    return formatJsonText(makeProjectContent(document).document);
}

Result<std::string> projectArchiveBytes(const Document& document, const std::string& shown,
                                        std::string_view generator)
{
    ProjectContent content;
    std::string manifestText;
    std::string documentText;
    const Result<void> written = geometry::withKernelGuard(
        [&]() -> Result<void> {
            try {
                content = makeProjectContent(document);
                manifestText = formatJsonText(manifestJson(generator)) + "\n";
                documentText = formatJsonText(content.document) + "\n";
                addBuiltBodies(document, documentText, content.blobs);
                return {};
            } catch (const Json::type_error& error) {
                if (error.id == 316)
                    return Error{"Could not save " + shown + ": a text in it is not valid UTF-8."};
                return Error{"Could not save " + shown + ": " + error.what() + "."};
            }
        },
        [&](const std::string& failure) -> Result<void> {
            return Error{"Could not save " + shown + ": " + failure + "."};
        });
    if (!written) return Error{written.error()};
    content.document = Json();

    std::optional<std::string> bytes;
    {
        ZipWriter archive;
        if (!archive.started()) return Error{"Could not start the project archive."};
        bool added = addArchiveEntry(archive, "manifest.json", manifestText) &&
                     addArchiveEntry(archive, "document.json", documentText);
        for (auto it = content.blobs.begin(); added && it != content.blobs.end(); ++it) {
            added = addArchiveEntry(archive, it->first, it->second);
        }
        if (added) bytes = archive.finish();
        if (!added || !bytes) return Error{"Could not write the project archive."};
    }
    return std::move(*bytes);
}

Result<void> saveProject(const Document& document, const std::filesystem::path& file,
                         std::string_view generator)
{
    const std::string shown = displayFileName(file);
    Result<std::string> bytes = projectArchiveBytes(document, shown, generator);
    if (!bytes.ok()) return Error{bytes.error()};
    switch (writeFileAtomically(file, bytes.value())) {
        case AtomicWriteStatus::Written:
            return {};
        case AtomicWriteStatus::CannotWrite:
            return Error{"Could not write " + shown + "."};
        case AtomicWriteStatus::CannotReplace:
            break;
    }
    return Error{"Could not replace " + shown + "."};
}

namespace {

/// The read under the error trap that names the file; a kernel failure reaches the caller's guard.
Result<std::unique_ptr<Document>> readProjectTrapped(const std::filesystem::path& file,
                                                     const std::string& shown,
                                                     const NameTakenTest& isNameTaken)
{
    try {
        ZipReader::Opened opened = ZipReader::open(file);
        if (opened.reader == nullptr) {
            switch (opened.error) {
                case ZipOpenError::CannotOpen:
                    return Error{"Could not open " + shown + "."};
                case ZipOpenError::NotAnArchive:
                    return Error{shown + " is not a project file (or is damaged)."};
                case ZipOpenError::Unsafe:
                    break;
            }
            return Error{shown + " is damaged: " + opened.message};
        }
        return readDocument(*opened.reader, isNameTaken);
    } catch (const JsonReadError& error) {
        return Error{shown + ": " + error.what()};
    } catch (const DamagedFile& error) {
        return Error{shown + " is damaged: " + error.what()};
    } catch (const Json::exception& error) {
        return Error{shown + " is damaged: " + jsonFaultText(error) + "."};
    } catch (const std::exception& error) {
        return Error{shown + ": " + error.what()};
    }
}

}  // namespace

Result<std::unique_ptr<Document>> readProject(const std::filesystem::path& file,
                                              const NameTakenTest& isNameTaken)
{
    const std::string shown = displayFileName(file);
    return geometry::withKernelGuard(
        [&]() -> Result<std::unique_ptr<Document>> { return readProjectTrapped(file, shown, isNameTaken); },
        [&](const std::string& failure) -> Result<std::unique_ptr<Document>> {
            return Error{shown + " has invalid geometry: " + failure};
        });
}

Result<std::unique_ptr<Document>> loadProject(const std::filesystem::path& file)
{
    return readProject(file, {});
}

}  // namespace cad
