// Tool library files: the listing, loading own files and exports, saving byte for byte, and the
// refusals of bad files.
#include <gtest/gtest.h>

#include "core/base/utf8_path.h"
#include "core/cam/tool_library.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad::cam {
namespace {

/// Two tools (one described in non-ASCII text, with a preset) and a holder.
ToolLibrary sampleLibrary()
{
    ToolLibrary library;
    library.name = "Shop — aluminium";
    Tool flat;
    flat.id = "t1";
    flat.description = "Fräser Ø6 «flach»";
    flat.diameter = 6;
    flat.fluteLength = 18.5;
    flat.number = 4;
    flat.lengthOffset = 4;
    flat.diameterOffset = 4;
    flat.holder = "h1";
    ToolPreset aluminium;
    aluminium.name = "Al";
    aluminium.material = "6061";
    aluminium.rpm = 18000;
    aluminium.feed = 1200.5;
    aluminium.coolant = Coolant::Air;
    flat.presets = {aluminium};
    Tool drill;
    drill.id = "t2";
    drill.type = ToolType::Drill;
    drill.description = "6.8 drill";
    drill.diameter = 6.8;
    drill.tipAngle = 118;
    drill.number = 7;
    drill.lengthOffset = 7;
    drill.diameterOffset = 7;
    library.tools = {flat, drill};
    library.holders = {{"h1", "ER16 collet", 40.25, {{20, 32, 40}, {15.5, 40, 40}}}};
    return library;
}

TEST(ToolLibraryFiles, SaveLoadSaveGivesTheSameBytesAndPythonRebuildsThem)
{
    const cad::test::ScratchFolder folder;
    const std::string first = pathToUtf8(folder.path() / "first.json");
    const std::string second = pathToUtf8(folder.path() / "second.json");
    ASSERT_TRUE(saveToolLibrary(sampleLibrary(), first).ok());
    const Result<ToolLibrary> loaded = loadToolLibrary(first);
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    EXPECT_EQ(loaded->name, sampleLibrary().name);
    EXPECT_EQ(loaded->tools, sampleLibrary().tools);
    EXPECT_EQ(loaded->holders, sampleLibrary().holders);
    EXPECT_TRUE(loaded->warnings.empty());
    ASSERT_TRUE(saveToolLibrary(*loaded, second).ok());

    const std::string bytes = cad::test::readBytes(first);
    EXPECT_EQ(cad::test::readBytes(second), bytes);
    EXPECT_EQ(bytes.rfind("{\n \"format\": \"kestravacad-tools\",\n \"holders\": [", 0), 0u);
    EXPECT_NE(bytes.find("Fräser Ø6 «flach»"), std::string::npos);
    EXPECT_EQ(bytes.back(), '}');
    EXPECT_EQ(cad::test::pythonRebuild(first), "same");
}

TEST(ToolLibraryFiles, AnEmptyLibraryKeepsItsNameAndWritesEveryMember)
{
    const Result<ToolLibrary> library =
        toolLibraryFromJson(Json::parse(R"({"format":"kestravacad-tools","name":"Empty"})"));
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_EQ(library->name, "Empty");
    EXPECT_EQ(toolLibraryToJson(*library).dump(),
              R"({"format":"kestravacad-tools","holders":[],"name":"Empty","tools":[],"version":1})");
    ToolLibrary holderOnly;
    holderOnly.holders = {{"h", "", 0, {}}};
    EXPECT_EQ(toolLibraryToJson(holderOnly)["holders"][0].dump(),
              R"({"description":"","gaugeLength":0.0,"id":"h","segments":[]})");
}

TEST(ToolLibraryFiles, ListingSortsByBytesAndTakesOnlyRegularJsonFiles)
{
    const cad::test::ScratchFolder folder;
    for (const char* name : {"a.json", "B.json", "c.JSON", "notes.txt"}) {
        folder.write(name, "{}");
    }
    std::filesystem::create_directory(folder.path() / "y.json");
    const std::string root = pathToUtf8(folder.path());
    EXPECT_EQ(listToolLibraryFiles(root), (std::vector<std::string>{root + "/B.json", root + "/a.json"}));
    EXPECT_TRUE(listToolLibraryFiles(root + "/none").empty());
    EXPECT_TRUE(listToolLibraryFiles(root + "/a.json").empty());
}

TEST(ToolLibraryFiles, LoadingRefusals)
{
    const cad::test::ScratchFolder folder;
    struct Case {
        const char* name;
        std::string bytes;
        std::string message;  // "<path>" stands for the file's path
    };
    const Case cases[] = {
        {"array.json", "[1]", "Not an KestravaCAD tool library."},
        {"noformat.json", R"({"name":"x","tools":[]})", "Not an KestravaCAD tool library."},
        {"numberformat.json", R"({"format":3})", "<path>: \"/format\" must be a string, not a number"},
        {"secondbad.json", R"({"format":"kestravacad-tools","tools":[{"type":"drill"},{"type":"laser"}]})",
         "Unknown tool type 'laser'."},
        {"notobject.json", R"({"format":"kestravacad-tools","tools":["drill"]})",
         "A tool must be an object."},
        {"typefault.json",
         R"({"format":"kestravacad-tools","tools":[{"type":"drill"},{"type":"drill","number":"2"}]})",
         "<path>: \"/tools/1/number\" must be a number, not a string"},
        {"huge.json", R"({"format":"kestravacad-tools","tools":[{"type":"drill","number":1e12}]})",
         "<path>: \"/tools/0/number\": 1000000000000.0 is not a whole number from -2147483648 to 2147483647"},
        {"segments.json", R"({"format":"kestravacad-tools","holders":[{"segments":[1]}]})",
         "<path>: \"/holders/0/segments/0\" must be an object, not a number"},
        {"export.json", R"({"format":"kestravacad-tools","data":{}})",
         "That isn't a Fusion tool library (no \"data\" list of tools)."},
        {"exportfault.json", R"({"data":[{"type":"drill","post-process":{"manual-tool-change":"no"}}]})",
         "<path>: \"/data/0/post-process/manual-tool-change\" must be true or false, not a string"},
    };
    for (const Case& c : cases) {
        const std::string path = folder.write(c.name, c.bytes);
        std::string message = c.message;
        if (message.rfind("<path>", 0) == 0) {
            message.replace(0, 6, path);
        }
        const Result<ToolLibrary> library = loadToolLibrary(path);
        ASSERT_FALSE(library.ok()) << c.name;
        EXPECT_EQ(library.error(), message) << c.name;
    }
    const std::string syntax = folder.write("syntax.json", "{\"format\": ");
    EXPECT_EQ(loadToolLibrary(syntax).error().rfind(
                  syntax + ": The JSON text could not be read: at line 1, column 12: ", 0),
              0u)
        << loadToolLibrary(syntax).error();
}

TEST(ToolLibraryFiles, AFileWithDataIsAnExportNamedByItsStem)
{
    const cad::test::ScratchFolder folder;
    const std::string path = folder.write(
        "Shop Tools.v2.json", R"({"format":"kestravacad-tools","data":[{"type":"drill","guid":"g"}]})");
    const Result<ToolLibrary> library = loadToolLibrary(path);
    ASSERT_TRUE(library.ok()) << library.error();
    EXPECT_EQ(library->name, "Shop Tools.v2");
    ASSERT_EQ(library->tools.size(), 1u);
    EXPECT_EQ(library->tools[0].id, "g");
}

TEST(ToolLibraryFiles, BadInputGivesMessagesNeverAHang)
{
    const cad::test::ScratchFolder folder;
    const std::string big = folder.write("big.json", std::string(std::size_t{40} << 20, ' '));
    EXPECT_EQ(loadToolLibrary(big).error(),
              big + " is larger than 32 MB; a library file can be 32 MB at most.");
    const std::string deep = folder.write("deep.json", std::string(10'000, '[') + std::string(10'000, ']'));
    EXPECT_EQ(loadToolLibrary(deep).error(), deep + ": The JSON text is nested more than 64 levels deep.");
    const std::string directory = pathToUtf8(folder.path() / "y.json");
    std::filesystem::create_directory(directory);
    EXPECT_EQ(loadToolLibrary(directory).error(),
              directory + " isn't a file (a folder, device or pipe can't be a library).");
    const std::string missing = pathToUtf8(folder.path() / "missing.json");
    EXPECT_EQ(loadToolLibrary(missing).error(), "Couldn't read " + missing + ".");
}

TEST(ToolLibraryFiles, SavingCreatesFoldersReplacesWholeAndKeepsTheOldFileOnFailure)
{
    const cad::test::ScratchFolder folder;
    const std::string path = pathToUtf8(folder.path() / "a" / "b" / "lib.json");
    ASSERT_TRUE(saveToolLibrary(sampleLibrary(), path).ok());
    ToolLibrary smaller;
    smaller.name = "small";
    ASSERT_TRUE(saveToolLibrary(smaller, path).ok());
    EXPECT_EQ(cad::test::readBytes(path), R"({
 "format": "kestravacad-tools",
 "holders": [],
 "name": "small",
 "tools": [],
 "version": 1
})");
    EXPECT_FALSE(std::filesystem::exists(path + ".saving"));
    const std::string saved = cad::test::readBytes(path);

    ToolLibrary broken = sampleLibrary();
    broken.tools[1].diameter = std::numeric_limits<double>::quiet_NaN();
    EXPECT_EQ(saveToolLibrary(broken, path).error(),
              "Couldn't write " + path + ": /tools/1/geometry/diameter is not a finite number.");
    EXPECT_EQ(cad::test::readBytes(path), saved);
}

}  // namespace
}  // namespace cad::cam
