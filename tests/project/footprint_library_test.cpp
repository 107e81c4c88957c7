// The footprint library: the folder rule, file names from footprint names, what is listed and
// what is passed over, saving that never writes over another footprint's file or leaves a half
// written one, and deleting that checks what the file system did.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/base/data_folder.h"
#include "core/base/json.h"
#include "core/base/utf8_path.h"
#include "core/project/footprint_library.h"
#include "tests/project/archive_test_support.h"
#include "tests/support/scoped_environment.h"

namespace cad {
namespace {

namespace fs = std::filesystem;
using test::readFileBytes;
using test::ScopedEnvironment;
using test::TemporaryFolder;
using test::writeFileBytes;

/// A footprint named `name`: one line, horizontal.
sketch::Footprint footprintNamed(std::string name, double length = 10.0)
{
    sketch::Footprint footprint;
    footprint.name = std::move(name);
    footprint.entities = {{"Line1", sketch::Line{{0, 0}, {length, 0}}}};
    Result<sketch::Constraint> horizontal = sketch::makeConstraint(
        sketch::ConstraintKind::Horizontal, {{"Line1", ""}}, std::nullopt, footprint.entities);
    horizontal->id = "Horizontal1";
    footprint.constraints = {*horizontal};
    return footprint;
}

/// The names of the listed footprints, in order.
std::vector<std::string> listedNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const sketch::Footprint& footprint : listFootprints(folder)) {
        names.push_back(footprint.name);
    }
    return names;
}

/// The length of the footprint's line: which of two saves of one name a file holds.
double lineLength(const sketch::Footprint& footprint)
{
    return std::get<sketch::Line>(footprint.entities.at(0).geometry).end.X();
}

TEST(FootprintFolder, FromTheDataFolderNeverTheWorkingFolder)
{
    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* home;
        std::string folder;
    };
    const Case cases[] = {
        {"/d", "/x", "/h", "/d/footprints"},
        {"", "/x", "/h", "/x/KestravaCAD/footprints"},
        {"", nullptr, "/tmp2", "/tmp2/.local/share/KestravaCAD/footprints"},
        {nullptr, "relative", "/h", "/h/.local/share/KestravaCAD/footprints"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        const ScopedEnvironment data("KESTRAVACAD_DATA_DIR", c.dataDir);
        const ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnvironment home("HOME", c.home);
        const Result<fs::path> folder = footprintFolder();
        ASSERT_TRUE(folder.ok()) << folder.error();
        EXPECT_EQ(pathToUtf8(*folder), c.folder);
    }
    // Without HOME the account's own home folder stands in; with no home at all there is no folder.
    EXPECT_EQ(chooseDataFolder("", "", "", "/home/kim"), "/home/kim/.local/share/KestravaCAD");
    EXPECT_EQ(chooseDataFolder("", "", "/h", "/home/kim"), "/h/.local/share/KestravaCAD");
    EXPECT_EQ(chooseDataFolder("", "", "", ""), "");
    EXPECT_EQ(footprintFolderIn("").error(), "There's no folder for footprints: set KESTRAVACAD_DATA_DIR.");
    const ScopedEnvironment data("KESTRAVACAD_DATA_DIR", nullptr);
    const ScopedEnvironment xdg("XDG_DATA_HOME", nullptr);
    const ScopedEnvironment home("HOME", nullptr);
    const std::string folder = userDataFolder();
    EXPECT_FALSE(folder.empty());
    EXPECT_EQ(folder.front(), '/');
}

TEST(FootprintLibrary, StoresTheNameAsGivenUnderASafeFileName)
{
    TemporaryFolder library;
    const fs::path folder = library / "footprints";  // made by the first save
    ASSERT_TRUE(saveFootprint(folder, footprintNamed("Pad:1?"), false).ok());
    const fs::path file = folder / "Pad_1_.footprint.json";
    ASSERT_TRUE(fs::is_regular_file(file));
    const Json saved = Json::parse(readFileBytes(file));
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "name", "entities", "constraints"}));
    EXPECT_EQ(saved["format"], "kestravacad-footprint");
    EXPECT_EQ(saved["version"], 1);
    EXPECT_EQ(saved["name"], "Pad:1?");

    const Result<sketch::Footprint> found = findFootprint(folder, "pad:1?");
    ASSERT_TRUE(found.ok()) << found.error();
    EXPECT_EQ(found->name, "Pad:1?");
    EXPECT_EQ(found->constraints.size(), 1u);
    EXPECT_EQ(saveFootprint(folder, footprintNamed("PAD:1?"), false).error(),
              "A footprint named 'PAD:1?' already exists.");

    // A description is kept; no constraints are kept as an empty list.
    sketch::Footprint described = footprintNamed("Hole");
    described.description = "M3 clearance";
    described.constraints.clear();
    ASSERT_TRUE(saveFootprint(folder, described, false).ok());
    EXPECT_EQ(Json::parse(readFileBytes(folder / "Hole.footprint.json"))["constraints"], Json::array());
    EXPECT_EQ(findFootprint(folder, "hole")->description, "M3 clearance");

    // Names whose file name would be too long are cut at a character boundary.
    std::string longName;
    for (int i = 0; i < 300; ++i) {
        longName += "\xC3\xA9";
    }
    ASSERT_TRUE(saveFootprint(folder, footprintNamed(longName), false).ok());
    const std::string stem = pathToUtf8(footprintFilePath(folder, footprintNamed(longName)).filename());
    EXPECT_EQ(stem.size(), kMaxFootprintStemBytes + kFootprintFileEnding.size());
    EXPECT_EQ(findFootprint(folder, longName)->name, longName);

    struct Refusal {
        sketch::Footprint footprint;
        std::string message;
    };
    const Refusal refusals[] = {
        {footprintNamed(""), "A footprint needs a name."},
        {sketch::Footprint{"Nothing", "", {}, {}}, "There's nothing to save: the sketch is empty."},
    };
    for (const Refusal& r : refusals) {
        EXPECT_EQ(saveFootprint(folder, r.footprint, false).error(), r.message);
    }
    EXPECT_EQ(findFootprint(folder, "nope").error(), "There's no footprint named 'nope'.");
}

TEST(FootprintLibrary, ListsOnlyFootprintFilesSortedIgnoringCase)
{
    TemporaryFolder folder;
    for (const char* name : {"c", "B", "a"}) {
        ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed(name), false).ok());
    }
    const std::string text = readFileBytes(folder / "a.footprint.json");
    writeFileBytes(folder / "X.FOOTPRINT.JSON", text);  // the ending's case matters
    fs::create_directory(folder / "sub.footprint.json");
    Json other = Json::parse(text);
    other["format"] = "other";
    writeFileBytes(folder / "other.footprint.json", other.dump());
    Json unnamed = Json::parse(text);
    unnamed.erase("name");
    writeFileBytes(folder / "Unnamed.footprint.json", unnamed.dump());
    writeFileBytes(folder / "broken.footprint.json", "{");
    ASSERT_EQ(::mkfifo((folder / "pipe.footprint.json").c_str(), 0600), 0);  // must not block anything
    writeFileBytes(folder / "huge.footprint.json", text);
    fs::resize_file(folder / "huge.footprint.json", kMaxFootprintFileBytes + 1);
    Json bare = Json::parse(text);
    bare["name"] = "Bare";
    writeFileBytes(folder / ".footprint.json", bare.dump());

    EXPECT_EQ(listedNames(folder.path()), (std::vector<std::string>{"a", "B", "c", "Unnamed"}));
    EXPECT_EQ(readFootprintFile(folder / "other.footprint.json").error(),
              "other.footprint.json isn't an KestravaCAD footprint.");
    EXPECT_EQ(readFootprintFile(folder / "pipe.footprint.json").error(),
              "pipe.footprint.json isn't a regular file.");
    EXPECT_EQ(readFootprintFile(folder / "huge.footprint.json").error(),
              "huge.footprint.json is larger than 8 MB; a footprint file can be 8 MB at most.");
    EXPECT_EQ(readFootprintFile(folder / "missing.footprint.json").error(),
              "Couldn't read missing.footprint.json.");
    EXPECT_EQ(readFootprintFile(folder / "broken.footprint.json").error().rfind("broken.footprint.json: ", 0),
              0u);
    EXPECT_TRUE(listFootprints(folder / "missing").empty());

    // Delete reads the bare ".footprint.json" too, and passes over the folder and the FIFO.
    EXPECT_EQ(findFootprint(folder.path(), "Bare").error(), "There's no footprint named 'Bare'.");
    ASSERT_TRUE(deleteFootprint(folder.path(), "bare").ok());
    EXPECT_FALSE(fs::exists(folder / ".footprint.json"));
    EXPECT_TRUE(deleteFootprint(folder.path(), "unnamed").ok());
    EXPECT_EQ(deleteFootprint(folder.path(), "sub").error(), "There's no footprint named 'sub'.");
    EXPECT_EQ(deleteFootprint(folder / "missing", "a").error(), "There's no footprint named 'a'.");
}

TEST(FootprintLibrary, NamesSharingAFileNameKeepTheirOwnFiles)
{
    TemporaryFolder folder;
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("a:b", 1), false).ok());
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("a?b", 2), false).ok());
    EXPECT_EQ(listedNames(folder.path()), (std::vector<std::string>{"a:b", "a?b"}));
    EXPECT_EQ(findFootprint(folder.path(), "a?b")->name, "a?b");
    EXPECT_TRUE(fs::is_regular_file(folder / "a_b (2).footprint.json"));

    // Replacing one rewrites its own file and leaves the other whole.
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("A?B", 3), true).ok());
    EXPECT_EQ(listedNames(folder.path()), (std::vector<std::string>{"a:b", "A?B"}));
    EXPECT_EQ(lineLength(*findFootprint(folder.path(), "a:b")), 1);
    EXPECT_EQ(lineLength(*findFootprint(folder.path(), "a?b")), 3);

    // A file that is no footprint at all is not written over either.
    writeFileBytes(folder / "x_y.footprint.json", "notes");
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("x?y"), false).ok());
    EXPECT_EQ(readFileBytes(folder / "x_y.footprint.json"), "notes");
    EXPECT_EQ(findFootprint(folder.path(), "X?Y")->name, "x?y");
}

TEST(FootprintLibrary, AFailedReplaceLeavesTheOldFootprintWhole)
{
    TemporaryFolder folder;
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("Switch", 1), false).ok());
    const fs::path file = folder / "Switch.footprint.json";
    const std::string before = readFileBytes(file);

    // The temporary file can't be made: nothing of the old one is lost.
    fs::create_directory(folder / "Switch.footprint.json.saving");
    EXPECT_EQ(saveFootprint(folder.path(), footprintNamed("Switch", 2), true).error(),
              "Couldn't write " + file.string() + ".");
    EXPECT_EQ(readFileBytes(file), before);
    fs::remove(folder / "Switch.footprint.json.saving");

    // Another case of the name is written to its own file; the older file can't be removed, so
    // the new file is taken back.
    const auto refuse = [](const fs::path&) { return false; };
    EXPECT_EQ(saveFootprint(folder.path(), footprintNamed("SWITCH", 3), true, refuse).error(),
              "Couldn't delete " + file.string() + ".");
    EXPECT_FALSE(fs::exists(folder / "SWITCH.footprint.json"));
    EXPECT_EQ(readFileBytes(file), before);

    // When it can be removed, the new footprint takes the old one's place.
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("SWITCH", 3), true).ok());
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(listedNames(folder.path()), (std::vector<std::string>{"SWITCH"}));
    EXPECT_EQ(lineLength(*findFootprint(folder.path(), "switch")), 3);
}

TEST(FootprintLibrary, AFailedRemovalIsReportedAndTheFootprintStays)
{
    TemporaryFolder folder;
    ASSERT_TRUE(saveFootprint(folder.path(), footprintNamed("Switch"), false).ok());
    const auto refuse = [](const fs::path&) { return false; };
    EXPECT_EQ(deleteFootprint(folder.path(), "switch", refuse).error(),
              "Couldn't delete " + (folder / "Switch.footprint.json").string() + ".");
    EXPECT_TRUE(findFootprint(folder.path(), "Switch").ok());
    ASSERT_TRUE(deleteFootprint(folder.path(), "SWITCH").ok());
    EXPECT_TRUE(listFootprints(folder.path()).empty());
    EXPECT_EQ(deleteFootprint(folder.path(), "Switch").error(), "There's no footprint named 'Switch'.");
}

}  // namespace
}  // namespace cad
