// End to end: an MCP client writes sketch text with tools/call lines through the request handler
// and the test host, reads its laid-out letters back with the inspection tool, edits entities,
// undoes and redoes, is refused bad input without a change, and extrudes the letter O.
#include <gtest/gtest.h>

#include <string>

#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include "core/document/geometry_object.h"
#include "core/sketch/fonts.h"
#include "tests/mcp/handler_fixture.h"

namespace cad::test {
namespace {

class SketchText : public HandlerFixture {
protected:
    SketchText() { EXPECT_EQ(text(call("create_sketch", {{"plane", "XY"}})), "Created Sketch1."); }

    Json sketchReport() { return Json::parse(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}))); }
    Json entity(const std::string& name)
    {
        const Json report = sketchReport();
        for (const Json& item : report["entities"]) {
            if (item["name"] == name) {
                return item;
            }
        }
        ADD_FAILURE() << "no entity " << name;
        return Json::object();
    }
    /// [x min, y min, x max, y max] of a text's letters.
    Json box(const std::string& name) { return entity(name)["outline"]["box"]; }

    /// Calls the tool, which must fail with `message` (any when empty) and change nothing.
    void refused(const std::string& tool, const Json& arguments, const std::string& message = {})
    {
        SCOPED_TRACE(tool + " " + arguments.dump().substr(0, 120));
        const std::string before =
            text(call("test_inspect_document")) + text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}));
        const std::size_t steps = host.commandStack().undoSteps().size();
        const Json reply = request("tools/call", {{"name", tool}, {"arguments", arguments}});
        if (reply.contains("error")) {
            EXPECT_TRUE(message.empty() || reply["error"]["message"] == message) << reply.dump();
        } else {
            EXPECT_TRUE(isError(reply["result"]));
            if (!message.empty()) {
                EXPECT_EQ(text(reply["result"]), message);
            }
        }
        EXPECT_EQ(host.commandStack().undoSteps().size(), steps);
        EXPECT_EQ(
            text(call("test_inspect_document")) + text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})),
            before);
    }

    static bool arialInstalled()
    {
        const auto families = geometry::installedFontFamilies();
        return std::find(families.begin(), families.end(), "Arial") != families.end();
    }
};

TEST_F(SketchText, AddsTextInItsFontAndUndoAndRedoRestoreExactly)
{
    const std::string empty = text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_EQ(text(call("add_text",
                        {{"sketch", "Sketch1"}, {"text", "H"}, {"height", 5}, {"font", "DejaVu Sans"}})),
              "Added Text1 to Sketch1.");
    const Json letters = box("Text1");
    EXPECT_NEAR(letters[1].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(letters[3].get<double>(), 5.0, 1e-3);

    EXPECT_EQ(text(call("add_text", {{"sketch", "Sketch1"}, {"text", "Pt"}, {"height", "12pt"}, {"y", -10}})),
              "Added Text2 to Sketch1.");
    EXPECT_NEAR(entity("Text2")["geometry"]["height"].get<double>(), 4.2333, 1e-4);
    if (!arialInstalled()) {
        EXPECT_EQ(entity("Text2")["geometry"]["font"], "DejaVu Sans");
    }

    const std::string both = text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}));
    EXPECT_EQ(text(call("undo")), "Undid add_text.");
    EXPECT_EQ(text(call("undo")), "Undid add_text.");
    EXPECT_EQ(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})), empty);
    call("redo");
    call("redo");
    EXPECT_EQ(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})), both);
}

TEST_F(SketchText, ArialLaysOutInLiberationSansAndIsWrittenBackAsArial)
{
    if (arialInstalled()) {
        GTEST_SKIP() << "Arial itself is installed";
    }
    for (const char* font : {"Arial", "Liberation Sans", "DejaVu Sans"}) {
        call("add_text", {{"sketch", "Sketch1"}, {"text", "Wave 12"}, {"font", font}});
    }
    EXPECT_EQ(entity("Text1")["geometry"]["font"], "Arial");
    EXPECT_EQ(box("Text1"), box("Text2"));
    EXPECT_NE(box("Text1"), box("Text3"));
    const CommandRecord& recorded = host.commandStack().undoSteps().at(1).records.front();
    EXPECT_EQ(recorded.name, "add_text");
    EXPECT_EQ(recorded.string("font"), "Arial");
}

TEST_F(SketchText, EditsEntitiesWithinTheirConstraints)
{
    call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 0}});
    EXPECT_EQ(text(call("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"length", 25}})),
              "Edited Line1.");
    EXPECT_EQ(entity("Line1")["geometry"]["end"], Json::array({25.0, 0.0}));
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"radius", 1}},
            "Line1 has no dimension 'radius'.");

    EXPECT_FALSE(
        isError(call("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}})));
    refused(
        "edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Line1"}, {"length", 30}},
        "That change conflicts with the sketch's constraints; edit the dimension that controls it instead.");

    call("add_polygon", {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 30}, {"sides", 6}, {"radius", 5}});
    EXPECT_EQ(text(call("edit_sketch_entity",
                        {{"sketch", "Sketch1"}, {"entity", "Polygon1"}, {"sides", 4}, {"across_flats", 10}})),
              "Edited Polygon1.");
    EXPECT_NEAR(entity("Polygon1")["geometry"]["radius"].get<double>(), 7.0711, 1e-4);

    call("add_text", {{"sketch", "Sketch1"}, {"text", "Hi"}});
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Text1"}, {"path", "Text1"}},
            "'Text1' isn't a curve of this sketch to put text on.");
    EXPECT_EQ(
        text(call("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Text1"}, {"path", "Line1"}})),
        "Edited Text1.");
    EXPECT_EQ(entity("Text1")["geometry"]["pathPoints"]["count"], 2);
}

TEST_F(SketchText, BadInputIsRefusedWithoutAChange)
{
    call("add_text", {{"sketch", "Sketch1"}, {"text", "Keep"}});
    refused("add_text", {{"sketch", "Sketch1"}}, "add_text: The text is empty.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"font", "NoSuchFont"}},
            "add_text: The font 'NoSuchFont' isn't installed.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"align", "Center"}},
            "add_text: 'align' must be one of left, center, right, justify.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", Json::array({1})}},
            "add_text: argument 'text' must be true or false, a number or a text, not array.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"height", nullptr}});
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"height", "12 pt"}},
            "add_text: 'height' must be a size like 12pt or 5mm.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"x", true}},
            "add_text: 'x' must be a length.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"height", 1e308}});
    refused("add_text", {{"sketch", "Sketch1"}, {"text", std::string(10001, 'W')}},
            "add_text: 'text' is too long: at most 10000 characters.");
    refused("add_text", {{"sketch", "Sketch1/Text1"}, {"text", "a"}},
            "No sketch named 'Sketch1/Text1' exists.");
    refused("add_text", {{"sketch", "Sketch1;Sketch2"}, {"text", "a"}},
            "No sketch named 'Sketch1;Sketch2' exists.");
    refused("add_text", {{"sketch", ".."}, {"text", "a"}}, "No sketch named '..' exists.");
    refused("add_text", {{"sketch", "Sketch1"}, {"text", "a"}, {"path", "Text1"}, {"font", "Gone"}},
            "The font 'Gone' isn't installed.");
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "../Text1"}, {"x", 1}},
            "Sketch1 has no entity named '../Text1'.");
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Text1"}, {"path", "Line1;Arc1"}},
            "'Line1;Arc1' isn't a curve of this sketch to put text on.");
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Text1"}, {"bold", "yes"}},
            "edit_sketch_entity: 'bold' must be true or false.");
    refused("edit_sketch_entity", {{"sketch", "Sketch1"}, {"entity", "Text1"}, {"text", 5}},
            "The text is empty.");
    // A number too large for a double never reaches a command.
    const std::string before = text(call("test_inspect_sketch", {{"sketch", "Sketch1"}}));
    const Json overflow = send(
        R"({"jsonrpc":"2.0","id":9,"method":"tools/call","params":{"name":"add_text","arguments":{"sketch":"Sketch1","text":"a","x":1e400}}})");
    EXPECT_EQ(overflow["error"]["code"], -32700);
    EXPECT_EQ(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})), before);
}

TEST_F(SketchText, TheLetterOExtrudesToOneSolidWithAHole)
{
    call("add_text", {{"sketch", "Sketch1"}, {"text", "O"}, {"height", 10}, {"font", "DejaVu Sans"}});
    EXPECT_EQ(text(call("extrude", {{"sketch", "Sketch1"}, {"distance", 2}})),
              "Created Body1 with Extrude1.");
    const auto* body = dynamic_cast<const GeometryObject*>(host.document().findByNameExact("Body1"));
    ASSERT_NE(body, nullptr);
    const TopoDS_Shape& shape = body->shape().shape;
    int solids = 0;
    for (TopExp_Explorer it(shape, TopAbs_SOLID); it.More(); it.Next()) {
        ++solids;
    }
    EXPECT_EQ(solids, 1);
    // The flat ends are rings: an outer and an inner boundary each.
    int rings = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) {
        int wires = 0;
        for (TopExp_Explorer w(it.Current(), TopAbs_WIRE); w.More(); w.Next()) {
            ++wires;
        }
        rings += wires == 2 ? 1 : 0;
    }
    EXPECT_EQ(rings, 2);
    const Json report = Json::parse(text(call("test_inspect_document")));
    for (const Json& object : report["objects"]) {
        if (object["name"] == "Body1") {
            EXPECT_TRUE(object["valid"].get<bool>());
            // Less than the filled outline: a 10 mm tall O is at most 10 x 10 across.
            EXPECT_GT(object["volume"].get<double>(), 20.0);
            EXPECT_LT(object["volume"].get<double>(), 150.0);
        }
    }
}

}  // namespace
}  // namespace cad::test
