// Tests of the desktop program's MCP socket: which paths it takes over, the peers and the number
// of clients it serves, and its line framing over a real socket.
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/mcp/socket_server.h"

namespace fs = std::filesystem;
using cad::ui::McpSocketServer;

namespace {

struct TempFolder {
    TempFolder()
    {
        char pattern[] = "/tmp/kcad-socket-XXXXXX";
        path = ::mkdtemp(pattern);
    }
    ~TempFolder() { fs::remove_all(path); }
    std::string path;
};

int connectTo(const std::string& path)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

std::string readLine(int fd)
{
    std::string text;
    char c = 0;
    while (::recv(fd, &c, 1, 0) == 1 && c != '\n') {
        text += c;
    }
    return text;
}

McpSocketServer::Dispatcher echo()
{
    return [](const cad::mcp::Line& line, const std::atomic<bool>&) -> std::optional<std::string> {
        return (line.tooLong ? std::string("too long") : "echo " + line.text) + "\n";
    };
}

/// A socket file left by a server that is gone, with the given mode.
void makeStaleSocket(const std::string& path, mode_t mode)
{
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ::chmod(path.c_str(), mode);
}

}  // namespace

TEST(McpSocket, ClaimsOnlyItsOwnStaleSocket)
{
    struct Case {
        const char* what;
        void (*make)(const std::string&);
        bool claimed;
    };
    const std::vector<Case> cases = {
        {"nothing", [](const std::string&) {}, true},
        {"stale 0600 socket", [](const std::string& p) { makeStaleSocket(p, 0600); }, true},
        {"stale 0666 socket", [](const std::string& p) { makeStaleSocket(p, 0666); }, false},
        {"regular file", [](const std::string& p) { std::ofstream(p) << "keep"; }, false},
        {"symbolic link", [](const std::string& p) { fs::create_symlink("/tmp/elsewhere", p); }, false},
        {"folder", [](const std::string& p) { fs::create_directory(p); }, false},
    };
    for (const Case& c : cases) {
        TempFolder folder;
        const std::string path = folder.path + "/s";
        c.make(path);
        const bool existed = fs::exists(fs::symlink_status(path));
        EXPECT_EQ(cad::ui::claimSocketPath(path).ok(), c.claimed) << c.what;
        if (!c.claimed) {
            EXPECT_EQ(fs::exists(fs::symlink_status(path)), existed) << c.what << " is kept";
        }
    }
}

TEST(McpSocket, ServesLinesWithMode0600AndLeavesALiveServerAlone)
{
    TempFolder folder;
    const std::string path = folder.path + "/s";
    McpSocketServer server(echo());
    ASSERT_TRUE(server.start(path).ok());
    struct stat status {};
    ASSERT_EQ(::lstat(path.c_str(), &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0600u);

    McpSocketServer second(echo());
    const cad::Result<void> refused = second.start(path);
    ASSERT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("already listening"), std::string::npos);

    const int fd = connectTo(path);
    ASSERT_GE(fd, 0);
    const std::string two = "one\r\ntwo\n";
    ::send(fd, two.data(), two.size(), 0);
    EXPECT_EQ(readLine(fd), "echo one");
    EXPECT_EQ(readLine(fd), "echo two");
    const std::string huge(cad::mcp::kMaxLineBytes + 10, 'x');
    ::send(fd, huge.data(), huge.size(), MSG_NOSIGNAL);
    ::send(fd, "\nthree\n", 7, MSG_NOSIGNAL);
    EXPECT_EQ(readLine(fd), "too long");
    EXPECT_EQ(readLine(fd), "echo three");
    ::close(fd);

    server.stop();
    EXPECT_FALSE(fs::exists(fs::symlink_status(path)));
}

// The socket file is 0600 whatever the umask, and starting the server never changes the umask of
// the process: files other threads create meanwhile keep the mode the umask gives them.
TEST(McpSocket, TheSocketIs0600WithoutTouchingTheProcessUmask)
{
    TempFolder folder;
    const std::string path = folder.path + "/s";
    const mode_t before = ::umask(0);
    for (const mode_t mask : {mode_t{0}, mode_t{022}, mode_t{0777}}) {
        ::umask(mask);
        McpSocketServer server(echo());
        ASSERT_TRUE(server.start(path).ok()) << mask;
        struct stat status {};
        ASSERT_EQ(::lstat(path.c_str(), &status), 0);
        EXPECT_EQ(status.st_mode & 07777, 0600u) << "umask " << mask;
        EXPECT_EQ(::umask(mask), mask) << "the umask is as it was";
        server.stop();
    }

    ::umask(0);
    std::atomic<bool> done{false};
    std::atomic<int> narrowed{0};
    std::thread files([&] {
        const std::string file = folder.path + "/f";
        while (!done) {
            const int fd = ::open(file.c_str(), O_CREAT | O_EXCL | O_WRONLY, 0666);
            if (fd < 0) continue;
            struct stat status {};
            if (::fstat(fd, &status) == 0 && (status.st_mode & 0777) != 0666) ++narrowed;
            ::close(fd);
            ::unlink(file.c_str());
        }
    });
    for (int round = 0; round < 200; ++round) {
        McpSocketServer server(echo());
        ASSERT_TRUE(server.start(path).ok());
        server.stop();
    }
    done = true;
    files.join();
    ::umask(before);
    EXPECT_EQ(narrowed, 0) << "files made while the server started took another umask";
}

TEST(McpSocket, TheClientPastTheLimitGetsAnErrorLineAndIsClosed)
{
    TempFolder folder;
    const std::string path = folder.path + "/s";
    McpSocketServer server(echo());
    ASSERT_TRUE(server.start(path).ok());
    std::vector<int> clients;
    for (std::size_t i = 0; i < cad::ui::kMaxMcpClients; ++i) {
        clients.push_back(connectTo(path));
        ::send(clients.back(), "hi\n", 3, 0);
        EXPECT_EQ(readLine(clients.back()), "echo hi");  // accepted and served
    }
    const int extra = connectTo(path);
    ASSERT_GE(extra, 0);
    const std::string refusal = readLine(extra);
    EXPECT_NE(refusal.find("\"error\""), std::string::npos) << refusal;
    EXPECT_NE(refusal.find("Too many MCP clients"), std::string::npos) << refusal;
    char c = 0;
    EXPECT_EQ(::recv(extra, &c, 1, 0), 0) << "closed after the error line";
    ::close(extra);

    // A client that leaves frees its place as soon as the server has seen it go.
    ::close(clients.back());
    clients.pop_back();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (server.clientCount() >= cad::ui::kMaxMcpClients && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::yield();
    }
    ASSERT_LT(server.clientCount(), cad::ui::kMaxMcpClients) << "the server did not see the client go";
    const int again = connectTo(path);
    ASSERT_GE(again, 0);
    ::send(again, "back\n", 5, MSG_NOSIGNAL);
    EXPECT_EQ(readLine(again), "echo back");
    ::close(again);
    for (const int fd : clients) {
        ::close(fd);
    }
}

// Needs root: another user's socket and a peer of another user.
TEST(McpSocket, AnotherUsersSocketIsKeptAndAnotherUsersPeerGetsNoReply)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    constexpr uid_t kOther = 65534;
    {
        TempFolder folder;
        const std::string path = folder.path + "/s";
        makeStaleSocket(path, 0600);
        ASSERT_EQ(::chown(path.c_str(), kOther, kOther), 0);
        EXPECT_FALSE(cad::ui::claimSocketPath(path).ok());
        EXPECT_TRUE(fs::is_socket(fs::symlink_status(path))) << "another user's socket is kept";
    }
    TempFolder folder;
    ::chmod(folder.path.c_str(), 0755);
    const std::string path = folder.path + "/s";
    McpSocketServer server(echo());
    ASSERT_TRUE(server.start(path).ok());
    // Opened up so that only the peer check stands between the other user and the server.
    ASSERT_EQ(::chmod(path.c_str(), 0666), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (::setgid(kOther) != 0 || ::setuid(kOther) != 0) ::_exit(3);
        const int fd = connectTo(path);
        if (fd < 0) ::_exit(4);
        timeval wait{5, 0};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        ::send(fd, "hello\n", 6, MSG_NOSIGNAL);
        char c = 0;
        const ssize_t got = ::recv(fd, &c, 1, 0);
        // 0: closed without a byte (a reset counts: the request was never read); 1: answered;
        // 2: left open without an answer.
        ::_exit(got > 0 ? 1 : got == 0 || errno == ECONNRESET ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0)
        << "1: answered; 2: left open; 3, 4: could not become or connect as the other user";
    const int fd = connectTo(path);
    ASSERT_GE(fd, 0);
    ::send(fd, "still\n", 6, MSG_NOSIGNAL);
    EXPECT_EQ(readLine(fd), "echo still") << "our own clients are still served";
    ::close(fd);
}

TEST(McpSocket, PathFromTheEnvironment)
{
    ::setenv("KESTRAVACAD_MCP_PIPE", "/tmp/x", 1);
    EXPECT_EQ(cad::ui::mcpSocketPath().value(), "/tmp/x");
    ::setenv("KESTRAVACAD_MCP_PIPE", ("/tmp/" + std::string(150, 'a')).c_str(), 1);
    EXPECT_FALSE(cad::ui::mcpSocketPath().ok()) << "too long for a socket address";
    ::setenv("KESTRAVACAD_MCP_PIPE", "", 1);
    EXPECT_FALSE(cad::ui::mcpSocketPath().ok());
    ::unsetenv("KESTRAVACAD_MCP_PIPE");
    ::setenv("XDG_RUNTIME_DIR", "/run/user/77", 1);
    EXPECT_EQ(cad::ui::mcpSocketPath().value().rfind("/run/user/77/kestravacad-mcp-", 0), 0u);
    ::unsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(cad::ui::mcpSocketPath().value().rfind("/tmp/kestravacad-mcp-", 0), 0u);
}
