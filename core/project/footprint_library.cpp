// The footprint library's files: the folder rule, file names from footprint names, bounded
// reading, and saving and deleting that check what the file system did.
#include "core/project/footprint_library.h"

#include <algorithm>
#include <exception>
#include <optional>
#include <system_error>
#include <utility>

#include "core/base/atomic_file.h"
#include "core/base/data_folder.h"
#include "core/base/json.h"
#include "core/base/text_utils.h"
#include "core/document/regular_file.h"
#include "core/project/sketch_object_json.h"

namespace cad {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kFormat = "kestravacad-footprint";
/// How many numbered file names saving tries when the first is taken by other footprints.
constexpr int kMaxNumberedFiles = 1000;

/// A path for a message: its bytes as valid UTF-8.
std::string shown(const fs::path& path)
{
    return text::toValidUtf8(pathToUtf8(path));
}

std::string noFootprint(std::string_view name)
{
    return "There's no footprint named '" + text::excerpt(name) + "'.";
}

bool endsWith(std::string_view text, std::string_view ending)
{
    return text.size() >= ending.size() && text.substr(text.size() - ending.size()) == ending;
}

/// The file name stem for a footprint's name: unsafe bytes replaced by "_", cut to
/// kMaxFootprintStemBytes without splitting a UTF-8 sequence.
std::string fileStemFor(std::string_view name)
{
    constexpr std::string_view kUnsafe = "<>:\"/\\|?*";
    std::string stem;
    for (std::size_t i = 0; i < name.size();) {
        const auto byte = static_cast<unsigned char>(name[i]);
        std::size_t length = byte >= 0x80 ? text::utf8SequenceLength(name, i) : 1;
        if (length == 0) {
            length = 1;  // a stray byte stays as it is, one at a time
        }
        if (stem.size() + length > kMaxFootprintStemBytes) {
            break;
        }
        if (length == 1 && (byte < 32 || kUnsafe.find(name[i]) != std::string_view::npos)) {
            stem += '_';
        } else {
            stem.append(name.substr(i, length));
        }
        i += length;
    }
    return stem;
}

/// The n-th file name saving tries for `stem`: "<stem>.footprint.json", then "<stem> (n)...".
fs::path numberedFile(const fs::path& folder, const std::string& stem, int n)
{
    std::string name = stem;
    if (n > 1) {
        name += " (" + std::to_string(n) + ")";
    }
    name += kFootprintFileEnding;
    return folder / utf8ToPath(name);
}

/// The files of the folder, in its order, whose names end with ".footprint.json": for a listing
/// only regular files (or links to them) with something before the ending; otherwise any entry,
/// the bare ending included (reading refuses what is not a regular file). At most
/// kMaxFootprintFiles.
std::vector<fs::path> footprintFiles(const fs::path& folder, bool listing)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end && files.size() < kMaxFootprintFiles) {
        const std::string name = pathToUtf8(it->path().filename());
        std::error_code statError;
        if (endsWith(name, kFootprintFileEnding) &&
            (!listing || (name.size() > kFootprintFileEnding.size() && it->is_regular_file(statError)))) {
            files.push_back(it->path());
        }
        it.increment(error);
    }
    return files;
}

/// A library file and the footprint it holds.
struct LibraryFile {
    fs::path file;
    sketch::Footprint footprint;
};

/// The first readable footprint, in the folder's order, whose name equals `name` ignoring ASCII
/// case. Listing sorts stably by that same key, so this is also the first one a listing shows.
std::optional<LibraryFile> findFile(const fs::path& folder, std::string_view name, bool listing)
{
    for (fs::path& file : footprintFiles(folder, listing)) {
        Result<sketch::Footprint> footprint = readFootprintFile(file);
        if (footprint.ok() && text::equalsIgnoringCase(footprint->name, name)) {
            return LibraryFile{std::move(file), std::move(footprint).value()};
        }
    }
    return std::nullopt;
}

/// The footprint's whole file text, or why it can't be written.
Result<std::string> footprintText(const sketch::Footprint& footprint)
{
    Json header = Json::object();
    header["format"] = kFormat;
    header["version"] = 1;
    header["name"] = footprint.name;
    if (!footprint.description.empty()) {
        header["description"] = footprint.description;
    }
    try {
        return footprintSketchText(header.dump(), footprint.entities, footprint.constraints);
    } catch (const std::exception& error) {
        return Error{text::toValidUtf8(error.what())};
    }
}

}  // namespace

Result<fs::path> footprintFolderIn(std::string_view dataFolder)
{
    if (dataFolder.empty()) {
        return Error{"There's no folder for footprints: set KESTRAVACAD_DATA_DIR."};
    }
    return utf8ToPath(dataFolder) / "footprints";
}

Result<fs::path> footprintFolder()
{
    return footprintFolderIn(userDataFolder());
}

fs::path footprintFilePath(const fs::path& folder, const sketch::Footprint& footprint)
{
    return numberedFile(folder, fileStemFor(footprint.name), 1);
}

Result<sketch::Footprint> readFootprintFile(const fs::path& file)
{
    const std::string name = shown(file.filename());
    FileRead read = readRegularFile(file, kMaxFootprintFileBytes);
    switch (read.status) {
        case FileReadStatus::Read:
            break;
        case FileReadStatus::CannotOpen:
        case FileReadStatus::CannotRead:
            return Error{"Couldn't read " + name + "."};
        case FileReadStatus::NotAFile:
            return Error{name + " isn't a regular file."};
        case FileReadStatus::TooLarge:
            return Error{name + " is larger than " + std::to_string(kMaxFootprintFileBytes >> 20) +
                         " MB; a footprint file can be " + std::to_string(kMaxFootprintFileBytes >> 20) +
                         " MB at most."};
    }
    Result<FootprintContent> content = parseFootprintText(read.bytes);
    if (!content.ok()) {
        return Error{name + ": " + content.error()};
    }
    const auto field = [&](const char* key) {
        const auto found = content->fields.find(key);
        return found == content->fields.end() ? std::string() : found->second;
    };
    if (field("format") != kFormat) {
        return Error{name + " isn't an KestravaCAD footprint."};
    }
    sketch::Footprint footprint;
    footprint.name = field("name");
    footprint.description = field("description");
    footprint.entities = std::move(content->entities);
    footprint.constraints = std::move(content->constraints);
    if (footprint.name.empty()) {
        const std::string fileName = pathToUtf8(file.filename());
        footprint.name = endsWith(fileName, kFootprintFileEnding)
                             ? fileName.substr(0, fileName.size() - kFootprintFileEnding.size())
                             : pathToUtf8(file.filename().stem().stem());
    }
    return footprint;
}

std::vector<sketch::Footprint> listFootprints(const fs::path& folder)
{
    std::vector<std::pair<std::string, sketch::Footprint>> keyed;
    for (const fs::path& file : footprintFiles(folder, true)) {
        Result<sketch::Footprint> footprint = readFootprintFile(file);
        if (footprint.ok()) {
            std::string key = text::toLower(footprint->name);
            keyed.emplace_back(std::move(key), std::move(footprint).value());
        }
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<sketch::Footprint> footprints;
    footprints.reserve(keyed.size());
    for (auto& entry : keyed) {
        footprints.push_back(std::move(entry.second));
    }
    return footprints;
}

Result<sketch::Footprint> findFootprint(const fs::path& folder, std::string_view name)
{
    std::optional<LibraryFile> found = findFile(folder, name, true);
    if (!found) {
        return Error{noFootprint(name)};
    }
    return std::move(found->footprint);
}

bool removeLibraryFile(const fs::path& file)
{
    std::error_code error;
    fs::remove(file, error);
    return !error && !fs::exists(fs::symlink_status(file, error));
}

Result<void> deleteFootprint(const fs::path& folder, std::string_view name, const FileRemover& remove)
{
    std::error_code error;
    if (!fs::is_directory(folder, error)) {
        return Error{noFootprint(name)};
    }
    const std::optional<LibraryFile> found = findFile(folder, name, false);
    if (!found) {
        return Error{noFootprint(name)};
    }
    if (!remove(found->file)) {
        return Error{"Couldn't delete " + shown(found->file) + "."};
    }
    return {};
}

Result<void> saveFootprint(const fs::path& folder, const sketch::Footprint& footprint, bool replace,
                           const FileRemover& remove)
{
    if (footprint.name.empty()) {
        return Error{"A footprint needs a name."};
    }
    if (footprint.entities.empty()) {
        return Error{"There's nothing to save: the sketch is empty."};
    }
    const std::optional<LibraryFile> older = findFile(folder, footprint.name, true);
    if (older && !replace) {
        return Error{"A footprint named '" + text::excerpt(footprint.name) + "' already exists."};
    }
    const fs::path first = footprintFilePath(folder, footprint);
    const Result<std::string> bytes = footprintText(footprint);
    if (!bytes.ok()) {
        return Error{"Couldn't write " + shown(first) + ": " + bytes.error() + "."};
    }
    if (bytes->size() > kMaxFootprintFileBytes) {
        return Error{"'" + text::excerpt(footprint.name) +
                     "' is too large for the footprint library: a footprint " + "file can be " +
                     std::to_string(kMaxFootprintFileBytes >> 20) + " MB at most."};
    }
    std::error_code ignored;
    // A folder that cannot be made shows as the write's failure below.
    fs::create_directories(folder, ignored);

    // The first file name that is free or already holds this very footprint; a file holding
    // another footprint (two names can share one file name) or anything else is never written over.
    const std::string stem = fileStemFor(footprint.name);
    std::optional<fs::path> target;
    for (int n = 1; n <= kMaxNumberedFiles && !target; ++n) {
        fs::path candidate = numberedFile(folder, stem, n);
        std::error_code error;
        if ((older && candidate == older->file) || !fs::exists(fs::symlink_status(candidate, error))) {
            target = std::move(candidate);
        }
    }
    if (!target || writeFileAtomically(*target, *bytes) != AtomicWriteStatus::Written) {
        return Error{"Couldn't write " + shown(target.value_or(first)) + "."};
    }
    if (older && older->file != *target && !remove(older->file)) {
        // Two files of one name would leave it unclear which one a lookup finds: the new file goes.
        fs::remove(*target, ignored);
        return Error{"Couldn't delete " + shown(older->file) + "."};
    }
    return {};
}

}  // namespace cad
