// The MCP request handler: JSON-RPC framing and errors, the methods, the tool list, tool calls
// with their arguments, and one undo step per call.
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include <algorithm>

#include <Standard_ProgramError.hxx>

#include "core/base/text_utils.h"
#include "core/commands/command_stack.h"
#include "core/document/fault_reports.h"
#include "core/mcp/json_rpc.h"
#include "core/mcp/param_specs_to_schema.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"

namespace cad::test {
namespace {

using mcp::RequestHandler;

// ---- JSON-RPC framing and errors --------------------------------------------------------------

class RequestHandlerTest : public HandlerFixture {};

TEST_F(RequestHandlerTest, AnswersMalformedMessagesWithTheirJsonRpcError)
{
    struct Case {
        const char* name;
        std::string line;
        int code;
        Json id;
        const char* messageStart;
    };
    const std::string deep = std::string(65, '[') + std::string(65, ']');
    const Case cases[] = {
        {"not JSON", "not json", -32700, nullptr, "Parse error at line 1, column 2"},
        {"truncated", R"({"jsonrpc":"2.0","id":1,"method":)", -32700, nullptr, "Parse error"},
        {"invalid UTF-8 in a text", "{\"jsonrpc\":\"2.0\",\"id\":1,\"method\":\"p\xffing\"}", -32700, nullptr,
         "Parse error"},
        {"a number beyond any double", R"({"jsonrpc":"2.0","id":1,"method":"ping","params":{"x":1e400}})",
         -32700, nullptr, "Parse error at line 1, column 55: the number 1e400 is too large for a double."},
        {"nested too deep", deep, -32600, nullptr, "Invalid Request: the message nests"},
        {"not an object", "[1,2]", -32600, nullptr, "Invalid Request: a message must be a JSON object."},
        {"no method", R"({"jsonrpc":"2.0","id":7})", -32600, 7,
         "Invalid Request: the message has no method."},
        {"no method nor id", R"({"jsonrpc":"2.0","foo":1})", -32600, nullptr,
         "Invalid Request: the message has"},
        {"a method that is not a text", R"({"jsonrpc":"2.0","id":"a","method":5})", -32600, "a",
         "Invalid Request: the message has no method."},
        {"no version", R"({"id":1,"method":"ping"})", -32600, 1,
         "Invalid Request: \"jsonrpc\" must be \"2.0\"."},
        {"wrong version", R"({"jsonrpc":"1.0","id":1,"method":"ping"})", -32600, 1,
         "Invalid Request: \"jsonrpc\""},
        {"an id that is an array", R"({"jsonrpc":"2.0","id":[1],"method":"ping"})", -32600, nullptr,
         "Invalid Request: the id must be a text or a number."},
        {"a null id", R"({"jsonrpc":"2.0","id":null,"method":"ping"})", -32600, nullptr,
         "Invalid Request: the id"},
        {"unknown method", R"({"jsonrpc":"2.0","id":2,"method":"resources/list"})", -32601, 2,
         "Method not found: resources/list"},
        {"params not an object", R"({"jsonrpc":"2.0","id":3,"method":"ping","params":[1]})", -32602, 3,
         "Invalid params: \"params\" must be an object."},
        {"tools/call without a name", R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{}})", -32602,
         4, "Invalid params: tools/call needs the tool's \"name\" as a text."},
        {"tools/call with a name that is not a text",
         R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":1}})", -32602, 4,
         "Invalid params: tools/call"},
        {"tools/call with arguments that are not an object",
         R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"undo","arguments":[1]}})", -32602,
         5, "Invalid params: \"arguments\" must be an object."},
        {"unknown tool", R"({"jsonrpc":"2.0","id":6,"method":"tools/call","params":{"name":"make_coffee"}})",
         -32602, 6, "Unknown tool 'make_coffee'."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json reply = send(c.line);
        ASSERT_TRUE(reply.is_object());
        EXPECT_EQ(reply["jsonrpc"], "2.0");
        EXPECT_EQ(reply["id"], c.id);
        EXPECT_FALSE(reply.contains("result"));
        EXPECT_EQ(reply["error"]["code"], c.code);
        const std::string message = reply["error"]["message"].get<std::string>();
        EXPECT_EQ(message.rfind(c.messageStart, 0), 0u) << message;
    }
}

TEST_F(RequestHandlerTest, RefusesALineThatWasTooLong)
{
    const Json reply = parseReplyLine(handler.handleLine(mcp::Line{"", true}));
    EXPECT_EQ(reply["id"], nullptr);
    EXPECT_EQ(reply["error"]["code"], -32600);
    EXPECT_EQ(reply["error"]["message"], "Invalid Request: the message is longer than 16777216 bytes.");
}

TEST_F(RequestHandlerTest, NestingUpToTheLimitIsParsed)
{
    const std::string arguments = std::string(61, '[') + std::string(61, ']');
    const Json reply =
        send(R"({"jsonrpc":"2.0","id":1,"method":"tools/call","params":{"name":"test_add_box",)"
             R"("arguments":{"size_x":)" +
             arguments + "}}}");
    EXPECT_EQ(reply["result"]["isError"], true);
    // Brackets inside texts do not count.
    EXPECT_FALSE(mcp::jsonrpc::nestsDeeperThan("[\"" + std::string(100, '[') + "\\\"\"]", 2));
    EXPECT_TRUE(mcp::jsonrpc::nestsDeeperThan("[[[]]]", 2));
}

TEST_F(RequestHandlerTest, NotificationsAndBlankLinesGetNoReply)
{
    for (const char* line :
         {R"({"jsonrpc":"2.0","method":"notifications/initialized"})",
          R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1}})",
          R"({"jsonrpc":"2.0","method":"no/such/method"})", "", "  \t"}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(handler.handleLine(mcp::Line{line}), "");
    }
}

TEST_F(RequestHandlerTest, ATextIdIsEchoed)
{
    const Json reply = send(R"({"jsonrpc":"2.0","id":"req-1","method":"ping"})");
    EXPECT_EQ(reply, Json::parse(R"({"jsonrpc":"2.0","id":"req-1","result":{}})"));
}

TEST_F(RequestHandlerTest, InitializeNamesTheProtocolTheServerAndItsTools)
{
    const Json reply =
        request("initialize", {{"protocolVersion", "2024-11-05"}, {"capabilities", Json::object()}});
    EXPECT_EQ(reply["result"].dump(),
              R"({"protocolVersion":"2025-06-18","capabilities":{"tools":{"listChanged":false}},)"
              R"("serverInfo":{"name":"kestravacad","version":"1.2.3"}})");
}

// ---- The tool list ---------------------------------------------------------------------------

TEST_F(RequestHandlerTest, ListsHostToolsThenAddedToolsThenTheRegistryInOrder)
{
    const Json tools = request("tools/list")["result"]["tools"];
    std::vector<std::string> names;
    for (const Json& tool : tools) {
        names.push_back(tool["name"].get<std::string>());
        EXPECT_EQ(tool["inputSchema"]["type"], "object");
    }
    std::vector<std::string> expected = {"undo",
                                         "redo",
                                         "new_project",
                                         "open_project",
                                         "save_project",
                                         "get_body",
                                         "get_sketch",
                                         "list_materials",
                                         "measure",
                                         "export_model",
                                         "export_sketch",
                                         "export_flat",
                                         "open_flat_pattern",
                                         "export_scan",
                                         "screenshot",
                                         "set_view",
                                         "list_tool_libraries",
                                         "import_tool_library",
                                         "list_machines",
                                         "save_machine",
                                         "list_posts",
                                         "get_operation",
                                         "post_setup",
                                         "save_footprint",
                                         "list_footprints",
                                         "delete_footprint",
                                         "test_inspect_document",
                                         "test_inspect_sketch"};
    for (const CommandRegistry::Entry& entry : host.registry().entries) {
        expected.push_back(entry.name);
    }
    EXPECT_EQ(names, expected);

    const auto box = std::find_if(tools.begin(), tools.end(),
                                  [](const Json& tool) { return tool["name"] == "test_add_box"; });
    ASSERT_NE(box, tools.end());
    EXPECT_EQ((*box)["description"], host.registry().find("test_add_box")->description);
    EXPECT_EQ((*box)["inputSchema"], mcp::paramSpecsToSchema(host.registry().find("test_add_box")->params));
}

// ---- Tool calls ------------------------------------------------------------------------------

TEST(ArgumentsToRecord, KeepsBooleansIntegersNumbersAndTextsInOrder)
{
    const Json arguments = Json::parse(R"({"flag":true,"count":-3,"big":18446744073709551615,
                                           "ratio":0.25,"name":"Body1","whole":12})");
    const Result<CommandRecord> record = mcp::argumentsToRecord("tool", arguments);
    ASSERT_TRUE(record.ok()) << record.error();
    CommandRecord expected("tool");
    expected.set("flag", true)
        .set("count", std::int64_t{-3})
        .set("big", 18446744073709551615.0)
        .set("ratio", 0.25)
        .set("name", std::string("Body1"))
        .set("whole", std::int64_t{12});
    EXPECT_EQ(*record, expected);
    EXPECT_EQ(mcp::argumentsToRecord("tool", nullptr)->arguments.size(), 0u);
}

TEST(ArgumentsToRecord, RefusesOtherValuesNamingTheArgument)
{
    const std::pair<const char*, const char*> cases[] = {
        {R"({"a":1,"size":null})",
         "tool: argument 'size' must be true or false, a number or a text, not null."},
        {R"({"size":[1,2]})", "tool: argument 'size' must be true or false, a number or a text, not array."},
        {R"({"size":{"x":1}})",
         "tool: argument 'size' must be true or false, a number or a text, not object."},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments);
        const Result<CommandRecord> record = mcp::argumentsToRecord("tool", Json::parse(arguments));
        ASSERT_FALSE(record.ok());
        EXPECT_EQ(record.error(), message);
    }
}

TEST(ArgumentsToRecord, AnObjectUnderAnObjectArgumentBecomesItsJsonText)
{
    const Json arguments = Json::parse(R"({"machine":{"id":"m","axes":[1]},"other":{"x":1}})");
    const Result<CommandRecord> refused = mcp::argumentsToRecord("tool", arguments, {"machine"});
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(),
              "tool: argument 'other' must be true or false, a number or a text, not object.");
    const Result<CommandRecord> record =
        mcp::argumentsToRecord("tool", Json::parse(R"({"machine":{"id":"m"}})"), {"machine"});
    ASSERT_TRUE(record.ok()) << record.error();
    EXPECT_EQ(record->string("machine"), R"({"id":"m"})");
}

TEST_F(RequestHandlerTest, ACallRunsTheCommandAndAnswersItsMessage)
{
    const Json result = call("test_add_box", {{"size_x", 10}, {"size_y", 20.5}, {"size_z", "3"}});
    EXPECT_EQ(result.dump(), R"({"content":[{"type":"text","text":"Added Box1."}],"isError":false})");
    ASSERT_EQ(host.document().objects().size(), 1u);
    EXPECT_EQ(host.commandStack().undoSteps().size(), 1u);
    const CommandRecord& done = host.commandStack().undoSteps().back().records.front();
    EXPECT_EQ(done.toText(), R"(test_add_box(size_x=10, size_y=20.5, size_z="3", name="Box1"))");
}

TEST_F(RequestHandlerTest, AFailedCallIsAnErrorResultAndChangesNothing)
{
    call("test_add_box");
    const DocumentSnapshot before = takeSnapshot(host.document());
    struct Case {
        const char* name;
        Json arguments;
        const char* message;
    };
    const Case cases[] = {
        {"argument of a type no command takes",
         {{"size_x", Json::array({1})}},
         "test_add_box: argument 'size_x' must be true or false, a number or a text, not array."},
        {"argument the factory refuses",
         {{"size_x", -1}},
         "test_add_box: 'size_x' must be greater than zero."},
        {"unknown argument",
         {{"colour", "red"}},
         "test_add_box: unknown argument 'colour'. Expected one of: size_x, size_y, size_z, name."},
        {"execution fails", {{"name", "Box1"}}, "test_add_box: the name 'Box1' is taken."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Json result = call("test_add_box", c.arguments);
        EXPECT_TRUE(isError(result));
        EXPECT_EQ(text(result), c.message);
        EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
        EXPECT_EQ(host.commandStack().undoSteps().size(), 1u);
        EXPECT_EQ(host.commandStack().groupDepth(), 0);
    }
}

TEST_F(RequestHandlerTest, ACallIsOneUndoStepEvenWhenItsCommandRunsOthers)
{
    call("test_add_box");
    const DocumentSnapshot before = takeSnapshot(host.document());
    const Json result = call("test_add_boxes", {{"count", 3}, {"size", 5}});
    ASSERT_FALSE(isError(result)) << text(result);
    EXPECT_EQ(text(result), "Added 3 boxes.");
    const DocumentSnapshot after = takeSnapshot(host.document());
    EXPECT_EQ(host.document().objects().size(), 4u);
    EXPECT_EQ(host.commandStack().undoSteps().size(), 2u);
    EXPECT_EQ(host.commandStack().groupDepth(), 0);

    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(isError(call("undo")));
        EXPECT_TRUE(sameState(before, takeSnapshot(host.document())));
        EXPECT_FALSE(isError(call("redo")));
        EXPECT_TRUE(sameState(after, takeSnapshot(host.document())));
    }

    // The next call starts a step of its own.
    call("test_add_box");
    EXPECT_EQ(host.commandStack().undoSteps().size(), 3u);
}

TEST(RequestHandlerGroups, WithoutTheCallsGroupTheSubCommandsWouldBeStepsOfTheirOwn)
{
    // The control for the test above: run directly on the stack, the same record makes four steps.
    TestMcpHost host;
    ASSERT_TRUE(host.commandStack().run(CommandRecord("test_add_boxes").set("count", std::int64_t{3})).ok);
    EXPECT_EQ(host.commandStack().undoSteps().size(), 4u);
}

// ---- Replies from a registry of its own -----------------------------------------------------

// A command that changes nothing and answers what its record says.
class SayCommand : public Command {
public:
    explicit SayCommand(CommandRecord record) : record_(std::move(record)) {}
    CommandRecord record() const override { return record_; }
    CommandResult execute(Document&) override
    {
        if (record_.name == "explode") {
            throw std::runtime_error("out of memory");
        }
        return {record_.boolean("ok").value_or(true), record_.string("message").value_or("")};
    }
    void undo(Document&) override {}

private:
    CommandRecord record_;
};

CommandRegistry sayRegistry()
{
    CommandRegistry registry;
    for (const char* name : {"say", "shadowed", "explode"}) {
        registry.add(name, "Answers its message.",
                     [](const CommandRecord& record) -> Result<std::unique_ptr<Command>> {
                         return std::unique_ptr<Command>(std::make_unique<SayCommand>(record));
                     },
                     {textParam("message", false, "", {}), boolParam("ok", false, "")});
    }
    return registry;
}

class OwnRegistryTest : public ::testing::Test {
protected:
    Json call(const std::string& tool, Json arguments)
    {
        Json message = {{"jsonrpc", "2.0"},
                        {"id", 1},
                        {"method", "tools/call"},
                        {"params", {{"name", tool}, {"arguments", std::move(arguments)}}}};
        const std::string line = handler.handleLine(mcp::Line{message.dump()});
        EXPECT_TRUE(text::toValidUtf8(line) == line) << "the reply is not valid UTF-8";
        return parseReplyLine(line);
    }

    CommandRegistry registry = sayRegistry();
    TestMcpHost host{registry};
    RequestHandler handler{host, "1"};
};

TEST_F(OwnRegistryTest, AnEmptyMessageIsAnsweredDone)
{
    EXPECT_EQ(call("say", Json::object())["result"]["content"][0]["text"], "Done.");
    EXPECT_EQ(call("say", {{"ok", false}})["result"]["content"][0]["text"], "Done.");
    EXPECT_EQ(call("say", {{"ok", false}})["result"]["isError"], true);
}

TEST_F(OwnRegistryTest, RepliesStayValidUtf8WhenAMessageIsNot)
{
    // A message quoting invalid bytes (such as a file name) cannot come from the client's JSON,
    // which the parser checks, but a command may still produce one.
    handler.addTool({"quote", "", {}, [](const CommandRecord&) {
                         return CommandResult::failure("Cannot read 'caf\xe9.step'.");
                     }});
    const Json reply = call("quote", Json::object());
    EXPECT_EQ(reply["result"]["content"][0]["text"], "Cannot read 'caf\xEF\xBF\xBD.step'.");
}

TEST_F(OwnRegistryTest, AddedToolsAreListedAfterTheHostsAndFoundBeforeTheRegistry)
{
    std::vector<CommandRecord> received;
    handler.addTool({"shadowed",
                     "An added tool.",
                     {textParam("what", true, "", {})},
                     [&received](const CommandRecord& arguments) {
                         received.push_back(arguments);
                         return CommandResult::success("added tool");
                     }});
    const Json list =
        parseReplyLine(handler.handleLine(mcp::Line{R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"}));
    std::vector<std::string> names;
    for (const Json& tool : list["result"]["tools"]) {
        names.push_back(tool["name"].get<std::string>());
    }
    EXPECT_EQ(names, (std::vector<std::string>{"undo",
                                               "redo",
                                               "new_project",
                                               "open_project",
                                               "save_project",
                                               "get_body",
                                               "get_sketch",
                                               "list_materials",
                                               "measure",
                                               "export_model",
                                               "export_sketch",
                                               "export_flat",
                                               "open_flat_pattern",
                                               "export_scan",
                                               "screenshot",
                                               "set_view",
                                               "list_tool_libraries",
                                               "import_tool_library",
                                               "list_machines",
                                               "save_machine",
                                               "list_posts",
                                               "get_operation",
                                               "post_setup",
                                               "save_footprint",
                                               "list_footprints",
                                               "delete_footprint",
                                               "shadowed",
                                               "say",
                                               "shadowed",
                                               "explode"}));

    EXPECT_EQ(call("shadowed", {{"what", "x"}})["result"]["content"][0]["text"], "added tool");
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0], CommandRecord("shadowed").set("what", std::string("x")));
    EXPECT_TRUE(host.commandStack().undoSteps().empty());

    // An added tool's arguments are checked against its parameters before it runs.
    const Json unknown = call("shadowed", {{"how", "x"}});
    EXPECT_EQ(unknown["result"]["isError"], true);
    EXPECT_EQ(unknown["result"]["content"][0]["text"],
              "shadowed: unknown argument 'how'. Expected one of: what.");
    const Json none = call("undo", {{"steps", 2}});
    EXPECT_EQ(none["result"]["content"][0]["text"], "undo: takes no arguments, but was given 'steps'.");
    EXPECT_EQ(received.size(), 1u);
}

TEST_F(OwnRegistryTest, AnExceptionFromACommandIsItsFailureAndClosesTheGroup)
{
    const Json reply = call("explode", Json::object());
    EXPECT_EQ(reply["result"]["isError"], true);
    EXPECT_EQ(reply["result"]["content"][0]["text"], "explode failed: out of memory");
    EXPECT_EQ(host.commandStack().groupDepth(), 0);
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
}

TEST_F(OwnRegistryTest, AFaultEscapingAToolIsTheCallsFailureNamingItAndIsReported)
{
    std::vector<std::string> reports;
    setFaultReporter([&reports](std::string_view place, std::string_view message) {
        reports.push_back(std::string(place) + ": " + std::string(message));
    });
    handler.addTool({"kernel_fault", "", {}, [](const CommandRecord&) -> CommandResult {
                         throw Standard_ProgramError("SelectMgr_ToleranceMap::Decrement() - internal error");
                     }});
    handler.addTool({"standard_fault", "", {}, [](const CommandRecord&) -> CommandResult {
                         throw std::length_error("vector too long");
                     }});
    handler.addTool({"odd_fault", "", {}, [](const CommandRecord&) -> CommandResult { throw 42; }});
    const struct {
        const char* tool;
        std::string answer;
    } cases[] = {
        {"kernel_fault", "kernel_fault: SelectMgr_ToleranceMap::Decrement() - internal error"},
        {"standard_fault", "standard_fault: vector too long"},
    };
    for (const auto& c : cases) {
        const Json reply = call(c.tool, Json::object());
        EXPECT_EQ(reply["result"]["isError"], true) << c.tool;
        EXPECT_EQ(reply["result"]["content"][0]["text"], c.answer);
    }
    EXPECT_EQ(reports, (std::vector<std::string>{
                           "MCP tool kernel_fault: SelectMgr_ToleranceMap::Decrement() - internal error",
                           "MCP tool standard_fault: vector too long"}));
    // Even a fault of a kind nobody knows gets an error that says so, never a bare "Internal error.".
    const Json odd = call("odd_fault", Json::object());
    EXPECT_EQ(odd["error"]["code"], -32603);
    EXPECT_EQ(odd["error"]["message"], "Internal error: an exception of an unknown kind");
    EXPECT_EQ(reports.size(), 3u);
    setFaultReporter({});
    // The next call is served as usual.
    EXPECT_EQ(call("say", {{"message", "still here"}})["result"]["content"][0]["text"], "still here");
}

TEST_F(OwnRegistryTest, WhileCallsAreRefusedTheOtherMethodsStillAnswer)
{
    const std::string refusal = "A dialog waits for the user.";
    const auto answer = [&](const std::string& line) {
        return parseReplyLine(handler.handleLineRefusingCalls(mcp::Line{line}, refusal));
    };
    EXPECT_EQ(
        answer(
            R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})")["result"]["serverInfo"]["name"],
        "kestravacad");
    EXPECT_EQ(answer(R"({"jsonrpc":"2.0","id":2,"method":"ping"})")["result"], Json::object());
    EXPECT_FALSE(answer(R"({"jsonrpc":"2.0","id":3,"method":"tools/list"})")["result"]["tools"].empty());
    const DocumentSnapshot before = takeSnapshot(host.document());
    for (const char* tool : {"say", "undo", "new_project"}) {
        const Json refused =
            answer(std::string(R"({"jsonrpc":"2.0","id":4,"method":"tools/call","params":{"name":")") + tool +
                   R"("}})");
        EXPECT_EQ(refused["result"]["isError"], true) << tool;
        EXPECT_EQ(refused["result"]["content"][0]["text"], refusal) << tool;
    }
    // An unknown tool is still named as such.
    EXPECT_EQ(
        answer(R"({"jsonrpc":"2.0","id":5,"method":"tools/call","params":{"name":"nope"}})")["error"]["code"],
        -32602);
    EXPECT_TRUE(untouched(before, takeSnapshot(host.document())));
    EXPECT_TRUE(host.commandStack().undoSteps().empty());
    // Afterwards calls run again.
    EXPECT_EQ(call("say", {{"message", "ran"}})["result"]["content"][0]["text"], "ran");
}

}  // namespace
}  // namespace cad::test
