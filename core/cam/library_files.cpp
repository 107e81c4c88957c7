// Library folders, the walk over their JSON files, bounded reading and the one library writer.
#include "core/cam/library_files.h"

#include <cmath>
#include <system_error>

#include <nlohmann/json.hpp>

#include "core/base/atomic_file.h"
#include "core/base/data_folder.h"
#include "core/base/json_text.h"
#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/document/regular_file.h"

namespace cad::cam {
namespace {

namespace fs = std::filesystem;

/// The JSON type whose objects keep their members sorted by key bytes (std::string's order
/// compares bytes as unsigned values, which for UTF-8 is the order of the code points).
using SortedJson = nlohmann::json;

bool isValidUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = text::utf8SequenceLength(text, i);
        if (length == 0) {
            return false;
        }
        i += length;
    }
    return true;
}

/// A copy of `value` with sorted objects; the first value the text cannot hold sets `fault` (its
/// JSON pointer and what is wrong) and ends the copy.
SortedJson sortedCopy(const Json& value, std::string& where, std::string& fault)
{
    switch (value.type()) {
        case Json::value_t::object: {
            SortedJson out = SortedJson::object();
            for (const auto& [key, member] : value.items()) {
                const std::size_t mark = where.size();
                where += '/';
                where += key;
                if (!isValidUtf8(key)) {
                    fault = text::excerpt(where) + " is not valid UTF-8.";
                    return out;
                }
                out[key] = sortedCopy(member, where, fault);
                if (!fault.empty()) {
                    return out;
                }
                where.resize(mark);
            }
            return out;
        }
        case Json::value_t::array: {
            SortedJson out = SortedJson::array();
            out.get_ref<SortedJson::array_t&>().reserve(value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                const std::size_t mark = where.size();
                where += '/' + std::to_string(i);
                out.push_back(sortedCopy(value[i], where, fault));
                if (!fault.empty()) {
                    return out;
                }
                where.resize(mark);
            }
            return out;
        }
        case Json::value_t::string:
            if (!isValidUtf8(value.get_ref<const std::string&>())) {
                fault = text::excerpt(where) + " is not valid UTF-8.";
            }
            return value.get<std::string>();
        case Json::value_t::number_float:
            if (!std::isfinite(value.get<double>())) {
                fault = text::excerpt(where) + " is not a finite number.";
            }
            return value.get<double>();
        case Json::value_t::number_integer:
            return value.get<std::int64_t>();
        case Json::value_t::number_unsigned:
            return value.get<std::uint64_t>();
        case Json::value_t::boolean:
            return value.get<bool>();
        default:
            return nullptr;
    }
}

}  // namespace

std::string camLibraryFolder(std::string_view name)
{
    return userDataSubfolder(name);
}

std::vector<fs::path> jsonFilesIn(const fs::path& folder)
{
    std::vector<fs::path> files;
    std::error_code error;
    fs::directory_iterator it(folder, error);
    const fs::directory_iterator end;
    while (!error && it != end) {
        const fs::path& entry = it->path();
        std::error_code statError;
        // A FIFO, a folder or a device named like a library is passed over without opening it.
        if (entry.extension() == ".json" && it->is_regular_file(statError)) {
            files.push_back(entry);
        }
        it.increment(error);
    }
    return files;
}

Result<Json> readLibraryFile(const std::string& path)
{
    const std::string shown = text::excerpt(path);
    FileRead read = readRegularFile(utf8ToPath(path), kMaxLibraryFileBytes);
    switch (read.status) {
        case FileReadStatus::Read:
            break;
        case FileReadStatus::CannotOpen:
        case FileReadStatus::CannotRead:
            return Error{"Couldn't read " + shown + "."};
        case FileReadStatus::NotAFile:
            return Error{shown + " isn't a file (a folder, device or pipe can't be a library)."};
        case FileReadStatus::TooLarge:
            return Error{shown + " is larger than " + std::to_string(kMaxLibraryFileBytes >> 20) +
                         " MB; a library file can be " + std::to_string(kMaxLibraryFileBytes >> 20) +
                         " MB at most."};
    }
    Result<Json> parsed = parseJsonText(read.bytes, {kMaxLibraryFileBytes, kMaxLibraryDepth});
    if (!parsed.ok()) {
        return Error{shown + ": " + parsed.error()};
    }
    return parsed;
}

Result<std::string> libraryJsonText(const Json& value)
{
    std::string where;
    std::string fault;
    const SortedJson sorted = sortedCopy(value, where, fault);
    if (!fault.empty()) {
        return Error{std::move(fault)};
    }
    return sorted.dump(1, ' ', false);
}

Result<void> writeLibraryFile(const std::string& path, const Json& value)
{
    const std::string shown = text::excerpt(path);
    const Result<std::string> bytes = libraryJsonText(value);
    if (!bytes.ok()) {
        return Error{"Couldn't write " + shown + ": " + bytes.error()};
    }
    const fs::path file = utf8ToPath(path);
    std::error_code ignored;
    // A folder that cannot be made shows as the write's failure below.
    if (file.has_parent_path()) {
        fs::create_directories(file.parent_path(), ignored);
    }
    if (writeFileAtomically(file, *bytes) != AtomicWriteStatus::Written) {
        return Error{"Couldn't write " + shown + "."};
    }
    return {};
}

Result<void> checkLibraryFileName(std::string_view name, std::string_view what)
{
    bool good = !name.empty() && name.front() != '.';
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '/' || c == '\\' || byte < 0x20 || byte == 0x7F) {
            good = false;
        }
    }
    if (good) {
        return {};
    }
    return Error{"The " + std::string(what) + " \"" + text::excerpt(name) +
                 "\" can't be a file name: it may not be empty, start with \".\" or hold \"/\", \"\\\" or "
                 "control characters."};
}

}  // namespace cad::cam
