// Line framing of MCP transports: splitting input into bounded lines, and replies as lines.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/mcp/line_framing.h"

namespace cad::mcp {
namespace {

std::vector<Line> readAll(LineReader& reader, const std::vector<std::string>& chunks)
{
    std::vector<Line> lines;
    for (const std::string& chunk : chunks) {
        reader.feed(chunk, lines);
    }
    if (std::optional<Line> last = reader.finish()) {
        lines.push_back(std::move(*last));
    }
    return lines;
}

Line text(std::string value)
{
    return Line{std::move(value), false};
}

const Line kTooLong{"", true};

/// Input chunks and the lines they make.
struct Case {
    const char* name;
    std::vector<std::string> chunks;
    std::vector<Line> lines;
};

TEST(LineReader, SplitsChunksIntoLines)
{
    const Case cases[] = {
        {"one line per chunk", {"a\n", "b\n"}, {text("a"), text("b")}},
        {"several lines in a chunk", {"a\nb\nc\n"}, {text("a"), text("b"), text("c")}},
        {"a line across chunks", {"ab", "c", "d\ne\n"}, {text("abcd"), text("e")}},
        {"CRLF line ends", {"a\r\n", "b\r", "\n"}, {text("a"), text("b")}},
        {"a last line without line feed", {"a\nb"}, {text("a"), text("b")}},
        {"empty lines are kept", {"\n\na\n"}, {text(""), text(""), text("a")}},
        {"nothing", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineReader reader;
        EXPECT_EQ(readAll(reader, c.chunks), c.lines);
    }
}

TEST(LineReader, RefusesLinesLongerThanTheLimitAndReadsOn)
{
    const Case cases[] = {
        {"exactly at the limit", {"12345678\n"}, {text("12345678")}},
        {"one byte over", {"123456789\n", "ok\n"}, {kTooLong, text("ok")}},
        {"over across chunks", {"12345", "6789", "abcdef", "\nok\n"}, {kTooLong, text("ok")}},
        {"over in the middle of a chunk", {"a\n123456789012\nb\n"}, {text("a"), kTooLong, text("b")}},
        {"over at the end of input", {"ok\n123456789"}, {text("ok"), kTooLong}},
        {"two long lines", {"123456789\n123456789\n"}, {kTooLong, kTooLong}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineReader reader(8);
        EXPECT_EQ(readAll(reader, c.chunks), c.lines);
    }
}

// The carriage return of a "\r\n" line end is not part of the line, so it does not count toward
// the limit; any other byte past the limit does.
TEST(LineReader, TheCarriageReturnOfALineEndDoesNotCount)
{
    const Case cases[] = {
        {"at the limit with CRLF", {"12345678\r\n"}, {text("12345678")}},
        {"at the limit with CRLF across chunks",
         {"1234", "5678\r", "\nok\n"},
         {text("12345678"), text("ok")}},
        {"at the limit with a CR as the last input", {"12345678\r"}, {text("12345678")}},
        {"a CR inside counts", {"1234567\r8\n"}, {kTooLong}},
        {"one byte over with CRLF", {"123456789\r\n", "ok\r\n"}, {kTooLong, text("ok")}},
        {"two CRs at the end", {"12345678\r\r\n"}, {kTooLong}},
        {"one byte over that is not a CR", {"123456789", "\n"}, {kTooLong}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineReader reader(8);
        EXPECT_EQ(readAll(reader, c.chunks), c.lines);
    }
}

TEST(LineReader, SkipsAVeryLongLineWithoutHoldingIt)
{
    // Memory stays bounded: the reader holds at most its limit while 1 MiB streams past.
    LineReader reader(1024);
    std::vector<Line> lines;
    const std::string chunk(64 * 1024, 'x');
    for (int i = 0; i < 16; ++i) {
        reader.feed(chunk, lines);
        EXPECT_TRUE(lines.empty());
    }
    reader.feed("\n{}\n", lines);
    EXPECT_EQ(lines, (std::vector<Line>{kTooLong, text("{}")}));
    EXPECT_EQ(kMaxLineBytes, 16u * 1024 * 1024);
}

TEST(FrameMessage, WritesOneValidUtf8Line)
{
    Json message = Json::object();
    message["text"] = std::string("bad \xff\xfe byte, new\nline");
    const std::string line = frameMessage(message);
    EXPECT_EQ(line, "{\"text\":\"bad \xEF\xBF\xBD\xEF\xBF\xBD byte, new\\nline\"}\n");
}

}  // namespace
}  // namespace cad::mcp
