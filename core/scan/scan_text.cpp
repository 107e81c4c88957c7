// Line splitting and locale-free number parsing for the text scan readers.
#include "core/scan/scan_text.h"

#include <charconv>
#include <system_error>

#include "core/scan/scan_deadline.h"

namespace cad::scan {
namespace {

bool isSeparator(char c)
{
    return c == ' ' || c == '\t' || c == ',' || c == ';';
}

}  // namespace

std::optional<std::string_view> LineReader::next()
{
    if (position_ >= text_.size()) return std::nullopt;
    pollDeadline(lines_++);
    const std::size_t end = text_.find('\n', position_);
    std::string_view line;
    if (end == std::string_view::npos) {
        line = text_.substr(position_);
        position_ = text_.size();
    } else {
        line = text_.substr(position_, end - position_);
        position_ = end + 1;
    }
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    return line;
}

std::size_t parseNumbers(std::string_view line, double* out, std::size_t maxCount)
{
    std::size_t stored = 0;
    std::size_t i = 0;
    while (stored < maxCount) {
        while (i < line.size() && isSeparator(line[i])) ++i;
        if (i >= line.size()) break;
        std::size_t end = i;
        while (end < line.size() && !isSeparator(line[end])) ++end;
        std::size_t begin = i;
        if (line[begin] == '+') ++begin;
        double value = 0.0;
        const char* first = line.data() + begin;
        const char* last = line.data() + end;
        const auto [ptr, error] = std::from_chars(first, last, value, std::chars_format::general);
        if (begin == end || error != std::errc() || ptr != last) break;
        out[stored++] = value;
        i = end;
    }
    return stored;
}

}  // namespace cad::scan
