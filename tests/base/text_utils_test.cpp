// UTF-8 validation and locale-free number text.
#include <gtest/gtest.h>

#include <string>

#include "core/base/text_utils.h"

namespace cad::text {
namespace {

TEST(TextUtils, Utf8SequencesAreCheckedByteByByte)
{
    const std::pair<std::string, std::size_t> cases[] = {
        {"a", 1},        {"\xC3\xA9", 2},     {"\xE2\x82\xAC", 3},     {"\xF0\x9F\x98\x80", 4}, {"\x80", 0},
        {"\xC0\xAF", 0}, {"\xED\xA0\x80", 0}, {"\xF4\x90\x80\x80", 0}, {"\xE2\x82", 0},         {"\xFF", 0},
    };
    for (const auto& [bytes, length] : cases) {
        EXPECT_EQ(utf8SequenceLength(bytes, 0), length) << bytes.size();
    }
    EXPECT_EQ(toValidUtf8("ok \xC3\xA9 \xFF\xFE!"), "ok \xC3\xA9 \xEF\xBF\xBD\xEF\xBF\xBD!");
}

TEST(TextUtils, ExcerptsQuoteOutsideTextCutShort)
{
    EXPECT_EQ(excerpt("Box1"), "Box1");
    EXPECT_EQ(excerpt(std::string(200, 'a')), std::string(200, 'a'));
    EXPECT_EQ(excerpt(std::string(1 << 20, 'a')), std::string(200, 'a') + "...");
    // Characters are counted, not bytes, and never split; invalid bytes become U+FFFD.
    std::string euros;
    for (int i = 0; i < 300; ++i) {
        euros += "\xE2\x82\xAC";
    }
    std::string expected;
    for (int i = 0; i < 5; ++i) {
        expected += "\xE2\x82\xAC";
    }
    EXPECT_EQ(excerpt(euros, 5), expected + "...");
    EXPECT_EQ(excerpt("ab\xFF\xE2\x82", 3), "ab\xEF\xBF\xBD...");
    EXPECT_EQ(excerpt("ab\xFF", 3), "ab\xEF\xBF\xBD");
}

TEST(TextUtils, NumbersRoundTrip)
{
    EXPECT_EQ(formatNumber(12.5), "12.5");
    EXPECT_EQ(formatNumber(0.1), "0.1");
    EXPECT_EQ(formatNumber(-3), "-3");
}

}  // namespace
}  // namespace cad::text
