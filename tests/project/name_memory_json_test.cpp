// Name memories as project JSON: what is written, a round trip that names alike, a history's
// memories written as changes and read back whole, and the messages of what a reader refuses.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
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

/// The memories of a body's features as a history of `count` features makes them: feature k's
/// "combine" step names the faces of the k features so far (three of each, two sharing a base
/// name, known by their neighbours), built 1 + k % 3 times, its own faces missing from every
/// second run; its "profile" step names its own faces. Feature 7 belongs to another body, whose
/// faces are all new.
std::vector<NameMemories> history(int count)
{
    const auto faces = [](int features, int offset, bool someMissing) {
        std::vector<std::string> bases;
        std::vector<std::uint64_t> identities;
        for (int f = 1; f <= features; ++f) {
            if (someMissing && f == features) continue;
            const std::string feature = "E" + std::to_string(f + offset);
            for (const char* face : {".side", ".side", ".end"}) {
                bases.push_back(feature + face);
                identities.push_back(geometry::NameMemory::identityKey(
                    "(" + feature + ".start, " + std::to_string(identities.size() % 2) + ")"));
            }
        }
        std::vector<int> order(bases.size());
        for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
        return std::tuple{bases, identities, order};
    };
    std::vector<NameMemories> out;
    for (int k = 1; k <= count; ++k) {
        NameMemories memories;
        const int offset = k == 7 ? 1000 : 0;
        for (int run = 0; run <= k % 3; ++run) {
            const auto [bases, identities, order] = faces(k, offset, run % 2 == 1);
            (void)memories["combine"].assign(bases, identities, order);
            const auto [own, ownIdentities, ownOrder] = faces(1, k + offset - 1, false);
            (void)memories["profile"].assign(own, ownIdentities, ownOrder);
        }
        out.push_back(std::move(memories));
    }
    return out;
}

TEST(NameMemoryJson, AHistoryIsWrittenAsChangesAndReadBackWhole)
{
    const std::vector<NameMemories> features = history(40);
    NameMemoryWriter writer;
    std::vector<Json> written;
    for (std::size_t k = 0; k < features.size(); ++k) {
        written.push_back(Json::parse(writer.write("E" + std::to_string(k + 1), features[k]).dump()));
    }
    // The whole form is the reference: each feature read back names as its memory read whole.
    NameMemoryReader reader;
    for (std::size_t k = 0; k < features.size(); ++k) {
        SCOPED_TRACE(k + 1);
        const NameMemories read = reader.read("E" + std::to_string(k + 1), written[k], "E");
        const NameMemories whole =
            nameMemoriesFromJson(Json::parse(nameMemoriesToJson(features[k]).dump()), "E");
        ASSERT_EQ(read.size(), whole.size());
        for (const auto& [step, memory] : whole) {
            EXPECT_EQ(read.at(step).runs(), memory.runs()) << step;
            EXPECT_EQ(read.at(step).remembered(), memory.remembered()) << step;
            EXPECT_EQ(memory.remembered(), features[k].at(step).remembered()) << step;
        }
    }
    // The first feature, the other body's and the one after it are written whole; the others as
    // what changed, which does not grow with the history.
    EXPECT_FALSE(written[0]["combine"].contains("like"));
    EXPECT_FALSE(written[6]["combine"].contains("like"));
    EXPECT_FALSE(written[7]["combine"].contains("like"));
    EXPECT_EQ(written[39]["combine"]["like"], "E39");
    EXPECT_LT(written[39].dump().size(), written[9].dump().size() * 3 / 2);
    EXPECT_GT(nameMemoriesToJson(features[39]).dump().size(), written[39].dump().size() * 10);

    // The next run names alike after a read.
    NameMemoryReader again;
    NameMemories last;
    for (std::size_t k = 0; k < features.size(); ++k)
        last = again.read("E" + std::to_string(k + 1), written[k], "E");
    NameMemories original = features.back();
    const std::vector<std::string> bases{"E2.side", "E2.side", "E2.side", "E40.end"};
    const std::vector<std::uint64_t> identities{1, geometry::NameMemory::identityKey("(E2.start, 1)"), 2, 3};
    EXPECT_EQ(last.at("combine").assign(bases, identities, {0, 1, 2, 3}),
              original.at("combine").assign(bases, identities, {0, 1, 2, 3}));
}

/// The memories of `features` made whole: what an open that read every memory whole gave.
std::vector<NameMemories> madeWhole(const std::vector<NameMemories>& features)
{
    std::vector<NameMemories> out;
    for (const NameMemories& memories : features) {
        NameMemories whole;
        for (const auto& [step, memory] : memories) {
            whole.emplace(step, geometry::NameMemory::fromRemembered(memory.runs(), memory.remembered()));
            EXPECT_EQ(whole.at(step).link(), nullptr);
        }
        out.push_back(std::move(whole));
    }
    return out;
}

std::vector<Json> writeAll(const std::vector<NameMemories>& features)
{
    NameMemoryWriter writer;
    std::vector<Json> written;
    for (std::size_t k = 0; k < features.size(); ++k) {
        written.push_back(writer.write("E" + std::to_string(k + 1), features[k]));
    }
    return written;
}

std::vector<NameMemories> readAll(const std::vector<Json>& written)
{
    NameMemoryReader reader;
    std::vector<NameMemories> read;
    for (std::size_t k = 0; k < written.size(); ++k)
        read.push_back(reader.read("E" + std::to_string(k + 1), written[k], "E"));
    return read;
}

TEST(NameMemoryJson, MemoriesReadAsChangesWriteWhatTheWholeMemoriesWrite)
{
    const std::vector<Json> written = writeAll(history(40));
    // Read memories stay changes until a run needs them.
    const std::vector<NameMemories> read = readAll(written);
    ASSERT_NE(read[39].at("combine").link(), nullptr);
    EXPECT_EQ(read[39].at("combine").link()->before, read[38].at("combine").link());
    EXPECT_EQ(writeAll(read), written);
    EXPECT_EQ(writeAll(madeWhole(read)), written);
    // Made whole in any order, each from the nearest memory made whole before it.
    const std::vector<NameMemories> inTurn = readAll(written);
    for (const std::size_t k : {39u, 20u, 21u, 0u, 38u, 5u, 6u, 7u, 8u}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(inTurn[k].at("combine").remembered(), history(40)[k].at("combine").remembered());
    }

    // Some made whole, the others still changes: the same text.
    std::vector<NameMemories> mixed = read;
    const std::vector<NameMemories> whole = madeWhole(read);
    for (const std::size_t k : {std::size_t{4}, std::size_t{20}, std::size_t{21}, std::size_t{39}})
        mixed[k] = whole[k];
    EXPECT_EQ(writeAll(mixed), written);

    // Changes written longhand (an entry written again as it was, a face dropped twice or that
    // was never there) read as the same memories, and write the shortest text again.
    std::vector<Json> longhand = written;
    Json& changes = longhand[30]["combine"];
    ASSERT_EQ(changes["like"], "E30");
    const std::vector<geometry::NameMemory::Remembered> before = read[29].at("combine").remembered();
    const std::uint64_t runs = changes["runs"].get<std::uint64_t>();
    const std::uint64_t beforeRuns = read[29].at("combine").runs();
    Json again = Json::parse(nameMemoriesToJson(read[29])["combine"]["faces"][0].dump());
    again["last_run"] = runs - (beforeRuns - before[0].lastRun);
    changes["faces"].push_back(again);
    changes["dropped"].push_back(Json{{"base", "E0.none"}, {"identity", "0000000000000001"}});
    ASSERT_FALSE(changes["dropped"].empty());
    changes["dropped"].push_back(changes["dropped"][0]);
    const std::vector<NameMemories> readLonghand = readAll(longhand);
    for (std::size_t k = 0; k < read.size(); ++k) {
        for (const auto& [step, memory] : read[k]) {
            EXPECT_EQ(readLonghand[k].at(step).remembered(), memory.remembered()) << k << step;
        }
    }
    EXPECT_EQ(writeAll(readLonghand), written);
}

TEST(NameMemoryJson, ARunOnACopyOfAReadMemoryLeavesTheMemoryAlone)
{
    const std::vector<NameMemories> read = readAll(writeAll(history(12)));
    const geometry::NameMemory& kept = read[11].at("combine");
    const std::vector<geometry::NameMemory::Remembered> remembered = kept.remembered();
    geometry::NameMemory copy = kept;
    NameMemories original = history(12)[11];
    const std::vector<std::string> bases{"E2.side", "E2.side", "E12.end"};
    const std::vector<std::uint64_t> identities{geometry::NameMemory::identityKey("(E2.start, 1)"), 7, 9};
    EXPECT_EQ(copy.assign(bases, identities, {0, 1, 2}),
              original.at("combine").assign(bases, identities, {0, 1, 2}));
    EXPECT_EQ(copy.link(), nullptr);
    EXPECT_EQ(copy.remembered(), original.at("combine").remembered());
    EXPECT_NE(kept.link(), nullptr);
    EXPECT_EQ(kept.remembered(), remembered);
    EXPECT_EQ(kept.runs(), copy.runs() - 1);
}

TEST(NameMemoryJson, ChangesRefusedNameTheFault)
{
    const std::vector<NameMemories> features = history(40);
    NameMemoryWriter writer;
    std::vector<Json> written;
    for (std::size_t k = 0; k < features.size(); ++k) {
        written.push_back(writer.write("E" + std::to_string(k + 1), features[k]));
    }
    const Json second = written.back();
    ASSERT_EQ(second["combine"]["like"], "E39");
    const auto refusal = [&](const std::string& feature, const Json& changes) {
        NameMemoryReader reader;
        for (std::size_t k = 0; k + 1 < written.size(); ++k)
            (void)reader.read("E" + std::to_string(k + 1), written[k], "E");
        return readError([&] { (void)reader.read(feature, changes, feature); });
    };
    Json otherFeature = second;
    otherFeature["combine"]["like"] = "E0";
    Json tooOld = second;
    tooOld["combine"]["runs"] = 0;
    Json droppedNoList = second;
    droppedNoList["combine"]["dropped"] = "all";
    Json droppedBadIdentity = second;
    droppedBadIdentity["combine"]["dropped"] = Json::array({Json{{"base", "E39.end"}, {"identity", "x"}}});
    const struct {
        const char* label;
        Json value;
        const char* message;
    } cases[] = {
        {"like names another feature", otherFeature,
         "E40 naming step combine: \"like\" must name the feature whose memory of this step comes just "
         "before"},
        {"an entry older than the runs", tooOld,
         "E40 naming step combine: a face taken from E39 is older than this step's runs"},
        {"dropped not a list", droppedNoList, "E40 naming step combine: \"dropped\" must be a list"},
        {"dropped identity not hex", droppedBadIdentity,
         "E40 naming step combine: \"identity\" must be 16 hex digits"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(refusal("E40", c.value), c.message);
    }
    // A memory read alone takes nothing from another.
    EXPECT_EQ(readError([&] { (void)nameMemoriesFromJson(second, "E40"); }),
              "E40 naming step combine: \"like\" must name the feature whose memory of this step comes just "
              "before");
}

}  // namespace
}  // namespace cad
