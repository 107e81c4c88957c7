// The reader of outside JSON: the value it builds, the texts it refuses with where and why, and
// its limits on nesting and on the number of values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/base/json_reader.h"

namespace cad {
namespace {

TEST(JsonReader, BuildsTheValueWithMembersInTextOrder)
{
    const JsonReadResult read =
        readJson(R"( {"z":1,"a":[true,null,-2,18446744073709551615,0.5,"t\u00e9"],"m":{}} )");
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.value.dump(), R"({"z":1,"a":[true,null,-2,18446744073709551615,0.5,"té"],"m":{}})");
    EXPECT_TRUE(read.value["a"][3].is_number_unsigned());
    EXPECT_TRUE(read.message.empty());
    EXPECT_EQ(readJson("7").value, Json(7));
}

// A repeated key keeps its first place and its last value, as the library's own parser does, in
// small objects and in large ones alike.
TEST(JsonReader, ARepeatedKeyKeepsItsFirstPlaceAndItsLastValue)
{
    EXPECT_EQ(readJson(R"({"id":1,"x":2,"id":3,"id":{"k":4}})").value.dump(), R"({"id":{"k":4},"x":2})");
    std::string text = "{";
    std::string expected = "{";
    for (int i = 0; i < 100; ++i) {
        const std::string key = "\"k" + std::to_string(i) + "\":";
        text += key + std::to_string(i) + ",";
        expected += key + std::to_string(i == 7 ? 1000 : i) + (i < 99 ? "," : "}");
    }
    text += R"("k7":1000})";
    const JsonReadResult read = readJson(text);
    ASSERT_TRUE(read.ok()) << read.message;
    EXPECT_EQ(read.value.dump(), expected);
    EXPECT_EQ(read.value, Json::parse(text));
}

TEST(JsonReader, RefusesWhatIsNotJsonSayingWhereAndWhy)
{
    const std::string zeros(400, '0');
    struct Case {
        const char* label;
        std::string text;
        const char* message;
    };
    const Case cases[] = {
        {"overflow", R"({"id":1e400})", "at line 1, column 7: the number 1e400 is too large for a double."},
        {"negative overflow", "[1, -1E+400]",
         "at line 1, column 5: the number -1E+400 is too large for a double."},
        {"just past the largest double", "1.8e308",
         "at line 1, column 1: the number 1.8e308 is too large for a double."},
        {"a whole number of 401 digits", "[1" + zeros + "]",
         "at line 1, column 2: the number 1000000000000000000000000000000000000000... is too large for a "
         "double."},
        {"on a later line", "{\n  \"a\":\n 2e999}",
         "at line 3, column 2: the number 2e999 is too large for a double."},
        {"a NUL byte", std::string("{\"a\":1}\0{\"b\":2}", 15),
         "at line 1, column 8: a NUL byte is not allowed."},
        {"a NUL byte in a text", std::string("[\"a\0b\"]", 7),
         "at line 1, column 4: a NUL byte is not allowed."},
        {"bad grammar", "{\"a\" 1}",
         "at line 1, column 6: syntax error while parsing object separator - unexpected number literal; "
         "expected ':'"},
        {"invalid UTF-8", "[\"caf\xE9\"]", nullptr},
        {"a raw control character in a text", "[\"a\tb\"]", nullptr},
        {"a comment", "[1 /* c */]", nullptr},
        {"two values", "1 2", nullptr},
        {"nothing", "", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const JsonReadResult read = readJson(c.text);
        ASSERT_EQ(read.failure, JsonFailure::Syntax);
        if (c.message != nullptr) {
            EXPECT_EQ(read.message, c.message);
        } else {
            EXPECT_EQ(read.message.rfind("at line 1, column ", 0), 0u) << read.message;
        }
        EXPECT_TRUE(read.value.is_null());
    }
}

TEST(JsonReader, TheExplanationOfABadTokenIsCutShort)
{
    const JsonReadResult read = readJson("[\"" + std::string(1 << 20, 'x'));
    ASSERT_EQ(read.failure, JsonFailure::Syntax);
    EXPECT_LT(read.message.size(), 400u);
}

TEST(JsonReader, NestingAndValueCountStayWithinTheLimits)
{
    const JsonLimits limits{3, 5};
    EXPECT_TRUE(readJson("[[[1]]]", limits).ok());
    EXPECT_EQ(readJson("[[[[1]]]]", limits).failure, JsonFailure::TooDeep);
    EXPECT_EQ(readJson(R"({"a":{"b":{"c":{}}}})", limits).failure, JsonFailure::TooDeep);
    EXPECT_TRUE(readJson("[1,2,3,{}]", limits).ok());  // five values, the containers counted
    EXPECT_EQ(readJson("[1,2,3,4,5]", limits).failure, JsonFailure::TooManyValues);
    EXPECT_EQ(readJson(R"({"a":1,"b":2,"c":3,"d":4,"e":5})", limits).failure, JsonFailure::TooManyValues);
    // A limit passed before a later syntax error is what is reported.
    EXPECT_EQ(readJson("[[[[1]]]] x", limits).failure, JsonFailure::TooDeep);
    // The defaults let a deep but reasonable text through.
    EXPECT_TRUE(readJson(std::string(64, '[') + std::string(64, ']')).ok());
    EXPECT_EQ(readJson(std::string(65, '[') + std::string(65, ']')).failure, JsonFailure::TooDeep);
}

// An object of many keys is read in one pass: the order is kept and nothing is dropped.
TEST(JsonReader, ReadsAnObjectOfManyKeys)
{
    constexpr int kKeys = 50000;
    std::string text = "{";
    for (int i = 0; i < kKeys; ++i) {
        text += (i > 0 ? ",\"" : "\"") + std::to_string(kKeys - i) + "\":" + std::to_string(i);
    }
    text += "}";
    const JsonReadResult read = readJson(text);
    ASSERT_TRUE(read.ok()) << read.message;
    ASSERT_EQ(read.value.size(), static_cast<std::size_t>(kKeys));
    EXPECT_EQ(read.value.begin().key(), std::to_string(kKeys));
    EXPECT_EQ((--read.value.end()).key(), "1");
    EXPECT_EQ(read.value.back(), kKeys - 1);
}

}  // namespace
}  // namespace cad
