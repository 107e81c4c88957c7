// Small locale-independent text helpers shared by the core: ASCII character classes, UTF-8
// validation, quoting of outside text and number printing for messages.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace cad::text {

inline bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
inline bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}
inline bool isAlpha(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
inline bool isAlnum(char c)
{
    return isAlpha(c) || isDigit(c);
}
inline char toLower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

/// The text with ASCII letters lower-cased; other bytes unchanged.
std::string toLower(std::string_view text);

/// Whether the texts are equal when ASCII letters are compared ignoring case.
bool equalsIgnoringCase(std::string_view a, std::string_view b);

/// Length in bytes of the well-formed UTF-8 sequence starting at `pos`, or 0 when the bytes
/// there are not one.
std::size_t utf8SequenceLength(std::string_view text, std::size_t pos);

/// The character at `pos` as text for a message: its whole UTF-8 sequence when well formed,
/// otherwise U+FFFD. Sets `consumed` to the bytes it stands for (at least 1).
std::string characterAt(std::string_view text, std::size_t pos, std::size_t* consumed = nullptr);

/// The text with every ill-formed UTF-8 byte replaced by U+FFFD.
std::string toValidUtf8(std::string_view text);

/// How many characters of a client's text a message quotes.
inline constexpr std::size_t kMaxQuotedCharacters = 200;

/// A client's text as a message quotes it: valid UTF-8 (see toValidUtf8), cut after
/// `maxCharacters` characters with "..." appended when it was longer. Messages never echo
/// outside input whole.
std::string excerpt(std::string_view text, std::size_t maxCharacters = kMaxQuotedCharacters);

/// Shortest text that reads back as the same double ("0.1", "12.5", "1e+300"), locale-free.
std::string formatNumber(double value);

/// The value as printf's "%.<digits>g" writes it ("%g" is 6 digits: 0.35 -> "0.35", 4.5 -> "4.5",
/// 1e-05), locale-free.
std::string formatGeneral(double value, int digits = 6);

}  // namespace cad::text

namespace cad {

/// `text` with 'A'-'Z' turned into 'a'-'z' and every other byte unchanged, as the C library's
/// tolower does in the C locale whatever the process locale is. Used on file extensions.
std::string toLowerAscii(std::string text);

}  // namespace cad
