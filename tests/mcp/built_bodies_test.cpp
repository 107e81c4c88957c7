// Opening a project file that keeps its bodies' built results: the document is exactly the one a
// rebuild of the file gives, and results that do not belong to the file's very text are not used.
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "core/base/json_text.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"
#include "core/features/brep_text.h"
#include "core/project/built_bodies.h"
#include "core/project/zip_archive.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

using Entries = std::map<std::string, std::string>;

Entries entriesOf(const fs::path& file)
{
    Entries entries;
    ZipReader::Opened opened = ZipReader::open(file);
    EXPECT_NE(opened.reader, nullptr);
    if (opened.reader == nullptr) return entries;
    for (const std::string& name : opened.reader->names()) entries[name] = opened.reader->read(name).value();
    return entries;
}

/// Writes the entries as a project file, in the order of `order` (the names of the file they came
/// from) and then the rest.
void writeEntries(const fs::path& file, const Entries& entries, const std::vector<std::string>& order)
{
    ZipWriter writer;
    std::vector<std::string> names;
    for (const std::string& name : order) {
        if (entries.contains(name)) names.push_back(name);
    }
    for (const auto& [name, bytes] : entries) {
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    for (const std::string& name : names) ASSERT_TRUE(writer.add(name, entries.at(name), 6)) << name;
    const std::optional<std::string> archive = writer.finish();
    ASSERT_TRUE(archive.has_value());
    std::ofstream(file, std::ios::binary) << *archive;
}

/// The entries with the kept shapes' texts left out, and their listing with the "checked" mark
/// of every part cleared. A kept shape's text is its geometry, which the snapshots compare: read
/// from the text, its locations and the signs of some zeros in its frames take another form of
/// the same value. The kernel's check marks the parts it has checked; an open checks its results
/// on a worker beside the build, the commands check them in turn, so the marks a shape carries
/// depend on how it was made and are no part of what it is.
Entries comparable(Entries entries)
{
    std::erase_if(entries, [](const auto& entry) {
        return entry.first.starts_with("built/") && entry.first.ends_with(".brep");
    });
    if (const auto listing = entries.find(std::string(kBuiltBodiesEntry)); listing != entries.end()) {
        Json read = parseJsonText(listing->second).value();
        for (Json& record : read["bodies"]) {
            std::string flags = record["flags"];
            for (std::size_t i = 1; i < flags.size(); i += 2) {
                const int low = flags[i] <= '9' ? flags[i] - '0' : flags[i] - 'a' + 10;
                flags[i] = "0123456789abcdef"[low & ~4];
            }
            record["flags"] = flags;
            record.erase("shapeKey");
        }
        listing->second = read.dump(2);
    }
    return entries;
}

/// Equal entries, each shown by name and first difference when not.
::testing::AssertionResult sameEntries(const Entries& expected, const Entries& actual)
{
    std::string differences;
    for (const auto& [name, bytes] : expected) {
        const auto found = actual.find(name);
        if (found == actual.end()) {
            differences += " missing " + name + ";";
            continue;
        }
        if (found->second == bytes) continue;
        const auto at = static_cast<std::size_t>(
            std::mismatch(bytes.begin(), bytes.end(), found->second.begin(), found->second.end()).first -
            bytes.begin());
        const std::size_t from = at < 60 ? 0 : at - 60;
        differences += " " + name + " differs at " + std::to_string(at) + ": \"" + bytes.substr(from, 120) +
                       "\" vs \"" + found->second.substr(from, 120) + "\";";
    }
    for (const auto& [name, bytes] : actual) {
        if (!expected.contains(name)) differences += " extra " + name + ";";
    }
    if (differences.empty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << differences;
}

std::vector<std::string> entryOrder(const fs::path& file)
{
    ZipReader::Opened opened = ZipReader::open(file);
    return opened.reader == nullptr ? std::vector<std::string>{} : opened.reader->names();
}

/// A copy of the file with its entries changed by `change`.
void copyChanged(const fs::path& from, const fs::path& to, const std::function<void(Entries&)>& change)
{
    Entries entries = entriesOf(from);
    change(entries);
    writeEntries(to, entries, entryOrder(from));
}

void dropBuilt(Entries& entries)
{
    std::erase_if(entries, [](const auto& entry) { return entry.first.starts_with("built/"); });
}

/// The listing of kept results with `change` applied to its JSON.
void changeListing(Entries& entries, const std::function<void(Json&)>& change)
{
    Json listing = parseJsonText(entries.at(std::string(kBuiltBodiesEntry))).value();
    change(listing);
    entries[std::string(kBuiltBodiesEntry)] = listing.dump(2) + "\n";
}

Json& keptBody(Json& listing, const std::string& body)
{
    for (Json& record : listing["bodies"]) {
        if (record["body"] == body) return record;
    }
    ADD_FAILURE() << body << " has no kept result";
    return listing;
}

/// The note a kept result gives Extrude1 of Body1, so that a test can see whether an open took it.
void markKeptNote(Entries& entries)
{
    changeListing(entries, [](Json& listing) { keptBody(listing, "Box1")["features"][0]["note"] = "taken"; });
}

class KeptResults : public HandlerFixture {
protected:
    std::string reply(std::string_view tool, Json arguments, bool error)
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_EQ(isError(result), error) << tool << ": " << text(result);
        return text(result);
    }
    fs::path path(const std::string& name) const { return folder / name; }

    /// Extrudes a new sketch on XY into `target` ("" for a new body); the sketch is drawn by `draw`.
    void extrudeInto(const std::string& target, const std::function<void(const std::string&)>& draw,
                     Json extent)
    {
        reply("create_sketch", {{"plane", "XY"}}, false);
        const std::string sketch = host.document().objects().back()->name();
        draw(sketch);
        extent["sketch"] = sketch;
        if (!target.empty()) extent["target"] = target;
        reply("extrude", std::move(extent), false);
    }
    std::function<void(const std::string&)> rectangle(double x1, double y1, double x2, double y2)
    {
        return [=, this](const std::string& sketch) {
            reply("add_rectangle", {{"sketch", sketch}, {"x1", x1}, {"y1", y1}, {"x2", x2}, {"y2", y2}},
                  false);
        };
    }
    std::function<void(const std::string&)> circle(double x, double y, double radius)
    {
        return [=, this](const std::string& sketch) {
            reply("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", radius}}, false);
        };
    }

    /// What opening the file leaves: the document's snapshot and the entries of its next save.
    struct Opened {
        DocumentSnapshot snapshot;
        Entries saved;
        std::map<std::string, std::string> notes;
    };
    Opened open(const fs::path& file)
    {
        reply("new_project", Json::object(), false);
        reply("open_project", {{"path", file.string()}}, false);
        Opened opened{takeSnapshot(host.document()), {}, {}};
        for (const auto& object : host.document().objects()) {
            if (const auto* feature = dynamic_cast<const FeatureObject*>(object.get())) {
                opened.notes[feature->name()] = feature->note();
            }
        }
        const fs::path again = path("again-" + file.filename().string());
        reply("save_project", {{"path", again.string()}}, false);
        opened.saved = entriesOf(again);
        return opened;
    }

    /// Saves the document, then checks that its open with the kept results is the open of the
    /// same file without them, and that the next save of each writes the same bytes.
    void expectOpensAsItsRebuild(const std::vector<std::string>& keptBodies)
    {
        const DocumentSnapshot built = takeSnapshot(host.document());
        const fs::path file = path("kept.ksd");
        reply("save_project", {{"path", file.string()}}, false);
        Entries entries = entriesOf(file);
        std::vector<std::string> kept;
        if (const auto listing = entries.find(std::string(kBuiltBodiesEntry)); listing != entries.end()) {
            const Json read = parseJsonText(listing->second).value();
            for (const Json& record : read["bodies"]) kept.push_back(record["body"]);
        }
        EXPECT_EQ(kept, keptBodies);
        const fs::path rebuilt = path("rebuilt.ksd");
        copyChanged(file, rebuilt, dropBuilt);

        const Opened byRebuild = open(rebuilt);
        const Opened byKept = open(file);
        EXPECT_TRUE(sameState(built, byKept.snapshot));
        EXPECT_TRUE(sameState(byRebuild.snapshot, byKept.snapshot));
        EXPECT_EQ(byRebuild.notes, byKept.notes);
        EXPECT_TRUE(sameEntries(comparable(byRebuild.saved), comparable(byKept.saved)));
        // The saved text is the one opened. (The base shapes' entries are not compared with the
        // first save: an open, rebuilt or not, leaves the base shapes' checked marks as read.)
        EXPECT_EQ(byKept.saved.at("document.json"), entries.at("document.json"));
    }

    test::TemporaryFolder temporary_{"kcad-kept-results"};
    fs::path folder = temporary_.path();
};

TEST_F(KeptResults, ALongHistoryOpensAsItsRebuild)
{
    // One body through many booleans, as ProjectFiles.ALongHistoryOpensAsItsCommandsAndItsFull-
    // RebuildLeaveIt builds it: bosses and pockets on a grid, faces that merge and split, a fillet
    // that reads an edge by its name.
    extrudeInto("", rectangle(0, 0, 20, 10), {{"distance", 10}});
    extrudeInto("Body1", rectangle(0, 0, 60, 40), {{"distance", 10}, {"operation", "join"}});
    for (int i = 0; i < 8; ++i) {
        const double x = 8.0 + 14.0 * (i % 4);
        const double y = 10.0 + 20.0 * (i / 4);
        if (i % 2 == 0) {
            extrudeInto("Body1", circle(x, y, 3), {{"distance", 16}, {"operation", "join"}});
        } else {
            extrudeInto("Body1", rectangle(x - 3, y - 2, x + 3, y + 2),
                        {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
        }
    }
    extrudeInto("Body1", rectangle(55, 45, 75, 55), {{"distance", 10}, {"operation", "join"}});
    extrudeInto("Body1", rectangle(26, -5, 30, 45), {{"distance", 3}, {"operation", "cut"}});
    reply("fillet",
          {{"body", "Body1"}, {"edges", "Edge(Extrude3.end, Extrude3.side.Circle1)"}, {"radius", 1}}, false);
    expectOpensAsItsRebuild({"Body1"});
}

TEST_F(KeptResults, BodiesWithParametersFailuresAndARollbackOpenAsTheirRebuild)
{
    // Box1: a block whose width is a parameter, a pocket, a suppressed pocket, a pocket with a
    // rounded corner whose radius, a parameter, grows too large for it, and a pocket after it
    // that is not computed. Box2: a block combined into Box3 (a body another body's feature
    // reads). Body1: a plate, which is not kept. The history is rolled back before Box1's last
    // pocket.
    reply("set_parameter", {{"name", "W"}, {"expression", "20"}}, false);
    reply("set_parameter", {{"name", "R"}, {"expression", "0.3"}}, false);
    reply("create_box", {{"width", "W"}, {"depth", 10}, {"height", 6}}, false);
    extrudeInto("Box1", rectangle(2, 2, 4, 4),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    extrudeInto("Box1", rectangle(5, 2, 7, 4),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    reply("suppress_feature", {{"feature", "Extrude2"}}, false);
    extrudeInto("Box1", rectangle(14, 2, 16, 4),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    reply("fillet",
          {{"body", "Box1"},
           {"edges", "Edge(Extrude3.side.Rectangle1.left, Extrude3.side.Rectangle1.top)"},
           {"radius", "R"}},
          false);
    extrudeInto("Box1", rectangle(2, 6, 4, 8),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    extrudeInto("Box1", rectangle(5, 6, 7, 8),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    reply("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 40}}, false);
    reply("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 43}}, false);
    reply("combine", {{"target", "Box3"}, {"tools", "Box2"}}, false);
    extrudeInto("", rectangle(60, 0, 70, 10), {{"distance", 3}});
    reply("roll_back", {{"to", "Extrude5"}}, false);
    reply("set_parameter", {{"name", "W"}, {"expression", "18"}}, false);
    reply("set_parameter", {{"name", "R"}, {"expression", "5"}}, false);

    const Document& document = host.document();
    const auto errorOf = [&](const char* feature) {
        return dynamic_cast<const FeatureObject&>(*document.objectNamed(feature)).error();
    };
    ASSERT_FALSE(errorOf("Fillet1").empty());
    ASSERT_EQ(errorOf("Extrude4"), "Not computed because an earlier feature failed.");
    expectOpensAsItsRebuild({"Box1", "Box2", "Box3"});
}

TEST_F(KeptResults, AnOpenTakesTheResultsKeptForTheVeryTextItReads)
{
    reply("create_box", {{"width", 20}, {"depth", 10}, {"height", 10}}, false);
    extrudeInto("Box1", rectangle(4, 4, 6, 6),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    reply("create_box", {{"width", 4}, {"depth", 4}, {"height", 4}, {"x", 30}}, false);
    const fs::path file = path("two.ksd");
    reply("save_project", {{"path", file.string()}}, false);
    const fs::path rebuilt = path("rebuilt.ksd");
    copyChanged(file, rebuilt, dropBuilt);
    const Opened byRebuild = open(rebuilt);

    // The kept results are taken: the note the listing gives shows.
    const fs::path marked = path("marked.ksd");
    copyChanged(file, marked, markKeptNote);
    EXPECT_EQ(open(marked).notes.at("Extrude1"), "taken");

    // Every fault in the kept results, the note set as above: the body is rebuilt and the note
    // is not taken, and the document is the rebuild's.
    const Entries entries = entriesOf(file);
    const std::string shape = "built/Box1.brep";
    const std::string otherShape = "built/Box2.brep";
    const struct {
        const char* what;
        std::function<void(Entries&)> fault;
    } faults[] = {
        {"document.json edited by hand",
         [](Entries& e) {
             std::string& text = e["document.json"];
             const std::string cut = "\"distance\": 30.0";
             text.replace(text.find(cut), cut.size(), "\"distance\": 6.0");
         }},
        {"a base shape changed", [](Entries& e) { std::swap(e["shapes/Box1.brep"], e["shapes/Box2.brep"]); }},
        {"the shape cut short", [&](Entries& e) { e[shape].resize(e[shape].size() / 2); }},
        {"the shape of another body", [&](Entries& e) { std::swap(e[shape], e[otherShape]); }},
        {"the shape missing", [&](Entries& e) { e.erase(shape); }},
        {"the listing damaged", [](Entries& e) { e[std::string(kBuiltBodiesEntry)].resize(40); }},
        {"another kernel",
         [](Entries& e) { changeListing(e, [](Json& listing) { listing["kernel"] = "6.9.1"; }); }},
        {"another build of the feature code",
         [](Entries& e) {
             changeListing(e, [](Json& listing) { listing["build"] = std::string(64, 'a'); });
         }},
        {"a file from a build that keyed by the program's version",
         [](Entries& e) {
             changeListing(e, [](Json& listing) {
                 listing.erase("build");
                 listing["program"] = "0.9.4";
             });
         }},
        {"another format version",
         [](Entries& e) { changeListing(e, [](Json& listing) { listing["formatVersion"] = 2; }); }},
        {"the record of another body",
         [](Entries& e) {
             changeListing(e, [](Json& listing) {
                 Json& first = keptBody(listing, "Box1");
                 Json& second = keptBody(listing, "Box2");
                 std::swap(first["body"], second["body"]);
             });
         }},
        {"flags that do not fit",
         [](Entries& e) { changeListing(e, [](Json& l) { keptBody(l, "Box1")["flags"] = "00"; }); }},
        {"a face name missing",
         [](Entries& e) { changeListing(e, [](Json& l) { keptBody(l, "Box1")["faces"].erase(0); }); }},
        {"a feature left out",
         [](Entries& e) { changeListing(e, [](Json& l) { keptBody(l, "Box1")["features"].erase(0); }); }},
        {"a name of the wrong type",
         [](Entries& e) { changeListing(e, [](Json& l) { keptBody(l, "Box1")["edges"][0] = 7; }); }},
    };
    for (const auto& [what, fault] : faults) {
        SCOPED_TRACE(what);
        Entries changed = entries;
        if (changed.contains(std::string(kBuiltBodiesEntry)) &&
            parseJsonText(changed[std::string(kBuiltBodiesEntry)]).ok()) {
            markKeptNote(changed);
        }
        fault(changed);
        const fs::path damaged = path("damaged.ksd");
        writeEntries(damaged, changed, entryOrder(file));
        const Opened byDamaged = open(damaged);
        EXPECT_EQ(byDamaged.notes.at("Extrude1"), "");
        const bool inputsChanged = std::string(what) == "document.json edited by hand" ||
                                   std::string(what) == "a base shape changed";
        if (!inputsChanged) {
            EXPECT_EQ(byDamaged.snapshot.state, byRebuild.snapshot.state);
            EXPECT_EQ(byDamaged.saved.at("document.json"), byRebuild.saved.at("document.json"));
        } else {
            Entries edited = changed;
            dropBuilt(edited);
            const fs::path editedFile = path("edited.ksd");
            writeEntries(editedFile, edited, entryOrder(file));
            EXPECT_EQ(byDamaged.snapshot.state, open(editedFile).snapshot.state);
        }
    }
}

TEST_F(KeptResults, OnlyBodiesBuiltFromTheFileAloneAreKept)
{
    // A box and a box with a pocket are kept; a document without bodies keeps nothing.
    reply("create_box", {{"width", 4}, {"depth", 4}, {"height", 4}}, false);
    reply("create_box", {{"width", 10}, {"depth", 10}, {"height", 4}, {"x", 10}}, false);
    extrudeInto("Box2", rectangle(12, 2, 14, 4),
                {{"distance", 30}, {"extent", "symmetric"}, {"operation", "cut"}});
    const fs::path file = path("kept.ksd");
    reply("save_project", {{"path", file.string()}}, false);
    Entries entries = entriesOf(file);
    const Json listing = parseJsonText(entries.at(std::string(kBuiltBodiesEntry))).value();
    ASSERT_EQ(listing["bodies"].size(), 2u);
    EXPECT_EQ(listing["document"], inputsKey(documentTextKey(entries.at("document.json")), entries));

    // The entries a save wrote before stay as they were, in their order, with the kept ones
    // placed among them by name.
    const std::vector<std::string> order = entryOrder(file);
    ASSERT_GE(order.size(), 2u);
    EXPECT_EQ(order[0], "manifest.json");
    EXPECT_EQ(order[1], "document.json");
    EXPECT_TRUE(std::is_sorted(order.begin() + 2, order.end()));

    reply("new_project", Json::object(), false);
    reply("create_sketch", {{"plane", "XY"}}, false);
    const fs::path empty = path("empty.ksd");
    reply("save_project", {{"path", empty.string()}}, false);
    for (const std::string& name : entryOrder(empty)) EXPECT_FALSE(name.starts_with("built/")) << name;
}

}  // namespace
}  // namespace cad::test
