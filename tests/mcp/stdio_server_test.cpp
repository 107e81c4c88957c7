// The stdio test server as a client meets it, in a process of its own: its standard output holds
// the JSON-RPC replies and nothing else, whatever the kernel has to say about what it reads; a
// cylinder fitted to a scan after a new document deletes and comes back, and new empties it all.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "core/base/json.h"
#include "core/cam/tool_library.h"
#include "tests/support/noisy_cylinder_scan.h"
#include "tests/support/program_folder.h"
#include "tests/support/scoped_environment.h"
#include "tests/support/shop_tools.h"
#include "tests/support/temporary_folder.h"
#include "tests/support/test_pictures.h"

extern char** environ;

namespace cad::test {
namespace {

/// What the server wrote on standard output for the lines given, and how it ended.
struct ServerRun {
    std::string output;
    int status = 0;
};

ServerRun runServer(const std::vector<std::string>& lines)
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
    ServerRun session;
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
    const ServerRun session = runServer({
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

/// The replies of a session by id; each must be a JSON-RPC line.
std::map<int, Json> repliesById(const ServerRun& session)
{
    std::map<int, Json> replies;
    std::istringstream lines(session.output);
    std::string line;
    while (std::getline(lines, line)) {
        const Json reply = Json::parse(line, nullptr, false);
        EXPECT_TRUE(reply.is_object()) << line;
        if (reply.is_object() && reply.contains("id") && reply["id"].is_number_integer()) {
            replies[reply["id"].get<int>()] = reply;
        }
    }
    return replies;
}

// A drilling operation on a sketch circle and a plane normal to a sketch line, through the real
// server: when each entity is deleted and a new one takes its name elsewhere, both keep failing,
// neither the toolpath nor the plane (nor the sketch on it) moves, posting is refused, and that
// holds through undo, redo, saving and opening; picking the references again moves both.
TEST(StdioServer, StoredReferencesKeepTheirEntityThroughUndoSaveAndOpen)
{
    ScratchFolder data;
    ASSERT_TRUE(cam::saveToolLibrary(shopLibrary(), (data.path() / "tools" / "Shop.json").string()).ok());
    const ScopedEnvironment environment("KESTRAVACAD_DATA_DIR", data.path().c_str());
    const std::string project = (data.path() / "pins.ksd").string();
    const Json line1 = {{"sketch", "Sketch2"}, {"x1", 10}, {"y1", 10}, {"x2", 10}, {"y2", 40},
                        {"construction", true}};
    const Json newLine1 = {{"sketch", "Sketch2"}, {"x1", 30}, {"y1", 80}, {"x2", 60}, {"y2", 80},
                           {"construction", true}};
    const std::vector<std::pair<std::string, Json>> calls = {
        {"create_sketch", {{"plane", "XY"}}},                                                        // 2
        {"add_rectangle", {{"sketch", "Sketch1"}, {"x1", 0}, {"y1", 0}, {"x2", 150}, {"y2", 100}}},  // 3
        {"extrude", {{"sketch", "Sketch1"}, {"distance", 20}}},                                      // 4
        {"add_plane", {{"references", "XY"}, {"distance", 20}}},                                     // 5
        {"create_sketch", {{"on", "Plane1"}}},                                                       // 6
        {"add_circle", {{"sketch", "Sketch2"}, {"cx", 102}, {"cy", 62}, {"radius", 4}}},             // 7
        {"add_line", line1},                                                                         // 8
        {"add_setup", {{"machine", "generic-linuxcnc-mill"}, {"bodies", "Body1"}}},                  // 9
        {"add_operation",
         {{"strategy", "drilling"},
          {"library", "Shop"},
          {"tool", 7},
          {"geometry", "Sketch2/Circle1"},
          {"bottom_from", "model_bottom"}}},                                                      // 10
        {"add_plane", {{"kind", "normal"}, {"references", "Sketch2/Line1"}, {"position", 0.5}}},  // 11
        {"create_sketch", {{"on", "Plane2"}}},                                                    // 12
        {"get_operation", {{"operation", "Drilling1"}}},                                          // 13
        {"get_sketch", {{"sketch", "Sketch3"}}},                                                  // 14
        {"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Circle1"}}},                 // 15
        {"delete_sketch_entity", {{"sketch", "Sketch2"}, {"entity", "Line1"}}},                   // 16
        {"add_circle", {{"sketch", "Sketch2"}, {"cx", 57}, {"cy", 37}, {"radius", 4}}},           // 17
        {"add_line", newLine1},                                                                   // 18
        {"get_operation", {{"operation", "Drilling1"}}},                                          // 19
        {"get_sketch", {{"sketch", "Sketch3"}}},                                                  // 20
        {"post_setup", {{"setup", "Setup1"}}},                                                    // 21
        {"undo", Json::object()},                                                                 // 22
        {"redo", Json::object()},                                                                 // 23
        {"get_operation", {{"operation", "Drilling1"}}},                                          // 24
        {"save_project", {{"path", project}}},                                                    // 25
        {"open_project", {{"path", project}}},                                                    // 26
        {"get_operation", {{"operation", "Drilling1"}}},                                          // 27
        {"get_sketch", {{"sketch", "Sketch3"}}},                                                  // 28
        {"test_inspect_document", Json::object()},                                                // 29
        {"edit_operation", {{"operation", "Drilling1"}, {"geometry", "Sketch2/Circle1"}}},        // 30
        {"edit_plane", {{"plane", "Plane2"}, {"references", "Sketch2/Line1"}}},                   // 31
        {"get_operation", {{"operation", "Drilling1"}}},                                          // 32
        {"get_sketch", {{"sketch", "Sketch3"}}},                                                  // 33
        {"post_setup", {{"setup", "Setup1"}}},                                                    // 34
    };
    std::vector<std::string> lines = {R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{}})"};
    for (std::size_t i = 0; i < calls.size(); ++i) {
        lines.push_back(call(static_cast<int>(i) + 2, calls[i].first, calls[i].second));
    }
    const ServerRun session = runServer(lines);
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
    std::map<int, Json> replies = repliesById(session);
    ASSERT_EQ(replies.size(), calls.size() + 1) << session.output;
    const auto reply = [&](int id) { return replies[id]["result"]["content"][0]["text"].get<std::string>(); };
    const auto failed = [&](int id) { return replies[id]["result"]["isError"].get<bool>(); };
    for (const int id : {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 17, 18, 22, 23, 25, 26, 30, 31, 34}) {
        EXPECT_FALSE(failed(id)) << id << ": " << reply(id);
    }
    const auto operation = [&](int id) { return Json::parse(reply(id)); };
    const auto sketchOrigin = [&](int id) { return Json::parse(reply(id))["plane"]["origin"]; };
    const std::string gone = "'Sketch2/Circle1': Sketch2 has no Circle1.";

    const Json made = operation(13);
    ASSERT_EQ(made["error"], "");
    EXPECT_EQ(sketchOrigin(14), Json::array({10, 25, 20}));
    for (const int id : {19, 24, 27}) {
        EXPECT_NE(operation(id)["error"].get<std::string>().find(gone), std::string::npos) << id;
        EXPECT_EQ(operation(id)["toolpath"]["steps"], 0) << id << ": the toolpath went to the new circle";
    }
    for (const int id : {20, 28}) EXPECT_EQ(sketchOrigin(id), Json::array({10, 25, 20})) << id;
    EXPECT_TRUE(failed(21)) << "posted a failed operation: " << reply(21);
    const Json inspected = Json::parse(reply(29));
    for (const Json& object : inspected["objects"]) {
        if (object["name"] == "Plane2") {
            EXPECT_EQ(object["error"], "'Sketch2/Line1': Sketch2 has no Line1.");
        }
    }

    // Picked again: the holes move by the circle's move, the plane to the new line's middle.
    const Json picked = operation(32);
    EXPECT_EQ(picked["error"], "");
    for (int axis = 0; axis < 2; ++axis) {
        const double shift = axis == 0 ? 57.0 - 102.0 : 37.0 - 62.0;
        for (const char* end : {"min", "max"}) {
            EXPECT_NEAR(picked["toolpath"]["box"][end][axis].get<double>(),
                        made["toolpath"]["box"][end][axis].get<double>() + shift, 1e-6)
                << end << " " << axis;
        }
    }
    EXPECT_EQ(sketchOrigin(33), Json::array({45, 80, 20}));
}

/// The replies' texts, in order; a line that isn't a JSON-RPC reply fails the test.
std::vector<std::string> replyTexts(const ServerRun& session)
{
    std::vector<std::string> texts;
    std::istringstream lines(session.output);
    std::string line;
    while (std::getline(lines, line)) {
        const Json reply = Json::parse(line, nullptr, false);
        EXPECT_TRUE(reply.is_object() && reply.contains("result")) << line;
        if (reply.is_object() && reply.contains("result")) {
            texts.push_back(reply["result"]["content"][0].value("text", ""));
        }
    }
    return texts;
}

TEST(StdioServer, AFittedCylinderDeletesAndANewDocumentEmptiesEverything)
{
    const TemporaryFolder folder("kcad-stdio-fit");
    std::ofstream(folder / "tube.ply") << noisyCylinderPly();
    const ServerRun session = runServer({
        call(1, "create_box", {{"width", 20}, {"depth", 20}, {"height", 20}}),
        call(2, "save_project", {{"path", (folder / "box.ksd").string()}}),
        call(3, "new_project", Json::object()),
        call(4, "import_scan", {{"path", (folder / "tube.ply").string()}}),
        call(5, "extract_scan", {{"scan", "Scan1"}, {"kind", "cylinder"}, {"triangle", 14000}}),
        call(6, "delete_object", {{"object", "Extract1"}}),
        call(7, "undo", Json::object()),
        call(8, "delete_object", {{"object", "Extract1"}}),
        call(9, "undo", Json::object()),
        call(10, "save_project", {{"path", (folder / "fit.ksd").string()}}),
        call(11, "new_project", Json::object()),
        call(12, "undo", Json::object()),
        call(13, "delete_object", {{"object", "Scan1"}}),
    });
    EXPECT_TRUE(WIFEXITED(session.status) && WEXITSTATUS(session.status) == 0) << session.status;
    const std::vector<std::string> texts = replyTexts(session);
    ASSERT_EQ(texts.size(), 13u) << session.output;
    EXPECT_EQ(texts[2], "Started a new document.");
    EXPECT_EQ(texts[4].rfind("Extracted Cylinder1: ", 0), 0u) << texts[4];
    EXPECT_EQ(texts[5], "Deleted Extract1.");
    EXPECT_EQ(texts[6], "Undid delete_object.");
    EXPECT_EQ(texts[7], "Deleted Extract1.");
    EXPECT_EQ(texts[10], "Started a new document.");
    EXPECT_EQ(texts[11], "Nothing to undo.");
    EXPECT_NE(texts[12].find("Scan1"), std::string::npos) << "the scan is gone: " << texts[12];
}

}  // namespace
}  // namespace cad::test
