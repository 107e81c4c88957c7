// A request handler over the test host, and helpers that send messages through the whole line
// path (framing in, parse, dispatch, framing out) and read the replies back.
#pragma once

#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "core/mcp/line_framing.h"
#include "core/mcp/request_handler.h"
#include "tests/mcp/host/test_host.h"

namespace cad::test {

/// The reply line parsed, or null when the handler wrote none. Every reply must be exactly one
/// line of JSON.
inline Json parseReplyLine(const std::string& line)
{
    if (line.empty()) {
        return nullptr;
    }
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(line.find('\n'), line.size() - 1);
    return Json::parse(line);
}

class HandlerFixture : public ::testing::Test {
protected:
    HandlerFixture() { addTestTools(handler, host); }

    /// The reply to one input line.
    Json send(std::string_view line)
    {
        return parseReplyLine(handler.handleLine(mcp::Line{std::string(line)}));
    }

    /// The reply to a request with id 1.
    Json request(std::string_view method, Json params = Json::object())
    {
        Json message = {{"jsonrpc", "2.0"}, {"id", 1}, {"method", method}, {"params", std::move(params)}};
        return send(message.dump());
    }

    /// The result of a tools/call; fails the test when the reply is an error.
    Json call(std::string_view tool, Json arguments = Json::object())
    {
        const Json reply = request("tools/call", {{"name", tool}, {"arguments", std::move(arguments)}});
        EXPECT_TRUE(reply.contains("result")) << reply.dump();
        return reply.value("result", Json::object());
    }

    /// The entry of the object named exactly `name` in test_inspect_document's report, or null.
    Json reportOf(const std::string& name)
    {
        const Json report = Json::parse(text(call("test_inspect_document")));
        for (const Json& object : report["objects"]) {
            if (object["name"] == name) return object;
        }
        return nullptr;
    }

    /// The text of a tool result.
    static std::string text(const Json& result) { return result["content"][0]["text"].get<std::string>(); }
    static bool isError(const Json& result) { return result["isError"].get<bool>(); }

    TestMcpHost host;
    mcp::RequestHandler handler{host, "1.2.3"};
};

}  // namespace cad::test
