// The member readers: lenient reads and their fallbacks, and the typed reader's first fault named
// by JSON pointer or by a context, for each kind of fault.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/base/json_members.h"

namespace cad {
namespace {

const Json kObject = Json::parse(R"({"n": 2.5, "i": 7, "s": "text", "b": true, "o": {"a~b/c": "x"},
                                     "l": [1, {"k": "v"}], "big": 1e12, "s2": "again"})");

TEST(JsonMembers, LenientReadsFallBackOnAnythingButTheirKind)
{
    EXPECT_EQ(memberText(kObject, "s"), "text");
    EXPECT_EQ(memberText(kObject, "n", "none"), "none");
    EXPECT_EQ(memberText(kObject, "missing", "none"), "none");
    EXPECT_EQ(memberText(Json::array({"s"}), "s", "none"), "none");
    EXPECT_EQ(memberNumber(kObject, "i", -1), 7.0);
    EXPECT_EQ(memberNumber(kObject, "n", -1), 2.5);
    EXPECT_EQ(memberNumber(kObject, "s", -1), -1.0);
    EXPECT_TRUE(memberFlag(kObject, "b", false));
    EXPECT_FALSE(memberFlag(kObject, "i", false));
    EXPECT_TRUE(hasMember(kObject, "o"));
    EXPECT_FALSE(hasMember(kObject, "x"));
    EXPECT_FALSE(hasMember(Json("o"), "o"));
    EXPECT_EQ(findMember(kObject, "l"), &kObject["l"]);
}

/// One read and the fault text each way of naming gives it (empty: no fault).
struct FaultCase {
    const char* name;
    std::function<void(MemberReader&)> read;
    MemberFault fault;
    const char* byPointer;
    const char* byContext;
};

TEST(JsonMembers, TypedReadsNameTheirFirstFaultByPointerOrByContext)
{
    const std::vector<FaultCase> cases = {
        {"a number of the right kind", [](MemberReader& r) { EXPECT_EQ(r.number(kObject, "n", 0), 2.5); },
         MemberFault::None, "", ""},
        {"a missing member with a default",
         [](MemberReader& r) { EXPECT_EQ(r.string(kObject, "x", "d"), "d"); }, MemberFault::None, "", ""},
        {"a string read as a number", [](MemberReader& r) { EXPECT_EQ(r.number(kObject, "s", 1), 1.0); },
         MemberFault::WrongType, R"("/s" must be a number, not a string)",
         R"(sketch S: "s" must be a number)"},
        {"a number read as true or false",
         [](MemberReader& r) { EXPECT_TRUE(r.boolean(kObject, "i", true)); }, MemberFault::WrongType,
         R"("/i" must be true or false, not a number)", R"(sketch S: "i" must be true or false)"},
        {"an object read as a string", [](MemberReader& r) { (void)r.string(kObject, "o", ""); },
         MemberFault::WrongType, R"("/o" must be a string, not an object)",
         R"(sketch S: "o" must be a string)"},
        {"a required member that is missing",
         [](MemberReader& r) { EXPECT_EQ(r.required(kObject, "x"), nullptr); }, MemberFault::Missing,
         R"("/x" is missing)", R"(sketch S: missing "x")"},
        {"a required member of another kind",
         [](MemberReader& r) { EXPECT_EQ(r.required(kObject, "b", JsonKind::Array), nullptr); },
         MemberFault::WrongType, R"("/b" must be an array, not a boolean)",
         R"(sketch S: "b" must be an array)"},
        {"a whole number beyond 32 bits", [](MemberReader& r) { EXPECT_EQ(r.int32(kObject, "big", 3), 3); },
         MemberFault::OutOfRange,
         R"("/big": 1000000000000.0 is not a whole number from -2147483648 to 2147483647)",
         R"(sketch S: "big": 1000000000000.0 is not a whole number from -2147483648 to 2147483647)"},
        {"only the first fault is kept",
         [](MemberReader& r) {
             (void)r.boolean(kObject, "s", false);
             (void)r.number(kObject, "s2", 0);
         },
         MemberFault::WrongType, R"("/s" must be true or false, not a string)",
         R"(sketch S: "s" must be true or false)"},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemberReader byPointer;
        c.read(byPointer);
        EXPECT_EQ(byPointer.fault(), c.fault);
        EXPECT_EQ(byPointer.ok(), c.fault == MemberFault::None);
        EXPECT_EQ(byPointer.faultText(), c.byPointer);
        const std::string context = "sketch S";
        MemberReader byContext(context);
        c.read(byContext);
        EXPECT_EQ(byContext.fault(), c.fault);
        EXPECT_EQ(byContext.faultText(), c.byContext);
    }
}

// A pointer escapes "~" and "/" in keys and counts array places from zero; after a fault every
// read gives its default.
TEST(JsonMembers, PointerNamesNestedPlacesAndReadsAfterAFaultGiveDefaults)
{
    MemberReader reader;
    {
        const MemberReader::Scope scope(reader, "o");
        EXPECT_EQ(reader.int32(kObject["o"], "a~b/c", 4), 4);
    }
    EXPECT_EQ(reader.faultText(), R"("/o/a~0b~1c" must be a number, not a string)");
    EXPECT_EQ(reader.string(kObject, "s", "after"), "after");
    EXPECT_EQ(reader.required(kObject, "s"), nullptr);

    MemberReader list;
    const std::vector<std::string> read = readObjects<std::string>(
        list, kObject, "l", [&](const Json& item) { return list.string(item, "k", ""); });
    EXPECT_TRUE(read.empty());
    EXPECT_EQ(list.faultText(), R"("/l/0" must be an object, not a number)");
}

}  // namespace
}  // namespace cad
