// Parsing MCP request lines, dispatching the methods, listing the tools and running tool calls.
#include "core/mcp/request_handler.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <exception>
#include <limits>
#include <optional>
#include <utility>

#include "core/base/json_reader.h"
#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/fault_reports.h"
#include "core/mcp/json_rpc.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/param_specs_to_schema.h"

namespace cad::mcp {
namespace {

using jsonrpc::ErrorCode;
using jsonrpc::makeError;
using jsonrpc::makeResult;

/// Limits of a request line beyond its length: JSON-RPC messages are small, so a line of many
/// values is refused before it can take much time or memory.
constexpr JsonLimits kMessageLimits{kMaxNestingDepth, kMaxMessageValues};
/// The longest refusal a tool call answers, in characters.
constexpr std::size_t kMaxRefusalCharacters = 2000;

std::string decimalText(std::size_t value)
{
    char buffer[24];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

bool isBlank(std::string_view text)
{
    for (const char c : text) {
        if (!text::isSpace(c)) {
            return false;
        }
    }
    return true;
}

/// The JSON-RPC error for a line that does not read as a message.
Json unreadableLine(const JsonReadResult& read)
{
    switch (read.failure) {
        case JsonFailure::TooDeep:
            return makeError(nullptr, ErrorCode::InvalidRequest,
                             "Invalid Request: the message nests arrays and objects deeper than " +
                                 decimalText(kMaxNestingDepth) + " levels.");
        case JsonFailure::TooManyValues:
            return makeError(nullptr, ErrorCode::InvalidRequest,
                             "Invalid Request: the message holds more than " +
                                 decimalText(kMaxMessageValues) + " values.");
        case JsonFailure::Syntax:
        case JsonFailure::None:
            break;
    }
    return makeError(nullptr, ErrorCode::ParseError, "Parse error " + read.message);
}

Json toolEntry(std::string_view name, std::string_view description, const std::vector<ParamSpec>& params)
{
    Json tool = Json::object();
    tool["name"] = name;
    tool["description"] = description;
    tool["inputSchema"] = paramSpecsToSchema(params);
    return tool;
}

Json toolReply(const CommandResult& result)
{
    Json content = Json::object();
    content["type"] = "text";
    if (result.message.empty()) {
        content["text"] = "Done.";
    } else if (!result.ok) {
        // Refusals quote the client's texts cut short where they are worded; this bounds the whole.
        content["text"] = text::excerpt(result.message, kMaxRefusalCharacters);
    } else {
        content["text"] = result.message;
    }
    Json reply = Json::object();
    reply["content"] = Json::array({std::move(content)});
    reply["isError"] = !result.ok;
    return reply;
}

Result<CommandValue> toValue(std::string_view tool, const std::string& key, const Json& value)
{
    switch (value.type()) {
        case Json::value_t::boolean:
            return CommandValue(value.get<bool>());
        case Json::value_t::number_integer:
            return CommandValue(value.get<std::int64_t>());
        case Json::value_t::number_unsigned: {
            const std::uint64_t whole = value.get<std::uint64_t>();
            if (whole <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
                return CommandValue(static_cast<std::int64_t>(whole));
            }
            return CommandValue(static_cast<double>(whole));
        }
        case Json::value_t::number_float:
            return CommandValue(value.get<double>());
        case Json::value_t::string:
            return CommandValue(value.get<std::string>());
        default:
            return Error{std::string(tool) + ": argument '" + text::excerpt(key) +
                         "' must be true or false, a number or a text, not " + value.type_name() + "."};
    }
}

/// What the exception being handled says: a kernel or standard exception's own text, else that
/// its kind is unknown. Called only inside a catch block.
std::string currentExceptionText()
{
    try {
        throw;
    } catch (const Standard_Failure& failure) {
        return text::excerpt(geometry::kernelText(failure));
    } catch (const Json::exception& failure) {
        // A value some reader took for a kind it is not: said without the JSON library's own text.
        return jsonFaultText(failure) + ".";
    } catch (const std::exception& failure) {
        return text::excerpt(geometry::kernelText(failure));
    } catch (...) {
        return "an exception of an unknown kind";
    }
}

/// Success when every argument of the call is one of the tool's parameters.
Result<void> checkToolArguments(const CommandRecord& record, const std::vector<ParamSpec>& params)
{
    if (params.empty() && !record.arguments.empty()) {
        return Error{text::excerpt(record.name) + ": takes no arguments, but was given '" +
                     text::excerpt(record.arguments.front().first) + "'."};
    }
    std::vector<std::string_view> names;
    names.reserve(params.size());
    for (const ParamSpec& spec : params) {
        names.push_back(spec.name);
    }
    return checkArgumentNames(record, names);
}

}  // namespace

Result<CommandRecord> argumentsToRecord(std::string_view tool, const Json& arguments,
                                        const std::vector<std::string>& objectArguments)
{
    CommandRecord record{std::string(tool)};
    if (arguments.is_null()) {
        return record;
    }
    if (!arguments.is_object()) {
        return Error{std::string(tool) + ": the arguments must be a JSON object."};
    }
    record.arguments.reserve(arguments.size());
    for (const auto& [key, value] : arguments.items()) {
        if (value.is_object() &&
            std::find(objectArguments.begin(), objectArguments.end(), key) != objectArguments.end()) {
            record.arguments.emplace_back(key, CommandValue(value.dump()));
            continue;
        }
        Result<CommandValue> converted = toValue(tool, key, value);
        if (!converted.ok()) {
            return Error{converted.error()};
        }
        record.arguments.emplace_back(key, std::move(converted).value());
    }
    return record;
}

RequestHandler::RequestHandler(McpHost& host, std::string version)
    : host_(host), version_(std::move(version)), tools_(hostTools(host))
{
}

void RequestHandler::addTool(Tool tool)
{
    CAD_ASSERT(findTool(tool.name) == nullptr);
    CAD_ASSERT(tool.run != nullptr || tool.reply != nullptr);
    tools_.push_back(std::move(tool));
}

std::string RequestHandler::handleLine(const Line& line)
{
    // Nothing a client sends may end the server: whatever escapes below, a signal the kernel
    // raised outside any narrower guard included, is answered as an internal error naming what
    // went wrong, reported, and the next line is served as usual.
    return geometry::withKernelGuard(
        [&] {
            try {
                return answerLine(line);
            } catch (...) {
                const std::string failure = currentExceptionText();
                reportFault("MCP request", failure);
                return frameMessage(
                    makeError(nullptr, ErrorCode::InternalError, "Internal error: " + failure));
            }
        },
        [](const std::string& failure) {
            reportFault("MCP request", failure);
            return frameMessage(makeError(nullptr, ErrorCode::InternalError, "Internal error: " + failure));
        });
}

std::string RequestHandler::handleLineRefusingCalls(const Line& line, const std::string& refusal)
{
    refusal_ = &refusal;
    struct Reset {
        const std::string*& refusal;
        ~Reset() { refusal = nullptr; }
    } reset{refusal_};
    return handleLine(line);
}

std::string RequestHandler::answerLine(const Line& line)
{
    if (line.tooLong) {
        return frameMessage(makeError(
            nullptr, ErrorCode::InvalidRequest,
            "Invalid Request: the message is longer than " + decimalText(kMaxLineBytes) + " bytes."));
    }
    if (isBlank(line.text)) {
        return {};
    }
    JsonReadResult read = readJson(line.text, kMessageLimits);
    if (!read.ok()) {
        return frameMessage(unreadableLine(read));
    }
    const std::optional<Json> reply = handleMessage(read.value);
    return reply ? frameMessage(*reply) : std::string();
}

std::optional<Json> RequestHandler::handleMessage(const Json& message)
{
    if (!message.is_object()) {
        return makeError(nullptr, ErrorCode::InvalidRequest,
                         "Invalid Request: a message must be a JSON object.");
    }
    const auto idIt = message.find("id");
    const bool hasId = idIt != message.end();
    if (hasId && !idIt->is_string() && !idIt->is_number()) {
        return makeError(nullptr, ErrorCode::InvalidRequest,
                         "Invalid Request: the id must be a text or a number.");
    }
    const Json id = hasId ? *idIt : Json(nullptr);
    const auto version = message.find("jsonrpc");
    if (version == message.end() || *version != "2.0") {
        return makeError(id, ErrorCode::InvalidRequest, "Invalid Request: \"jsonrpc\" must be \"2.0\".");
    }
    const auto method = message.find("method");
    if (method == message.end() || !method->is_string()) {
        return makeError(id, ErrorCode::InvalidRequest, "Invalid Request: the message has no method.");
    }
    if (!hasId) {
        return std::nullopt;  // a notification: never answered
    }
    const auto params = message.find("params");
    if (params != message.end() && !params->is_object()) {
        return makeError(id, ErrorCode::InvalidParams, "Invalid params: \"params\" must be an object.");
    }
    try {
        // By reference: a copy of a large message's params would cost as much as reading it.
        static const Json kNoParams = Json::object();
        return dispatch(id, method->get<std::string>(), params != message.end() ? *params : kNoParams);
    } catch (...) {
        const std::string failure = currentExceptionText();
        reportFault("MCP " + text::excerpt(method->get<std::string>()), failure);
        return makeError(id, ErrorCode::InternalError, "Internal error: " + failure);
    }
}

Json RequestHandler::dispatch(const Json& id, const std::string& method, const Json& params)
{
    if (method == "initialize") {
        return makeResult(id, initializeResult());
    }
    if (method == "ping" || method == "notifications/initialized") {
        return makeResult(id, Json::object());
    }
    if (method == "tools/list") {
        return makeResult(id, toolsListResult());
    }
    if (method == "tools/call") {
        return callTool(id, params);
    }
    return makeError(id, ErrorCode::MethodNotFound, "Method not found: " + text::excerpt(method));
}

Json RequestHandler::initializeResult() const
{
    Json tools = Json::object();
    tools["listChanged"] = false;
    Json capabilities = Json::object();
    capabilities["tools"] = std::move(tools);
    Json serverInfo = Json::object();
    serverInfo["name"] = kServerName;
    serverInfo["version"] = version_;
    Json result = Json::object();
    result["protocolVersion"] = kProtocolVersion;
    result["capabilities"] = std::move(capabilities);
    result["serverInfo"] = std::move(serverInfo);
    return result;
}

Json RequestHandler::toolsListResult() const
{
    Json tools = Json::array();
    for (const Tool& tool : tools_) {
        Json entry = toolEntry(tool.name, tool.description, tool.params);
        for (const std::string& name : tool.objectArguments) {
            entry["inputSchema"]["properties"][name]["type"] = Json::array({"object", "string"});
        }
        tools.push_back(std::move(entry));
    }
    for (const CommandRegistry::Entry& entry : host_.registry().entries) {
        tools.push_back(toolEntry(entry.name, entry.description, entry.params));
    }
    Json result = Json::object();
    result["tools"] = std::move(tools);
    return result;
}

Json RequestHandler::callTool(const Json& id, const Json& params)
{
    const auto name = params.find("name");
    if (name == params.end() || !name->is_string()) {
        return makeError(id, ErrorCode::InvalidParams,
                         "Invalid params: tools/call needs the tool's \"name\" as a text.");
    }
    const std::string& toolName = name->get_ref<const std::string&>();
    const auto found = params.find("arguments");
    static const Json kNoArguments;
    const Json& arguments = found != params.end() ? *found : kNoArguments;
    if (!arguments.is_null() && !arguments.is_object()) {
        return makeError(id, ErrorCode::InvalidParams, "Invalid params: \"arguments\" must be an object.");
    }

    const Tool* tool = findTool(toolName);
    const CommandRegistry::Entry* entry = tool ? nullptr : host_.registry().find(toolName);
    if (tool == nullptr && entry == nullptr) {
        return makeError(id, ErrorCode::InvalidParams, "Unknown tool '" + text::excerpt(toolName) + "'.");
    }
    if (refusal_ != nullptr) {
        return makeResult(id, toolReply(CommandResult::failure(*refusal_)));
    }
    // A fault that escapes the tool (the kernel's or the viewer's, outside any narrower guard) is
    // the call's failure, "<tool>: <what went wrong>", and is reported.
    std::optional<Json> reply;
    std::optional<std::string> fault;
    geometry::withKernelGuard([&] { reply = runTool(id, tool, toolName, arguments); },
                              [&fault](const std::string& text) { fault = text; });
    if (!fault) {
        return std::move(*reply);
    }
    reportFault("MCP tool " + text::excerpt(toolName), *fault);
    return makeResult(id, toolReply(CommandResult::failure(text::excerpt(toolName) + ": " + *fault)));
}

Json RequestHandler::runTool(const Json& id, const Tool* tool, const std::string& toolName,
                             const Json& arguments)
{
    static const std::vector<std::string> kNoObjectArguments;
    Result<CommandRecord> record =
        argumentsToRecord(toolName, arguments, tool != nullptr ? tool->objectArguments : kNoObjectArguments);
    if (!record.ok()) {
        return makeResult(id, toolReply(CommandResult::failure(record.error())));
    }
    if (tool != nullptr) {
        if (const Result<void> names = checkToolArguments(*record, tool->params); !names.ok()) {
            return makeResult(id, toolReply(CommandResult::failure(names.error())));
        }
        return makeResult(id, tool->reply ? tool->reply(*record) : toolReply(tool->run(*record)));
    }
    // Everything the command runs, sub-commands included, becomes one undo step.
    CommandStack& stack = host_.commandStack();
    CommandResult result;
    {
        const CommandStack::GroupGuard group(stack);
        result = stack.run(*record);
    }
    return makeResult(id, toolReply(result));
}

const Tool* RequestHandler::findTool(std::string_view name) const
{
    for (const Tool& tool : tools_) {
        if (tool.name == name) {
            return &tool;
        }
    }
    return nullptr;
}

}  // namespace cad::mcp
