// Number, comment and template texts of G-code programs, written without the process locale.
#include "core/cam/gcode_text.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace cad::cam {

std::string formatNumber(double value, int decimals)
{
    if (!std::isfinite(value)) {
        return "0";
    }
    const int count = std::clamp(decimals, 0, kMaxDecimals);
    // The largest finite double has 309 digits before the point.
    std::array<char, 340> buffer{};
    const auto written =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed, count);
    std::string text(buffer.data(), written.ptr);
    if (text.find('.') != std::string::npos) {
        while (!text.empty() && text.back() == '0') {
            text.pop_back();
        }
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
    }
    if (text.empty() || text == "-0") {
        return "0";
    }
    return text;
}

std::string commentText(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte > 127) {
            continue;
        }
        if (c == '(') {
            out += '[';
        } else if (c == ')') {
            out += ']';
        } else if (c == ';' || c == '%' || byte < 32 || byte == 127) {
            out += ' ';
        } else {
            out += c;
        }
    }
    return out;
}

std::string expandTemplate(std::string_view text, const TemplateVariables& variables)
{
    std::string out(text);
    std::string placeholder;
    for (const auto& [key, value] : variables) {
        placeholder.assign("{").append(key).append("}");
        std::size_t from = 0;
        while ((from = out.find(placeholder, from)) != std::string::npos) {
            out.replace(from, placeholder.size(), value);
            from += value.size();
        }
    }
    return out;
}

std::string lengthText(double millimetres, bool inches)
{
    return inches ? formatNumber(millimetres / 25.4, 4) + " in" : formatNumber(millimetres, 3) + " mm";
}

}  // namespace cad::cam
