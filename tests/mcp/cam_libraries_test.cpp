// The tool, machine and post libraries driven as an AI client drives them: tool calls through the
// request handler over the test host, with a data folder of the test's own.
#include <filesystem>

#include <gtest/gtest.h>

#include "tests/cam/cam_test_support.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/program_folder.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

const std::string kExport = besideProgram(KCAD_CAM_TEST_DATA) + "/fusion_export.json";

class CamLibraries : public HandlerFixture {
protected:
    /// The answer of a call that must succeed, parsed as JSON.
    Json report(std::string_view tool, Json arguments = Json::object())
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_FALSE(isError(result)) << text(result);
        return Json::parse(text(result));
    }
    /// The message of a call that must fail.
    std::string refusal(std::string_view tool, Json arguments)
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_TRUE(isError(result)) << text(result);
        return text(result);
    }

    ScratchFolder data;
    ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
    DocumentSnapshot before = takeSnapshot(host.document());
};

TEST_F(CamLibraries, AnImportedExportIsListedWithItsTools)
{
    const Json imported = report("import_tool_library", {{"path", kExport}});
    const std::string file = (data.path() / "tools" / "fusion_export.json").string();
    EXPECT_EQ(imported["name"], "fusion_export");
    EXPECT_EQ(imported["file"], file);
    EXPECT_EQ(imported["tools"], 4);
    EXPECT_EQ(imported["holders"], 1);
    EXPECT_EQ(imported["warnings"], Json::parse(R"([
        "\"CafÃ© laser\": the text looks mis-encoded.",
        "\"CafÃ© laser\": tool type 'laser cutter' came in as 'other'.",
        "T3 is used by 2 tools: 1/4 flat; 90° chamfer."])"));
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(pythonRebuild(file), "same");

    const Json listed = report("list_tool_libraries");
    EXPECT_EQ(listed["folder"], (data.path() / "tools").string());
    EXPECT_EQ(listed["libraries"], Json::parse(R"([{"file":"fusion_export.json","name":"fusion_export",
                                                    "tools":4,"holders":1}])"));

    for (const char* name : {"fusion_export", "fusion_export.json", "FUSION_EXPORT"}) {
        const Json library = report("list_tool_libraries", {{"library", name}});
        EXPECT_EQ(library["file"], "fusion_export.json");
        ASSERT_EQ(library["tools"].size(), 4u);
        const Json& flat = library["tools"][0];
        EXPECT_EQ(flat["description"], "1/4 flat");
        EXPECT_EQ(flat["unit"], "in");
        EXPECT_EQ(flat["geometry"]["diameter"], 6.35);
        EXPECT_EQ(flat["presets"][0]["rpm"], 8000.0);
        EXPECT_EQ(library["tools"][1]["geometry"]["tipAngle"], 90.0);
        EXPECT_EQ(library["tools"][3]["type"], "other");
        EXPECT_EQ(library["holders"][0]["id"], "h-1");
    }
    EXPECT_EQ(refusal("list_tool_libraries", {{"library", "nothing"}}),
              "list_tool_libraries: there is no tool library 'nothing' in " +
                  (data.path() / "tools").string() +
                  "; call list_tool_libraries without 'library' to see them.");
    EXPECT_EQ(refusal("list_tool_libraries", {{"library", 5}}),
              "list_tool_libraries: 'library' must be a text.");

    // A second import of the same name is refused unless it may replace the first.
    EXPECT_EQ(
        refusal("import_tool_library", {{"path", kExport}}),
        "import_tool_library: the tools folder already holds fusion_export.json; give 'replace': true to "
        "replace it.");
    EXPECT_EQ(report("import_tool_library", {{"path", kExport}, {"replace", true}})["tools"], 4);

    // None of it touched the document or its history.
    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
}

TEST_F(CamLibraries, ImportRefusals)
{
    EXPECT_EQ(refusal("import_tool_library", {{"path", ""}}),
              "import_tool_library: give the tool library or export file to import ('path').");
    const std::string missing = (data.path() / "missing.json").string();
    EXPECT_EQ(refusal("import_tool_library", {{"path", missing}}), "Couldn't read " + missing + ".");
    const std::string hidden = data.write(".hidden.json", R"({"format":"kestravacad-tools"})");
    EXPECT_EQ(
        refusal("import_tool_library", {{"path", hidden}}),
        "import_tool_library: The library file name \".hidden\" can't be a file name: it may not be empty, "
        "start with \".\" or hold \"/\", \"\\\" or control characters.");
    const std::string notLibrary = data.write("plain.json", R"({"tools":[]})");
    EXPECT_EQ(refusal("import_tool_library", {{"path", notLibrary}}), "Not an KestravaCAD tool library.");
    EXPECT_FALSE(fs::exists(data.path() / "tools"));
}

TEST_F(CamLibraries, MachinesAreListedSavedAndRefused)
{
    const Json listed = report("list_machines");
    EXPECT_EQ(listed["folder"], (data.path() / "machines").string());
    ASSERT_EQ(listed["machines"].size(), 5u);
    EXPECT_EQ(listed["machines"][2]["id"], "tormach-8l");

    // What list_machines answers can be sent back, as an object or as its text.
    Json lathe = listed["machines"][2];
    lathe["name"] = "My 8L";
    EXPECT_EQ(text(call("save_machine", {{"machine", lathe}})),
              "Saved machine tormach-8l to " + (data.path() / "machines" / "tormach-8l.json").string() +
                  ". It takes the place of the built-in machine of that id.");
    Json router = listed["machines"][4];
    router["id"] = "my-router";
    EXPECT_EQ(text(call("save_machine", {{"machine", router.dump()}})),
              "Saved machine my-router to " + (data.path() / "machines" / "my-router.json").string() + ".");
    const Json after = report("list_machines");
    ASSERT_EQ(after["machines"].size(), 6u);
    EXPECT_EQ(after["machines"][2]["name"], "My 8L");
    EXPECT_EQ(after["machines"][5]["id"], "my-router");

    Json escape = lathe;
    escape["id"] = "../x";
    EXPECT_EQ(refusal("save_machine", {{"machine", escape}}),
              "save_machine: The machine id \"../x\" can't be a file name: it may not be empty, start with "
              "\".\" or "
              "hold \"/\", \"\\\" or control characters.");
    EXPECT_FALSE(fs::exists(data.path() / "x.json"));
    EXPECT_FALSE(fs::exists(data.path() / "machines" / ".." / "x.json"));

    EXPECT_EQ(refusal("save_machine", {{"machine", R"({"format":"kestravacad-machine"})"}}),
              "save_machine: A machine needs an id.");
    EXPECT_EQ(refusal("save_machine", {{"machine", Json::object({{"id", "m"}})}}),
              "save_machine: Not an KestravaCAD machine.");
    EXPECT_EQ(refusal("save_machine",
                      {{"machine", R"({"format":"kestravacad-machine","id":"m","axes":[{"min":"0"}]})"}}),
              "save_machine: the machine has a field of the wrong type: \"/axes/0/min\" must be a number, "
              "not a string");
    EXPECT_EQ(refusal("save_machine",
                      {{"machine", R"({"format":"kestravacad-machine","id":"m","toolPockets":1e12})"}}),
              "save_machine: the machine has a field out of range: \"/toolPockets\": 1000000000000.0 is not "
              "a whole "
              "number from -2147483648 to 2147483647");
    EXPECT_EQ(refusal("save_machine", {{"machine", "{"}}).rfind("save_machine: 'machine' is not JSON: ", 0),
              0u);
    EXPECT_EQ(refusal("save_machine", {{"machine", 3}}), "save_machine: 'machine' must be a text.");
    EXPECT_EQ(refusal("save_machine", {{"machine", Json::array()}}),
              "save_machine: argument 'machine' must be true or false, a number or a text, not array.");
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path() / "machines"), fs::directory_iterator()), 2);

    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
}

TEST_F(CamLibraries, PostsAreListed)
{
    fs::create_directories(data.path() / "posts");
    data.write("posts/mine.json", R"({"format":"kestravacad-post","id":"mine","decimalsMm":4})");
    const Json listed = report("list_posts");
    EXPECT_EQ(listed["folder"], (data.path() / "posts").string());
    ASSERT_EQ(listed["posts"].size(), 4u);
    EXPECT_EQ(listed["posts"][0]["id"], "pathpilot-mill");
    EXPECT_EQ(listed["posts"][0]["toolChange"][1], "T{tool} M6 G43 H{lengthOffset}");
    EXPECT_EQ(listed["posts"][3]["name"], "mine");
    EXPECT_EQ(listed["posts"][3]["decimalsMm"], 4);
}

TEST_F(CamLibraries, TheSchemaOffersTheMachineAsAnObjectOrItsText)
{
    const Json tools = request("tools/list")["result"]["tools"];
    bool found = false;
    for (const Json& tool : tools) {
        if (tool["name"] == "save_machine") {
            found = true;
            EXPECT_EQ(tool["inputSchema"]["properties"]["machine"]["type"],
                      Json::parse(R"(["object","string"])"));
            EXPECT_EQ(tool["inputSchema"]["required"], Json::parse(R"(["machine"])"));
        }
    }
    EXPECT_TRUE(found);
}

}  // namespace
}  // namespace cad::test
