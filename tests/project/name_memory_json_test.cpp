// Name memories as project JSON: what is written, a round trip that names alike, and the
// messages of what a reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/project/name_memory_json.h"
#include "tests/project/json_checks.h"

namespace cad {
namespace {

using test::readError;

/// A memory of two runs: "E.end" for region P alone, then P and D.
geometry::NameMemory plateAndDisc()
{
    geometry::NameMemory memory;
    const std::uint64_t p = geometry::NameMemory::identityKey("Region(P)");
    const std::uint64_t d = geometry::NameMemory::identityKey("Region(D)");
    (void)memory.assign({"E.end"}, {p}, {0});
    (void)memory.assign({"E.end", "E.end"}, {d, p}, {0, 1});
    return memory;
}

TEST(NameMemoryJson, WrittenAndReadBackNamesAlike)
{
    NameMemories memories;
    memories.emplace("profile", plateAndDisc());
    memories.emplace("combine", geometry::NameMemory{});
    const Json written = nameMemoriesToJson(memories);
    EXPECT_EQ(written["combine"].dump(), R"({"runs":0,"faces":[]})");
    const Json& faces = written["profile"]["faces"];
    ASSERT_EQ(faces.size(), 2u);
    EXPECT_EQ(written["profile"]["runs"], 2);
    for (const Json& face : faces) {
        EXPECT_EQ(face["identity"].get<std::string>().size(), 16u);
        EXPECT_EQ(face["last_run"], 2);
    }

    NameMemories read = nameMemoriesFromJson(Json::parse(written.dump()), "extrude Extrude1");
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("profile").remembered(), memories.at("profile").remembered());
    EXPECT_EQ(read.at("profile").runs(), 2u);
    // The next run: the disc alone keeps its suffix in both.
    const std::vector<std::uint64_t> disc{geometry::NameMemory::identityKey("Region(D)")};
    EXPECT_EQ(read.at("profile").assign({"E.end"}, disc, {0}), (std::vector<std::string>{"E.end[2]"}));
    EXPECT_EQ(memories.at("profile").assign({"E.end"}, disc, {0}), (std::vector<std::string>{"E.end[2]"}));
}

TEST(NameMemoryJson, RefusalsNameTheFault)
{
    const auto face = [](Json identity, Json names, Json lastRun) {
        return Json{{"base", "E.end"},
                    {"identity", std::move(identity)},
                    {"names", std::move(names)},
                    {"last_run", std::move(lastRun)}};
    };
    const auto step = [](Json runs, Json faces) {
        return Json{{"profile", Json{{"runs", std::move(runs)}, {"faces", std::move(faces)}}}};
    };
    const Json good = face("00000000000000ff", {"E.end"}, 1);
    Json tooManySteps = Json::object();
    for (int i = 0; i <= 64; ++i)
        tooManySteps["s" + std::to_string(i)] = Json{{"runs", 0}, {"faces", Json::array()}};
    const struct {
        const char* label;
        Json value;
        const char* message;
    } cases[] = {
        {"not an object", Json::array(), "E: the name memories must be an object"},
        {"a step that is no object", Json{{"profile", 3}}, "E naming step profile: must be an object"},
        {"runs missing", Json{{"profile", Json{{"faces", Json::array()}}}},
         "E naming step profile: missing \"runs\""},
        {"negative runs", step(-1, Json::array({good})),
         "E naming step profile: \"runs\" must be a whole number of 0 or more"},
        {"fractional runs", step(1.5, Json::array({good})),
         "E naming step profile: \"runs\" must be a whole number of 0 or more"},
        {"faces not a list", step(1, "many"), "E naming step profile: \"faces\" must be a list"},
        {"short identity", step(1, Json::array({face("ff", {"E.end"}, 1)})),
         "E naming step profile: \"identity\" must be 16 hex digits"},
        {"identity not hex", step(1, Json::array({face("000000000000000g", {"E.end"}, 1)})),
         "E naming step profile: \"identity\" must be 16 hex digits"},
        {"identity a number", step(1, Json::array({face(255, {"E.end"}, 1)})),
         "E naming step profile: \"identity\" must be a string"},
        {"names not texts", step(1, Json::array({face("00000000000000ff", {1}, 1)})),
         "E naming step profile: names must be strings"},
        {"too many names",
         step(1, Json::array({face("00000000000000ff", std::vector<std::string>(4097, "E"), 1)})),
         "E naming step profile: more than 4096 names"},
        {"too many steps", tooManySteps, "E: more than 64 naming steps"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(readError([&] { (void)nameMemoriesFromJson(c.value, "E"); }), c.message);
    }
}

}  // namespace
}  // namespace cad
