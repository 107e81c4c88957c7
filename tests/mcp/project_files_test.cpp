// Saving and opening project files and linking components to part files, driven as an AI client
// drives them: tool calls through the request handler over the test host.
#include <algorithm>
#include <clocale>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include <BRepBndLib.hxx>
#include <BRep_Builder.hxx>
#include <Bnd_Box.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Solid.hxx>

#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/features/brep_text.h"
#include "core/features/extrude_feature.h"
#include "core/features/shape_info.h"
#include "core/project/name_memory_json.h"
#include "core/project/project_archive.h"
#include "core/project/zip_archive.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/command_checks.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

std::string fileBytes(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string documentEntry(const fs::path& file)
{
    ZipReader::Opened opened = ZipReader::open(file);
    EXPECT_NE(opened.reader, nullptr);
    return opened.reader == nullptr ? std::string() : opened.reader->read("document.json").value();
}

/// Writes a copy of the project file `from` to `to` with the entry `name` holding `bytes`.
void copyWithEntry(const fs::path& from, const fs::path& to, const std::string& name,
                   const std::string& bytes)
{
    ZipReader::Opened opened = ZipReader::open(from);
    ASSERT_NE(opened.reader, nullptr);
    std::vector<std::pair<std::string, std::string>> entries;
    for (const std::string& entry : opened.reader->names()) {
        entries.emplace_back(entry, entry == name ? bytes : opened.reader->read(entry).value());
    }
    ZipWriter writer;  // reads the bytes when it finishes
    for (const auto& [entry, kept] : entries) ASSERT_TRUE(writer.add(entry, kept, 6)) << entry;
    const std::optional<std::string> archive = writer.finish();
    ASSERT_TRUE(archive.has_value());
    std::ofstream(to, std::ios::binary) << *archive;
}

class ProjectFiles : public HandlerFixture {
protected:
    std::string reply(std::string_view tool, Json arguments, bool error)
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_EQ(isError(result), error) << text(result);
        return text(result);
    }
    std::string path(const std::string& name) const { return (folder / name).string(); }

    /// A plate extruded from a sketch on XY: Sketch<n>, Body<n>, Extrude<n>.
    void plate(double x, double height)
    {
        reply("create_sketch", {{"plane", "XY"}}, false);
        const std::string sketch = host.document().objects().back()->name();
        reply("add_rectangle", {{"sketch", sketch}, {"x1", x}, {"y1", 0}, {"x2", x + 20}, {"y2", 10}}, false);
        reply("extrude", {{"sketch", sketch}, {"distance", height}}, false);
    }

    /// A 400 x 400 mm plate (Body1, Extrude1) cut through by `cuts` 8 x 6 mm rectangles, each
    /// extruded from a sketch of its own.
    void cutPlate(int cuts)
    {
        reply("create_sketch", {{"plane", "XY"}}, false);
        reply("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 400}, {"y2", 400}},
              false);
        reply("extrude", {{"sketch", "Sketch1"}, {"distance", 10}}, false);
        for (int i = 1; i <= cuts; ++i) {
            reply("create_sketch", {{"plane", "XY"}}, false);
            const std::string sketch = host.document().objects().back()->name();
            const double x = 10.0 + 20.0 * (i % 20);
            const double y = 10.0 + 20.0 * (i / 20);
            reply("add_rectangle",
                  {{"sketch", sketch}, {"x1", x - 4}, {"y1", y - 3}, {"x2", x + 4}, {"y2", y + 3}}, false);
            reply("extrude",
                  {{"sketch", sketch},
                   {"distance", 30},
                   {"extent", "symmetric"},
                   {"operation", "cut"},
                   {"target", "Body1"}},
                  false);
        }
    }

    /// Every feature's name memories, whole.
    Json nameMemories()
    {
        Json all = Json::object();
        for (const auto& object : host.document().objects()) {
            if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
                all[object->name()] = nameMemoriesToJson(*feature->sharedNameMemories());
            }
        }
        return all;
    }

    Json inspect(const std::string& name)
    {
        const Json report = Json::parse(text(call("test_inspect_document")));
        for (const Json& object : report["objects"]) {
            if (object["name"] == name) return object;
        }
        return nullptr;
    }

    test::TemporaryFolder temporary_{"kcad-mcp-project"};
    fs::path folder = temporary_.path();
};

TEST_F(ProjectFiles, SaveNewOpenGivesTheSameDocumentAndTheSameText)
{
    plate(0, 5);
    plate(30, 8);
    reply("create_box", {{"width", 4}, {"depth", 4}, {"height", 4}}, false);
    Document& document = host.document();
    document.setParameters(
        {Parameter{"Width", Expression{"12", units::Length::Millimeters, true}, "plate width"}});
    document.objectNamed("Body1")->setLabel("Plate");
    document.objectNamed("Sketch2")->setVisible(false);
    document.objectNamed("Body1")->setFaceAppearances({{"Extrude1.end", "#ff0000"}});
    dynamic_cast<FeatureObject*>(document.objectNamed("Extrude2"))->setSuppressed(true);
    document.setRollback("Extrude2", true);
    const DocumentSnapshot saved = takeSnapshot(document);

    EXPECT_EQ(reply("save_project", {{"path", path("p")}}, false), "Saved " + path("p.ksd") + ".");
    const std::string first = documentEntry(path("p.ksd"));
    EXPECT_NE(first.find("\"nameMemories\""), std::string::npos);
    reply("new_project", Json::object(), false);
    EXPECT_TRUE(document.objects().empty());
    EXPECT_EQ(reply("open_project", {{"path", path("p.ksd")}}, false), "Opened " + path("p.ksd") + ".");
    EXPECT_TRUE(sameState(saved, takeSnapshot(document)));
    EXPECT_EQ(document.rollback(), "Extrude2");

    reply("save_project", {{"path", path("q.ksd")}}, false);
    EXPECT_EQ(documentEntry(path("q.ksd")), first);
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string previous = before != nullptr ? before : "C";
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr) {
        reply("save_project", {{"path", path("r.ksd")}}, false);
        EXPECT_EQ(documentEntry(path("r.ksd")), first);
        reply("new_project", Json::object(), false);
        reply("open_project", {{"path", path("r.ksd")}}, false);
        EXPECT_TRUE(sameState(saved, takeSnapshot(document)));
        std::setlocale(LC_ALL, previous.c_str());
    } else {
        ADD_FAILURE() << "the de_DE.UTF-8 locale is not installed (scripts/setup.sh makes it)";
    }
}

TEST_F(ProjectFiles, HolesThreadsAndPatternsReopenAsSaved)
{
    reply("create_box", {{"width", 40}, {"depth", 40}, {"height", 10}, {"x", -20}, {"y", -20}, {"z", -10}},
          false);
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("add_point", {{"sketch", "Sketch1"}, {"x", 10}, {"y", 0}}, false);
    reply("hole",
          {{"sketch", "Sketch1"},
           {"target", "Box1"},
           {"size", "M4"},
           {"fit", "close"},
           {"kind", "counterbore"},
           {"through", true}},
          false);
    reply("pattern_circular", {{"features", "Hole1"}, {"axis", "Z"}, {"count", 4}}, false);
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("add_circle", {{"sketch", "Sketch2"}, {"cx", 60}, {"cy", 0}, {"diameter", 6}}, false);
    reply("extrude", {{"sketch", "Sketch2"}, {"distance", 20}}, false);
    reply("thread", {{"body", "Body1"}, {"face", "Extrude1.side.Circle1"}, {"length", 8}}, false);
    reply(
        "pattern_bodies",
        {{"bodies", "Body1"}, {"pattern", "rectangular"}, {"direction", "Y"}, {"count", 2}, {"spacing", 20}},
        false);
    Document& document = host.document();
    for (const char* name : {"Hole1", "CircularPattern1", "Thread1", "PatternSet1", "Pattern1", "Body2"}) {
        ASSERT_NE(document.objectNamed(name), nullptr) << name;
    }
    const DocumentSnapshot saved = takeSnapshot(document);
    const Json box = inspect("Box1");
    EXPECT_NE(std::find(box["faces"].begin(), box["faces"].end(), "Hole1@CircularPattern1.3.wall(Point1)"),
              box["faces"].end());

    reply("save_project", {{"path", path("h.ksd")}}, false);
    const std::string first = documentEntry(path("h.ksd"));
    reply("new_project", Json::object(), false);
    EXPECT_EQ(reply("open_project", {{"path", path("h.ksd")}}, false), "Opened " + path("h.ksd") + ".");
    EXPECT_TRUE(sameState(saved, takeSnapshot(document)));
    EXPECT_EQ(inspect("Box1"), box);
    EXPECT_EQ(inspect("Thread1")["markings"].size(), 1u);
    reply("save_project", {{"path", path("i.ksd")}}, false);
    EXPECT_EQ(documentEntry(path("i.ksd")), first);

    // The reopened pattern set is the one edit_pattern works on.
    EXPECT_EQ(reply("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 3}}, false),
              "Changed Rectangular Pattern of Body1: 2 copies.");

    // A hand-edited set whose spacing is text opens; the edit that reads it refuses, changing nothing.
    Json edited = Json::parse(first);
    for (Json& object : edited["objects"]) {
        if (object["name"] == "PatternSet1") object["params"]["spacing"] = "20";
    }
    copyWithEntry(path("h.ksd"), path("e.ksd"), "document.json", edited.dump());
    reply("save_project", {{"path", path("j.ksd")}}, false);  // the edit above is saved before opening
    reply("open_project", {{"path", path("e.ksd")}}, false);
    const DocumentSnapshot reopened = takeSnapshot(document);
    EXPECT_EQ(reply("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 3}}, true),
              "The pattern's 'spacing' must be a number.");
    EXPECT_TRUE(untouched(reopened, takeSnapshot(document)));
}

TEST_F(ProjectFiles, NameMemoriesSurviveSaveAndOpen)
{
    plate(0, 5);
    reply("save_project", {{"path", path("m.ksd")}}, false);
    const auto memories = [&] {
        const auto* feature = dynamic_cast<const FeatureObject*>(host.document().objectNamed("Extrude1"));
        return nameMemoriesToJson(*feature->sharedNameMemories());
    };
    const Json before = memories();
    reply("edit_feature", {{"feature", "Extrude1"}, {"distance", 7}}, false);
    const Json editedNames = inspect("Body1");
    reply("undo", Json::object(), false);

    reply("open_project", {{"path", path("m.ksd")}}, false);
    EXPECT_EQ(memories(), before);
    reply("edit_feature", {{"feature", "Extrude1"}, {"distance", 7}}, false);
    EXPECT_EQ(inspect("Body1"), editedNames);
}

TEST_F(ProjectFiles, ALongHistorysNameMemoriesReopenWholeAndTheirTextGrowsWithIt)
{
    // A plate cut 16 times, each cut from a sketch of its own; the third cut then changed, so
    // that the features after it have run more often than those before it.
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 200}, {"y2", 20}}, false);
    reply("extrude", {{"sketch", "Sketch1"}, {"distance", 5}}, false);
    constexpr int kCuts = 16;
    for (int i = 0; i < kCuts; ++i) {
        reply("create_sketch", {{"plane", "XY"}}, false);
        const std::string sketch = host.document().objects().back()->name();
        const double x = 5.0 + 12.0 * i;
        reply("add_rectangle", {{"sketch", sketch}, {"x1", x}, {"y1", 5}, {"x2", x + 6}, {"y2", 15}}, false);
        reply("extrude",
              {{"sketch", sketch},
               {"distance", 20},
               {"extent", "symmetric"},
               {"operation", "cut"},
               {"target", "Body1"}},
              false);
    }
    reply("edit_feature", {{"feature", "Extrude4"}, {"distance", 12}}, false);
    const Document& document = host.document();
    const auto memories = [&] {
        Json all = Json::object();
        for (const auto& object : document.objects()) {
            if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
                all[object->name()] = nameMemoriesToJson(*feature->sharedNameMemories());
            }
        }
        return all;
    };
    const Json before = memories();
    ASSERT_EQ(before["Extrude17"]["combine"]["runs"], 2);
    ASSERT_EQ(before["Extrude3"]["combine"]["runs"], 1);
    reply("edit_feature", {{"feature", "Extrude2"}, {"distance", 15}}, false);
    const Json editedNames = inspect("Body1");
    reply("undo", Json::object(), false);

    reply("save_project", {{"path", path("cuts.ksd")}}, false);
    const Json written = Json::parse(documentEntry(path("cuts.ksd")));
    std::map<std::string, std::size_t> textSize;
    for (const Json& object : written["objects"]) {
        if (object.contains("nameMemories")) textSize[object["name"]] = object["nameMemories"].dump().size();
    }
    // The last cut's body has three times the faces of the fifth's; what its memory adds to the
    // text is no larger.
    EXPECT_LT(textSize["Extrude17"], textSize["Extrude5"] * 5 / 4) << written.dump().size();

    reply("new_project", Json::object(), false);
    reply("open_project", {{"path", path("cuts.ksd")}}, false);
    EXPECT_EQ(memories(), before);
    reply("edit_feature", {{"feature", "Extrude2"}, {"distance", 15}}, false);
    EXPECT_EQ(inspect("Body1"), editedNames);
}

TEST_F(ProjectFiles, ALongHistorySavedOpenedAndSavedAgainWritesTheSameText)
{
    // Saved from memories built in this session, then from memories as an open reads them.
    cutPlate(99);
    reply("save_project", {{"path", path("a.ksd")}}, false);
    const std::string first = documentEntry(path("a.ksd"));
    ASSERT_NE(first.find("\"like\""), std::string::npos);
    for (const char* again : {"b.ksd", "c.ksd"}) {
        SCOPED_TRACE(again);
        const std::string from = again == std::string("b.ksd") ? "a.ksd" : "b.ksd";
        reply("new_project", Json::object(), false);
        reply("open_project", {{"path", path(from)}}, false);
        reply("save_project", {{"path", path(again)}}, false);
        EXPECT_TRUE(documentEntry(path(again)) == first);
    }
}

/// Each edit of the first cut builds every cut again, so this plate is kept shorter.
constexpr int kNamesCuts = 24;

// The same edits on a plate never saved and on the plate saved and opened (its memories read as
// changes) name every face alike and leave alike memories; undo gives back the memories read.
TEST_F(ProjectFiles, AnOpenedLongHistoryRebuildsWithTheNamesOfOneNeverSaved)
{
    cutPlate(kNamesCuts);
    reply("save_project", {{"path", path("plate.ksd")}}, false);
    const std::string saved = documentEntry(path("plate.ksd"));
    const Json before = inspect("Body1");
    reply("edit_feature", {{"feature", "Extrude1"}, {"distance", 12}}, false);
    const Json edited = inspect("Body1");
    ASSERT_NE(edited, before);
    reply("edit_feature", {{"feature", "Extrude12"}, {"distance", 31}}, false);
    const Json editedTwice = inspect("Body1");
    const Json editedMemories = nameMemories();
    reply("undo", Json::object(), false);
    reply("undo", Json::object(), false);
    EXPECT_EQ(inspect("Body1"), before);

    reply("new_project", Json::object(), false);
    reply("open_project", {{"path", path("plate.ksd")}}, false);
    EXPECT_EQ(inspect("Body1"), before);
    reply("edit_feature", {{"feature", "Extrude1"}, {"distance", 12}}, false);
    EXPECT_EQ(inspect("Body1"), edited);
    reply("edit_feature", {{"feature", "Extrude12"}, {"distance", 31}}, false);
    EXPECT_EQ(inspect("Body1"), editedTwice);
    EXPECT_TRUE(nameMemories() == editedMemories);
    reply("undo", Json::object(), false);
    EXPECT_EQ(inspect("Body1"), edited);
    reply("undo", Json::object(), false);
    EXPECT_EQ(inspect("Body1"), before);
    // Undone, the memories are those read, and write the text they were read from.
    reply("save_project", {{"path", path("undone.ksd")}}, false);
    EXPECT_TRUE(documentEntry(path("undone.ksd")) == saved);
    reply("redo", Json::object(), false);
    EXPECT_EQ(inspect("Body1"), edited);
    reply("redo", Json::object(), false);
    EXPECT_EQ(inspect("Body1"), editedTwice);
}

TEST_F(ProjectFiles, OpenAndSaveRefusalsChangeNothing)
{
    const fs::path text = folder / "x.ksd";
    std::ofstream(text) << "hello\n";
    EXPECT_EQ(reply("open_project", {{"path", text.string()}}, true),
              "x.ksd is not a project file (or is damaged).");
    EXPECT_EQ(reply("save_project", Json::object(), true), "The document has never been saved: give a path.");
    EXPECT_EQ(reply("save_project", {{"path", path("none/x.ksd")}}, true), "Could not write x.ksd.");
    fs::create_directory(folder / "d.ksd");
    EXPECT_EQ(reply("save_project", {{"path", path("d.ksd")}}, true), "Could not replace d.ksd.");
    EXPECT_FALSE(fs::exists(folder / "d.ksd.saving"));

    plate(0, 5);
    const DocumentSnapshot edited = takeSnapshot(host.document());
    const std::string guard = reply("open_project", {{"path", text.string()}}, true);
    EXPECT_EQ(guard.rfind("The open document has unsaved changes.", 0), 0u) << guard;
    reply("save_project", {{"path", path("a.ksd")}}, false);
    EXPECT_EQ(reply("open_project", {{"path", text.string()}}, true),
              "x.ksd is not a project file (or is damaged).");
    EXPECT_TRUE(untouched(edited, takeSnapshot(host.document())));
    EXPECT_EQ(host.documentPath(), path("a.ksd"));
}

TEST_F(ProjectFiles, LinkUpdateEmbedAndTheirUndo)
{
    plate(0, 5);
    reply("make_component", {{"bodies", "Body1"}}, false);
    reply("save_project", {{"path", path("assembly.ksd")}}, false);
    CommandStack& stack = host.commandStack();

    // The open project's own file is never overwritten by a part.
    const std::string own = fileBytes(folder / "assembly.ksd");
    EXPECT_TRUE(failsWithoutChange(
        stack, CommandRecord("link_to_file").set("component", "Component1").set("path", path("assembly"))));
    EXPECT_EQ(fileBytes(folder / "assembly.ksd"), own);

    const fs::path current = fs::current_path();
    fs::current_path(folder);
    const std::string part = (fs::current_path() / "part.ksd").string();
    EXPECT_EQ(reply("link_to_file", {{"component", "Component1"}, {"path", "part"}}, false),
              "Linked Component1 to " + part + ".");
    fs::current_path(current);
    Json component = inspect("Component1");
    EXPECT_EQ(component["link"]["path"], part);
    EXPECT_EQ(component["link"]["bodies"], Json::array({"Body1"}));
    EXPECT_EQ(inspect("Sketch1"), nullptr);  // the members live in the part file now
    EXPECT_TRUE(runUndoRedo(stack, CommandRecord("update_links")));
    EXPECT_EQ(reply("update_links", Json::object(), false), "Updated 1 linked part.");

    // Saved with its cached bodies; the part file changes; reopening shows it.
    reply("save_project", Json::object(), false);
    Result<std::unique_ptr<Document>> partDocument = loadProject(part);
    ASSERT_TRUE(partDocument.ok()) << partDocument.error();
    partDocument.value()->objectNamed("Body1")->setLabel("changed");
    ASSERT_TRUE(saveProject(*partDocument.value(), part, "KestravaCAD").ok());
    reply("open_project", {{"path", path("assembly.ksd")}}, false);
    EXPECT_EQ(inspect("Component1")["link"]["state"], "changed");
    EXPECT_EQ(reply("update_links", Json::object(), false), "Updated 1 linked part.");
    EXPECT_EQ(inspect("Component1")["link"]["state"], "");

    fs::rename(part, part + ".away");
    EXPECT_EQ(reply("update_links", Json::object(), true), "The linked file " + part + " isn't there.");
    fs::rename(part + ".away", part);

    const DocumentSnapshot linked = takeSnapshot(host.document());
    EXPECT_EQ(reply("embed", {{"component", "Component1"}}, false), "Embedded Component1.");
    EXPECT_EQ(inspect("Component1")["linked"], false);
    EXPECT_EQ(inspect("Body1")["component"], "Component1");
    const DocumentSnapshot embedded = takeSnapshot(host.document());
    reply("undo", Json::object(), false);
    EXPECT_TRUE(sameState(linked, takeSnapshot(host.document())));
    reply("redo", Json::object(), false);
    EXPECT_TRUE(sameState(embedded, takeSnapshot(host.document())));
    EXPECT_EQ(reply("embed", {{"component", "Component1"}}, true), "Component1 isn't linked to a file.");
}

TEST_F(ProjectFiles, LinkRefusalsLeaveTheDocumentAlone)
{
    plate(0, 5);
    reply("make_component", {{"bodies", "Body1"}}, false);
    CommandStack& stack = host.commandStack();
    const struct {
        CommandRecord record;
        std::string message;
    } cases[] = {
        {CommandRecord("link_to_file").set("component", "Component1"),
         "link_to_file: give the component and the file to write."},
        {CommandRecord("link_to_file").set("component", "Body1").set("path", path("b")),
         "No component named 'Body1'."},
        {CommandRecord("link_to_file").set("component", "Component1").set("path", path("none/b")),
         "Could not write b.ksd."},
        {CommandRecord("embed"), "embed: give the component."},
        {CommandRecord("embed").set("component", "Component1"), "Component1 isn't linked to a file."},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(failsWithoutChange(stack, c.record, c.message)) << c.message;
    }
    EXPECT_EQ(reply("update_links", Json::object(), false), "Updated 0 linked parts.");
}

TEST_F(ProjectFiles, EmbeddingRenamesClashesAndReferencesFollow)
{
    plate(0, 5);
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("save_project", {{"path", path("part.ksd")}}, false);
    reply("new_project", Json::object(), false);
    plate(40, 3);

    Document& document = host.document();
    Result<std::unique_ptr<Document>> read = readProject(
        path("part.ksd"), [&document](std::string_view name) { return document.isNameTaken(name); });
    ASSERT_TRUE(read.ok()) << read.error();
    std::vector<std::string> names;
    for (const auto& object : read.value()->objects()) names.push_back(object->name());
    EXPECT_EQ(names, (std::vector<std::string>{"Sketch3", "Extrude2", "Body2", "Sketch2"}));
    const auto* body = dynamic_cast<const GeometryObject*>(read.value()->objectNamed("Body2"));
    EXPECT_EQ(body->features(), std::vector<std::string>{"Extrude2"});
    const auto* extrude = dynamic_cast<const ParamFeature*>(read.value()->objectNamed("Extrude2"));
    EXPECT_EQ(extrudeParamsOf(extrude->params()).sketch, "Sketch3");
    EXPECT_EQ(extrude->typeName(), "Extrude");
    EXPECT_FALSE(body->shape().shape.IsNull());
}

/// Each feature's state (the body as the feature found it, built again where the document keeps
/// none) by feature name, as a snapshot state, so that sameState compares the shapes and names.
DocumentSnapshot featureStates(const Document& document)
{
    DocumentSnapshot states;
    states.state = Json::object();
    for (const auto& object : document.objects()) {
        if (dynamic_cast<const FeatureObject*>(object.get()) == nullptr) continue;
        const geometry::NamedShape* state = featureStateAt(document, object->name());
        states.state[object->name()] = state == nullptr ? Json() : describeNamedShape(*state);
    }
    return states;
}

/// The snapshot without the features' name memories, whose run counts every build raises.
DocumentSnapshot withoutNameMemories(DocumentSnapshot snapshot)
{
    for (Json& object : snapshot.state["objects"]) object.erase("nameMemories");
    return snapshot;
}

TEST_F(ProjectFiles, ALongHistoryOpensAsItsCommandsAndItsFullRebuildLeaveIt)
{
    // One body through many booleans: bosses joined and pockets cut on a grid, a join whose top
    // and bottom lie on the plate's (their faces merge), a shallow cut across the whole plate
    // that splits its bottom and sides into pieces of one name, and a fillet that reads an edge
    // by its name.
    // Each feature extrudes a sketch of its own into Body1.
    const auto extrudeInto = [&](const char* entity, Json shape, const char* operation, Json extent) {
        reply("create_sketch", {{"plane", "XY"}}, false);
        const std::string sketch = host.document().objects().back()->name();
        shape["sketch"] = sketch;
        reply(entity, std::move(shape), false);
        extent["sketch"] = sketch;
        extent["operation"] = operation;
        extent["target"] = "Body1";
        reply("extrude", std::move(extent), false);
    };
    const auto rectangle = [](double x1, double y1, double x2, double y2) {
        return Json{{"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}};
    };
    plate(0, 10);
    extrudeInto("add_rectangle", rectangle(0, 0, 60, 40), "join", {{"distance", 10}});
    for (int i = 0; i < 8; ++i) {
        const double x = 8.0 + 14.0 * (i % 4);
        const double y = 10.0 + 20.0 * (i / 4);
        if (i % 2 == 0) {
            extrudeInto("add_circle", {{"cx", x}, {"cy", y}, {"radius", 3}}, "join", {{"distance", 16}});
        } else {
            extrudeInto("add_rectangle", rectangle(x - 3, y - 2, x + 3, y + 2), "cut",
                        {{"distance", 30}, {"extent", "symmetric"}});
        }
    }
    extrudeInto("add_rectangle", rectangle(55, 45, 75, 55), "join", {{"distance", 10}});
    extrudeInto("add_rectangle", rectangle(26, -5, 30, 45), "cut", {{"distance", 3}});
    reply("fillet",
          {{"body", "Body1"}, {"edges", "Edge(Extrude3.end, Extrude3.side.Circle1)"}, {"radius", 1}}, false);

    Document& document = host.document();
    const DocumentSnapshot built = takeSnapshot(document);
    const DocumentSnapshot builtStates = featureStates(document);
    const Json body = inspect("Body1");
    ASSERT_FALSE(body.is_null());
    // The cut across the plate left pieces that share a name.
    EXPECT_NE(std::find(body["faces"].begin(), body["faces"].end(), "Extrude1.start[2]"), body["faces"].end())
        << body["faces"].dump();

    reply("save_project", {{"path", path("long.ksd")}}, false);
    reply("new_project", Json::object(), false);
    reply("open_project", {{"path", path("long.ksd")}}, false);
    EXPECT_TRUE(sameState(built, takeSnapshot(document)));
    EXPECT_TRUE(sameState(builtStates, featureStates(document)));
    EXPECT_EQ(inspect("Body1"), body);

    // The full rebuild, each feature in turn on the one before, with every check at once.
    document.recomputeAll();
    EXPECT_TRUE(sameState(withoutNameMemories(built), withoutNameMemories(takeSnapshot(document))));
    EXPECT_TRUE(sameState(builtStates, featureStates(document)));
}

TEST_F(ProjectFiles, AResultTheCheckRefusesOpensAsTheFeatureByFeatureBuildLeavesIt)
{
    reply("create_box", {{"width", 20}, {"depth", 20}, {"height", 10}}, false);
    reply("create_sketch", {{"plane", "XY"}}, false);
    reply("add_circle", {{"sketch", "Sketch1"}, {"cx", 5}, {"cy", 5}, {"diameter", 4}}, false);
    reply("extrude",
          {{"sketch", "Sketch1"},
           {"distance", 30},
           {"extent", "symmetric"},
           {"operation", "cut"},
           {"target", "Box1"}},
          false);
    reply("save_project", {{"path", path("c.ksd")}}, false);

    // The box without its side at x = 20: a solid whose shell is open, so every result that keeps
    // that opening fails the kernel's check, and the cut, retried, fails too.
    const std::string entry = "shapes/Box1.brep";
    ZipReader::Opened opened = ZipReader::open(path("c.ksd"));
    ASSERT_NE(opened.reader, nullptr);
    const Result<TopoDS_Shape> whole = geometry::readBrepText(opened.reader->read(entry).value());
    ASSERT_TRUE(whole.ok()) << whole.error();
    BRep_Builder builder;
    TopoDS_Shell shell;
    builder.MakeShell(shell);
    for (TopExp_Explorer it(*whole, TopAbs_FACE); it.More(); it.Next()) {
        Bnd_Box bounds;
        BRepBndLib::Add(it.Current(), bounds);
        if (bounds.CornerMin().X() < 19.0) builder.Add(shell, it.Current());
    }
    TopoDS_Solid box;
    builder.MakeSolid(box);
    builder.Add(box, shell);
    ASSERT_FALSE(geometry::isValidShape(box));
    copyWithEntry(path("c.ksd"), path("d.ksd"), entry, geometry::writeBrepText(box));

    reply("new_project", Json::object(), false);
    reply("open_project", {{"path", path("d.ksd")}}, false);
    const Document& document = host.document();
    const auto* cut = dynamic_cast<const FeatureObject*>(document.objectNamed("Extrude1"));
    const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed("Box1"));
    ASSERT_NE(cut, nullptr);
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(cut->error(), "The geometry kernel could not cut the extrusion from the body.");
    // The body stays as the failed cut found it.
    EXPECT_TRUE(body->shape().shape.IsSame(body->baseShape()));
}

}  // namespace
}  // namespace cad::test
