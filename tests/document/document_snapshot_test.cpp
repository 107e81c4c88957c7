// The comparison of document snapshots that command tests rest on: members in another order
// still match, and each difference (a value, a missing or an extra member, a type) is listed
// with its JSON pointer and both values.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

TEST(SnapshotComparison, ListsEachDifferenceWithItsPointer)
{
    struct Case {
        const char* what;
        Json expected;
        Json actual;
        std::string message;  ///< empty: the states are the same
    };
    const std::string header = "document state differs in ";
    const std::vector<Case> cases{
        {"members in another order", Json::parse(R"({"a": 1, "b": [2, {"c": 3, "d": 4}]})"),
         Json::parse(R"({"b": [2, {"d": 4, "c": 3}], "a": 1})"), ""},
        {"rounding far below the model's size", Json::parse(R"({"box": [0.0, 100.0], "x": 1.0})"),
         Json::parse(R"({"box": [0.0, 100.0], "x": 1.00000000001})"), ""},
        {"a missing member", Json::parse(R"({"a": 1, "b": 2})"), Json::parse(R"({"a": 1})"),
         header + "1 place(s), expected against actual:\n  /b: expected 2, actual (missing)"},
        {"an extra member, the others in another order", Json::parse(R"({"a": 1, "b": 2})"),
         Json::parse(R"({"c": 3, "b": 2, "a": 1})"),
         header + "1 place(s), expected against actual:\n  /c: expected (missing), actual 3"},
        {"one member renamed", Json::parse(R"({"a": 1, "b": 2})"), Json::parse(R"({"a": 1, "c": 2})"),
         header + "2 place(s), expected against actual:\n  /b: expected 2, actual (missing)\n"
                  "  /c: expected (missing), actual 2"},
        {"values deep in arrays, names escaped", Json::parse(R"({"objects": [{"x/y": 1.0}, {"t~": 2}]})"),
         Json::parse(R"({"objects": [{"x/y": 1.5}, {"t~": 3}]})"),
         header + "2 place(s), expected against actual:\n  /objects/0/x~1y: expected 1.0, actual 1.5\n"
                  "  /objects/1/t~0: expected 2, actual 3"},
        {"arrays of other lengths", Json::parse(R"({"a": [1, 2]})"), Json::parse(R"({"a": [1]})"),
         header + "1 place(s), expected against actual:\n  /a: expected [1,2], actual [1]"},
        {"another type at the root", Json::parse(R"({"a": 1})"), Json::array(),
         header + "1 place(s), expected against actual:\n  /: expected {\"a\":1}, actual []"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ::testing::AssertionResult result = sameState({c.expected, {}}, {c.actual, {}});
        EXPECT_EQ(static_cast<bool>(result), c.message.empty());
        EXPECT_EQ(c.message.empty() ? std::string() : std::string(result.message()), c.message);
    }
}

}  // namespace
}  // namespace cad::test
