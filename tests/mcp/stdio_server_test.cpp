// The stdio test server as a client meets it, in a process of its own: its standard output holds
// the JSON-RPC replies and nothing else, whatever the kernel has to say about what it reads.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <sstream>
#include <string>
#include <vector>

#include "core/document/json.h"
#include "tests/support/program_folder.h"

extern char** environ;

namespace cad::test {
namespace {

/// What the server wrote on standard output for the lines given, and how it ended.
struct Session {
    std::string output;
    int status = 0;
};

Session runServer(const std::vector<std::string>& lines)
{
    int input[2];
    int output[2];
    EXPECT_EQ(::pipe(input), 0);
    EXPECT_EQ(::pipe(output), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, input[1]);
    posix_spawn_file_actions_addclose(&actions, output[0]);
    // Built beside this test program.
    std::string program = besideProgram(KCAD_STDIO_SERVER);
    char* argv[] = {program.data(), nullptr};
    pid_t pid = 0;
    const int spawned = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(input[0]);
    ::close(output[1]);
    Session session;
    if (spawned != 0) {
        ADD_FAILURE() << "could not start " << program;
        return session;
    }
    std::string all;
    for (const std::string& line : lines) all += line + "\n";
    std::signal(SIGPIPE, SIG_IGN);  // a server that ended early fails the write, not the test
    for (std::size_t at = 0; at < all.size();) {
        const ssize_t written = ::write(input[1], all.data() + at, all.size() - at);
        if (written <= 0) break;
        at += static_cast<std::size_t>(written);
    }
    ::close(input[1]);
    char buffer[65536];
    while (true) {
        const ssize_t got = ::read(output[0], buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        session.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(output[0]);
    ::waitpid(pid, &session.status, 0);
    return session;
}

std::string call(int id, const std::string& tool, const Json& arguments)
{
    return Json{{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "tools/call"},
                {"params", {{"name", tool}, {"arguments", arguments}}}}
        .dump();
}

TEST(StdioServer, StandardOutputHoldsTheRepliesAndNothingElse)
{
    // Texts the kernel's shape reader used to complain about on standard output.
    const std::string version = "CASCADE Topology V1, (c) Matra-Datavision\n";
    const Session session = runServer({
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})",
        call(2, "frozen_body", {{"brep", version + "Garbage 0\n"}}),
        call(3, "frozen_body", {{"brep", version + "Locations 0\nNot curves 0\n"}}),
        call(4, "frozen_body", {{"brep", "DBRep_DrawableShape\n\nno version line here\n"}}),
        call(5, "create_box", {{"width", 1}, {"depth", 2}, {"height", 3}}),
    });
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
    std::istringstream lines(session.output);
    std::string line;
    std::vector<Json> replies;
    while (std::getline(lines, line)) {
        const Json reply = Json::parse(line, nullptr, false);
        ASSERT_TRUE(reply.is_object()) << "not a JSON-RPC line on standard output: " << line;
        replies.push_back(reply);
    }
    ASSERT_EQ(replies.size(), 5u) << session.output;
    for (int id = 2; id <= 4; ++id) {
        EXPECT_EQ(replies[static_cast<std::size_t>(id - 1)]["id"], id);
        EXPECT_EQ(replies[static_cast<std::size_t>(id - 1)]["result"]["isError"], true);
    }
    EXPECT_EQ(replies[4]["result"]["content"][0]["text"], "Created Box1.");
}

}  // namespace
}  // namespace cad::test
