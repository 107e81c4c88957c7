// The exchange subsystem's file helpers: the one extension rule, stems, the regular-file test and
// writing through a temporary file.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "core/exchange/file_helpers.h"
#include "tests/exchange/exchange_fixtures.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

TEST(FileHelpers, ExtensionsAndStems)
{
    struct Case {
        const char* path;
        const char* extension;
        const char* stem;
        bool model;
    };
    const Case cases[] = {
        {"part.STEP", ".step", "part", true},
        {"a/b.stl", ".stl", "b", true},
        {"dir.d/part.Stp", ".stp", "part", true},
        {".stl", "", ".stl", false},
        {"a/.stl", "", ".stl", false},
        {"part.stp.bak", ".bak", "part.stp", false},
        {"part", "", "part", false},
        {"part.", ".", "part", false},
        {".", "", ".", false},
        {"..", "", "..", false},
        {"a.b/", "", "", false},
        {"", "", "", false},
        {"x..stl", ".stl", "x.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(fileExtensionLower(c.path), c.extension);
        EXPECT_EQ(fileStem(c.path), c.stem);
        EXPECT_EQ(isModelFileExtension(c.path), c.model);
    }
}

TEST(FileHelpers, OnlyRegularFilesAreFiles)
{
    const ScratchFolder folder;
    const std::string file = folder.write("a.stl", "solid\n");
    const std::string fifo = (folder.path() / "pipe.stl").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string link = (folder.path() / "link.stl").string();
    std::filesystem::create_symlink(file, link);
    EXPECT_TRUE(isRegularFile(file));
    EXPECT_TRUE(isRegularFile(link));
    EXPECT_FALSE(isRegularFile(folder.path().string()));
    EXPECT_FALSE(isRegularFile(fifo));
    EXPECT_FALSE(isRegularFile((folder.path() / "missing.stl").string()));
    EXPECT_FALSE(isRegularFile(file + std::string("\0.stl", 5)));
    EXPECT_FALSE(isRegularFile(""));
}

TEST(FileHelpers, WritingThroughATemporaryFileKeepsTheOldFileOnFailure)
{
    const ScratchFolder folder;
    const std::string path = folder.write("model.stl", "old bytes");
    const auto write = [](const std::string& bytes) {
        return [bytes](const std::string& temporary) {
            std::FILE* out = std::fopen(temporary.c_str(), "wb");
            const bool done =
                out != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), out) == bytes.size();
            if (out != nullptr) std::fclose(out);
            return done;
        };
    };

    // The writer fails: nothing changes and no temporary file is left.
    const Result<void> failed = writeThroughTemporaryFile(path, [](const std::string&) { return false; });
    ASSERT_FALSE(failed.ok());
    EXPECT_EQ(failed.error(), "Couldn't write " + path + ".");
    EXPECT_EQ(fileBytes(path), "old bytes");
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

    // A folder where the temporary file goes (root may write anywhere, so this stands for a file
    // that cannot be written).
    std::filesystem::create_directory(path + ".saving");
    EXPECT_FALSE(writeThroughTemporaryFile(path, write("new bytes")).ok());
    EXPECT_EQ(fileBytes(path), "old bytes");
    std::filesystem::remove(path + ".saving");

    // A link planted where the temporary file goes is not followed.
    const std::string elsewhere = folder.write("elsewhere", "keep me");
    std::filesystem::create_symlink(elsewhere, path + ".saving");
    ASSERT_TRUE(writeThroughTemporaryFile(path, write("new bytes")).ok());
    EXPECT_EQ(fileBytes(path), "new bytes");
    EXPECT_EQ(fileBytes(elsewhere), "keep me");
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));

    const std::string fresh = (folder.path() / "fresh.step").string();
    ASSERT_TRUE(writeThroughTemporaryFile(fresh, write("made")).ok());
    EXPECT_EQ(fileBytes(fresh), "made");
}

}  // namespace
}  // namespace cad::test
