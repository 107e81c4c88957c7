// Installed fonts: the user font folders and their scan, the family list and default family, and
// loaded fonts with their caches. Only DejaVu and Liberation fonts are assumed to be installed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <Font_FontMgr.hxx>
#include <Font_SystemFont.hxx>

#include "core/sketch/fonts.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/temporary_folder.h"

namespace cad::geometry {
namespace {

namespace fs = std::filesystem;

/// A fresh folder for font files, removed with everything in it at the end.
class TempFolder : public test::TemporaryFolder {
public:
    TempFolder() : TemporaryFolder("kcad-fonts") {}

    fs::path file(const std::string& name, const std::string& content = "x") const
    {
        std::ofstream(path() / name) << content;
        return path() / name;
    }
};

TEST(Fonts, FontFileExtensions)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Sans.ttf", ".ttf"}, {"SANS.TTF", ".ttf"}, {"a.b.OtF", ".otf"}, {"x.ttf.bak", ".bak"},
        {".ttf", ""},         {"...", ""},          {"noextension", ""}, {".hidden.ttc", ".ttc"},
        {"trailing.", "."},
    };
    for (const auto& [name, extension] : cases) {
        EXPECT_EQ(fontFileExtension(name), extension) << name;
    }
}

TEST(Fonts, ListsOnlyFontFilesDirectlyInTheFolder)
{
    TempFolder folder;
    folder.file("Upper.TTF");
    folder.file("open.otf");
    folder.file("set.TtC");
    folder.file("old.ttf.bak");
    folder.file(".ttf");
    folder.file("readme.txt");
    fs::create_directory(folder.path() / "folder.ttf");
    fs::create_directory(folder.path() / "nested");
    folder.file("nested/deep.ttf");
    fs::create_symlink(folder.path() / "open.otf", folder.path() / "link.otf");
    fs::create_symlink(folder.path() / "gone.ttf", folder.path() / "dangling.ttf");

    const FontFolderListing listing = listFontFolder(folder.path());
    EXPECT_TRUE(listing.complete);
    const std::vector<fs::path> expected = {folder.path() / "Upper.TTF", folder.path() / "link.otf",
                                            folder.path() / "open.otf", folder.path() / "set.TtC"};
    EXPECT_EQ(listing.files, expected);

    const FontFolderListing missing = listFontFolder(folder.path() / "no-such-folder");
    EXPECT_TRUE(missing.complete);
    EXPECT_TRUE(missing.files.empty());
}

TEST(Fonts, UserFontFoldersFollowXdgAndHome)
{
    {
        test::ScopedEnvironment home("HOME", "/home/ada");
        test::ScopedEnvironment data("XDG_DATA_HOME", "/data/ada");
        EXPECT_EQ(userFontFolders(), (std::vector<fs::path>{"/data/ada/fonts", "/home/ada/.fonts"}));
    }
    {
        // A relative data folder is ignored, as the XDG rules say.
        test::ScopedEnvironment home("HOME", "/home/ada");
        test::ScopedEnvironment data("XDG_DATA_HOME", "relative");
        EXPECT_EQ(userFontFolders(),
                  (std::vector<fs::path>{"/home/ada/.local/share/fonts", "/home/ada/.fonts"}));
    }
    {
        test::ScopedEnvironment home("HOME", nullptr);
        test::ScopedEnvironment data("XDG_DATA_HOME", nullptr);
        EXPECT_TRUE(userFontFolders().empty());
    }
}

TEST(Fonts, AFolderThatFailsPartWayIsSkippedAndScannedAgainByTheNextRun)
{
    TempFolder folder;
    const fs::path good = folder.path() / "good";
    const fs::path flaky = folder.path() / "flaky";
    std::map<fs::path, int> listed;
    const FontFolderLister lister = [&](const fs::path& path) {
        ++listed[path];
        FontFolderListing listing;
        listing.complete = !(path == flaky && listed[path] == 1);
        return listing;
    };
    UserFontScan scan({good, flaky});
    Font_FontMgr& manager = *Font_FontMgr::GetInstance();
    EXPECT_FALSE(scan.run(manager, lister));
    EXPECT_EQ(scan.pending(), std::vector<fs::path>{flaky});
    EXPECT_TRUE(scan.run(manager, lister));
    EXPECT_TRUE(scan.run(manager, lister));
    EXPECT_EQ(listed[good], 1);
    EXPECT_EQ(listed[flaky], 2);
}

TEST(Fonts, UnreadableFilesAreSkippedAndKnownFontsAreNotReplaced)
{
    TempFolder folder;
    folder.file("broken.ttf", "not a font");
    folder.file("empty.otf", "");
    const fs::path system = "/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf";
    ASSERT_TRUE(fs::exists(system));
    fs::copy_file(system, folder.path() / "Copy.TTF");

    Font_FontMgr& manager = *fontManager();
    UserFontScan scan({folder.path()});
    EXPECT_TRUE(scan.run(manager));
    Font_FontAspect aspect = Font_FontAspect_Regular;
    const Handle(Font_SystemFont) font =
        manager.FindFont("Liberation Sans", Font_StrictLevel_Strict, aspect, Standard_False);
    ASSERT_FALSE(font.IsNull());
    EXPECT_EQ(std::string(font->FontPath(Font_FontAspect_Regular).ToCString()), system.string());
}

TEST(Fonts, FamilyOrderIgnoresLetterCase)
{
    EXPECT_TRUE(lessIgnoringCase("apple", "Banana"));
    EXPECT_FALSE(lessIgnoringCase("Banana", "apple"));
    EXPECT_TRUE(lessIgnoringCase("Deja", "dejavu"));
    EXPECT_FALSE(lessIgnoringCase("DejaVu", "dejavu"));
    EXPECT_FALSE(lessIgnoringCase("dejavu", "DejaVu"));

    const std::vector<std::string> families = installedFontFamilies();
    for (const char* expected : {"DejaVu Sans", "Liberation Sans", "Liberation Serif"}) {
        EXPECT_NE(std::find(families.begin(), families.end(), expected), families.end()) << expected;
    }
    for (std::size_t i = 1; i < families.size(); ++i) {
        EXPECT_FALSE(lessIgnoringCase(families[i], families[i - 1])) << families[i];
        EXPECT_NE(families[i], families[i - 1]);
    }
}

TEST(Fonts, DefaultFamilyPrefersWellKnownFamiliesSpelledExactly)
{
    using List = std::vector<std::string>;
    const std::pair<List, const char*> cases[] = {
        {{"Arial", "DejaVu Sans"}, "Arial"},
        {{"DejaVu Sans", "Liberation Sans", "Segoe UI"}, "Segoe UI"},
        {{"Courier", "DejaVu Sans", "Liberation Sans"}, "DejaVu Sans"},
        {{"arial", "dejavu sans", "Zapf"}, "arial"},
        {{"Bitstream", "Zapf"}, "Bitstream"},
        {{}, "Arial"},
    };
    for (const auto& [families, expected] : cases) {
        EXPECT_EQ(chooseDefaultFamily(families), expected);
    }
    // "Arial" is only an alias here, not a family, unless the machine really has it.
    const List installed = installedFontFamilies();
    EXPECT_EQ(defaultFontFamily(), chooseDefaultFamily(installed));
    if (std::find(installed.begin(), installed.end(), "Arial") == installed.end()) {
        EXPECT_EQ(defaultFontFamily(), "DejaVu Sans");
    }
}

TEST(Fonts, LoadedFontsAreCachedPerFamilyAndStyle)
{
    const std::lock_guard<std::mutex> lock(fontMutex);
    const Result<LoadedFont*> regular = loadFont("DejaVu Sans", false, false);
    ASSERT_TRUE(regular.ok()) << regular.error();
    EXPECT_EQ(*loadFont("DejaVu Sans", false, false), *regular);
    const Result<LoadedFont*> bold = loadFont("DejaVu Sans", true, false);
    ASSERT_TRUE(bold.ok());
    EXPECT_NE(*bold, *regular);
    EXPECT_NE(*loadFont("DejaVu Sans", false, true), *regular);

    // The metrics are measured: DejaVu Sans's capitals are 0.729 em tall.
    const LoadedFont& font = **regular;
    EXPECT_NEAR(font.capHeight, 72.9, 0.01);
    EXPECT_GT(font.ascender, 80.0);
    EXPECT_LT(font.descender, -20.0);
    EXPECT_EQ(font.size, 100.0);

    // Each character is rendered once; a character without an outline is a null shape.
    LoadedFont& mutableFont = **regular;
    const TopoDS_Shape& h = glyphShape(mutableFont, U'H');
    EXPECT_FALSE(h.IsNull());
    EXPECT_EQ(&glyphShape(mutableFont, U'H'), &h);
    EXPECT_TRUE(glyphShape(mutableFont, U' ').IsNull());
}

TEST(Fonts, ArialLoadsLiberationSansWhereArialIsMissing)
{
    const std::vector<std::string> families = installedFontFamilies();
    if (std::find(families.begin(), families.end(), "Arial") != families.end()) {
        GTEST_SKIP() << "Arial itself is installed";
    }
    const std::lock_guard<std::mutex> lock(fontMutex);
    const Result<LoadedFont*> arial = loadFont("Arial", false, false);
    const Result<LoadedFont*> liberation = loadFont("Liberation Sans", false, false);
    const Result<LoadedFont*> dejavu = loadFont("DejaVu Sans", false, false);
    ASSERT_TRUE(arial.ok() && liberation.ok() && dejavu.ok());
    for (const char32_t c : {U'A', U'W', U'i', U'1'}) {
        const double advance = (*arial)->font->AdvanceX(c, 0);
        EXPECT_DOUBLE_EQ(advance, (*liberation)->font->AdvanceX(c, 0));
        EXPECT_NE(advance, (*dejavu)->font->AdvanceX(c, 0));
    }
    EXPECT_DOUBLE_EQ((*arial)->capHeight, (*liberation)->capHeight);
}

TEST(Fonts, MissingFamiliesAreNotInstalledAndNotCached)
{
    const std::lock_guard<std::mutex> lock(fontMutex);
    for (const std::string& family :
         {std::string("NoSuchFont"), std::string(), std::string("DejaVu Sans\0x", 13),
          std::string("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")}) {
        for (const bool bold : {false, true}) {
            const Result<LoadedFont*> font = loadFont(family, bold, false);
            ASSERT_FALSE(font.ok()) << family;
            EXPECT_EQ(font.error(), "The font '" + family + "' isn't installed.");
        }
    }
    // The kernel's complaint about a missing font never reaches standard output, where an MCP
    // server writes its replies.
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(loadFont("NoSuchFont", false, true).ok());
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "");
    // Family names are matched ignoring case, as the font manager does.
    EXPECT_TRUE(loadFont("dejavu sans", false, false).ok());
}

// A program starts the kernel's font manager on a thread of its own; callers that come meanwhile
// wait for it and get the same manager. Run in a process of its own, where no manager exists yet.
TEST(Fonts, AManagerStartedInTheBackgroundIsTheOneEveryCallerGets)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            startFontManagerInBackground();
            startFontManagerInBackground();
            Handle(Font_FontMgr) seen;
            std::thread other([&seen] { seen = fontManager(); });
            const std::vector<std::string> families = installedFontFamilies();
            other.join();
            waitForFontManager();
            const bool listed = std::find(families.begin(), families.end(), "DejaVu Sans") != families.end();
            const bool same = !seen.IsNull() && seen == Font_FontMgr::GetInstance() && seen == fontManager();
            std::exit(listed && same ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace cad::geometry
