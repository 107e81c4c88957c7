// JSON-RPC 2.0 messages as the MCP server writes them: results, errors and their codes, and the
// nesting check made before a line is parsed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "core/base/json.h"

namespace cad::mcp::jsonrpc {

/// The error codes JSON-RPC 2.0 defines.
enum class ErrorCode : std::int32_t {
    ParseError = -32700,      ///< the line is not JSON
    InvalidRequest = -32600,  ///< JSON, but not a request
    MethodNotFound = -32601,
    InvalidParams = -32602,
    InternalError = -32603,
};

/// {"jsonrpc":"2.0","id":id,"result":result}.
Json makeResult(const Json& id, Json result);
/// {"jsonrpc":"2.0","id":id,"error":{"code":code,"message":message}}; use a null id when the
/// request's id is unknown.
Json makeError(const Json& id, ErrorCode code, std::string_view message);

/// Whether arrays and objects in the JSON text nest deeper than `maxDepth`; brackets inside
/// strings do not count. Meant to run before parsing, so that a deep text is never built.
bool nestsDeeperThan(std::string_view text, std::size_t maxDepth);

}  // namespace cad::mcp::jsonrpc
