// End to end: every kind of object that stores references to sketch entities (CAM operations,
// construction planes, sections, connections, holes, pattern sets) keeps meaning the entity it was
// made on when the entity's name passes to a new entity, through saving, opening, undo and redo,
// until the client picks it again; and files without pins open as they always did.
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/tool_library.h"
#include "tests/mcp/modelling_fixture.h"
#include "tests/mcp/project_edits.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shop_tools.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

/// A call: tool and arguments.
struct Call {
    std::string tool;
    Json arguments;
};

/// One kind of object that stores a reference naming a sketch entity.
struct PinCase {
    const char* what;
    std::vector<Call> make;  ///< after the plate: the calls that store the reference
    std::string object;      ///< the object whose error and geometry are watched
    Call remove;             ///< takes the entity away
    Call add;                ///< draws a new entity, elsewhere, that takes its name
    std::string gone;        ///< the object's error once the entity is gone
    std::string reused;      ///< its error once the name is re-used: the same as `gone`
    Call repick;             ///< the client picks the reference again
    bool moves = true;       ///< whether the new entity lies elsewhere, so the pick moves the object
};

void PrintTo(const PinCase& c, std::ostream* out)
{
    *out << c.what;
}

/// What a case watches of its object: the error and the geometry it gives (a frame, a toolpath's
/// bounds, a placement, a body's volume).
struct Watched {
    std::string error;
    Json geometry;

    bool operator==(const Watched&) const = default;
};

void PrintTo(const Watched& w, std::ostream* out)
{
    *out << w.error << " " << w.geometry.dump();
}

class ReferencePins : public ModellingFixture {
protected:
    ReferencePins()
    {
        EXPECT_TRUE(cam::saveToolLibrary(shopLibrary(), (data.path() / "tools" / "Shop.json").string()).ok());
        // Body1: a 150 x 100 x 20 plate (Sketch1). Sketch2 on its top: Circle1 at (102, 62) and
        // Line1 from (10, 10) to (10, 40), construction.
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 150}, {"y2", 100}});
        ok("extrude", {{"sketch", "Sketch1"}, {"distance", 20}});
        ok("add_plane", {{"references", "XY"}, {"distance", 20}});
        ok("create_sketch", {{"on", "Plane1"}});
        ok("add_circle", {{"sketch", "Sketch2"}, {"cx", 102}, {"cy", 62}, {"radius", 4}});
        ok("add_line",
           {{"sketch", "Sketch2"}, {"x1", 10}, {"y1", 10}, {"x2", 10}, {"y2", 40}, {"construction", true}});
    }

    Watched watch(const std::string& name)
    {
        const Json report = reportOf(name);
        EXPECT_TRUE(report.is_object()) << name;
        Watched watched;
        watched.error = report.value("error", std::string());
        for (const char* key : {"frame", "toolpath", "placement", "markings"}) {
            if (report.contains(key)) watched.geometry[key] = report[key];
        }
        if (report.contains("params") && report["params"].contains("copies")) {
            watched.geometry["copies"] = report["params"]["copies"];
        }
        return watched;
    }

    std::string path(const std::string& name) const { return (data.path() / name).string(); }

    ScratchFolder data;
    ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

const Call kDeleteCircle1{"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Circle1"}}};
const Call kNewCircle1{"add_circle", {{"sketch", "Sketch2"}, {"cx", 57}, {"cy", 37}, {"radius", 4}}};
const Call kDeleteLine1{"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Line1"}}};
const Call kNewLine1{
    "add_line",
    {{"sketch", "Sketch2"}, {"x1", 30}, {"y1", 80}, {"x2", 60}, {"y2", 80}, {"construction", true}}};

const PinCase kPinCases[] = {
    {"drilling at a sketch circle",
     {{"add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}}},
      {"add_operation",
       {{"strategy", "drilling"},
        {"library", "Shop"},
        {"tool", 7},
        {"geometry", "Sketch2/Circle1"},
        {"bottom_from", "model_bottom"}}}},
     "Drilling1",
     kDeleteCircle1,
     kNewCircle1,
     "'Sketch2/Circle1': Sketch2 has no Circle1.",
     "'Sketch2/Circle1': Sketch2 has no Circle1.",
     {"edit_operation", {{"operation", "Drilling1"}, {"geometry", "Sketch2/Circle1"}}}},
    {"plane normal to a sketch line",
     {{"add_plane", {{"kind", "normal"}, {"references", "Sketch2/Line1"}, {"position", 0.5}}}},
     "Plane2",
     kDeleteLine1,
     kNewLine1,
     "'Sketch2/Line1': Sketch2 has no Line1.",
     "'Sketch2/Line1': Sketch2 has no Line1.",
     {"edit_plane", {{"plane", "Plane2"}, {"references", "Sketch2/Line1"}}}},
    {"hole at a named sketch point",
     {{"add_point", {{"sketch", "Sketch2"}, {"x", 75}, {"y", 50}}},
      {"hole",
       {{"sketch", "Sketch2"},
        {"target", "Body1"},
        {"size", "M6"},
        {"through", true},
        {"points", "Point1"}}}},
     "Hole1",
     {"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Point1"}}},
     {"add_point", {{"sketch", "Sketch2"}, {"x", 20}, {"y", 80}}},
     "Sketch2 has no point or circle 'Point1'.",
     "Sketch2 has no point or circle 'Point1'.",
     {"edit_hole", {{"feature", "Hole1"}, {"points", "Point1"}}}},
    {"section on a face named after a sketch rectangle",
     {{"create_sketch", {{"plane", "XY"}}},
      {"add_rectangle", {{"sketch", "Sketch3"}, {"x1", 200}, {"y1", 0}, {"x2", 240}, {"y2", 30}}},
      {"extrude", {{"sketch", "Sketch3"}, {"distance", 10}}},
      {"add_section", {{"references", "Body2/Extrude2.side.Rectangle1.right"}}}},
     "Section1",
     {"delete_sketch_entity", {{"sketch", "Sketch3"}, {"entity", "Rectangle1"}}},
     {"add_rectangle", {{"sketch", "Sketch3"}, {"x1", 300}, {"y1", 50}, {"x2", 320}, {"y2", 90}}},
     "Body2 is empty.",
     "'Body2/Extrude2.side.Rectangle1.right': Body2 has no element with that name now.",
     {"edit_section", {{"section", "Section1"}, {"references", "Body2/Extrude2.side.Rectangle1.right"}}}},
    {"connection to a sketch line inside an instance",
     {{"make_component", {{"bodies", "Body1"}}},
      {"edit_component", {{"component", "Component1"}}},
      {"create_sketch", {{"plane", "XY"}}},
      {"add_line", {{"sketch", "Sketch3"}, {"x1", 0}, {"y1", 0}, {"x2", 0}, {"y2", 10}}},
      {"edit_component", Json::object()},
      {"add_instance", {{"component", "Component1"}}},
      {"add_instance", {{"component", "Component1"}, {"x", 300}}},
      {"add_connection",
       {{"type", "hinge"},
        {"first", "Component1:1/Sketch3/Line1"},
        {"second", "Component1:2/Body1/Extrude1.end"}}}},
     "Connection1",
     {"delete_sketch_entity", {{"sketch", "Sketch3"}, {"entity", "Line1"}}},
     {"add_line", {{"sketch", "Sketch3"}, {"x1", 50}, {"y1", 20}, {"x2", 80}, {"y2", 20}}},
     "Sketch3 has no Line1.",
     "Sketch3 has no Line1.",
     {"edit_connection", {{"connection", "Connection1"}, {"first", "Component1:1/Sketch3/Line1"}}}},
};

class PinnedObjects : public ReferencePins, public ::testing::WithParamInterface<PinCase> {};

// The reference fails once its entity is gone and keeps failing when a new entity takes the name;
// what the object gives stays where it was, through saving, opening, undo and redo; picking the
// reference again attaches it to the new entity.
TEST_P(PinnedObjects, KeepTheEntityTheyWereMadeOn)
{
    const PinCase& c = GetParam();
    for (const Call& call : c.make) ok(call.tool, call.arguments);
    const Watched made = watch(c.object);
    ASSERT_EQ(made.error, "");

    ok(c.remove.tool, c.remove.arguments);
    const Watched gone = watch(c.object);
    EXPECT_NE(gone.error.find(c.gone), std::string::npos) << gone.error;
    const DocumentSnapshot removed = takeSnapshot(host.document());
    ok(c.add.tool, c.add.arguments);
    const Watched reused = watch(c.object);
    EXPECT_NE(reused.error.find(c.reused), std::string::npos) << reused.error;
    EXPECT_EQ(reused.geometry, gone.geometry) << "the new entity moved what the object gives";
    const DocumentSnapshot added = takeSnapshot(host.document());

    // Undo and redo give back each state, and with it the failure.
    ok("undo", Json::object());
    EXPECT_TRUE(sameState(removed, takeSnapshot(host.document())));
    EXPECT_EQ(watch(c.object).error, gone.error);
    ok("redo", Json::object());
    EXPECT_TRUE(sameState(added, takeSnapshot(host.document())));
    EXPECT_EQ(watch(c.object).error, reused.error);

    // Saved and opened, the object still knows which entity it was made on.
    ok("save_project", {{"path", path("pins.ksd")}});
    ok("open_project", {{"path", path("pins.ksd")}});
    const Watched opened = watch(c.object);
    EXPECT_EQ(opened.error, reused.error);
    EXPECT_EQ(opened.geometry, reused.geometry);

    // Picked again, the reference means the new entity; undo takes the pick back.
    const DocumentSnapshot before = takeSnapshot(host.document());
    ok(c.repick.tool, c.repick.arguments);
    const Watched picked = watch(c.object);
    EXPECT_EQ(picked.error, "");
    if (c.moves) {
        EXPECT_NE(picked.geometry, made.geometry) << "the pick did not take the new entity";
    } else {
        EXPECT_EQ(picked.geometry, made.geometry);
    }
    ok("undo", Json::object());
    EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    EXPECT_EQ(watch(c.object).error, reused.error);
    ok("redo", Json::object());
    EXPECT_EQ(watch(c.object), picked);
}

INSTANTIATE_TEST_SUITE_P(EachKind, PinnedObjects, ::testing::ValuesIn(kPinCases));

// Patterns of instances and of bodies about a sketch line: once the line's name passes to another
// line, the body copies fail, and changing the pattern without picking its axis again is refused
// with the document left as it was; picked again, the axis is the new line.
TEST_F(ReferencePins, PatternsKeepTheirAxis)
{
    ok("make_component", {{"bodies", "Body1"}});
    ok("pattern_instances",
       {{"instances", "Component1:1"}, {"pattern", "circular"}, {"axis", "Sketch2/Line1"}, {"count", 3}});
    ok("create_box", {{"width", 5}, {"depth", 5}, {"height", 5}, {"x", 20}});
    ok("pattern_bodies",
       {{"bodies", "Box1"}, {"pattern", "circular"}, {"axis", "Sketch2/Line1"}, {"count", 2}});
    const Json copy = reportOf("Component1:2")["effectivePlacement"];
    const std::string copyBody = reportOf("PatternSet2")["params"]["copies"][0]["body"];
    const std::string copyFeature = reportOf("PatternSet2")["params"]["copies"][0]["feature"];
    const double volume = reportOf(copyBody)["volume"];
    ASSERT_EQ(reportOf(copyFeature)["error"], "");

    ok(kDeleteLine1.tool, kDeleteLine1.arguments);
    ok(kNewLine1.tool, kNewLine1.arguments);
    EXPECT_NE(reportOf(copyFeature)["error"].get<std::string>().find("Sketch2 has no Line1."),
              std::string::npos)
        << reportOf(copyFeature)["error"];
    EXPECT_EQ(reportOf("Component1:2")["effectivePlacement"], copy);
    refused("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 4}},
            "'Sketch2/Line1': Sketch2 has no Line1.");

    ok("save_project", {{"path", path("patterns.ksd")}});
    ok("open_project", {{"path", path("patterns.ksd")}});
    refused("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 4}},
            "'Sketch2/Line1': Sketch2 has no Line1.");
    ok("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 4}, {"axis", "Sketch2/Line1"}});
    EXPECT_NE(reportOf("Component1:2")["effectivePlacement"], copy) << "the copies stayed on the old axis";
    ok("edit_pattern", {{"pattern_set", "PatternSet2"}, {"axis", "Sketch2/Line1"}});
    EXPECT_EQ(reportOf(copyFeature)["error"], "");
    EXPECT_NEAR(reportOf(copyBody)["volume"].get<double>(), volume, 1e-6);
    ok("undo", Json::object());
    EXPECT_NE(reportOf(copyFeature)["error"].get<std::string>().find("Sketch2 has no Line1."),
              std::string::npos);
}

// A file written before objects kept pins opens as it always did: its references follow names.
TEST_F(ReferencePins, FilesWithoutPinsFollowNames)
{
    ok("add_plane", {{"kind", "normal"}, {"references", "Sketch2/Line1"}, {"position", 0.5}});
    ok("save_project", {{"path", path("pins.ksd")}});
    rewriteProjectDocument(path("pins.ksd"), path("old.ksd"), [](Json& document) {
        for (Json& object : document["objects"]) {
            object.erase("entityPins");
            if (object.contains("entities")) {
                for (Json& entity : object["entities"]) entity.erase("identity");
            }
        }
    });
    ok("open_project", {{"path", path("old.ksd")}});
    EXPECT_EQ(watch("Plane2").error, "");
    ok(kDeleteLine1.tool, kDeleteLine1.arguments);
    ok(kNewLine1.tool, kNewLine1.arguments);
    const Watched followed = watch("Plane2");
    EXPECT_EQ(followed.error, "");
    EXPECT_EQ(followed.geometry["frame"]["origin"], Json::array({45.0, 80.0, 20.0}));
}

}  // namespace
}  // namespace cad::test
