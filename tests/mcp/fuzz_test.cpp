// A seeded fuzzer of the request handler: random bytes, JSON-RPC messages with random members,
// tool calls with random arguments for every tool, and byte-level mutations of all of these.
// After each line: no exception escaped, the reply is one line of JSON-RPC, a refusal quotes the
// client's texts only cut short, and a failed call left the document and its history as they
// were. Some successful calls are undone and redone against snapshots as well, and every call
// that changed the document is saved and the file opened again.
//
// A second fuzzer plays project files: a saved project with every kind of entry, damaged at the
// byte level, in its entries (zeros, cut short, declared larger than they are, bombs of repeated
// text, huge counts) and in its document (references to nothing, wrong types, huge numbers).
// Each opens or is refused, within 5 s of processor time and 512 MB.
//
// KCAD_FUZZ_INPUTS sets the number of lines (default kDefaultInputs, a few seconds) and
// KCAD_FUZZ_SEED the seed; a failure names the seed and the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "core/commands/command_stack.h"
#include "core/mcp/request_handler.h"
#include "core/project/project_archive.h"
#include "core/project/zip_archive.h"
#include "tests/mcp/handler_fixture.h"
#include "tests/support/document_snapshot.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/test_pictures.h"

namespace cad::test {
namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr std::uint64_t kDefaultInputs = 1000;  // the sanitizer build runs some ten times slower
#else
constexpr std::uint64_t kDefaultInputs = 4000;
#endif
constexpr std::uint64_t kDefaultSeed = 20240614;
/// A fresh host after this many lines keeps the documents, and so the snapshots, small.
constexpr std::uint64_t kLinesPerHost = 80;
/// The longest message a refusal may carry: a sentence quoting a few texts of at most 200
/// characters each (the handler cuts any refusal at 2000 characters, which this would catch).
constexpr std::size_t kMaxRefusalBytes = 1500;

class Generator {
public:
    Generator(std::uint64_t seed, std::vector<Json> tools) : random_(seed), tools_(std::move(tools)) {}

    /// One input line, without its line end.
    std::string line()
    {
        const int kind = below(100);
        std::string text;
        if (kind < 8) {
            text = randomBytes();
        } else if (kind < 22) {
            text = envelope();
        } else if (kind < 82) {
            text = toolCall(randomTool()).dump();
        } else {
            text = buildingCall().dump();
        }
        if (below(100) < 30) {
            mutate(text);
        }
        return text;
    }

private:
    int below(int n) { return static_cast<int>(random_() % static_cast<std::uint64_t>(n)); }
    bool chance(int percent) { return below(100) < percent; }
    template <class T>
    const T& pick(const std::vector<T>& items)
    {
        return items[static_cast<std::size_t>(below(static_cast<int>(items.size())))];
    }

    std::string randomBytes()
    {
        static const std::string alphabet = [] {
            std::string letters = "{}[]\":,.-+eE0123456789 \t\\/tfnaulr\r\x80\xff\xc3";
            letters += '\0';
            return letters;
        }();
        std::string out;
        const int length = below(120);
        for (int i = 0; i < length; ++i) {
            out += chance(70) ? alphabet[static_cast<std::size_t>(below(static_cast<int>(alphabet.size())))]
                              : static_cast<char>(below(256));
        }
        return out;
    }

    /// A raw number text, some beyond a double.
    std::string rawNumber()
    {
        static const std::vector<std::string> numbers = {"0",
                                                         "-0",
                                                         "1",
                                                         "-1",
                                                         "12.5",
                                                         "1e400",
                                                         "-1E+400",
                                                         "1.8e308",
                                                         "5e-324",
                                                         "1e-400",
                                                         "1e7",
                                                         "1e16",
                                                         "1e308",
                                                         "18446744073709551616",
                                                         "-9223372036854775809",
                                                         std::string("1") + std::string(400, '0'),
                                                         "0.1e1",
                                                         "9007199254740993"};
        return pick(numbers);
    }

    Json text()
    {
        static const std::vector<std::string> texts = {"Sketch1",
                                                       "sketch1",
                                                       "Sketch2",
                                                       "Body1",
                                                       "Box1",
                                                       "Box2",
                                                       "Extrude1",
                                                       "Line1",
                                                       "Line1.start",
                                                       "Line1.end",
                                                       "Line2",
                                                       "Rectangle1",
                                                       "Rectangle1.top",
                                                       "Circle1",
                                                       "Length1",
                                                       "Horizontal1",
                                                       "XY",
                                                       "XZ",
                                                       "YZ",
                                                       "Origin",
                                                       "Box1/Box1.top",
                                                       "Body1/Extrude1.end",
                                                       "Sketch1/Region(Rectangle1.bottom+Rectangle1.left"
                                                       "+Rectangle1.right+Rectangle1.top)",
                                                       "",
                                                       " ",
                                                       "a/b",
                                                       "a;b",
                                                       "..",
                                                       "\u202Eevil",
                                                       "x\ny",
                                                       "\x1b[2J",
                                                       "10 mm",
                                                       "1 in",
                                                       "2ft 6in",
                                                       "3 furlongs",
                                                       "w*2",
                                                       "(1+",
                                                       "1e400",
                                                       "0",
                                                       "-5",
                                                       "new_body",
                                                       "join",
                                                       "cut",
                                                       "two_sides",
                                                       "symmetric",
                                                       "inside",
                                                       "horizontal",
                                                       "vertical",
                                                       "coincident",
                                                       "length",
                                                       "distance",
                                                       "0,0; 10,0; 10,10",
                                                       "0,0;1e308,5",
                                                       "1,2,3",
                                                       "Arial"};
        if (chance(3)) {
            return std::string(static_cast<std::size_t>(below(3000)), static_cast<char>('a' + below(26)));
        }
        return pick(texts);
    }

    Json number()
    {
        static const std::vector<double> values = {
            0.0,  -0.0, 1.0,         -1.0, 2.0,  5.0,   10.0,   12.5,   30.0, 90.0, 180.0, 360.0, 1e-8,
            2e-7, 1e7,  1.0000001e7, -1e7, 1e16, 1e308, -1e308, 5e-324, 1000, 1001, 3,     6};
        if (chance(10)) {
            return std::numeric_limits<std::int64_t>::min() + below(2);
        }
        if (chance(10)) {
            return std::numeric_limits<std::uint64_t>::max();
        }
        if (chance(20)) {
            return below(40) - 10;
        }
        return pick(values);
    }

    Json value(std::string_view type)
    {
        const int roll = below(100);
        if (roll < 8) {
            return chance(50);
        }
        if (roll < 11) {
            return nullptr;
        }
        if (roll < 13) {
            return Json::array({number(), text()});
        }
        if (roll < 15) {
            return Json::object({{"x", number()}});
        }
        if (roll < 30) {
            return text();
        }
        if (type == "string") {
            return roll < 80 ? text() : number();
        }
        if (type == "boolean") {
            return roll < 80 ? Json(chance(50)) : number();
        }
        return number();
    }

    const Json& randomTool() { return pick(tools_); }

    Json toolCall(const Json& tool)
    {
        Json arguments = Json::object();
        for (const auto& [key, schema] : tool["inputSchema"]["properties"].items()) {
            const bool required =
                std::find(tool["inputSchema"]["required"].begin(), tool["inputSchema"]["required"].end(),
                          key) != tool["inputSchema"]["required"].end();
            if (required ? chance(90) : chance(40)) {
                const Json& type = schema.contains("type") ? schema["type"] : Json("number");
                std::string typeName =
                    type.is_array() ? type[static_cast<std::size_t>(below(static_cast<int>(type.size())))]
                                          .get<std::string>()
                                    : type.get<std::string>();
                if (schema.contains("enum") && chance(70)) {
                    const Json& choices = schema["enum"];
                    arguments[key] =
                        choices[static_cast<std::size_t>(below(static_cast<int>(choices.size())))];
                } else {
                    arguments[key] = value(typeName);
                }
            }
        }
        if (chance(8)) {
            arguments[text().get<std::string>()] = value("number");
        }
        Json params = {{"name", tool["name"]}};
        if (!chance(5)) {
            params["arguments"] = std::move(arguments);
        }
        return message("tools/call", std::move(params));
    }

    /// Calls that usually succeed, so the document grows things the other calls can hit.
    Json buildingCall()
    {
        const double a = below(20);
        const double b = below(20) + 1;
        const std::string sketch = chance(70) ? "Sketch1" : "Sketch2";
        const std::vector<Json> calls = {
            {{"name", "create_sketch"}, {"arguments", {{"plane", chance(50) ? "XY" : "XZ"}}}},
            {{"name", "add_line"},
             {"arguments", {{"sketch", sketch}, {"x1", a}, {"y1", a}, {"x2", a}, {"y2", a + b}}}},
            {{"name", "add_line"},
             {"arguments",
              {{"sketch", sketch}, {"x1", a}, {"y1", 0}, {"x2", a + b}, {"y2", chance(50) ? 0.0 : b}}}},
            {{"name", "add_rectangle"},
             {"arguments", {{"sketch", sketch}, {"x1", a}, {"y1", a}, {"x2", a + b}, {"y2", a + 2 * b}}}},
            {{"name", "add_circle"},
             {"arguments", {{"sketch", sketch}, {"cx", a}, {"cy", b}, {"radius", b / 2}}}},
            {{"name", "create_box"}, {"arguments", {{"width", b}, {"depth", b}, {"height", b}, {"x", a}}}},
            {{"name", "extrude"},
             {"arguments",
              {{"sketch", sketch}, {"distance", b}, {"operation", chance(60) ? "new_body" : "cut"}}}},
            {{"name", "add_constraint"},
             {"arguments",
              {{"sketch", sketch}, {"type", chance(50) ? "horizontal" : "vertical"}, {"a", "Line1"}}}},
            {{"name", "add_constraint"},
             {"arguments", {{"sketch", sketch}, {"type", "length"}, {"a", "Line1"}, {"value", b}}}},
        };
        return message("tools/call", pick(calls));
    }

    Json message(std::string_view method, Json params)
    {
        return {{"jsonrpc", "2.0"}, {"id", below(1000)}, {"method", method}, {"params", std::move(params)}};
    }

    /// A message whose members are drawn at random, written as raw text so that numbers beyond a
    /// double, repeated keys and wrong types appear.
    std::string envelope()
    {
        static const std::vector<std::string> methods = {"\"ping\"",
                                                         "\"initialize\"",
                                                         "\"tools/call\"",
                                                         "\"notifications/initialized\"",
                                                         "\"resources/list\"",
                                                         "5",
                                                         "null",
                                                         "\"\"",
                                                         "\"tools/list\""};
        static const std::vector<std::string> ids = {"1", "\"a\"", "null", "[1]", "{}", "-0", "1.5", "true"};
        std::vector<std::string> members;
        if (!chance(10)) {
            members.push_back(chance(90) ? R"("jsonrpc":"2.0")" : R"("jsonrpc":2)");
        }
        if (!chance(15)) {
            members.push_back("\"id\":" + (chance(30) ? rawNumber() : pick(ids)));
        }
        std::string method = pick(methods);
        if (method == "\"tools/list\"" && !chance(10)) {
            method = "\"ping\"";  // the tool list is long; ask for it rarely
        }
        members.push_back("\"method\":" + method);
        if (chance(70)) {
            const std::string inner = chance(50)
                                          ? ("\"name\":" + toolCall(randomTool())["params"]["name"].dump())
                                          : ("\"x\":" + rawNumber());
            members.push_back(chance(85) ? "\"params\":{" + inner + "}" : "\"params\":[" + rawNumber() + "]");
        }
        if (chance(10)) {
            members.push_back(R"("id":2)");  // a repeated key
        }
        std::string out = "{";
        for (std::size_t i = 0; i < members.size(); ++i) {
            out += (i > 0 ? "," : "") + members[i];
        }
        return out + "}";
    }

    void mutate(std::string& text)
    {
        const int count = 1 + below(3);
        for (int i = 0; i < count; ++i) {
            const std::size_t size = text.size();
            const std::size_t at = size == 0 ? 0 : static_cast<std::size_t>(random_() % size);
            switch (below(7)) {
                case 0:
                    if (size > 0) text[at] = static_cast<char>(below(256));
                    break;
                case 1: {
                    static const std::string structural = [] {
                        std::string letters = "{}[]\",:\\0-.e\x80\xff";
                        letters += '\0';
                        return letters;
                    }();
                    text.insert(
                        at, 1,
                        structural[static_cast<std::size_t>(below(static_cast<int>(structural.size())))]);
                    break;
                }
                case 2:
                    text.erase(at, static_cast<std::size_t>(below(8)));
                    break;
                case 3:
                    text.insert(at, text.substr(at, static_cast<std::size_t>(below(24))));
                    break;
                case 4: {
                    const std::size_t digit = text.find_first_of("0123456789", at);
                    if (digit != std::string::npos) text.insert(digit, rawNumber());
                    break;
                }
                case 5:
                    text.resize(at);
                    break;
                default:
                    text.insert(at, std::string(static_cast<std::size_t>(below(5000)), '['));
                    break;
            }
        }
    }

    std::mt19937_64 random_;
    std::vector<Json> tools_;
};

/// A host, its handler and what the checks remember between lines.
struct Session {
    Session()
    {
        addTestTools(handler, host);
        state = takeSnapshot(host.document());
    }

    TestMcpHost host;
    mcp::RequestHandler handler{host, "fuzz"};
    DocumentSnapshot state;
};

/// The names of the document's objects in order.
std::vector<std::string> objectNames(const Document& document)
{
    std::vector<std::string> names;
    for (const auto& object : document.objects()) names.push_back(object->name());
    return names;
}

/// Saves the document and opens the file again: every file the program saves, it opens, with the
/// same objects.
::testing::AssertionResult savesAndReopens(const Document& document, const ScratchFolder& folder)
{
    const std::filesystem::path file = folder.path() / "round-trip.ksd";
    const Result<void> saved = saveProject(document, file, "fuzz");
    if (!saved.ok()) return ::testing::AssertionFailure() << "the save failed: " << saved.error();
    const Result<std::unique_ptr<Document>> opened = loadProject(file);
    if (!opened.ok())
        return ::testing::AssertionFailure() << "the saved file does not open: " << opened.error();
    if (objectNames(*opened.value()) != objectNames(document)) {
        return ::testing::AssertionFailure() << "the file opened with other objects";
    }
    return ::testing::AssertionSuccess();
}

/// The listed tools without those that write files: random paths would leave files behind
/// wherever the test runs. Their own tests write into temporary folders.
std::vector<Json> fuzzedTools(const Json& listed)
{
    std::vector<Json> tools;
    for (const Json& tool : listed) {
        const std::string name = tool.value("name", std::string());
        if (name != "save_project" && name != "link_to_file" && name != "export_model" &&
            name != "export_sketch" && name != "export_flat") {
            tools.push_back(tool);
        }
    }
    return tools;
}

/// Whether the reply refuses a tool call, or reports an internal error: both may follow a command
/// that ran. The protocol's other errors are answered before any command runs.
bool afterACommand(const Json& reply)
{
    if (reply.contains("error")) {
        return reply["error"].value("code", 0) == -32603;
    }
    return reply["result"].is_object() && reply["result"].value("isError", false);
}

/// What a refusal's message is, or empty when the reply is not a refusal.
std::string refusalText(const Json& reply)
{
    if (reply.contains("error")) {
        return reply["error"].value("message", std::string("?"));
    }
    const Json& result = reply["result"];
    if (result.is_object() && result.value("isError", false)) {
        return result["content"][0].value("text", std::string("?"));
    }
    return {};
}

TEST(RequestHandlerFuzz, RandomAndMutatedLinesNeverBreakTheServerOrTheDocument)
{
    const std::uint64_t inputs = environmentNumber("KCAD_FUZZ_INPUTS", kDefaultInputs);
    const std::uint64_t seed = environmentNumber("KCAD_FUZZ_SEED", kDefaultSeed);
    auto session = std::make_unique<Session>();
    Generator generator(seed, fuzzedTools(session->handler.toolsListResult()["tools"]));
    const ScratchFolder folder;
    std::uint64_t refusals = 0;
    std::uint64_t undoneAndRedone = 0;
    std::uint64_t roundTrips = 0;

    for (std::uint64_t n = 0; n < inputs; ++n) {
        if (n > 0 && n % kLinesPerHost == 0) {
            session = std::make_unique<Session>();
        }
        const std::string line = generator.line();
        SCOPED_TRACE("seed " + std::to_string(seed) + ", line " + std::to_string(n) + ": " +
                     line.substr(0, 300));
        CommandStack& stack = session->host.commandStack();
        const std::size_t undoSteps = stack.undoSteps().size();
        const std::size_t redoSteps = stack.redoSteps().size();
        const std::int64_t sequence = stack.currentSequence();

        std::string replyLine;
        try {
            replyLine = session->handler.handleLine(mcp::Line{line});
        } catch (...) {
            FAIL() << "an exception escaped the request handler";
        }
        ASSERT_EQ(stack.groupDepth(), 0);
        if (replyLine.empty()) {
            // No reply: a notification or a blank line, which run no command.
            ASSERT_EQ(stack.undoSteps().size(), undoSteps);
            ASSERT_EQ(stack.currentSequence(), sequence);
            continue;
        }
        ASSERT_EQ(replyLine.find('\n'), replyLine.size() - 1);
        const Json reply = Json::parse(replyLine, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << replyLine.substr(0, 300);
        ASSERT_EQ(reply["jsonrpc"], "2.0");

        const std::string refused = refusalText(reply);
        if (!refused.empty()) {
            ++refusals;
            ASSERT_LE(refused.size(), kMaxRefusalBytes) << refused.substr(0, 300);
            ASSERT_EQ(stack.undoSteps().size(), undoSteps);
            ASSERT_EQ(stack.redoSteps().size(), redoSteps);
            ASSERT_EQ(stack.currentSequence(), sequence);
            if (afterACommand(reply)) {
                ASSERT_TRUE(sameState(session->state, takeSnapshot(session->host.document())));
            }
            continue;
        }
        const DocumentSnapshot after = takeSnapshot(session->host.document());
        if (stack.currentSequence() != sequence) {
            ASSERT_TRUE(savesAndReopens(session->host.document(), folder));
            ++roundTrips;
        }
        // A registry command that made a step of its own: undo gives back the state before it, and
        // redo the state after it.
        if (stack.undoSteps().size() == undoSteps + 1 && stack.redoSteps().empty() && n % 3 == 0) {
            ASSERT_TRUE(stack.undo());
            ASSERT_TRUE(sameState(session->state, takeSnapshot(session->host.document())));
            ASSERT_TRUE(stack.redo().ok);
            ASSERT_TRUE(sameState(after, takeSnapshot(session->host.document())));
            ++undoneAndRedone;
        }
        session->state = after;
    }
    // The generator reaches both sides: refusals and changes that were undone and redone.
    EXPECT_GT(refusals, inputs / 4);
    EXPECT_GT(undoneAndRedone, inputs / 200);
    EXPECT_GT(roundTrips, inputs / 100);
    std::printf(
        "fuzzed %llu lines (seed %llu): %llu refused, %llu changes undone and redone, %llu saved and "
        "reopened\n",
        static_cast<unsigned long long>(inputs), static_cast<unsigned long long>(seed),
        static_cast<unsigned long long>(refusals), static_cast<unsigned long long>(undoneAndRedone),
        static_cast<unsigned long long>(roundTrips));
}

}  // namespace
}  // namespace cad::test
