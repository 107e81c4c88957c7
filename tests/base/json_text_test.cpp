// The bounded parse of JSON texts from files: the same values the JSON library builds, and a clear
// message (never a crash or an escaping exception) for deep nesting, oversized text, numbers out
// of range and broken syntax.
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <utility>

#include "core/base/json_text.h"

namespace cad {
namespace {

std::string nested(std::size_t depth, const std::string& open, const std::string& close)
{
    std::string text;
    text.reserve(depth * (open.size() + close.size()) + 1);
    for (std::size_t i = 0; i < depth; ++i) {
        text += open;
    }
    text += "1";
    for (std::size_t i = 0; i < depth; ++i) {
        text += close;
    }
    return text;
}

TEST(JsonTextParse, BuildsWhatTheLibraryBuilds)
{
    const char* texts[] = {
        "null",
        " \t\n[1, -2, 3.5, 18446744073709551615, -9223372036854775808, true, false, null]\r\n",
        R"({"b": 1, "a": {"z": [], "y": {}}, "c": "\u00e9\ud83d\ude00", "": 0})",
        R"({"k": 1, "j": 2, "k": 3})",
        R"([{"id": "Line1", "start": [0.1, 1e-7], "end": [1.7976931348623157e308, 5e-324]}])",
        R"({"o": {"x": {"x": 1, "x": {"deep": [1, 2]}}}})",
    };
    for (const char* text : texts) {
        const Result<Json> ours = parseJsonText(text);
        ASSERT_TRUE(ours.ok()) << text << ": " << ours.error();
        EXPECT_EQ(ours->dump(), Json::parse(text).dump()) << text;
    }
    // A repeated key keeps its first place and its last value.
    EXPECT_EQ(parseJsonText(R"({"k": 1, "j": 2, "k": 3})")->dump(), R"({"k":3,"j":2})");
}

TEST(JsonTextParse, LargeObjectsKeepOrderAndRepeatedKeys)
{
    // Built without the library's search per key: 100,000 members take a moment, not minutes.
    const int count = 100000;
    std::string text = "{";
    for (int i = 0; i < count; ++i) {
        text += "\"m" + std::to_string(i) + "\":" + std::to_string(i) + ",";
    }
    text += R"("m5": "again", "m99999": "last", "extra": true})";
    const Result<Json> parsed = parseJsonText(text);
    ASSERT_TRUE(parsed.ok()) << parsed.error();
    ASSERT_EQ(parsed->size(), static_cast<std::size_t>(count + 1));
    auto it = parsed->begin();
    EXPECT_EQ(it.key(), "m0");
    EXPECT_EQ((*parsed)["m5"], "again");
    EXPECT_EQ((*parsed)["m99999"], "last");
    EXPECT_EQ((*parsed)["m77"], 77);
    std::advance(it, 5);
    EXPECT_EQ(it.key(), "m5");
    EXPECT_EQ(std::prev(parsed->end()).key(), "extra");
}

TEST(JsonTextParse, NestingIsBounded)
{
    for (const auto& [open, close] : {std::pair<std::string, std::string>{"[", "]"}, {R"({"a":)", "}"}}) {
        EXPECT_TRUE(parseJsonText(nested(256, open, close)).ok()) << open;
        const Result<Json> deeper = parseJsonText(nested(257, open, close));
        ASSERT_FALSE(deeper.ok()) << open;
        EXPECT_EQ(deeper.error(), "The JSON text is nested more than 256 levels deep.");
        const Result<Json> hostile = parseJsonText(nested(100000, open, close));
        ASSERT_FALSE(hostile.ok()) << open;
        EXPECT_EQ(hostile.error(), "The JSON text is nested more than 256 levels deep.");
    }
    // Unbalanced openers alone are refused as deep before the end of the text is seen.
    EXPECT_EQ(parseJsonText(std::string(100000, '[')).error(),
              "The JSON text is nested more than 256 levels deep.");
    EXPECT_EQ(parseJsonText(nested(4, "[", "]"), {.maxDepth = 3}).error(),
              "The JSON text is nested more than 3 levels deep.");
}

TEST(JsonTextParse, OversizedTextIsRefusedBeforeParsing)
{
    const std::string text = R"({"a": "0123456789"})";
    EXPECT_TRUE(parseJsonText(text, {.maxBytes = text.size()}).ok());
    const Result<Json> refused = parseJsonText(text, {.maxBytes = text.size() - 1});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "The JSON text is larger than 18 bytes.");
    EXPECT_EQ(JsonTextLimits{}.maxBytes, std::size_t{256} << 20);
}

TEST(JsonTextParse, BadTextSaysWhereAndWhatWithoutTheLibrarysTag)
{
    const std::string huge = "[1" + std::string(400, '0') + "]";
    const struct {
        std::string text;
        const char* message;
    } cases[] = {
        {"1e400", "at line 1, column 1: the number 1e400 is too large for a double."},
        {R"({"id": -1E+400})", "at line 1, column 8: the number -1E+400 is too large for a double."},
        {"[1.8e308]", "at line 1, column 2: the number 1.8e308 is too large for a double."},
        {huge, "at line 1, column 2: the number 1000000000"},
        {"", "at line 1, column 1: "},
        {"{\"a\": 1,}", "at line 1, column 9: "},
        {"[1, 2] x", "at line 1, column 8: "},
        {"{\"a\": \"\xff\"}", "at line 1, column "},
        {"[nan]", "at line 1, column 3: "},
        {"{\"a\" 1}", "at line 1, column 6: "},
    };
    for (const auto& c : cases) {
        const Result<Json> parsed = parseJsonText(c.text);
        ASSERT_FALSE(parsed.ok()) << c.text;
        const std::string lead = std::string("The JSON text could not be read: ") + c.message;
        EXPECT_EQ(parsed.error().rfind(lead, 0), 0u) << c.text << " -> " << parsed.error();
        EXPECT_EQ(parsed.error().find("json.exception"), std::string::npos) << parsed.error();
    }
}

// The library takes a NUL byte for the end of the text: what follows it would be dropped unread.
TEST(JsonTextParse, ANulByteIsRefusedNotTakenForTheEnd)
{
    const Result<Json> parsed = parseJsonText(std::string("{\"a\": 1}\0{\"b\": 2}", 17));
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error(),
              "The JSON text could not be read: at line 1, column 9: a NUL byte is not allowed.");
}

}  // namespace
}  // namespace cad
