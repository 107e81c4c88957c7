// Counting the triangles of an STL file in one pass, by the kernel reader's rules: binary or
// ASCII by its first 134 bytes, parts one after another, and records with two corners at one
// point dropped.
#include <fcntl.h>
#include <locale.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/exchange/file_helpers.h"
#include "core/exchange/stl_reader.h"
#include "core/exchange/stl_records.h"

namespace cad {
namespace {

constexpr std::size_t kFirstBytes = kStlHeaderBytes + kStlRecordBytes;
constexpr std::size_t kBufferBytes = std::size_t{256} << 10;
constexpr std::size_t kLongestLine = std::size_t{64} << 10;

/// Sequential reads of an open file through one buffer.
class FileReader {
public:
    explicit FileReader(int fd) : fd_(fd), buffer_(kBufferBytes) {}

    /// Makes at least `count` bytes (at most the buffer's size) readable at the cursor; false when
    /// the file ends first or a read fails.
    bool need(std::size_t count)
    {
        while (end_ - begin_ < count) {
            if (begin_ > 0) {
                std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
                end_ -= begin_;
                begin_ = 0;
            }
            const ssize_t got = ::read(fd_, buffer_.data() + end_, buffer_.size() - end_);
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) failed_ = true;
            if (got <= 0) return false;
            end_ += static_cast<std::size_t>(got);
        }
        return true;
    }
    const unsigned char* data() const { return buffer_.data() + begin_; }
    std::size_t available() const { return end_ - begin_; }
    void advance(std::size_t count)
    {
        begin_ += count;
        position_ += count;
    }
    /// Bytes passed since the start of the file.
    std::uint64_t position() const { return position_; }
    bool failed() const { return failed_; }

private:
    int fd_;
    std::vector<unsigned char> buffer_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::uint64_t position_ = 0;
    bool failed_ = false;
};

bool isSpaceByte(unsigned char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
bool isLetterByte(unsigned char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

/// Skips white space as a stream's `>> std::ws` does; false when the file ends.
bool skipSpace(FileReader& file)
{
    while (file.need(1)) {
        if (!isSpaceByte(*file.data())) return true;
        file.advance(1);
    }
    return false;
}

/// A corner as the kernel's node merging sees it: three 32-bit floats, one point only when the
/// same bits and numbers (a not-a-number never equals anything).
using Corner = std::array<std::uint32_t, 3>;

bool sameCorner(const Corner& a, const Corner& b)
{
    const auto nan = [](std::uint32_t bits) { return (bits & 0x7fffffffu) > 0x7f800000u; };
    return a == b && !nan(a[0]) && !nan(a[1]) && !nan(a[2]);
}

bool keptTriangle(const std::array<Corner, 3>& corners)
{
    return !sameCorner(corners[0], corners[1]) && !sameCorner(corners[1], corners[2]) &&
           !sameCorner(corners[2], corners[0]);
}

/// A record's corner as its bits.
Corner cornerBits(const std::array<float, 3>& corner)
{
    return {std::bit_cast<std::uint32_t>(corner[0]), std::bit_cast<std::uint32_t>(corner[1]),
            std::bit_cast<std::uint32_t>(corner[2])};
}

/// How many of `count` whole records starting at `records` the kernel keeps.
std::int64_t keptRecords(const unsigned char* records, std::uint64_t count)
{
    std::int64_t kept = 0;
    scanStlRecords(std::string_view(reinterpret_cast<const char*>(records), count * kStlRecordBytes),
                   [&](std::size_t, const StlRecord& record) {
                       kept += keptTriangle({cornerBits(record.corners[0]), cornerBits(record.corners[1]),
                                             cornerBits(record.corners[2])});
                       return true;
                   });
    return kept;
}

/// Binary parts: an 80-byte header, a 32-bit count, and that many 50-byte records; the next part
/// starts after the white space that follows.
StlTriangleCount countBinary(FileReader& file, std::uint64_t size)
{
    StlTriangleCount count;
    while (file.need(kStlHeaderBytes)) {  // the kernel stops at a short header too
        const auto declared = static_cast<std::int32_t>(stlDeclaredCount(file.data()));
        file.advance(kStlHeaderBytes);
        std::uint64_t records = declared > 0 ? static_cast<std::uint64_t>(declared) : 0;
        if (size < file.position() || records > (size - file.position()) / kStlRecordBytes) return count;
        while (records > 0) {
            if (!file.need(kStlRecordBytes)) return count;
            const std::uint64_t whole = std::min<std::uint64_t>(records, file.available() / kStlRecordBytes);
            count.triangles += keptRecords(file.data(), whole);
            file.advance(static_cast<std::size_t>(whole * kStlRecordBytes));
            records -= whole;
        }
        if (!skipSpace(file)) break;
    }
    count.readable = !file.failed();
    return count;
}

/// Lines as the kernel's line buffer gives them: without the line feed and a carriage return
/// before it; the last line may lack its line feed.
class LineReader {
public:
    explicit LineReader(FileReader& file) : file_(file) {}

    /// The next line, or false at the end of the file or for a line longer than kLongestLine.
    bool next(std::string& line)
    {
        line.clear();
        while (file_.need(1)) {
            const auto* begin = file_.data();
            const auto* feed = static_cast<const unsigned char*>(std::memchr(begin, '\n', file_.available()));
            const std::size_t length =
                feed != nullptr ? static_cast<std::size_t>(feed - begin) : file_.available();
            if (line.size() + length > kLongestLine) {
                tooLong_ = true;
                return false;
            }
            line.append(reinterpret_cast<const char*>(begin), length);
            file_.advance(length);
            if (feed != nullptr) {
                file_.advance(1);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                return true;
            }
        }
        return !line.empty();
    }
    bool tooLong() const { return tooLong_; }

private:
    FileReader& file_;
    bool tooLong_ = false;
};

/// The kernel's test of a line's first word: white space skipped, then the word's bytes.
bool startsWith(const std::string& line, const char* word)
{
    const char* text = line.c_str();
    while (isSpaceByte(static_cast<unsigned char>(*text)) && *text != '\0') ++text;
    return std::strncmp(text, word, std::strlen(word)) == 0;
}

/// The kernel's reading of a vertex line: letters and white space skipped, then three numbers in
/// the C locale (as its strtod reads them); fails when the third number is missing.
bool readCorner(const std::string& line, Corner& corner)
{
    static const locale_t c = newlocale(LC_ALL_MASK, "C", nullptr);
    const char* text = line.c_str();
    while (isSpaceByte(static_cast<unsigned char>(*text)) || isLetterByte(static_cast<unsigned char>(*text)))
        ++text;
    char* end = nullptr;
    float xyz[3];
    const char* start = text;
    for (float& value : xyz) {
        start = text;
        value = static_cast<float>(strtod_l(text, &end, c));
        text = end;
    }
    std::memcpy(corner.data(), xyz, sizeof(xyz));
    return end != start;
}

/// ASCII parts: a first line, then facets of seven lines ("facet", "outer", three vertices and
/// two lines skipped) up to "endsolid"; another part may follow.
StlTriangleCount countAscii(FileReader& file)
{
    StlTriangleCount count;
    LineReader lines(file);
    std::string line;
    bool part = lines.next(line);  // the part's "solid" line
    while (part) {
        bool ended = false;
        while (lines.next(line)) {
            if (startsWith(line, "endsolid")) {
                ended = true;
                break;
            }
            if (!startsWith(line, "facet") || !lines.next(line) || !startsWith(line, "outer")) break;
            std::array<Corner, 3> corners{};
            bool read = true;
            for (Corner& corner : corners) read = read && lines.next(line) && readCorner(line, corner);
            if (!read) break;
            if (keptTriangle(corners)) ++count.triangles;
            lines.next(line);  // "endloop"
            lines.next(line);  // "endfacet"
        }
        part = ended && skipSpace(file) && lines.next(line);
    }
    count.readable = !file.failed() && !lines.tooLong();
    return count;
}

/// The kernel's test: a file shorter than one binary record, or whose first 134 bytes are all at
/// most '~', is ASCII.
bool looksAscii(FileReader& file, std::uint64_t size)
{
    if (size < kFirstBytes || !file.need(kFirstBytes)) return true;
    const unsigned char* bytes = file.data();
    for (std::size_t i = 0; i < kFirstBytes; ++i) {
        if (bytes[i] > '~') return false;
    }
    return true;
}

}  // namespace

StlTriangleCount countStlTriangles(const std::string& path)
{
    if (!isUsablePath(path)) return {};
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return {};
    StlTriangleCount count;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        FileReader file(fd);
        const auto size = static_cast<std::uint64_t>(info.st_size);
        count = looksAscii(file, size) ? countAscii(file) : countBinary(file, size);
    }
    ::close(fd);
    return count;
}

}  // namespace cad
