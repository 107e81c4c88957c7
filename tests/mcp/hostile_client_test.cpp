// End to end: lines a careless or hostile client sends, through the line framing and the request
// handler over the test host. Every one is answered (the server keeps serving), every refusal
// leaves the document as it was, and replies quote the client's texts only cut short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mcp/line_framing.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

/// Whether the value holds no null anywhere: a non-finite double prints as null.
bool noNulls(const Json& value)
{
    if (value.is_null()) {
        return false;
    }
    if (!value.is_structured()) {
        return true;
    }
    for (const Json& item : value) {
        if (!noNulls(item)) {
            return false;
        }
    }
    return true;
}

class HostileClient : public HandlerFixture {
protected:
    HostileClient()
    {
        call("create_box", {{"width", 10}, {"depth", 10}, {"height", 10}});
        call("create_sketch", {{"plane", "XY"}});
        call("add_line", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 10}, {"y2", 1}});
        call("add_constraint", {{"sketch", "Sketch1"}, {"type", "length"}, {"a", "Line1"}, {"value", 12}});
        before = takeSnapshot(host.document());
        steps = host.commandStack().undoSteps().size();
    }

    /// The document and its history are as they were before the test's lines, and the server
    /// still answers.
    ::testing::AssertionResult unchangedAndServing()
    {
        if (!untouched(before, takeSnapshot(host.document()))) {
            return ::testing::AssertionFailure() << "the document changed";
        }
        if (host.commandStack().undoSteps().size() != steps) {
            return ::testing::AssertionFailure() << "the history changed";
        }
        const Json pong = send(R"({"jsonrpc":"2.0","id":"after","method":"ping"})");
        if (pong != Json::parse(R"({"jsonrpc":"2.0","id":"after","result":{}})")) {
            return ::testing::AssertionFailure() << "no answer to a ping: " << pong.dump();
        }
        return ::testing::AssertionSuccess();
    }

    /// The text of a tools/call that must fail.
    std::string refusal(std::string_view tool, Json arguments)
    {
        const Json result = call(tool, std::move(arguments));
        EXPECT_TRUE(isError(result)) << result.dump();
        return text(result);
    }

    DocumentSnapshot before;
    std::size_t steps = 0;
};

// A number beyond the range of a double once escaped the parser as an exception and ended the
// server; it is a parse error wherever it stands.
TEST_F(HostileClient, NumbersBeyondADoubleAreParseErrors)
{
    const std::string ones = "1" + std::string(400, '0');
    struct Case {
        const char* label;
        std::string line;
        const char* message;
    };
    const Case cases[] = {
        {"id", R"({"jsonrpc":"2.0","id":1e400,"method":"ping"})",
         "Parse error at line 1, column 23: the number 1e400 is too large for a double."},
        {"negative id", R"({"jsonrpc":"2.0","id":-1E+400,"method":"ping"})",
         "Parse error at line 1, column 23: the number -1E+400 is too large for a double."},
        {"params", R"({"jsonrpc":"2.0","id":2,"method":"ping","params":{"x":1.8e308}})",
         "Parse error at line 1, column 55: the number 1.8e308 is too large for a double."},
        {"tool arguments",
         R"({"jsonrpc":"2.0","id":3,"method":"tools/call","params":{"name":"create_box","arguments":{"width":)" +
             ones + R"(,"depth":1,"height":1}}})",
         nullptr},
        {"a notification", R"({"jsonrpc":"2.0","method":"notifications/initialized","params":{"t":1e999}})",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const Json reply = send(c.line);
        EXPECT_EQ(reply["id"], nullptr);
        EXPECT_EQ(reply["error"]["code"], -32700);
        const std::string message = reply["error"]["message"].get<std::string>();
        if (c.message != nullptr) {
            EXPECT_EQ(message, c.message);
        } else {
            EXPECT_EQ(message.rfind("Parse error at line 1, column ", 0), 0u) << message;
            EXPECT_LT(message.size(), 200u);
        }
        EXPECT_TRUE(unchangedAndServing());
    }
}

// An object of many keys once took time quadratic in their number. A line within the length
// limit is answered whatever its shape: many keys are read in one pass, and more values than any
// request needs are refused outright.
TEST_F(HostileClient, ObjectsOfManyKeysAreAnswered)
{
    const auto manyKeys = [](std::size_t count) {
        std::string object = "{";
        for (std::size_t i = 0; i < count; ++i) {
            object += (i > 0 ? ",\"k" : "\"k") + std::to_string(i) + "\":0";
        }
        return object + "}";
    };
    EXPECT_EQ(send(R"({"jsonrpc":"2.0","id":1,"method":"ping","params":)" + manyKeys(100000) + "}"),
              Json::parse(R"({"jsonrpc":"2.0","id":1,"result":{}})"));
    const Json call = send(R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"create_box",)"
                           R"("arguments":)" +
                           manyKeys(100000) + "}}");
    EXPECT_EQ(call["result"]["isError"], true);
    EXPECT_EQ(call["result"]["content"][0]["text"],
              "create_box: unknown argument 'k0'. Expected one of: width, depth, height, x, y, z, name.");

    const std::string huge = R"({"jsonrpc":"2.0","id":3,"method":"ping","params":)" + manyKeys(1300000) + "}";
    ASSERT_LE(huge.size(), mcp::kMaxLineBytes);
    const Json refused = send(huge);
    EXPECT_EQ(refused["id"], nullptr);
    EXPECT_EQ(refused["error"]["code"], -32600);
    EXPECT_EQ(refused["error"]["message"], "Invalid Request: the message holds more than 200000 values.");
    EXPECT_TRUE(unchangedAndServing());
}

// At x = 1e16 a 1 mm box rounds to no volume; it was reported as created and broke later cuts.
TEST_F(HostileClient, ABoxBeyondTheModelsRangeIsRefused)
{
    EXPECT_EQ(
        refusal("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}, {"x", 1e16}}),
        "create_box: 'x' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 km), "
        "where the model keeps its precision.");
    EXPECT_TRUE(unchangedAndServing());
}

// Finite arguments once made a sketch store values that printed as null. Every value a command
// stores stays finite and within the model's range, or the command is refused.
TEST_F(HostileClient, SketchValuesStayFiniteAndInRange)
{
    const std::string lengthRange =
        "' is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 km), where the model "
        "keeps its precision.";
    const std::string entityRange =
        " is out of range: sketch coordinates and sizes must stay within \u00B11e7 mm (10 km), angles within "
        "\u00B11e7 degrees.";
    struct Case {
        const char* tool;
        Json arguments;
        std::string message;
    };
    const Case cases[] = {
        {"add_line",
         {{"sketch", "Sketch1"}, {"x1", 1e308}, {"y1", 0}, {"x2", 0}, {"y2", 0}},
         "add_line: 'x1" + lengthRange},
        {"add_polygon",
         {{"sketch", "Sketch1"}, {"cx", 0}, {"cy", 0}, {"radius", 5}, {"sides", 6}, {"rotation", 1e308}},
         "add_polygon: 'rotation' must be from -1000000 to 1000000 degrees."},
        {"move_dimension",
         {{"sketch", "Sketch1"}, {"constraint", "Length1"}, {"x", 1e308}, {"y", 1e308}},
         "move_dimension: 'x" + lengthRange},
        {"add_rectangle",
         {{"sketch", "Sketch1"}, {"x1", -1e7}, {"y1", 0}, {"x2", 1e7}, {"y2", 1}},
         "A rectangle" + entityRange},
        {"add_arc",
         {{"sketch", "Sketch1"}, {"x1", -5e6}, {"y1", 0}, {"x2", 0}, {"y2", 1}, {"x3", 5e6}, {"y3", 0}},
         "An arc" + entityRange},
        {"edit_constraint",
         {{"sketch", "Sketch1"}, {"constraint", "Length1"}, {"value", "100000 m"}},
         "The value is out of range: lengths and coordinates must stay within \u00B11e7 mm (10 km), where "
         "the "
         "model keeps its precision."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tool);
        EXPECT_EQ(refusal(c.tool, c.arguments), c.message);
        EXPECT_TRUE(unchangedAndServing());
    }
    const Json sketch = Json::parse(text(call("test_inspect_sketch", {{"sketch", "Sketch1"}})));
    for (const Json& entity : sketch["entities"]) {
        EXPECT_TRUE(noNulls(entity["geometry"])) << entity.dump();
    }
}

// Names are the object part of references: "Box1/Box1.top" as a body's name made a sketch "on" it
// land on Box1's top face. Every name a client gives passes the one shared check.
TEST_F(HostileClient, NamesOfNewObjectsPassTheSharedCheck)
{
    const std::string separators =
        "' can't contain '/', '@', ';' or control characters: references use the name.";
    const std::string dots = "' can't be made of dots only: project files use the name in paths.";
    const std::pair<std::string, std::string> names[] = {
        {"a/b", "create_box: 'name" + separators},
        {"a;b", "create_box: 'name" + separators},
        {"..", "create_box: 'name" + dots},
        {"../../etc/passwd", "create_box: 'name" + separators},
        {"Box1/Box1.top", "create_box: 'name" + separators},
        {std::string("nul\0byte", 8), "create_box: 'name" + separators},
        {"line\r\nbreak", "create_box: 'name" + separators},
        {"\x1b]0;title\x07", "create_box: 'name" + separators},
        {"abc\u202Etxt.exe", "create_box: 'name" + separators},
        {std::string(10240, 'n'), "create_box: 'name' is too long: a name takes at most 255 bytes."},
        {"Origin", "create_box: 'Origin' is the name of a datum; pick another name."},
        {"XY", "create_box: 'XY' is the name of a datum; pick another name."},
    };
    for (const auto& [name, message] : names) {
        SCOPED_TRACE(name.substr(0, 20));
        EXPECT_EQ(refusal("create_box", {{"width", 1}, {"depth", 1}, {"height", 1}, {"name", name}}),
                  message);
        EXPECT_TRUE(unchangedAndServing());
    }
    call("add_rectangle", {{"sketch", "Sketch1"}, {"x1", 20}, {"y1", 0}, {"x2", 30}, {"y2", 10}});
    before = takeSnapshot(host.document());
    ++steps;
    EXPECT_EQ(refusal("extrude", {{"sketch", "Sketch1"}, {"distance", 5}, {"name", "E/x"}}),
              "extrude: 'name" + separators);
    EXPECT_EQ(refusal("extrude", {{"sketch", "Sketch1"}, {"distance", 5}, {"body", "B;y"}}),
              "extrude: 'body" + separators);
    EXPECT_TRUE(unchangedAndServing());
}

// The least-norm step folded an exactly vertical line to a point when it was made horizontal, and
// the add was refused as a conflict.
TEST_F(HostileClient, AnAxisConstraintOnALineAlongTheOtherAxisIsAccepted)
{
    call("create_sketch", {{"plane", "XY"}});
    call("add_line", {{"sketch", "Sketch2"}, {"x1", 5}, {"y1", 5}, {"x2", 5}, {"y2", 8}});
    call("add_line", {{"sketch", "Sketch2"}, {"x1", 0}, {"y1", 2}, {"x2", 4}, {"y2", 2}});
    const Json horizontal =
        call("add_constraint", {{"sketch", "Sketch2"}, {"type", "horizontal"}, {"a", "Line1"}});
    EXPECT_EQ(text(horizontal), "Added Horizontal1 to Sketch2.");
    const Json vertical =
        call("add_constraint", {{"sketch", "Sketch2"}, {"type", "vertical"}, {"a", "Line2"}});
    EXPECT_EQ(text(vertical), "Added Vertical1 to Sketch2.");
    const Json sketch = Json::parse(text(call("test_inspect_sketch", {{"sketch", "Sketch2"}})));
    const Json& line1 = sketch["entities"][0]["geometry"];
    const Json& line2 = sketch["entities"][1]["geometry"];
    EXPECT_EQ(line1["start"][1], line1["end"][1]);
    EXPECT_NE(line1["start"][0], line1["end"][0]);
    EXPECT_EQ(line2["start"][0], line2["end"][0]);
    EXPECT_NE(line2["start"][1], line2["end"][1]);
    // A line that can only be both is still a conflict.
    EXPECT_EQ(refusal("add_constraint", {{"sketch", "Sketch2"}, {"type", "vertical"}, {"a", "Line1"}}),
              "That vertical conflicts with the sketch's other constraints.");
}

TEST_F(HostileClient, LinesAreFramedAndReadExactly)
{
    // A line of exactly the limit is accepted with either line end.
    const std::string head = R"({"jsonrpc":"2.0","id":"full","method":"ping","params":{"pad":")";
    const std::string tail = R"("}})";
    const std::string full = head + std::string(mcp::kMaxLineBytes - head.size() - tail.size(), 'x') + tail;
    for (const char* end : {"\n", "\r\n"}) {
        mcp::LineReader reader;
        std::vector<mcp::Line> lines;
        reader.feed(full, lines);
        reader.feed(end, lines);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(parseReplyLine(handler.handleLine(lines[0])),
                  Json::parse(R"({"jsonrpc":"2.0","id":"full","result":{}})"));
    }
    // Bytes after a NUL were once ignored; the line is refused.
    const Json nul = send(std::string(R"({"jsonrpc":"2.0","id":1,"method":"ping"})") + '\0' +
                          R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"undo"}})");
    EXPECT_EQ(nul["error"]["code"], -32700);
    EXPECT_EQ(nul["error"]["message"], "Parse error at line 1, column 41: a NUL byte is not allowed.");
    EXPECT_TRUE(unchangedAndServing());
}

// Replies once echoed a client's text whole: a 1 MB name came back in full.
TEST_F(HostileClient, RepliesQuoteTheClientsTextsCutShort)
{
    const std::string big(1 << 20, 'q');
    const std::vector<std::string> lines = {
        R"({"jsonrpc":"2.0","id":1,"method":")" + big + R"("})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":")" + big + R"("}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_box","arguments":{")" +
            big + R"(":1}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"undo","arguments":{")" + big +
            R"(":1}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_box","arguments":{"x":[1],")" +
            big + R"(":[1]}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"extrude","arguments":{"sketch":")" +
            big + R"(","distance":1}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"create_box","arguments":{"width":")" +
            big + R"(","depth":1,"height":1}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"add_spline","arguments":{"sketch":"Sketch1","points":"1,)" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"edit_revolve","arguments":{"feature":")" +
            big + R"(","angle":90}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"revolve","arguments":{"sketch":"Sketch1","axis":"Z","operation":"join","target":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"sweep","arguments":{"sketch":"Sketch1","path":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"edit_pattern","arguments":{"pattern_set":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"pattern_bodies","arguments":{"pattern":"rectangular","direction":"X","count":2,"spacing":20,"bodies":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"sketch_pattern_rectangular","arguments":{"sketch":"Sketch1","entities":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"sketch_pattern_circular","arguments":{"sketch":"Sketch1","entities":"Line1","center":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"edit_sketch_pattern","arguments":{"sketch":"Sketch1","pattern":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"save_project","arguments":{"path":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"edit_thread","arguments":{"size":"M6","feature":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"edit_hole","arguments":{"depth":5,"feature":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"delete_object","arguments":{"object":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"roll_back","arguments":{"to":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"suppress_feature","arguments":{"feature":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"move_step","arguments":{"step":"Sketch1","before":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"set_visibility","arguments":{"visible":false,"object":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"rename_object","arguments":{"object":"Sketch1","name":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"rename_object","arguments":{"name":"A","object":")" +
            big + R"("}}})",
        R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"a":tru)" + big + "}}",
    };
    for (const std::string& line : lines) {
        SCOPED_TRACE(line.substr(0, 110));
        const std::string reply = handler.handleLine(mcp::Line{line});
        EXPECT_LT(reply.size(), 1024u) << reply.substr(0, 300);
        const Json parsed = parseReplyLine(reply);
        EXPECT_TRUE(parsed.contains("error") || parsed["result"]["isError"] == true) << reply.substr(0, 300);
    }
    EXPECT_TRUE(unchangedAndServing());
}

// A spline of a million points was accepted, and inspecting 400,000 took seconds.
TEST_F(HostileClient, SplinePointListsAreBounded)
{
    std::string points;
    for (int i = 0; i < 1000000; ++i) {
        points += std::to_string(i) + "," + std::to_string(i % 7) + ";";
    }
    EXPECT_EQ(refusal("add_spline", {{"sketch", "Sketch1"}, {"points", points}}),
              "points: a spline takes at most 10000 points.");
    EXPECT_TRUE(unchangedAndServing());
}

}  // namespace
}  // namespace cad::test
