// JSON-RPC 2.0 replies and the nesting check of incoming texts.
#include "core/mcp/json_rpc.h"

#include <string>

#include "core/base/text_utils.h"

namespace cad::mcp::jsonrpc {
namespace {

Json envelope(const Json& id)
{
    Json message = Json::object();
    message["jsonrpc"] = "2.0";
    message["id"] = id;
    return message;
}

}  // namespace

Json makeResult(const Json& id, Json result)
{
    Json message = envelope(id);
    message["result"] = std::move(result);
    return message;
}

Json makeError(const Json& id, ErrorCode code, std::string_view text)
{
    Json error = Json::object();
    error["code"] = static_cast<std::int32_t>(code);
    error["message"] = text::toValidUtf8(text);
    Json message = envelope(id);
    message["error"] = std::move(error);
    return message;
}

bool nestsDeeperThan(std::string_view text, std::size_t maxDepth)
{
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (const char c : text) {
        if (inString) {
            if (escaped) {
                escaped = false;
            } else if (c == '\\') {
                escaped = true;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) {
                return true;
            }
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

}  // namespace cad::mcp::jsonrpc
