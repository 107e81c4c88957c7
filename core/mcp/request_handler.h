// The MCP request handler: answers JSON-RPC 2.0 requests, one per line, over a host. It lists
// the host's tools, any tools its owner adds, and the registry's commands, and runs a call of a
// command as one undo step on the host's command stack.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/mcp/host_tools.h"
#include "core/mcp/line_framing.h"

namespace cad::mcp {

class McpHost;

/// The MCP protocol version the server speaks.
inline constexpr std::string_view kProtocolVersion = "2025-06-18";
/// The server's name in the reply to `initialize`.
inline constexpr std::string_view kServerName = "kestravacad";
/// The deepest nesting of arrays and objects a message may have.
inline constexpr std::size_t kMaxNestingDepth = 64;
/// The most values (of every kind, arrays and objects included) a message may hold: far more than
/// any request needs (tool arguments are single values), few enough to read in a fraction of a second.
inline constexpr std::size_t kMaxMessageValues = 200'000;

/// Answers the methods `initialize`, `notifications/initialized`, `ping`, `tools/list` and
/// `tools/call`. Used on the thread that owns the host's document; the host must outlive it.
class RequestHandler {
public:
    /// `version` is the program's version, reported to clients in `initialize`.
    RequestHandler(McpHost& host, std::string version);

    /// Adds a tool served after the host's tools and before the registry's commands, and found
    /// before a command of the same name. Its name must not be one the handler already serves.
    void addTool(Tool tool);

    /// The reply line to one input line ("\n"-terminated), or an empty text when the line needs
    /// none (a notification or a blank line). Never throws: a line that cannot be read, and
    /// anything that goes wrong while answering it, is answered as a JSON-RPC error.
    std::string handleLine(const Line& line);
    /// As `handleLine`, except that a `tools/call` runs nothing and is answered as a failed call
    /// with `refusal` as its text: for a host that cannot run tools now (a dialog waits for the
    /// user). `initialize`, `ping` and `tools/list` answer as ever.
    std::string handleLineRefusingCalls(const Line& line, const std::string& refusal);
    /// The reply to one parsed message, or nothing for a notification.
    std::optional<Json> handleMessage(const Json& message);

    /// The result of `initialize`.
    Json initializeResult() const;
    /// The result of `tools/list`: the host's tools, the added tools, then the registry's
    /// commands in registry order.
    Json toolsListResult() const;

private:
    std::string answerLine(const Line& line);
    Json dispatch(const Json& id, const std::string& method, const Json& params);
    Json callTool(const Json& id, const Json& params);
    /// Runs a call of a host or added tool (`tool`), or else of the registry's command.
    Json runTool(const Json& id, const Tool* tool, const std::string& toolName, const Json& arguments);
    const Tool* findTool(std::string_view name) const;

    McpHost& host_;
    std::string version_;
    std::vector<Tool> tools_;
    /// Set while `handleLineRefusingCalls` answers: the text every tool call gets.
    const std::string* refusal_ = nullptr;
};

/// The record of a call of `tool` with a JSON object of arguments, in their order: booleans,
/// integers, numbers and texts; a JSON object under one of `objectArguments` becomes its JSON
/// text. Any other value is an error naming the tool and the argument.
Result<CommandRecord> argumentsToRecord(std::string_view tool, const Json& arguments,
                                        const std::vector<std::string>& objectArguments = {});

}  // namespace cad::mcp
