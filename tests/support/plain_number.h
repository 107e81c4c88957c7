// Numbers that outside programs print, read as they are written whatever the process locale (a
// test earlier in the same process may have left a comma-decimal locale in force).
#pragma once

#include <charconv>
#include <cmath>
#include <string_view>

namespace cad::test {

/// The number at the start of `text` after any white space, read with a decimal point; NaN when
/// none is there.
inline double plainNumber(std::string_view text)
{
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    double value = std::nan("");
    if (start != std::string_view::npos) {
        std::from_chars(text.data() + start, text.data() + text.size(), value);
    }
    return value;
}

}  // namespace cad::test
