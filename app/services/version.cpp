// Reading and comparing version texts, by hand rather than with a regular expression: a long text
// from a server must not cost more than one pass over it.
#include "app/services/version.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>

namespace cad::ui {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

/// Reads a run of ASCII digits; nothing when it does not fit a signed 64-bit integer.
std::optional<std::int64_t> readNumber(std::string_view digits)
{
    std::int64_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error != std::errc() || end != digits.data() + digits.size()) {
        return std::nullopt;
    }
    return value;
}

Version unreadable(bool inRange)
{
    Version version;
    version.parts = {0, 0, 0};
    version.inRange = inRange;
    return version;
}

/// The C library's white space in the "C" locale.
bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

}  // namespace

Version parseVersion(std::string text)
{
    std::string_view rest(text);
    while (!rest.empty() && isSpace(rest.front())) {
        rest.remove_prefix(1);
    }
    if (!rest.empty() && (rest.front() == 'v' || rest.front() == 'V')) {
        rest.remove_prefix(1);
    }
    if (rest.empty() || !isDigit(rest.front())) {
        return unreadable(true);
    }

    // The numbers: digits, then any number of "." followed by at least one digit.
    Version version;
    std::size_t at = 0;
    while (true) {
        const std::size_t begin = at;
        while (at < rest.size() && isDigit(rest[at])) {
            ++at;
        }
        const std::optional<std::int64_t> number = readNumber(rest.substr(begin, at - begin));
        if (!number) {
            return unreadable(false);
        }
        version.parts.push_back(*number);
        if (at + 1 < rest.size() && rest[at] == '.' && isDigit(rest[at + 1])) {
            ++at;
            continue;
        }
        break;
    }
    const std::string_view suffix = rest.substr(at);
    // The suffix runs to the end of the text on one line.
    if (suffix.find_first_of("\n\r") != std::string_view::npos) {
        return unreadable(true);
    }
    while (version.parts.size() < 3) {
        version.parts.push_back(0);
    }
    if (suffix.empty()) {
        version.suffixRank = 1;
        return version;
    }
    version.suffixRank = 0;
    // The last run of digits, followed by nothing but other characters.
    std::size_t end = suffix.size();
    while (end > 0 && !isDigit(suffix[end - 1])) {
        --end;
    }
    std::size_t begin = end;
    while (begin > 0 && isDigit(suffix[begin - 1])) {
        --begin;
    }
    if (begin < end) {
        const std::optional<std::int64_t> number = readNumber(suffix.substr(begin, end - begin));
        if (!number) {
            return unreadable(false);
        }
        version.suffixNumber = *number;
    }
    return version;
}

int compareVersions(const std::string& a, const std::string& b)
{
    const Version left = parseVersion(a);
    const Version right = parseVersion(b);
    const std::size_t count = std::max(left.parts.size(), right.parts.size());
    for (std::size_t i = 0; i < count; ++i) {
        const std::int64_t x = i < left.parts.size() ? left.parts[i] : 0;
        const std::int64_t y = i < right.parts.size() ? right.parts[i] : 0;
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    if (left.suffixRank != right.suffixRank) {
        return left.suffixRank < right.suffixRank ? -1 : 1;
    }
    if (left.suffixNumber != right.suffixNumber) {
        return left.suffixNumber < right.suffixNumber ? -1 : 1;
    }
    return 0;
}

}  // namespace cad::ui
