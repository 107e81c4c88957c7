// The zip adapter over libzip: an in-memory writer and a checked, entry-at-a-time file reader.
#include "core/project/zip_archive.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <unordered_set>

#include <zip.h>

namespace cad {
namespace {

std::string lowerAsciiEntry(std::string_view text)
{
    std::string out(text);
    for (char& c : out) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return out;
}

/// Whether an entry name stays inside the folder an archive would be unpacked into.
bool safeEntryName(std::string_view name, std::size_t maxBytes)
{
    if (name.empty() || name.size() > maxBytes || name.front() == '/') return false;
    if (name.find('\\') != std::string_view::npos || name.find('\0') != std::string_view::npos) return false;
    if (name.size() >= 2 && name[1] == ':') return false;  // a drive letter
    std::size_t start = 0;
    while (start <= name.size()) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        const std::string_view part = name.substr(start, end - start);
        const bool last = end == name.size();
        if (part == "." || part == "..") return false;
        if (part.empty() && !last) return false;  // "a//b"
        start = end + 1;
    }
    return true;
}

}  // namespace

// ---- Writer ---------------------------------------------------------------------------------

struct ZipWriter::State {
    zip_source_t* source = nullptr;
    zip_t* archive = nullptr;
    bool failed = false;
};

ZipWriter::ZipWriter() : state_(std::make_unique<State>())
{
    zip_error_t error;
    zip_error_init(&error);
    state_->source = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (state_->source != nullptr) {
        zip_source_keep(state_->source);
        state_->archive = zip_open_from_source(state_->source, ZIP_TRUNCATE, &error);
        if (state_->archive == nullptr) {
            zip_source_free(state_->source);
            zip_source_free(state_->source);
            state_->source = nullptr;
        }
    }
    zip_error_fini(&error);
}

ZipWriter::~ZipWriter()
{
    if (state_->archive != nullptr) zip_discard(state_->archive);
    if (state_->source != nullptr) zip_source_free(state_->source);
}

bool ZipWriter::started() const
{
    return state_->archive != nullptr;
}

bool ZipWriter::add(std::string_view name, std::string_view bytes, int level)
{
    if (state_->archive == nullptr || state_->failed) return false;
    const std::string entry(name);
    zip_source_t* data = zip_source_buffer(state_->archive, bytes.data(), bytes.size(), 0);
    if (data == nullptr) {
        state_->failed = true;
        return false;
    }
    const zip_int64_t index = zip_file_add(state_->archive, entry.c_str(), data, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        zip_source_free(data);
        state_->failed = true;
        return false;
    }
    if (zip_set_file_compression(state_->archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE,
                                 static_cast<zip_uint32_t>(level)) != 0) {
        state_->failed = true;
        return false;
    }
    return true;
}

std::optional<std::string> ZipWriter::finish()
{
    if (state_->archive == nullptr || state_->failed) return std::nullopt;
    if (zip_close(state_->archive) != 0) return std::nullopt;
    state_->archive = nullptr;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(state_->source, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0) return std::nullopt;
    if (zip_source_open(state_->source) != 0) return std::nullopt;
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        const zip_int64_t got = zip_source_read(state_->source, bytes.data() + done, bytes.size() - done);
        if (got <= 0) break;
        done += static_cast<std::size_t>(got);
    }
    zip_source_close(state_->source);
    if (done != bytes.size()) return std::nullopt;
    return bytes;
}

// ---- Reader ---------------------------------------------------------------------------------

struct ZipReader::State {
    zip_t* archive = nullptr;
};

ZipReader::~ZipReader()
{
    if (state_ != nullptr && state_->archive != nullptr) zip_discard(state_->archive);
}

ZipReader::Opened ZipReader::open(const std::filesystem::path& file, const ZipLimits& limits)
{
    Opened opened;
    // Opened without blocking so that a FIFO cannot hang the reader; only a regular file is read.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return opened;
    struct stat info {};
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return opened;
    }
    int error = 0;
    zip_t* archive = zip_fdopen(fd, ZIP_CHECKCONS, &error);
    if (archive == nullptr) {
        ::close(fd);  // zip_fdopen keeps the descriptor only when it succeeds
        opened.error = ZipOpenError::NotAnArchive;
        return opened;
    }
    std::unique_ptr<ZipReader> reader(new ZipReader());
    reader->state_ = std::make_unique<State>();
    reader->state_->archive = archive;
    reader->limits_ = limits;

    const zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0 || static_cast<std::uint64_t>(count) > limits.maxEntries) {
        opened.error = ZipOpenError::Unsafe;
        opened.message = "it holds more than " + std::to_string(limits.maxEntries) + " entries";
        return opened;
    }
    std::unordered_set<std::string> seen;
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = static_cast<zip_uint64_t>(i);
        const char* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        const std::string name = raw != nullptr ? std::string(raw) : std::string();
        const std::string shown = name.substr(0, 200);
        if (!safeEntryName(name, limits.maxNameBytes)) {
            opened.error = ZipOpenError::Unsafe;
            opened.message = "it holds an unsafe entry name \"" + shown + "\"";
            return opened;
        }
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
            system == ZIP_OPSYS_UNIX) {
            const mode_t type = static_cast<mode_t>(attributes >> 16) & S_IFMT;
            if (type != 0 && type != S_IFREG && type != S_IFDIR) {
                opened.error = ZipOpenError::Unsafe;
                opened.message = "its entry \"" + shown + "\" is not a regular file";
                return opened;
            }
        }
        if (!seen.insert(lowerAsciiEntry(name)).second) {
            opened.error = ZipOpenError::Unsafe;
            opened.message = "it holds the entry \"" + shown + "\" twice";
            return opened;
        }
    }
    opened.reader = std::move(reader);
    return opened;
}

std::vector<std::string> ZipReader::names() const
{
    std::vector<std::string> out;
    const zip_int64_t count = zip_get_num_entries(state_->archive, 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        const char* raw = zip_get_name(state_->archive, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_RAW);
        out.emplace_back(raw != nullptr ? raw : "");
    }
    return out;
}

Result<std::string> ZipReader::read(std::string_view name, std::uint64_t maxBytes)
{
    const std::string entry(name);
    const zip_int64_t index = zip_name_locate(state_->archive, entry.c_str(), ZIP_FL_NOCASE | ZIP_FL_ENC_RAW);
    if (index < 0 || entry.empty() || entry.back() == '/') return Error{"missing " + entry};
    zip_stat_t stat;
    zip_stat_init(&stat);
    const zip_uint64_t want = ZIP_STAT_SIZE | ZIP_STAT_COMP_SIZE;
    if (zip_stat_index(state_->archive, static_cast<zip_uint64_t>(index), 0, &stat) != 0 ||
        (stat.valid & want) != want || stat.size > limits_.maxEntryBytes ||
        (maxBytes > 0 && stat.size > maxBytes) ||
        stat.size > limits_.maxTotalBytes - std::min(totalRead_, limits_.maxTotalBytes)) {
        return Error{entry + " is too large or unreadable"};
    }
    const std::uint64_t ratio = stat.size / std::max<zip_uint64_t>(stat.comp_size, 1);
    const std::uint64_t maxRatio = stat.size > limits_.largeEntryBytes    ? limits_.maxLargeRatio
                                   : stat.size > (std::uint64_t{1} << 20) ? limits_.maxRatio
                                                                          : 0;
    if (maxRatio > 0 && ratio > maxRatio) {
        return Error{entry + " would unpack to " + std::to_string(stat.size) + " bytes from " +
                     std::to_string(stat.comp_size) + ", more than " + std::to_string(maxRatio) +
                     " times its packed size"};
    }
    zip_file_t* opened = zip_fopen_index(state_->archive, static_cast<zip_uint64_t>(index), 0);
    if (opened == nullptr) return Error{entry + " is damaged"};
    std::string bytes(static_cast<std::size_t>(stat.size), '\0');
    totalRead_ += stat.size;
    std::size_t done = 0;
    bool damaged = false;
    while (true) {
        // One byte of room past the size, so that an entry longer than its record shows.
        char spare = 0;
        char* into = done < bytes.size() ? bytes.data() + done : &spare;
        const std::size_t room = done < bytes.size() ? bytes.size() - done : 1;
        const zip_int64_t got = zip_fread(opened, into, room);
        if (got < 0) {
            damaged = true;  // a bad stream, or the checksum at the end does not match
            break;
        }
        if (got == 0) break;
        if (into == &spare) {
            damaged = true;
            break;
        }
        done += static_cast<std::size_t>(got);
    }
    zip_fclose(opened);
    if (damaged || done != bytes.size()) return Error{entry + " is damaged"};
    return bytes;
}

}  // namespace cad
