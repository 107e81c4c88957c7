// What the text scan readers share: splitting a file held in memory into lines, and reading the
// numbers of one line without the process locale.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace cad::scan {

/// A cursor over text held elsewhere, giving it line by line: each line runs up to the next '\n'
/// (or the end), without that '\n' and without one '\r' before it. Text that ends in '\n' has no
/// empty last line.
class LineReader {
public:
    /// Reads `text`, which must outlive the reader.
    explicit LineReader(std::string_view text) : text_(text) {}

    /// The next line, or nothing once the end of the text is reached. Polls the running command's
    /// deadline every few thousand lines (scan_deadline.h): past it, throws ScanTimeUp.
    std::optional<std::string_view> next();

    /// Byte position of the start of the next line.
    std::size_t position() const { return position_; }

private:
    std::string_view text_;
    std::size_t position_ = 0;
    std::uint64_t lines_ = 0;
};

/// Reads up to `maxCount` numbers from `line` into `out`, in order, and returns how many it
/// stored. Blanks, tabs, commas and semicolons separate numbers; one leading '+' is allowed; a
/// token that is not a whole decimal number (or inf, infinity, nan), or is beyond the range of
/// double, ends the line's numbers.
std::size_t parseNumbers(std::string_view line, double* out, std::size_t maxCount);

}  // namespace cad::scan
