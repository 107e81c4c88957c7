// The MCP test host on standard input and output, as a client drives it: a list of tool calls
// sent in one go, the answers' texts and error flags read back in order.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include <QByteArray>
#include <QProcess>
#include <QStringList>

#include "core/base/json.h"
#include "tests/support/program_folder.h"
#include "tests/support/state_wait.h"

namespace cad::ui::test {

struct StdioReply {
    std::string text;
    bool isError = true;
};

/// Runs the calls (tool name, arguments) through a fresh test host and returns one reply per call.
inline std::vector<StdioReply> callStdioHost(const std::vector<std::pair<std::string, Json>>& calls)
{
    std::string input = R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{}})"
                        "\n";
    int id = 0;
    for (const auto& [tool, arguments] : calls) {
        input += Json{{"jsonrpc", "2.0"},
                      {"id", ++id},
                      {"method", "tools/call"},
                      {"params", {{"name", tool}, {"arguments", arguments}}}}
                     .dump() +
                 "\n";
    }
    QProcess server;
    server.start(QString::fromStdString(cad::test::besideProgram(KCAD_STDIO_SERVER)), QStringList{});
    EXPECT_TRUE(server.waitForStarted(cad::test::kStateWaitMs));
    server.write(QByteArray::fromStdString(input));
    server.closeWriteChannel();
    EXPECT_TRUE(server.waitForFinished(60000));
    std::vector<StdioReply> replies(calls.size());
    for (const QByteArray& line : server.readAllStandardOutput().split('\n')) {
        const Json reply = Json::parse(line.toStdString(), nullptr, false);
        if (!reply.is_object() || !reply.contains("result")) {
            continue;
        }
        const int index = reply.value("id", 0) - 1;
        if (index < 0 || index >= static_cast<int>(replies.size())) {
            continue;
        }
        const Json& result = reply["result"];
        replies[static_cast<std::size_t>(index)].isError = result.value("isError", false);
        if (result.contains("content") && !result["content"].empty()) {
            replies[static_cast<std::size_t>(index)].text = result["content"][0].value("text", "");
        }
    }
    return replies;
}

}  // namespace cad::ui::test
