// What the CAM libraries share about files: the data folder from the environment, the walk over
// a folder's JSON files, bounded reading, the library JSON text and file names from ids.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include <gtest/gtest.h>

#include "core/base/data_folder.h"
#include "core/base/utf8_path.h"
#include "core/cam/library_files.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"
#include "core/cam/tool_library.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::cam {
namespace {

using cad::test::ScopedEnvironment;

TEST(DataFolder, EnvironmentRulesInOrder)
{
    struct Case {
        const char* dataDir;
        const char* xdg;
        const char* home;
        std::string folder;
        std::string tools;
    };
    // Without HOME the account's home folder from the user database stands in, never the working folder.
    const struct passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const std::string accountData = std::string(account->pw_dir) + "/.local/share/KestravaCAD";
    const Case cases[] = {
        {"/d", "/x", "/h", "/d", "/d/tools"},
        {"/d/", nullptr, nullptr, "/d/", "/d/tools"},
        {"", "/x", "/h", "/x/KestravaCAD", "/x/KestravaCAD/tools"},
        {nullptr, "relative", "/h", "/h/.local/share/KestravaCAD", "/h/.local/share/KestravaCAD/tools"},
        {nullptr, "", "/h", "/h/.local/share/KestravaCAD", "/h/.local/share/KestravaCAD/tools"},
        {nullptr, nullptr, "", accountData, accountData + "/tools"},
        {nullptr, nullptr, nullptr, accountData, accountData + "/tools"},
    };
    for (const Case& c : cases) {
        const ScopedEnvironment data("KESTRAVACAD_DATA_DIR", c.dataDir);
        const ScopedEnvironment xdg("XDG_DATA_HOME", c.xdg);
        const ScopedEnvironment home("HOME", c.home);
        EXPECT_EQ(userDataFolder(), c.folder);
        EXPECT_EQ(toolLibraryFolder(), c.tools);
    }
    const ScopedEnvironment data("KESTRAVACAD_DATA_DIR", "/data/Kestrava Ü");
    EXPECT_EQ(toolLibraryFolder(), "/data/Kestrava Ü/tools");
    EXPECT_EQ(machineLibraryFolder(), "/data/Kestrava Ü/machines");
    EXPECT_EQ(postLibraryFolder(), "/data/Kestrava Ü/posts");
}

TEST(Utf8Path, KeepsTheBytes)
{
    EXPECT_TRUE(utf8ToPath("").empty());
    const std::string text = "/tmp/Fräs \xE2\x82\xAC/werkzeug.json";
    EXPECT_EQ(utf8ToPath(text).native(), text);
    EXPECT_EQ(pathToUtf8(utf8ToPath(text) / "x"), text + "/x");
    EXPECT_EQ(pathToUtf8(utf8ToPath(text).stem()), "werkzeug");
}

TEST(LibraryJsonText, OneBlankIndentSortedKeysUtf8AndNoFinalLineBreak)
{
    Json value = Json::object();
    value["b"] = Json::array({1, 2.5, "é\n\x01\x7F"});
    value["B"] = Json::object();
    value["a"] = Json::object({{"z", true}, {"y", nullptr}});
    value["é"] = Json::array();
    const Result<std::string> text = libraryJsonText(value);
    ASSERT_TRUE(text.ok()) << text.error();
    EXPECT_EQ(*text,
              "{\n \"B\": {},\n \"a\": {\n  \"y\": null,\n  \"z\": true\n },\n \"b\": [\n  1,\n  2.5,\n"
              "  \"é\\n\\u0001\x7F\"\n ],\n \"é\": []\n}");
}

TEST(LibraryJsonText, RefusesWhatTheTextCannotHold)
{
    Json value = Json::object();
    value["tools"] = Json::array({Json::object({{"diameter", std::nan("")}})});
    EXPECT_EQ(libraryJsonText(value).error(), "/tools/0/diameter is not a finite number.");
    value["tools"][0]["diameter"] = 1.0;
    value["name"] = std::string("\xC3");
    EXPECT_EQ(libraryJsonText(value).error(), "/name is not valid UTF-8.");
}

TEST(LibraryFiles, TheWalkTakesOnlyRegularJsonFiles)
{
    const cad::test::ScratchFolder folder;
    folder.write("a.json", "{}");
    folder.write("B.json", "{}");
    folder.write("c.JSON", "{}");
    folder.write("notes.txt", "{}");
    folder.write("d.json.saving", "{}");
    folder.write(".json", "{}");
    std::filesystem::create_directory(folder.path() / "y.json");
    ASSERT_EQ(::mkfifo((folder.path() / "x.json").c_str(), 0600), 0);
    std::filesystem::create_symlink(folder.path() / "a.json", folder.path() / "link.json");
    std::filesystem::create_symlink(folder.path() / "missing", folder.path() / "dangling.json");

    std::vector<std::string> names;
    for (const std::filesystem::path& file : jsonFilesIn(folder.path())) {
        names.push_back(file.filename().string());
    }
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"B.json", "a.json", "link.json"}));
    EXPECT_TRUE(jsonFilesIn(folder.path() / "none").empty());
    EXPECT_TRUE(jsonFilesIn(folder.path() / "a.json").empty());

    // Reading one of them directly: the FIFO is refused without blocking.
    EXPECT_EQ(readLibraryFile(pathToUtf8(folder.path() / "x.json")).error(),
              pathToUtf8(folder.path() / "x.json") +
                  " isn't a file (a folder, device or pipe can't be a library).");
}

TEST(LibraryFiles, ReadingIsBounded)
{
    const cad::test::ScratchFolder folder;
    const std::string big = folder.write("big.json", std::string((std::size_t{40} << 20), ' '));
    EXPECT_EQ(readLibraryFile(big).error(),
              big + " is larger than 32 MB; a library file can be 32 MB at most.");
    const std::string deep = folder.write("deep.json", std::string(10'000, '[') + std::string(10'000, ']'));
    EXPECT_EQ(readLibraryFile(deep).error(), deep + ": The JSON text is nested more than 64 levels deep.");
    const std::string bad = folder.write("bad.json", "{\"a\":}");
    EXPECT_EQ(readLibraryFile(bad).error().rfind(
                  bad + ": The JSON text could not be read: at line 1, column 6: ", 0),
              0u)
        << readLibraryFile(bad).error();
    const std::string missing = pathToUtf8(folder.path() / "missing.json");
    EXPECT_EQ(readLibraryFile(missing).error(), "Couldn't read " + missing + ".");
    EXPECT_EQ(readLibraryFile(std::string("a\0b", 3)).error().rfind("Couldn't read a", 0), 0u);
}

TEST(LibraryFiles, WritingReplacesTheFileWholeOrNotAtAll)
{
    const cad::test::ScratchFolder folder;
    const std::string file = pathToUtf8(folder.path() / "new" / "deeper" / "lib.json");
    ASSERT_TRUE(writeLibraryFile(file, Json::object({{"a", 1}})).ok());
    EXPECT_EQ(cad::test::readBytes(file), "{\n \"a\": 1\n}");

    // A value that cannot be written leaves the old file as it was.
    const Result<void> refused = writeLibraryFile(file, Json::object({{"a", std::nan("")}}));
    EXPECT_EQ(refused.error(), "Couldn't write " + file + ": /a is not a finite number.");
    EXPECT_EQ(cad::test::readBytes(file), "{\n \"a\": 1\n}");

    // A folder that cannot be written to.
    const std::filesystem::path locked = folder.path() / "locked";
    std::filesystem::create_directory(locked);
    const std::string inLocked = pathToUtf8(locked / "lib.json");
    ASSERT_TRUE(writeLibraryFile(inLocked, Json::object({{"old", true}})).ok());
    std::filesystem::permissions(locked,
                                 std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    if (::access(locked.c_str(), W_OK) != 0) {  // root writes anywhere
        EXPECT_EQ(writeLibraryFile(inLocked, Json::object({{"new", true}})).error(),
                  "Couldn't write " + inLocked + ".");
        EXPECT_EQ(cad::test::readBytes(inLocked), "{\n \"old\": true\n}");
    }
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);

    // A folder standing where the file should be.
    const std::string folderInTheWay = pathToUtf8(folder.path() / "y.json");
    std::filesystem::create_directory(folderInTheWay);
    EXPECT_EQ(writeLibraryFile(folderInTheWay, Json::object()).error(),
              "Couldn't write " + folderInTheWay + ".");
}

TEST(LibraryFiles, FileNamesFromIds)
{
    for (const char* good : {"my-mill", "Fräse 3", "a.b", "x..y"}) {
        EXPECT_TRUE(checkLibraryFileName(good, "machine id").ok()) << good;
    }
    for (const char* bad : {"", ".", "..", "../x", ".hidden", "a/b", "a\\b", "tab\there", "del\x7F"}) {
        EXPECT_FALSE(checkLibraryFileName(bad, "machine id").ok()) << bad;
    }
    EXPECT_EQ(
        checkLibraryFileName("../x", "machine id").error(),
        "The machine id \"../x\" can't be a file name: it may not be empty, start with \".\" or hold \"/\", "
        "\"\\\" or control characters.");
}

}  // namespace
}  // namespace cad::cam
