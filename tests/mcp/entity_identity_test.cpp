// End to end: references to sketch entities, and to faces named after them, keep meaning the
// entity they were made on when its name passes to a new entity (names of deleted entities are
// used again), until the client picks them again; through saving, opening and undo.
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "tests/mcp/modelling_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/temporary_folder.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

const std::string kRimGone =
    "Fillet1: Edge(Extrude1.end, Extrude1.side.Circle1) no longer exists: the geometry it was on has "
    "changed.";

class EntityIdentity : public ModellingFixture {
protected:
    std::string path(const std::string& name) const { return (folder / name).string(); }

    /// A 40 x 30 x 10 plate (Body1, Extrude1 of Sketch1) with a bore of radius 5 (Circle1).
    void boredPlate()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 40}, {"y2", 30}});
        ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 20}, {"cy", 15}, {"radius", 5}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 10}});
    }

    /// Deletes Circle1 and draws another circle of the same size elsewhere, which takes the name.
    void replaceCircle1()
    {
        EXPECT_EQ(ok("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}}),
                  "Deleted Circle1 from Sketch1.");
        EXPECT_EQ(ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 10}, {"cy", 10}, {"radius", 5}}),
                  "Added Circle1 to Sketch1.");
    }

    Json body(const std::string& name)
    {
        const Json report = Json::parse(ok("get_body", {{"body", name}}));
        return report["bodies"][0];
    }
    std::string bodyError(const std::string& name) { return body(name).value("error", std::string()); }

    test::TemporaryFolder temporary_{"kcad-mcp-identity"};
    fs::path folder = temporary_.path();
};

/// A call: tool and arguments.
struct Call {
    std::string tool;
    Json arguments;
};

/// One kind of stored reference that names a sketch entity, directly or through faces named
/// after it.
struct ReferenceCase {
    const char* what;
    std::vector<Call> make;  ///< after boredPlate: the calls that store the reference
    Call remove;             ///< takes the entity away
    Call add;                ///< draws a new entity that takes its name
    std::string body;
    std::string gone;  ///< the body's error once the entity is gone, and after `add`
    std::optional<Call> repick;
};

void PrintTo(const ReferenceCase& c, std::ostream* out)
{
    *out << c.what;
}

const Call kDeleteCircle1{"delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}}};
const Call kAddCircle{"add_circle", {{"sketch", "Sketch1"}, {"cx", 10}, {"cy", 10}, {"radius", 5}}};

const ReferenceCase kReferenceCases[] = {
    {"fillet on the bore's rim",
     {{"fillet",
       {{"body", "Body1"}, {"edges", "Body1/Edge(Extrude1.end, Extrude1.side.Circle1)"}, {"radius", 1}}}},
     kDeleteCircle1,
     kAddCircle,
     "Body1",
     kRimGone,
     std::nullopt},
    {"chamfer on the bore's rim",
     {{"chamfer",
       {{"body", "Body1"}, {"edges", "Edge(Extrude1.side.Circle1, Extrude1.start)"}, {"distance", 1}}}},
     kDeleteCircle1,
     kAddCircle,
     "Body1",
     "Chamfer1: Edge(Extrude1.side.Circle1, Extrude1.start) no longer exists: the geometry it was on has "
     "changed.",
     std::nullopt},
    {"thread in the bore",
     {{"thread", {{"body", "Body1"}, {"face", "Body1/Extrude1.side.Circle1"}, {"size", "M10"}}}},
     kDeleteCircle1,
     kAddCircle,
     "Body1",
     "Thread1: Extrude1.side.Circle1 no longer exists: the geometry it was on has changed.",
     std::nullopt},
    {"boss on the bore's region",
     {{"extrude",
       {{"sketch", "Sketch1/Region(Circle1)"},
        {"distance", 20},
        {"operation", "join"},
        {"target", "Body1"}}}},
     kDeleteCircle1,
     kAddCircle,
     "Body1",
     "Extrude2: 'Sketch1/Region(Circle1)': Sketch1 has no region bounded by those curves now.",
     std::nullopt},
    {"revolve about a sketch line",
     {{"create_sketch", {{"plane", "XZ"}}},
      {"add_rectangle", {{"sketch", "Sketch2"}, {"x1", 60}, {"y1", 0}, {"x2", 70}, {"y2", 5}}},
      {"add_line",
       {{"sketch", "Sketch2"}, {"x1", 50}, {"y1", 0}, {"x2", 50}, {"y2", 10}, {"construction", true}}},
      {"revolve", {{"sketch", "Sketch2"}, {"axis", "Sketch2/Line1"}}}},
     {"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Line1"}}},
     {"add_line",
      {{"sketch", "Sketch2"}, {"x1", 40}, {"y1", 0}, {"x2", 40}, {"y2", 10}, {"construction", true}}},
     "Body2",
     "Revolve1: 'Sketch2/Line1': Sketch2 has no Line1.",
     Call{"edit_revolve", {{"feature", "Revolve1"}, {"axis", "Sketch2/Line1"}}}},
};

class StoredReferences : public EntityIdentity, public ::testing::WithParamInterface<ReferenceCase> {};

// Once the entity is replaced by a new one of the same name, the reference fails as it failed
// while the name was gone, and only picking it again attaches it to the new entity.
TEST_P(StoredReferences, KeepTheEntityTheyWereMadeOn)
{
    const ReferenceCase& c = GetParam();
    boredPlate();
    for (const Call& call : c.make) ok(call.tool, call.arguments);
    ASSERT_EQ(bodyError(c.body), "");
    const double made = body(c.body)["volume"].get<double>();

    ok(c.remove.tool, c.remove.arguments);
    EXPECT_EQ(bodyError(c.body), c.gone);
    const Json gone = body(c.body);
    ok(c.add.tool, c.add.arguments);
    EXPECT_EQ(bodyError(c.body), c.gone);
    if (!c.repick) return;

    // Picked again with the same text, the reference means the new entity.
    const std::string picked = ok(c.repick->tool, c.repick->arguments);
    EXPECT_TRUE(picked.rfind("Edited ", 0) == 0 || picked.rfind("Changed ", 0) == 0) << picked;
    EXPECT_EQ(bodyError(c.body), "");
    (void)made;
}

INSTANTIATE_TEST_SUITE_P(EachKind, StoredReferences, ::testing::ValuesIn(kReferenceCases));

// A curve projected from another sketch follows its source while that is the entity it was
// projected from, and stays where it was once the name passes to a new entity.
TEST_F(EntityIdentity, ProjectedCurvesKeepTheirSource)
{
    ok("create_sketch", {{"plane", "XY"}});
    ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}});
    ok("create_sketch", {{"plane", "XY"}});
    ok("project", {{"sketch", "Sketch2"}, {"references", "Sketch1/Line1"}});
    const auto projectedEnd = [&] {
        const Json sketch = Json::parse(text(call("test_inspect_sketch", {{"sketch", "Sketch2"}})));
        const Json& geometry = sketch["entities"][0]["geometry"];
        return std::pair(geometry["end"][0].get<double>(), geometry["end"][1].get<double>());
    };
    ok("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line1.end"}, {"x", 20}, {"y", 0}});
    EXPECT_EQ(projectedEnd(), std::pair(20.0, 0.0));

    ok("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}});
    EXPECT_EQ(ok("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 5}, {"x2", 30}, {"y2", 40}}),
              "Added Line1 to Sketch1.");
    EXPECT_EQ(projectedEnd(), std::pair(20.0, 0.0));
    ok("move_sketch_point", {{"sketch", "Sketch1"}, {"point", "Line1.end"}, {"x", 25}, {"y", 40}});
    EXPECT_EQ(projectedEnd(), std::pair(20.0, 0.0));
}

// Saved and opened, a project keeps what each reference was made on; a file written before
// entities had identities opens as it always did, references following names.
TEST_F(EntityIdentity, ProjectFilesKeepTheIdentities)
{
    boredPlate();
    ok("fillet", {{"body", "Body1"}, {"edges", "Edge(Extrude1.end, Extrude1.side.Circle1)"}, {"radius", 1}});
    ok("save_project", {{"path", path("p.ksd")}});
    const Json saved = body("Body1");
    rewriteProjectDocument(path("p.ksd"), path("old.ksd"), [](Json& document) {
        for (Json& object : document["objects"]) {
            object.erase("entityPins");
            object.erase("lastIdentity");
            if (object.contains("entities")) {
                for (Json& entity : object["entities"]) entity.erase("identity");
            }
        }
    });

    ok("open_project", {{"path", path("p.ksd")}});
    EXPECT_EQ(body("Body1"), saved);
    replaceCircle1();
    EXPECT_EQ(bodyError("Body1"), kRimGone);

    ok("save_project", {{"path", path("scratch.ksd")}});  // opening asks for no unsaved changes
    ok("open_project", {{"path", path("old.ksd")}});
    EXPECT_EQ(body("Body1"), saved);
    replaceCircle1();
    EXPECT_EQ(bodyError("Body1"), "");
    // Saved again, the old project now keeps identities: the fillet stays on the circle it is on.
    ok("save_project", {{"path", path("again.ksd")}});
    ok("open_project", {{"path", path("again.ksd")}});
    ok("delete_object", {{"object", "Fillet1"}});
    ok("fillet", {{"body", "Body1"}, {"edges", "Edge(Extrude1.end, Extrude1.side.Circle1)"}, {"radius", 1}});
    replaceCircle1();
    EXPECT_EQ(bodyError("Body1"),
              "Fillet2: Edge(Extrude1.end, Extrude1.side.Circle1) no longer exists: the "
              "geometry it was on has changed.");
}

// Undo and redo give back the very identities and pins of each state: undoing the replacement
// gives the fillet its circle back, redoing it takes it away again.
TEST_F(EntityIdentity, UndoAndRedoGiveBackTheIdentities)
{
    boredPlate();
    ok("fillet", {{"body", "Body1"}, {"edges", "Edge(Extrude1.end, Extrude1.side.Circle1)"}, {"radius", 1}});
    const DocumentSnapshot filleted = takeSnapshot(host.document());
    ok("delete_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Circle1"}});
    const DocumentSnapshot deleted = takeSnapshot(host.document());
    ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 10}, {"cy", 10}, {"radius", 5}});
    const DocumentSnapshot replaced = takeSnapshot(host.document());
    EXPECT_EQ(bodyError("Body1"), kRimGone);

    for (int round = 0; round < 2; ++round) {
        ok("undo", Json::object());
        EXPECT_TRUE(sameState(deleted, takeSnapshot(host.document())));
        ok("undo", Json::object());
        EXPECT_TRUE(sameState(filleted, takeSnapshot(host.document())));
        EXPECT_EQ(bodyError("Body1"), "");
        ok("redo", Json::object());
        EXPECT_TRUE(sameState(deleted, takeSnapshot(host.document())));
        ok("redo", Json::object());
        EXPECT_TRUE(sameState(replaced, takeSnapshot(host.document())));
        EXPECT_EQ(bodyError("Body1"), kRimGone);
    }
}

}  // namespace
}  // namespace cad::test
