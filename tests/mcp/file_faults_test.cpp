// End to end, as a hostile client finds them: calls that succeeded but saved projects that never
// reopened (references the mode ignores, or that name nothing), paths with NUL and control
// characters, link files written over others and left behind, names that skip the shared check,
// and a null placement read as the identity.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>

#include "tests/mcp/modelling_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

std::string fileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class FileFaults : public ModellingFixture {
protected:
    std::string path(const std::string& name) const { return (folder / name).string(); }

    void plate()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
        ok("create_box", {{"width", 10}, {"depth", 10}, {"height", 30}, {"x", 5}, {"y", 5}, {"z", -5}});
    }

    /// Saves, starts anew and opens the file again, with the same objects in the same states.
    void reopens(const std::string& name)
    {
        SCOPED_TRACE(name);
        const Json before = Json::parse(text(call("test_inspect_document")))["objects"];
        ok("save_project", {{"path", path(name)}});
        ok("new_project", Json::object());
        EXPECT_EQ(ok("open_project", {{"path", path(name)}}), "Opened " + path(name) + ".");
        const Json after = Json::parse(text(call("test_inspect_document")))["objects"];
        ASSERT_EQ(after.size(), before.size());
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(after[i]["name"], before[i]["name"]);
            EXPECT_EQ(after[i].value("error", std::string()), before[i].value("error", std::string()));
            EXPECT_NEAR(after[i].value("volume", 0.0), before[i].value("volume", 0.0), 1e-6)
                << before[i]["name"];
        }
    }

    /// The saved file `from` with its document JSON changed by `edit`, written as `name`.
    void rewritten(const std::string& from, const std::string& name, const std::function<void(Json&)>& edit)
    {
        rewriteProjectDocument(path(from), path(name), edit);
    }

    ScratchFolder scratch;
    const fs::path& folder = scratch.path();
};

TEST_F(FileFaults, ReferencesTheModeIgnoresAreNotStoredAndEverySavedProjectReopens)
{
    plate();
    // Rectangular: the axis and the path are not read, so they are not kept.
    ok("pattern_bodies", {{"bodies", "Body1"},
                          {"pattern", "rectangular"},
                          {"direction", "X"},
                          {"spacing", 50},
                          {"axis", "Nothing"},
                          {"path", "Nothing; Sketch9/Line1"}});
    EXPECT_FALSE(reportOf("Pattern1")["params"].contains("axis"));
    EXPECT_FALSE(reportOf("Pattern1")["params"].contains("path"));
    EXPECT_FALSE(host.commandStack().undoSteps().back().records.front().find("axis"));
    ok("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 3}, {"axis", "Nothing"}});
    EXPECT_FALSE(reportOf("Pattern2")["params"].contains("axis"));
    // A join does not read the axis either.
    ok("combine",
       {{"target", "Body1"}, {"tools", "Box1"}, {"operation", "join"}, {"axis", "Nothing"}, {"keep", true}});
    EXPECT_FALSE(reportOf("Combine1")["params"].contains("axis"));
    reopens("ignored.ksd");

    // A reference that names nothing, where the mode reads it or not, is refused.
    EXPECT_EQ(refused("combine",
                      {{"target", "Body1"}, {"tools", "Box1"}, {"operation", "cut"}, {"axis", "Nothing"}}),
              "Combine2: 'Nothing': No object named 'Nothing' exists.");
    ok("split_body", {{"target", "Body1"}, {"tool", "Box1/Box1.right"}, {"keep", "30,5,5"}});
    const std::string piece = refused("split_piece", {{"source", "Split1"}, {"source_body", "Nothing"}});
    EXPECT_EQ(piece, "Piece1: No object named 'Nothing' exists.");
    // An edit that turns a cut into a join drops the axis it no longer reads.
    ok("combine",
       {{"target", "Body1"}, {"tools", "Box1"}, {"operation", "cut"}, {"axis", "Z"}, {"keep", true}});
    ok("edit_combine", {{"feature", "Combine2"}, {"operation", "join"}});
    EXPECT_FALSE(reportOf("Combine2")["params"].contains("axis"));
    reopens("checked.ksd");
}

TEST_F(FileFaults, AFileWithAReferenceToNothingOpensWithThatFeatureInError)
{
    plate();
    ok("combine", {{"target", "Body1"}, {"tools", "Box1"}, {"operation", "join"}, {"keep", true}});
    const double joined = reportOf("Body1").value("volume", 0.0);
    ok("save_project", {{"path", path("good.ksd")}});
    rewritten("good.ksd", "bad.ksd",
              [](Json& document) { documentObject(document, "Combine1")["params"]["axis"] = "Nothing"; });
    ok("new_project", Json::object());
    EXPECT_EQ(ok("open_project", {{"path", path("bad.ksd")}}), "Opened " + path("bad.ksd") + ".");
    EXPECT_EQ(reportOf("Combine1")["error"], "No object named 'Nothing' exists.");
    EXPECT_NEAR(reportOf("Body1").value("volume", 0.0), 12000.0, 1e-6)
        << "the body as it was before Combine1";
    EXPECT_NEAR(joined, 12000.0 + 3000.0 - 1000.0, 1e-6);
    // What the file holds otherwise is all there.
    EXPECT_FALSE(reportOf("Box1").is_null());
    EXPECT_FALSE(reportOf("Sketch1").is_null());
}

TEST_F(FileFaults, PathsWithControlCharactersAreRefusedByEveryToolThatTakesOne)
{
    plate();
    ok("make_component", {{"bodies", "Body1"}});
    const std::string victim = path("victim.txt");
    std::ofstream(victim) << "keep me";
    const std::string message = "' can't contain control characters.";
    for (const std::string& bad :
         {victim + std::string(1, '\0'), victim + std::string(1, '\0') + ".ksd", path("line\nbreak.ksd"),
          path("esc\x1b[2J.ksd"), path("del\x7f.ksd"), path("c1\xc2\x85.ksd")}) {
        SCOPED_TRACE(bad);
        refused("save_project", {{"path", bad}}, "save_project: 'path" + message);
        refused("open_project", {{"path", bad}}, "open_project: 'path" + message);
        refused("link_to_file", {{"component", "Component1"}, {"path", bad}},
                "link_to_file: 'path" + message);
        refused("insert_canvas", {{"path", bad}}, "insert_canvas: 'path" + message);
        refused("import_model", {{"path", bad}}, "import_model: 'path" + message);
        refused("import_scan", {{"path", bad}}, "import_scan: 'path" + message);
        refused("export_model", {{"path", bad}}, "export_model: 'path" + message);
        refused("export_sketch", {{"sketch", "Sketch1"}, {"path", bad}}, "export_sketch: 'path" + message);
        refused("export_flat", {{"body", "Body1"}, {"path", bad}}, "export_flat: 'path" + message);
        refused("import_tool_library", {{"path", bad}}, "import_tool_library: 'path" + message);
    }
    EXPECT_EQ(fileText(victim), "keep me");
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 1) << "no other file";
}

TEST_F(FileFaults, LinkToFileNeverWritesOverAFileAndItsUndoRemovesTheFileItWrote)
{
    plate();
    ok("make_component", {{"bodies", "Body1"}});
    const std::string taken = path("taken.ksd");
    std::ofstream(taken) << "another project";
    refused("link_to_file", {{"component", "Component1"}, {"path", taken}},
            "Can't write Component1 to " + taken +
                ": a file is already there. Choose another file, or remove that one first.");
    EXPECT_EQ(fileText(taken), "another project");

    const std::string part = path("part.ksd");
    EXPECT_EQ(ok("link_to_file", {{"component", "Component1"}, {"path", part}}),
              "Linked Component1 to " + part + ".");
    ASSERT_TRUE(fs::exists(part));
    ok("undo", Json::object());
    EXPECT_FALSE(fs::exists(part)) << "the undo takes the part file it wrote away";
    ok("redo", Json::object());
    EXPECT_TRUE(fs::exists(part));
    ok("undo", Json::object());

    // A file someone changed after the link was made is theirs: the undo leaves it, and the redo
    // does not write over it.
    EXPECT_EQ(ok("link_to_file", {{"component", "Component1"}, {"path", part}}),
              "Linked Component1 to " + part + ".");
    std::ofstream(part, std::ios::app) << "changed";
    const std::string changed = fileText(part);
    ok("undo", Json::object());
    EXPECT_EQ(fileText(part), changed);
    EXPECT_TRUE(isError(call("redo", Json::object())));
    EXPECT_EQ(fileText(part), changed);
}

TEST_F(FileFaults, ALinkToAHugeFileIsReportedChangedWithoutReadingItWhole)
{
    plate();
    ok("make_component", {{"bodies", "Body1"}});
    const std::string part = path("part.ksd");
    ok("link_to_file", {{"component", "Component1"}, {"path", part}});
    ok("save_project", {{"path", path("assembly.ksd")}});
    // The part file becomes 20 GB (sparse: nothing is written, but a reader gets every byte).
    fs::resize_file(part, std::uintmax_t{20} << 30);
    ok("new_project", Json::object());
    timespec start{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
    ok("open_project", {{"path", path("assembly.ksd")}});
    timespec end{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &end);
    const double seconds = static_cast<double>(end.tv_sec - start.tv_sec) +
                           1e-9 * static_cast<double>(end.tv_nsec - start.tv_nsec);
    EXPECT_LT(seconds, 5.0) << "processor seconds to open";
    EXPECT_EQ(reportOf("Component1")["link"]["state"], "changed");
    EXPECT_EQ(reportOf("Component1")["link"]["path"], part);
}

TEST_F(FileFaults, ComponentNamesPassTheSharedCheckAndRenamesNeverTakeAnotherObjectsName)
{
    plate();
    const std::string taken = "make_component: 'name' 'Box1' is another object's name; pick another name.";
    refused("make_component", {{"bodies", "Body1"}, {"name", "Box1"}}, taken);
    refused("make_component", {{"bodies", "Body1"}, {"name", "box1"}},
            "make_component: 'name' 'box1' is another object's name; pick another name.");
    for (const std::string& bad : {std::string("."), std::string(".."), std::string("a;b"),
                                   std::string("x\0y", 3), std::string("a@b")}) {
        SCOPED_TRACE(bad);
        const std::string message = refused("make_component", {{"bodies", "Body1"}, {"name", bad}});
        EXPECT_EQ(message.rfind("make_component: 'name' ", 0), 0u) << message;
    }
    EXPECT_EQ(ok("make_component", {{"bodies", "Body1"}, {"name", "Bracket"}}),
              "Made Component1 from 3 objects, with instance Component1:1.");

    // Another object's ID, of any kind, is taken: the label is numbered past it.
    EXPECT_EQ(ok("rename_object", {{"object", "Sketch1"}, {"name", "Box1"}}),
              "Renamed Sketch1 to Box1 2 ('Box1' was taken).");
    EXPECT_EQ(ok("rename_object", {{"object", "Box1"}, {"name", "Extrude1"}}),
              "Renamed Box1 to Extrude1 2 ('Extrude1' was taken).");
    EXPECT_EQ(reportOf("Box1")["label"], "Extrude1 2");
}

TEST_F(FileFaults, ANullPlacementIsRefusedWithTheFilesMessage)
{
    plate();
    ok("make_component", {{"bodies", "Body1"}});
    ok("save_project", {{"path", path("placed.ksd")}});
    rewritten("placed.ksd", "null.ksd",
              [](Json& document) { documentObject(document, "Component1:1")["placement"] = nullptr; });
    rewritten("placed.ksd", "text.ksd",
              [](Json& document) { documentObject(document, "Component1:1")["placement"] = "identity"; });
    for (const char* name : {"null.ksd", "text.ksd"}) {
        refused("open_project", {{"path", path(name)}},
                std::string(name) + ": instance Component1:1: \"placement\" must be 12 numbers");
    }
}

}  // namespace
}  // namespace cad::test
