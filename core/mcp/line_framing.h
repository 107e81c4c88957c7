// The line framing every MCP transport shares: one JSON message per line, lines bounded in
// length on the way in, replies written as one valid UTF-8 line on the way out.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"

namespace cad::mcp {

/// The longest input line accepted, in bytes, without its line feed.
inline constexpr std::size_t kMaxLineBytes = std::size_t{16} * 1024 * 1024;

/// One input line without its line end ("\n" or "\r\n"). A line longer than the reader's limit
/// is not kept: `tooLong` is set and `text` is empty.
struct Line {
    std::string text;
    bool tooLong = false;

    bool operator==(const Line&) const = default;
};

/// Splits a byte stream into lines, holding at most `maxBytes` of a line in memory (plus the
/// carriage return of a "\r\n" line end, which does not count toward the limit): the rest of a
/// longer line is skipped up to its line feed, and the line is reported as too long.
class LineReader {
public:
    explicit LineReader(std::size_t maxBytes = kMaxLineBytes) : maxBytes_(maxBytes) {}

    /// Appends to `lines` every line that `bytes` completes.
    void feed(std::string_view bytes, std::vector<Line>& lines);
    /// At the end of the stream: the last line when it had no line feed.
    std::optional<Line> finish();

    std::size_t maxBytes() const { return maxBytes_; }

private:
    Line take();

    std::size_t maxBytes_;
    std::string pending_;
    bool skipping_ = false;
};

/// The message as one line: compact JSON ending in "\n". Bytes that are not valid UTF-8 in its
/// texts are written as U+FFFD, so the line is always valid UTF-8 and never fails to print.
std::string frameMessage(const Json& message);

}  // namespace cad::mcp
