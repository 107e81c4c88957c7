// Version texts read and compared, and the update service's release record read, as tables of
// hand-worked cases; texts that don't fit, never an exception.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/services/update_release.h"
#include "app/services/version.h"

namespace cad::ui {
namespace {

struct ReadCase {
    const char* text;
    std::vector<std::int64_t> parts;
    int suffixRank;
    std::int64_t suffixNumber;
    bool inRange;
};

TEST(Version, ReadsNumbersAndSuffix)
{
    const std::vector<ReadCase> cases = {
        {"1.2.3", {1, 2, 3}, 1, 0, true},
        {"v1.2", {1, 2, 0}, 1, 0, true},
        {"  \tV1.2", {1, 2, 0}, 1, 0, true},
        {"1.2.3.4.5", {1, 2, 3, 4, 5}, 1, 0, true},
        {"007", {7, 0, 0}, 1, 0, true},
        {"1.2.3-rc4", {1, 2, 3}, 0, 4, true},
        {"1.2.3-rc1.5", {1, 2, 3}, 0, 5, true},
        {"1.2.3+build7x", {1, 2, 3}, 0, 7, true},
        {"1.2.3-beta", {1, 2, 3}, 0, 0, true},
        {"1.2.3 ", {1, 2, 3}, 0, 0, true},
        {"1..2", {1, 0, 0}, 0, 2, true},
        {"1.2.", {1, 2, 0}, 0, 0, true},
        {"", {0, 0, 0}, 0, 0, true},
        {"abc", {0, 0, 0}, 0, 0, true},
        {"vv1", {0, 0, 0}, 0, 0, true},
        {"1.0\n", {0, 0, 0}, 0, 0, true},
        {"1.0-rc\r1", {0, 0, 0}, 0, 0, true},
        {"9223372036854775807", {9223372036854775807, 0, 0}, 1, 0, true},
        {"9223372036854775808", {0, 0, 0}, 0, 0, false},
        {"1234567890123456789012345", {0, 0, 0}, 0, 0, false},
        {"1.0-rc99999999999999999999", {0, 0, 0}, 0, 0, false},
    };
    for (const ReadCase& each : cases) {
        const Version version = parseVersion(each.text);
        EXPECT_EQ(version.parts, each.parts) << '"' << each.text << '"';
        EXPECT_EQ(version.suffixRank, each.suffixRank) << '"' << each.text << '"';
        EXPECT_EQ(version.suffixNumber, each.suffixNumber) << '"' << each.text << '"';
        EXPECT_EQ(version.inRange, each.inRange) << '"' << each.text << '"';
    }
}

struct CompareCase {
    const char* a;
    const char* b;
    int sign;  // of compareVersions(a, b)
};

TEST(Version, RanksNumbersThenSuffixes)
{
    const std::vector<CompareCase> cases = {
        {"v1.2", "1.2.0", 0},
        {"1.2.0.0", " V1.2", 0},
        {"1.10", "1.9", 1},
        {"0.9.10", "0.9.4", 1},
        {"0.9.4.1", "0.9.4", 1},
        {"0.9.3.9", "0.9.4", -1},
        {"1.2.3", "1.2.3-rc4", 1},
        {"1.2.3", "1.2.3+build7", 1},
        {"1.2.3-beta2", "1.2.3-rc1", 1},
        {"1.2.3-rc", "1.2.3-beta", 0},
        {"1.2.3 ", "1.2.3", -1},
        {"", "0.0.0", -1},
        {"abc", "0.0.0", -1},
        {"abc", "", 0},
        {"1.0", "0.9.4", 1},
        {"0.9.4-rc1", "0.9.4", -1},
        // A number too large reads as a text that can't be read: no exception, lowest rank.
        {"1234567890123456789012345", "0.0.0", -1},
        {"0.0.1", "99999999999999999999.0", 1},
    };
    for (const CompareCase& each : cases) {
        const int result = compareVersions(each.a, each.b);
        EXPECT_EQ((result > 0) - (result < 0), each.sign) << '"' << each.a << "\" vs \"" << each.b << '"';
        const int reverse = compareVersions(each.b, each.a);
        EXPECT_EQ((reverse > 0) - (reverse < 0), -each.sign) << "reversed";
    }
}

TEST(Version, ReadsALongTextInOnePass)
{
    // A megabyte of dotted numbers from a server: read, not a stack overflow or a long match.
    std::string text = "1";
    while (text.size() < (1u << 20)) {
        text += ".1";
    }
    EXPECT_EQ(parseVersion(text).parts.size(), (text.size() + 1) / 2);
    EXPECT_GT(compareVersions(text, "1.1.1"), 0);
}

TEST(UpdateRelease, ReadsARecord)
{
    const Json body = Json::parse(R"({"version": "1.0", "label": "1.0 <b>Spring</b>", "date": "2026-11-02",
        "notes": "Faster.\nSafer.", "url": "https://example.org/KestravaCAD-1.0.AppImage", "size": 1234,
        "sha256": "ABCDEF0123", "signature": "c2ln", "extra": [1, 2]})");
    const std::optional<UpdateRelease> release = parseRelease(body);
    ASSERT_TRUE(release);
    EXPECT_EQ(release->version, "1.0");
    EXPECT_EQ(release->label, "1.0 <b>Spring</b>") << "taken as it stands";
    EXPECT_EQ(release->date, "2026-11-02");
    EXPECT_EQ(release->notes, "Faster.\nSafer.");
    EXPECT_EQ(release->url, "https://example.org/KestravaCAD-1.0.AppImage");
    EXPECT_EQ(release->size, 1234);
    EXPECT_EQ(release->sha256, "abcdef0123") << "lowered";
    EXPECT_EQ(release->signature, "c2ln");
}

TEST(UpdateRelease, FillsOrRefusesWhatIsMissing)
{
    struct Case {
        const char* body;
        bool valid;
        const char* label;  // when valid
        std::int64_t size;  // when valid
    };
    const std::vector<Case> cases = {
        {R"({"version": "1.0", "date": "d", "url": "u"})", true, "1.0", 0},
        {R"({"version": "1.0", "label": "", "date": "d", "url": "u"})", true, "1.0", 0},
        {R"({"version": "1.0", "label": 5, "date": "d", "url": "u", "size": "12"})", true, "1.0", 0},
        {R"({"version": "1.0", "date": "d", "url": "u", "size": 12.5})", true, "1.0", 0},
        {R"({"version": "1.0", "date": "d", "url": "u", "size": -3})", true, "1.0", 0},
        {R"({"version": "1.0", "date": "d", "url": "u", "size": 18446744073709551615})", true, "1.0", 0},
        {R"({"version": "1.0", "date": "d", "url": "u", "size": 9223372036854775807})", true, "1.0",
         9223372036854775807},
        {R"({"version": "1.0", "url": "u"})", false, "", 0},
        {R"({"version": "1.0", "date": "", "url": "u"})", false, "", 0},
        {R"({"version": "", "date": "d", "url": "u"})", false, "", 0},
        {R"({"version": 1.0, "date": "d", "url": "u"})", false, "", 0},
        {R"({"version": "1.0", "date": "d"})", false, "", 0},
        {R"({"version": "1234567890123456789012345", "date": "d", "url": "u"})", false, "", 0},
        {R"([1])", false, "", 0},
        {R"("1.0")", false, "", 0},
        {R"(null)", false, "", 0},
    };
    for (const Case& each : cases) {
        const std::optional<UpdateRelease> release = parseRelease(Json::parse(each.body));
        ASSERT_EQ(release.has_value(), each.valid) << each.body;
        if (release) {
            EXPECT_EQ(release->label, each.label) << each.body;
            EXPECT_EQ(release->size, each.size) << each.body;
        }
    }
    EXPECT_FALSE(parseRelease(Json::value_t::discarded)) << "a body that wasn't JSON";
}

}  // namespace
}  // namespace cad::ui
