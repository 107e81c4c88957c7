// The per-user MCP socket of the desktop program: a Unix-domain stream socket (mode 0600) that
// local MCP clients connect to, one thread accepting and one thread per client, each request
// line answered by a callback that the owner runs wherever it must (the GUI thread).
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "core/base/result.h"
#include "core/mcp/line_framing.h"

namespace cad::ui {

/// The most clients served at once; the next one gets a JSON-RPC error line and is closed.
inline constexpr std::size_t kMaxMcpClients = 16;
/// The most reply bytes that may wait for a client to read them; a client that lets more pile
/// up is dropped (a screenshot or a large body report is a few megabytes).
inline constexpr std::size_t kMaxPendingReplyBytes = std::size_t{64} << 20;
/// The longest socket path a Unix-domain address holds, in bytes, without its terminating zero.
inline constexpr std::size_t kMaxSocketPathBytes = 107;

/// The socket path: `KESTRAVACAD_MCP_PIPE` when set (1 to 255 characters), else
/// "$XDG_RUNTIME_DIR/kestravacad-mcp-<user>", else the same name under /tmp. An error when the
/// path is empty, longer than 255 characters or too long for a socket address.
Result<std::string> mcpSocketPath();

/// Makes `path` free for a new socket of ours: nothing there is fine; a socket that answers a
/// connection is another live server (refused); only a stale socket owned by this user with mode
/// 0600 is unlinked; any other file, symbolic link, owner or mode is refused and kept.
Result<void> claimSocketPath(const std::string& path);

/// Serves line-framed requests on a Unix-domain socket.
class McpSocketServer {
public:
    /// Answers one request line: the reply (possibly empty for a notification), or nothing when
    /// the server is stopping and the client is to be dropped. Called on a client thread; `stop`
    /// turns true when the server shuts down, and a long wait should give up then.
    using Dispatcher =
        std::function<std::optional<std::string>(const mcp::Line& line, const std::atomic<bool>& stop)>;

    explicit McpSocketServer(Dispatcher dispatcher);
    /// Stops accepting, closes every client and joins every thread; removes the socket file.
    ~McpSocketServer();
    McpSocketServer(const McpSocketServer&) = delete;
    McpSocketServer& operator=(const McpSocketServer&) = delete;

    /// Claims the path, binds the socket there with mode 0600 and starts accepting.
    Result<void> start(const std::string& path);
    /// Stops accepting, closes the clients and joins the threads; safe to call twice.
    void stop();

    const std::string& path() const { return path_; }
    /// The clients being served now.
    std::size_t clientCount() const;

private:
    struct Client {
        int fd = -1;
        std::thread thread;
        std::atomic<bool> finished{false};
    };

    void acceptLoop();
    void serveClient(Client& client);
    void reapFinished();

    Dispatcher dispatcher_;
    std::string path_;
    unsigned long inode_ = 0;  // the socket file this server made, to remove only that one
    int listenFd_ = -1;
    int wakeRead_ = -1;  // readable once the server stops; every poll watches it
    int wakeWrite_ = -1;
    std::atomic<bool> stopping_{false};
    std::thread acceptThread_;
    mutable std::mutex clientsMutex_;
    std::list<std::unique_ptr<Client>> clients_;
};

}  // namespace cad::ui
