// Locale-independent text helpers.
#include "core/base/text_utils.h"

#include <algorithm>
#include <charconv>

namespace cad::text {

std::string toLower(std::string_view text)
{
    return toLowerAscii(std::string(text));
}

bool equalsIgnoringCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return toLower(x) == toLower(y); });
}

std::size_t utf8SequenceLength(std::string_view text, std::size_t pos)
{
    if (pos >= text.size()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        return 1;
    }
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) {
            low = 0xA0;
        } else if (lead == 0xED) {
            high = 0x9F;  // no surrogates
        }
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) {
            low = 0x90;
        } else if (lead == 0xF4) {
            high = 0x8F;
        }
    } else {
        return 0;
    }
    if (pos + length > text.size()) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const unsigned char b = byte(pos + i);
        const unsigned char lo = (i == 1) ? low : 0x80;
        const unsigned char hi = (i == 1) ? high : 0xBF;
        if (b < lo || b > hi) {
            return 0;
        }
    }
    return length;
}

std::string characterAt(std::string_view text, std::size_t pos, std::size_t* consumed)
{
    const std::size_t length = utf8SequenceLength(text, pos);
    if (consumed != nullptr) {
        *consumed = length == 0 ? 1 : length;
    }
    if (length == 0) {
        return "\xEF\xBF\xBD";
    }
    return std::string(text.substr(pos, length));
}

std::string toValidUtf8(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t consumed = 1;
        out += characterAt(text, pos, &consumed);
        pos += consumed;
    }
    return out;
}

std::string excerpt(std::string_view text, std::size_t maxCharacters)
{
    std::string out;
    std::size_t pos = 0;
    for (std::size_t count = 0; pos < text.size() && count < maxCharacters; ++count) {
        std::size_t consumed = 1;
        out += characterAt(text, pos, &consumed);
        pos += consumed;
    }
    if (pos < text.size()) {
        out += "...";
    }
    return out;
}

std::string formatNumber(double value)
{
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, res.ptr);
}

std::string formatGeneral(double value, int digits)
{
    char buffer[64];
    const auto res = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, digits);
    return std::string(buffer, res.ptr);
}

}  // namespace cad::text

namespace cad {

std::string toLowerAscii(std::string text)
{
    for (char& c : text) {
        c = text::toLower(c);
    }
    return text;
}

}  // namespace cad
