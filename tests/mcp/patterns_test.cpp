// End to end: an MCP client repeats features inside a body, patterns whole bodies and placed
// instances, edits a body pattern and takes it back; every refusal leaves the document as it was.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include "core/document/document.h"
#include "core/features/deadline.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

class Patterns : public HandlerFixture {
protected:
    Json inspect() { return Json::parse(text(call("test_inspect_document"))); }

    Json report(const std::string& name)
    {
        const Json document = inspect();
        for (const Json& object : document["objects"]) {
            if (object["name"] == name) return object;
        }
        return nullptr;
    }

    double volume(const std::string& name)
    {
        const Json body = report(name);
        EXPECT_FALSE(body.is_null()) << name;
        return body.is_null() ? -1.0 : body["volume"].get<double>();
    }

    bool hasFace(const std::string& body, const std::string& face)
    {
        const std::vector<std::string> faces = report(body)["faces"].get<std::vector<std::string>>();
        return std::find(faces.begin(), faces.end(), face) != faces.end();
    }

    /// Names of the document's objects, in order, with their IDs.
    std::vector<std::pair<std::string, ObjectId>> objectList()
    {
        std::vector<std::pair<std::string, ObjectId>> list;
        for (const auto& object : host.document().objects()) list.emplace_back(object->name(), object->id());
        return list;
    }

    void refused(const std::string& tool, const Json& arguments, const std::string& message)
    {
        SCOPED_TRACE(tool + " " + arguments.dump());
        const DocumentSnapshot before = takeSnapshot(host.document());
        const Json reply = call(tool, arguments);
        EXPECT_TRUE(isError(reply));
        EXPECT_EQ(text(reply), message);
        EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    }

    void box(double size)
    {
        ASSERT_FALSE(isError(call("create_box", {{"width", size}, {"depth", size}, {"height", size}})));
    }
};

TEST_F(Patterns, RectangularPatternOfAJoinedExtrudeNamesEachCopysFaces)
{
    ASSERT_FALSE(isError(call("create_box", {{"width", 100}, {"depth", 20}, {"height", 10}, {"z", -10}})));
    call("create_sketch", {{"plane", "XY"}});
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 5}, {"y2", 5}});
    ASSERT_EQ(text(call("extrude",
                        {{"sketch", "Sketch1"}, {"distance", 5}, {"operation", "join"}, {"target", "Box1"}})),
              "Added Extrude1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 20125.0, 1e-6);

    EXPECT_EQ(text(call("pattern_rectangular",
                        {{"features", "Extrude1"}, {"direction", "X"}, {"count", 3}, {"spacing", 20}})),
              "Added RectangularPattern1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 20375.0, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Extrude1.end@RectangularPattern1.2"));
    EXPECT_TRUE(hasFace("Box1", "Extrude1.end@RectangularPattern1.3"));
    call("undo");
    EXPECT_NEAR(volume("Box1"), 20125.0, 1e-6);
    call("redo");
    EXPECT_NEAR(volume("Box1"), 20375.0, 1e-6);

    refused("pattern_rectangular",
            {{"features", "Nope"}, {"target", "Box1"}, {"direction", "X"}, {"count", 3}},
            "RectangularPattern2: There's no feature named 'Nope'.");
    refused("pattern_rectangular", {{"features", "Extrude1"}, {"direction", "X"}, {"count", 1e12}},
            "pattern_rectangular: 'count' must be a whole number.");
    refused(
        "pattern_rectangular",
        {{"features", "Extrude1"}, {"direction", "X"}, {"count", 101}, {"direction2", "Y"}, {"count2", 100}},
        "RectangularPattern2: A pattern can make at most 10000 copies.");
    refused("mirror_features", {{"features", "Extrude1"}, {"plane", "Sketch1"}},
            "Mirror1: 'Sketch1' isn't a plane or flat face.");
}

TEST_F(Patterns, CircularPatternOfAThroughHoleCutsEveryCopyAndKeepsItsNames)
{
    ASSERT_FALSE(isError(call(
        "create_box", {{"width", 40}, {"depth", 40}, {"height", 10}, {"x", -20}, {"y", -20}, {"z", -10}})));
    call("create_sketch", {{"plane", "XY"}});
    call("add_point", {{"sketch", "Sketch1"}, {"x", 10}, {"y", 0}});
    ASSERT_EQ(
        text(call("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 4}, {"through", true}})),
        "Made 1 hole in Box1 (Hole1).");
    const double pi = std::acos(-1.0);
    const DocumentSnapshot drilled = takeSnapshot(host.document());

    EXPECT_EQ(text(call("pattern_circular", {{"features", "Hole1"}, {"axis", "Z"}, {"count", 4}})),
              "Added CircularPattern1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 16000 - 160 * pi, 1e-6);
    EXPECT_TRUE(hasFace("Box1", "Hole1.wall(Point1)"));
    for (const char* copy : {"2", "3", "4"}) {
        EXPECT_TRUE(hasFace("Box1", std::string("Hole1@CircularPattern1.") + copy + ".wall(Point1)")) << copy;
    }
    const DocumentSnapshot patterned = takeSnapshot(host.document());
    std::vector<std::string> faces = report("Box1")["faces"].get<std::vector<std::string>>();
    std::sort(faces.begin(), faces.end());

    call("undo");
    EXPECT_TRUE(sameState(drilled, takeSnapshot(host.document())));
    call("redo");
    EXPECT_TRUE(sameState(patterned, takeSnapshot(host.document())));

    // A narrower hole rebuilds the copies under the names they had.
    EXPECT_EQ(text(call("edit_hole", {{"feature", "Hole1"}, {"diameter", 3}})), "Edited Hole1.");
    EXPECT_NEAR(volume("Box1"), 16000 - 90 * pi, 1e-6);
    std::vector<std::string> edited = report("Box1")["faces"].get<std::vector<std::string>>();
    std::sort(edited.begin(), edited.end());
    EXPECT_EQ(edited, faces);
    call("undo");
    EXPECT_TRUE(sameState(patterned, takeSnapshot(host.document())));
}

TEST_F(Patterns, ThirtySixHolesAboutAnAxisAreCutAndEachCopyKeepsItsOwnNames)
{
    ASSERT_FALSE(isError(call(
        "create_box", {{"width", 100}, {"depth", 100}, {"height", 10}, {"x", -50}, {"y", -50}, {"z", -10}})));
    call("create_sketch", {{"plane", "XY"}});
    call("add_point", {{"sketch", "Sketch1"}, {"x", 40}, {"y", 0}});
    ASSERT_EQ(
        text(call("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 4}, {"through", true}})),
        "Made 1 hole in Box1 (Hole1).");
    EXPECT_EQ(text(call("pattern_circular", {{"features", "Hole1"}, {"axis", "Z"}, {"count", 36}})),
              "Added CircularPattern1 to Box1.");
    EXPECT_NEAR(volume("Box1"), 100000 - 36 * 40 * std::acos(-1.0), 1e-6);
    std::vector<std::string> walls;
    for (const std::string& face : report("Box1")["faces"].get<std::vector<std::string>>()) {
        if (face.find(".wall(") != std::string::npos) walls.push_back(face);
    }
    std::vector<std::string> expected = {"Hole1.wall(Point1)"};
    for (int copy = 2; copy <= 36; ++copy) {
        expected.push_back("Hole1@CircularPattern1." + std::to_string(copy) + ".wall(Point1)");
    }
    std::sort(walls.begin(), walls.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(walls, expected);
}

// The command's own limit is a minute; the pattern runs here under a shorter outer one, which the
// command's deadline never outlasts, so the test shows the same stop without waiting a minute.
TEST_F(Patterns, TenThousandHolesFinishOrStopAtTheTimeLimitLeavingTheDocumentAsItWas)
{
    ASSERT_FALSE(isError(call("create_box", {{"width", 510}, {"depth", 510}, {"height", 10}, {"z", -10}})));
    call("create_sketch", {{"plane", "XY"}});
    call("add_point", {{"sketch", "Sketch1"}, {"x", 7.5}, {"y", 7.5}});
    ASSERT_FALSE(isError(
        call("hole", {{"sketch", "Sketch1"}, {"target", "Box1"}, {"diameter", 2}, {"through", true}})));
    const DocumentSnapshot before = takeSnapshot(host.document());
    const Json reply = [&] {
        const geometry::CommandDeadline shorter(std::chrono::seconds(5));
        return call("pattern_rectangular", {{"features", "Hole1"},
                                            {"direction", "X"},
                                            {"count", 100},
                                            {"spacing", 5},
                                            {"direction2", "Y"},
                                            {"count2", 100},
                                            {"spacing2", 5}});
    }();
    if (isError(reply)) {
        EXPECT_NE(text(reply).find("took too long"), std::string::npos) << text(reply);
        EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
    } else {
        EXPECT_EQ(text(reply), "Added RectangularPattern1 to Box1.");
        EXPECT_NEAR(volume("Box1"), 510.0 * 510 * 10 - 10000 * 10 * std::acos(-1.0), 1e-3);
    }
}

TEST_F(Patterns, BodyPatternIsMadeEditedUndoneAndRedone)
{
    box(10);
    EXPECT_EQ(text(call("pattern_bodies", {{"bodies", "box1"},
                                           {"pattern", "rectangular"},
                                           {"direction", "X"},
                                           {"count", 3},
                                           {"spacing", 20}})),
              "Made 2 bodies.");
    const std::vector<std::string> expected = {"Box1",  "PatternSet1", "Pattern1",
                                               "Body1", "Pattern2",    "Body2"};
    std::vector<std::string> names;
    for (const auto& [name, id] : objectList()) names.push_back(name);
    EXPECT_EQ(names, expected);
    EXPECT_EQ(report("Body1")["label"], "Box1 (2)");
    EXPECT_EQ(report("Body2")["label"], "Box1 (3)");
    EXPECT_EQ(report("PatternSet1")["label"], "Rectangular Pattern of Box1");
    EXPECT_TRUE(hasFace("Body1", "Box1.top@Pattern1"));
    EXPECT_NEAR(volume("Body2"), 1000.0, 1e-6);
    EXPECT_EQ(report("PatternSet1")["params"]["sources"], Json::array({"Box1"}));

    const auto made = objectList();
    call("undo");
    EXPECT_EQ(objectList().size(), 1u);
    EXPECT_EQ(text(call("redo")), "Redid pattern_bodies.");
    EXPECT_EQ(objectList(), made);

    EXPECT_EQ(text(call("edit_pattern", {{"pattern_set", "PatternSet1"}, {"count", 5}})),
              "Changed Rectangular Pattern of Box1: 4 copies.");
    EXPECT_EQ(objectList().size(), 10u);
    const auto five = objectList();
    EXPECT_EQ(text(call("edit_pattern", {{"pattern_set", "rectangular pattern of box1"}, {"count", 2}})),
              "Changed Rectangular Pattern of Box1: 1 copy.");
    EXPECT_EQ(objectList().size(), 4u);
    call("undo");
    EXPECT_EQ(objectList(), five);
    call("redo");
    EXPECT_EQ(objectList().size(), 4u);
}

TEST_F(Patterns, BodyPatternRefusalsChangeNothing)
{
    box(10);
    call("create_sketch", {{"plane", "XY"}});
    const Json base = {{"bodies", "Box1"}, {"pattern", "rectangular"}, {"direction", "X"}};
    const auto with = [&base](const char* key, Json value) {
        Json arguments = base;
        arguments[key] = std::move(value);
        return arguments;
    };
    refused("pattern_bodies", with("pattern", "Rectangular"),
            "pattern_bodies: 'pattern' must be rectangular, circular or path.");
    refused("pattern_bodies", with("count", 1), "A pattern needs at least two copies.");
    refused("pattern_bodies", with("count", "3"), "pattern_bodies: 'count' must be a number.");
    refused("pattern_bodies", with("count", 1e12), "A pattern can make at most 10000 copies.");
    refused("pattern_bodies", with("follow", "yes"), "pattern_bodies: 'follow' must be true or false.");
    refused("pattern_bodies", with("bodies", "Box1; Sketch1"), "'Sketch1' isn't a body.");
    refused("pattern_bodies", with("direction", "Sketch1"),
            "Pattern1: 'Sketch1' isn't a straight line or axis.");
    refused("edit_pattern", {{"pattern_set", "PatternSet9"}, {"count", 3}},
            "edit_pattern: no pattern named 'PatternSet9'.");
}

TEST_F(Patterns, InstancesTurnAboutTheAxis)
{
    box(10);
    ASSERT_FALSE(isError(call("make_component", {{"bodies", "Box1"}})));
    ASSERT_FALSE(isError(call("add_instance", {{"component", "Component1"}, {"x", 100}})));
    const std::string source = inspect()["objects"].back()["name"];
    EXPECT_EQ(text(call("pattern_instances",
                        {{"instances", source}, {"pattern", "circular"}, {"axis", "Z"}, {"count", 4}})),
              "Made 3 instances.");
    const Json copies = report("PatternSet1")["params"]["copies"];
    ASSERT_EQ(copies.size(), 3u);
    const std::vector<std::array<double, 2>> expected = {{0, 100}, {-100, 0}, {0, -100}};
    for (std::size_t i = 0; i < 3; ++i) {
        const Json placement = report(copies[i]["instance"])["placement"];
        EXPECT_NEAR(placement[3].get<double>(), expected[i][0], 1e-9) << i;
        EXPECT_NEAR(placement[7].get<double>(), expected[i][1], 1e-9) << i;
        EXPECT_NEAR(placement[11].get<double>(), 0.0, 1e-9) << i;
    }
}

}  // namespace
}  // namespace cad::test
