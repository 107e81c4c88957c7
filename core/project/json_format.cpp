// Joining the dump's number lists onto one line with a single left-to-right scan (no regular
// expression: a backtracking matcher recurses per character and overflows on long lists).
#include "core/project/json_format.h"

#include <cstddef>
#include <string_view>

namespace cad {
namespace {

bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\v' || c == '\f';
}
bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isNumberChar(char c)
{
    return isDigit(c) || c == '.' || c == 'e' || c == 'E' || c == '+' || c == '-';
}

/// Where a list of numbers that opens at `open` ends (one past its "]"), with the first and one
/// past the last character of its numbers; `0` when the text there is no such list.
struct ListMatch {
    std::size_t end = 0;
    std::size_t groupBegin = 0;
    std::size_t groupEnd = 0;
};

ListMatch matchNumberList(std::string_view text, std::size_t open)
{
    const std::size_t n = text.size();
    std::size_t i = open + 1;
    while (i < n && isSpace(text[i])) ++i;
    ListMatch match;
    match.groupBegin = i;
    while (true) {
        if (i < n && text[i] == '-') ++i;
        if (i >= n || !isDigit(text[i])) return {};
        ++i;
        while (i < n && isNumberChar(text[i])) ++i;
        match.groupEnd = i;
        if (i < n && text[i] == ',') {
            ++i;
            while (i < n && isSpace(text[i])) ++i;
            continue;
        }
        while (i < n && isSpace(text[i])) ++i;
        if (i < n && text[i] == ']') {
            match.end = i + 1;
            return match;
        }
        return {};
    }
}

}  // namespace

std::string formatJsonText(const Json& value)
{
    const std::string dumped = value.dump(2, ' ', false, Json::error_handler_t::strict);
    const std::string_view text = dumped;
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t open = text.find('[', i);
        if (open == std::string_view::npos) {
            out.append(text.substr(i));
            break;
        }
        out.append(text.substr(i, open - i));
        const ListMatch match = matchNumberList(text, open);
        if (match.end == 0) {
            out.push_back('[');
            i = open + 1;
            continue;
        }
        const std::string_view whole = text.substr(open, match.end - open);
        if (whole.find('\n') == std::string_view::npos) {
            out.append(whole);
        } else {
            out.push_back('[');
            for (std::size_t k = match.groupBegin; k < match.groupEnd;) {
                out.push_back(text[k]);
                if (text[k] == ',' && k + 1 < match.groupEnd && isSpace(text[k + 1])) {
                    out.push_back(' ');
                    ++k;
                    while (k < match.groupEnd && isSpace(text[k])) ++k;
                } else {
                    ++k;
                }
            }
            out.push_back(']');
        }
        i = match.end;
    }
    return out;
}

}  // namespace cad
