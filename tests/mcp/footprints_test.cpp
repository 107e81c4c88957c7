// End to end: an MCP client saves a sketch as a footprint, lists the library, places turned copies
// into other sketches, undoes and redoes them after the footprint is deleted, and is refused in
// words that change nothing, with tools/call lines through the request handler and the test host.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "tests/cam/cam_test_support.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

namespace fs = std::filesystem;

class Footprints : public HandlerFixture {
protected:
    /// The text of a call that must succeed.
    std::string ok(std::string_view tool, Json arguments = Json::object())
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_FALSE(isError(result)) << tool << ": " << text(result);
        return text(result);
    }
    /// The message of a call that must fail.
    std::string refusal(std::string_view tool, Json arguments = Json::object())
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_TRUE(isError(result)) << tool << ": " << text(result);
        return text(result);
    }
    std::string inspect() { return ok("test_inspect_document"); }

    /// Sketch1: a line held horizontal and two circles 10 apart.
    void drawSwitch()
    {
        ok("create_sketch", {{"plane", "XY"}});
        ok("add_line", {{"sketch", "Sketch1"}, {"x1", -5}, {"y1", 0}, {"x2", 5}, {"y2", 1}});
        ok("add_constraint", {{"sketch", "Sketch1"}, {"type", "horizontal"}, {"a", "Line1"}});
        ok("add_circle", {{"sketch", "Sketch1"}, {"cx", -5}, {"cy", 5}, {"radius", 1}});
        ok("add_circle", {{"sketch", "Sketch1"}, {"cx", 5}, {"cy", 5}, {"radius", 1}});
        ok("add_constraint", {{"sketch", "Sketch1"},
                              {"type", "distance"},
                              {"a", "Circle1.center"},
                              {"b", "Circle2.center"},
                              {"value", 10}});
    }

    ScratchFolder data;
    ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

TEST_F(Footprints, SavedListedPlacedUndoneAndRedoneAfterDeletion)
{
    drawSwitch();
    const std::size_t steps = host.commandStack().undoSteps().size();
    EXPECT_EQ(ok("save_footprint", {{"sketch", "Sketch1"}, {"name", "Switch"}}),
              "Saved footprint 'Switch' (3 entities, 2 constraints).");
    EXPECT_EQ(host.commandStack().undoSteps().size(), steps);  // the library is no part of the document

    const fs::path file = data.path() / "footprints" / "Switch.footprint.json";
    const Json saved = Json::parse(readBytes(file));
    std::vector<std::string> keys;
    for (const auto& [key, value] : saved.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"format", "version", "name", "entities", "constraints"}));
    EXPECT_EQ(
        Json::parse(ok("list_footprints")),
        Json({{"folder", (data.path() / "footprints").string()},
              {"footprints",
               Json::array({Json(
                   {{"name", "Switch"}, {"description", ""}, {"entities", 3}, {"constraints", 2}})})}}));

    ok("create_sketch", {{"plane", "XY"}});
    ok("create_sketch", {{"plane", "XZ"}});
    const DocumentSnapshot empty = takeSnapshot(host.document());
    EXPECT_EQ(ok("place_footprint", {{"sketch", "Sketch2"}, {"footprint", "switch"}, {"x", 10}, {"y", 0}}),
              "Placed 'Switch' in Sketch2; its reference point is Point1.");
    const DocumentSnapshot placedOnce = takeSnapshot(host.document());
    EXPECT_EQ(
        ok("place_footprint", {{"sketch", "Sketch3"}, {"footprint", "Switch"}, {"angle", 45}}),
        "Placed 'Switch' in Sketch3; its reference point is Point1. 1 horizontal/vertical constraint(s) "
        "couldn't follow the angle and were left out.");
    const DocumentSnapshot placed = takeSnapshot(host.document());
    const Json sketch3 = Json::parse(ok("test_inspect_sketch", {{"sketch", "Sketch3"}}));
    EXPECT_EQ(sketch3["entities"].size(), 4u);  // the anchor, the line and the two circles
    EXPECT_EQ(sketch3["constraints"].size(), 1u);

    // One undo takes each placement back whole.
    EXPECT_EQ(ok("undo"), "Undid place_footprint.");
    EXPECT_TRUE(sameState(placedOnce, takeSnapshot(host.document())));
    EXPECT_EQ(ok("undo"), "Undid place_footprint.");
    EXPECT_TRUE(sameState(empty, takeSnapshot(host.document())));

    // The footprint leaves the library; redo gives the copies back all the same.
    EXPECT_EQ(ok("delete_footprint", {{"name", "SWITCH"}}), "Deleted footprint 'Switch'.");
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(Json::parse(ok("list_footprints"))["footprints"], Json::array());
    ok("redo");
    ok("redo");
    EXPECT_TRUE(sameState(placed, takeSnapshot(host.document())));
    EXPECT_EQ(refusal("place_footprint", {{"sketch", "Sketch2"}, {"footprint", "Switch"}}),
              "There's no footprint named 'Switch'.");
}

TEST_F(Footprints, RefusalsLeaveTheDocumentAsItWas)
{
    drawSwitch();
    ok("save_footprint",
       {{"sketch", "Sketch1"}, {"name", "Pad:1?"}, {"entities", "Line1"}, {"description", "one line"}});
    EXPECT_TRUE(fs::is_regular_file(data.path() / "footprints" / "Pad_1_.footprint.json"));
    const std::string before = inspect();
    const DocumentSnapshot snapshot = takeSnapshot(host.document());
    const std::size_t steps = host.commandStack().undoSteps().size();
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
    };
    const Case cases[] = {
        {"place_footprint",
         {{"sketch", "Sketch1"}, {"footprint", "Pad:1?"}, {"angle", "45"}},
         "place_footprint: 'angle' must be a number of degrees."},
        {"place_footprint",
         {{"sketch", "Sketch1"}, {"footprint", "nope"}},
         "There's no footprint named 'nope'."},
        {"place_footprint",
         {{"sketch", "Sketch1"}},
         "place_footprint: give the sketch and the footprint's name."},
        {"place_footprint",
         {{"sketch", "Sketch7"}, {"footprint", "pad:1?"}},
         "No sketch named 'Sketch7' exists."},
        {"save_footprint",
         {{"sketch", "Sketch1"}, {"name", "PAD:1?"}},
         "A footprint named 'PAD:1?' already exists."},
        {"save_footprint", {{"sketch", "Sketch1"}, {"name", ""}}, "A footprint needs a name."},
        {"save_footprint", {{"sketch", "Sketch1"}}, "A footprint needs a name."},
        {"save_footprint",
         {{"sketch", "Sketch1"}, {"name", "Ghost"}, {"entities", "Line9; Arc3"}},
         "There's nothing to save: the sketch is empty."},
        {"save_footprint", {{"sketch", "Sketch9"}, {"name", "Ghost"}}, "No sketch named 'Sketch9' exists."},
        {"save_footprint", {{"name", "Ghost"}}, "save_footprint: give the sketch to save from ('sketch')."},
        {"save_footprint",
         {{"sketch", "Sketch1"}, {"name", "a/b"}},
         "save_footprint: 'name' can't contain '/', '@', ';' or control characters: references use the "
         "name."},
        {"save_footprint", {{"sketch", "Sketch1"}, {"name", 5}}, "save_footprint: 'name' must be a text."},
        {"save_footprint",
         {{"sketch", "Sketch1"}, {"name", "Ghost"}, {"replace", "yes"}},
         "save_footprint: 'replace' must be true or false."},
        {"save_footprint", {{"sketch", "Sketch1"}, {"name", "Ghost"}, {"colour", "red"}}, ""},
        {"delete_footprint", {{"name", "nope"}}, "There's no footprint named 'nope'."},
        {"delete_footprint", Json::object(), "delete_footprint: give the footprint's name ('name')."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.dump());
        const std::string message = refusal(c.tool, c.arguments);
        if (!c.message.empty()) {
            EXPECT_EQ(message, c.message);
        }
        EXPECT_EQ(inspect(), before);
        EXPECT_TRUE(untouched(snapshot, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
    }
    const Json listed = Json::parse(ok("list_footprints"))["footprints"];
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0],
              Json({{"name", "Pad:1?"}, {"description", "one line"}, {"entities", 1}, {"constraints", 1}}));

    // Replacing is asked for by name; the old file is written over through a temporary file.
    EXPECT_EQ(ok("save_footprint", {{"sketch", "Sketch1"}, {"name", "pad:1?"}, {"replace", true}}),
              "Saved footprint 'pad:1?' (3 entities, 2 constraints).");
    EXPECT_EQ(Json::parse(ok("list_footprints"))["footprints"][0]["name"], "pad:1?");
}

}  // namespace
}  // namespace cad::test
