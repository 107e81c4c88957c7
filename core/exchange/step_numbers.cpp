// Scanning STEP text for numbers that are not finite: strings, comments and instance names are
// passed over, every other number and word is looked at once.
#include "core/exchange/step_numbers.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>
#include <unordered_map>

#include "core/base/text_utils.h"

namespace cad {
namespace {

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
bool isLetter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool isWordChar(char c)
{
    return isLetter(c) || isDigit(c) || c == '_';
}

bool namesNonFinite(std::string_view word)
{
    const std::string lower = toLowerAscii(std::string(word));
    return lower == "nan" || lower == "inf" || lower == "infinity";
}

/// Whether a real that a double cannot hold is too small rather than too large: its decimal
/// magnitude (the digits before the point, less leading zeros, plus the exponent) is negative.
bool isTinyNumber(std::string_view number)
{
    std::size_t at = 0;
    std::int64_t magnitude = 0;
    bool leading = true;
    bool point = false;
    for (; at < number.size() && number[at] != 'e' && number[at] != 'E'; ++at) {
        const char c = number[at];
        if (c == '.') {
            point = true;
        } else if (leading && c == '0') {
            if (point) --magnitude;
        } else {
            leading = false;
            if (!point) ++magnitude;
        }
    }
    if (at < number.size()) {
        std::int64_t exponent = 0;
        const auto [next, error] =
            std::from_chars(number.data() + at + 1 + (number.size() > at + 1 && number[at + 1] == '+'),
                            number.data() + number.size(), exponent);
        (void)next;
        if (error == std::errc::result_out_of_range) return number.find('-', at) != std::string_view::npos;
        magnitude += exponent;
    }
    return magnitude < 0;
}

/// Passes over the string or binary ('...', "...") or the comment (/* ... */) that starts at
/// `at`, counting its lines into `line`; false, moving nothing, when none starts there.
bool skipQuotedOrComment(std::string_view text, std::size_t& at, std::uint64_t& line)
{
    const std::size_t end = text.size();
    const char c = text[at];
    if (c == '\'' || c == '"') {
        // An apostrophe inside a string is written twice.
        ++at;
        while (at < end) {
            if (text[at] == '\n') ++line;
            if (text[at] == c) {
                if (c == '\'' && at + 1 < end && text[at + 1] == '\'') {
                    at += 2;
                    continue;
                }
                break;
            }
            ++at;
        }
        ++at;
        return true;
    }
    if (c == '/' && at + 1 < end && text[at + 1] == '*') {
        at += 2;
        while (at < end && !(text[at] == '*' && at + 1 < end && text[at + 1] == '/')) {
            if (text[at] == '\n') ++line;
            ++at;
        }
        at += 2;
        return true;
    }
    return false;
}

}  // namespace

std::optional<NonFiniteStepNumber> findNonFiniteStepNumber(std::string_view text)
{
    std::uint64_t line = 1;
    std::size_t at = 0;
    const std::size_t end = text.size();
    const auto found = [&](std::size_t from, std::size_t to) {
        return NonFiniteStepNumber{
            text::excerpt(std::string(text.substr(from, std::min<std::size_t>(to - from, 80)))), line};
    };
    while (at < end) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
        } else if (skipQuotedOrComment(text, at, line)) {
        } else if (c == '#') {
            // An instance name: its digits are no number.
            ++at;
            while (at < end && isDigit(text[at])) ++at;
        } else if (c == '.' && at + 1 < end && isLetter(text[at + 1])) {
            // An enumeration or logical (.T., .UNSPECIFIED.).
            ++at;
            while (at < end && isWordChar(text[at])) ++at;
            if (at < end && text[at] == '.') ++at;
        } else if (isDigit(c) || ((c == '+' || c == '-' || c == '.') && at + 1 < end &&
                                  (isDigit(text[at + 1]) || text[at + 1] == '.' || isLetter(text[at + 1])))) {
            const std::size_t start = at;
            std::size_t first = at;
            if (c == '+' || c == '-') first = ++at;
            if (at < end && isLetter(text[at])) {
                // A signed word: -INF, +NaN.
                while (at < end && isWordChar(text[at])) ++at;
                if (namesNonFinite(text.substr(first, at - first))) return found(start, at);
                continue;
            }
            while (at < end &&
                   (isDigit(text[at]) || text[at] == '.' || text[at] == 'e' || text[at] == 'E' ||
                    ((text[at] == '+' || text[at] == '-') && (text[at - 1] == 'e' || text[at - 1] == 'E')))) {
                ++at;
            }
            double value = 0.0;
            const auto [next, error] = std::from_chars(text.data() + first, text.data() + at, value);
            if (error == std::errc::result_out_of_range || (error == std::errc() && !std::isfinite(value))) {
                // from_chars calls a number too small for a double out of range too: that one is 0.
                if (error == std::errc::result_out_of_range && isTinyNumber(text.substr(first, at - first)))
                    continue;
                return found(start, at);
            }
            (void)next;
        } else if (isLetter(c) || c == '_') {
            const std::size_t start = at;
            while (at < end && isWordChar(text[at])) ++at;
            if (namesNonFinite(text.substr(start, at - start))) return found(start, at);
        } else {
            ++at;
        }
    }
    return std::nullopt;
}

std::optional<std::string> findStepInstanceFault(std::string_view text)
{
    // Every "#N =" counts as a definition wherever it stands, in strings and comments too: the
    // kernel's lexer ends strings and quoted binaries by rules of its own, so a scan that passed
    // over what it took for a string could miss a second definition the kernel then reads. A
    // file whose comments or strings repeat a definition is refused with the rest.
    constexpr std::uint64_t kLargestName = std::numeric_limits<std::int32_t>::max();
    std::unordered_map<std::uint64_t, std::uint64_t> definedOn;  // name -> line
    std::uint64_t line = 1;
    std::size_t at = 0;
    const std::size_t end = text.size();
    while (at < end) {
        const char c = text[at];
        if (c == '\n') {
            ++line;
            ++at;
            continue;
        }
        if (c != '#') {
            ++at;
            continue;
        }
        const std::size_t first = ++at;
        while (at < end && isDigit(text[at])) ++at;
        if (at == first) continue;
        std::uint64_t name = 0;
        const auto [next, error] = std::from_chars(text.data() + first, text.data() + at, name);
        (void)next;
        if (error != std::errc() || name > kLargestName) {
            return "names an instance past " + std::to_string(kLargestName) + " (#" +
                   text::excerpt(std::string(text.substr(first, std::min<std::size_t>(at - first, 40)))) +
                   " on line " + std::to_string(line) + ")";
        }
        std::size_t after = at;
        while (after < end &&
               (text[after] == ' ' || text[after] == '\t' || text[after] == '\r' || text[after] == '\n')) {
            ++after;
        }
        if (after >= end || text[after] != '=') continue;
        const auto [place, added] = definedOn.emplace(name, line);
        if (!added) {
            return "defines #" + std::to_string(name) + " twice (lines " + std::to_string(place->second) +
                   " and " + std::to_string(line) + ")";
        }
    }
    return std::nullopt;
}

}  // namespace cad
