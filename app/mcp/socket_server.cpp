// The per-user MCP socket: path choice, the checks before a path is taken over, and the
// accepting and client threads.
#include "app/mcp/socket_server.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "core/mcp/json_rpc.h"

namespace cad::ui {
namespace {

std::string userName()
{
    if (const passwd* entry = ::getpwuid(::geteuid());
        entry != nullptr && entry->pw_name != nullptr && entry->pw_name[0] != '\0') {
        return entry->pw_name;
    }
    if (const char* user = std::getenv("USER"); user != nullptr && user[0] != '\0') {
        return user;
    }
    return std::to_string(::geteuid());
}

bool fillAddress(const std::string& path, sockaddr_un& address)
{
    if (path.empty() || path.size() > kMaxSocketPathBytes) {
        return false;
    }
    std::memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.data(), path.size());
    return true;
}

/// Whether a server answers a connection at `path`.
bool someoneListens(const std::string& path)
{
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return false;
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return false;
    }
    const bool connected = ::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return connected;
}

/// Sends what the socket takes now without waiting and drops it from `pending`; false when the
/// peer is gone.
bool sendSome(int fd, std::string& pending)
{
    std::size_t sent = 0;
    while (sent < pending.size()) {
        const ssize_t count =
            ::send(fd, pending.data() + sent, pending.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                break;
            }
            return false;
        }
        sent += static_cast<std::size_t>(count);
    }
    pending.erase(0, sent);
    return true;
}

/// Answers a client past the limit at once with one JSON-RPC error line and closes it, without
/// waiting on it.
void refuseClient(int fd)
{
    std::string refusal = mcp::frameMessage(mcp::jsonrpc::makeError(
        Json(nullptr), mcp::jsonrpc::ErrorCode::InternalError,
        "Too many MCP clients are connected: KestravaCAD serves at most " + std::to_string(kMaxMcpClients) +
            " at once. Try again when one of them has closed its connection."));
    sendSome(fd, refusal);
    ::shutdown(fd, SHUT_WR);
    // What the client sent already is read away, so that closing does not reset the connection
    // before the client has read the error.
    char discard[4096];
    for (int i = 0; i < 16 && ::recv(fd, discard, sizeof discard, MSG_DONTWAIT) > 0; ++i) {
    }
    ::close(fd);
}

bool peerIsUs(int fd)
{
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0 || size != sizeof credentials) {
        return false;
    }
    return credentials.uid == ::geteuid();
}

}  // namespace

Result<std::string> mcpSocketPath()
{
    if (const char* given = std::getenv("KESTRAVACAD_MCP_PIPE"); given != nullptr) {
        const std::string path = given;
        if (path.empty() || path.size() > 255) {
            return Error{"KESTRAVACAD_MCP_PIPE must hold 1 to 255 characters."};
        }
        if (path.size() > kMaxSocketPathBytes) {
            return Error{"The MCP socket path " + path + " is longer than a socket address holds (" +
                         std::to_string(kMaxSocketPathBytes) + " bytes)."};
        }
        return path;
    }
    std::string folder = "/tmp";
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime != nullptr && runtime[0] == '/') {
        folder = runtime;
    }
    std::string path = folder + "/kestravacad-mcp-" + userName();
    if (path.size() > kMaxSocketPathBytes) {
        return Error{"The MCP socket path " + path + " is longer than a socket address holds."};
    }
    return path;
}

Result<void> claimSocketPath(const std::string& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) {
        if (errno == ENOENT) {
            return {};
        }
        return Error{"Cannot inspect " + path + ": " + std::strerror(errno)};
    }
    if (!S_ISSOCK(status.st_mode)) {
        return Error{path + " exists and is not a socket; it is left alone."};
    }
    if (status.st_uid != ::geteuid()) {
        return Error{path + " belongs to another user; it is left alone."};
    }
    if ((status.st_mode & 07777) != 0600) {
        return Error{path + " is a socket with a mode other than 0600; it is left alone."};
    }
    if (someoneListens(path)) {
        return Error{"Another server is already listening on " + path + "."};
    }
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) {
        return Error{"Cannot remove the stale socket " + path + ": " + std::strerror(errno)};
    }
    return {};
}

McpSocketServer::McpSocketServer(Dispatcher dispatcher) : dispatcher_(std::move(dispatcher)) {}

McpSocketServer::~McpSocketServer()
{
    stop();
}

Result<void> McpSocketServer::start(const std::string& path)
{
    if (listenFd_ >= 0) {
        return Error{"The MCP socket is already being served."};
    }
    sockaddr_un address{};
    if (!fillAddress(path, address)) {
        return Error{"The MCP socket path is empty or too long."};
    }
    if (Result<void> claimed = claimSocketPath(path); !claimed) {
        return claimed;
    }
    int wake[2] = {-1, -1};
    if (::pipe2(wake, O_CLOEXEC) != 0) {
        return Error{std::string("Cannot create the MCP server's wake pipe: ") + std::strerror(errno)};
    }
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        ::close(wake[0]);
        ::close(wake[1]);
        return Error{std::string("Cannot create the MCP socket: ") + std::strerror(errno)};
    }
    // The socket file is made with mode 0600 from the start: no moment with a wider mode. Linux
    // gives the file the socket's own mode less the umask, so the socket's mode is narrowed first;
    // the process-wide umask, which other threads' files depend on, stays as it is.
    int bound = ::fchmod(fd, 0600);
    if (bound == 0) {
        bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    }
    const int bindError = errno;
    if (bound != 0 || ::listen(fd, 16) != 0) {
        const std::string reason = std::strerror(bound != 0 ? bindError : errno);
        if (bound == 0) {
            ::unlink(path.c_str());
        }
        ::close(fd);
        ::close(wake[0]);
        ::close(wake[1]);
        return Error{"Cannot listen on " + path + ": " + reason};
    }
    ::chmod(path.c_str(), 0600);
    if (struct stat byPath{}; ::lstat(path.c_str(), &byPath) == 0) {
        inode_ = byPath.st_ino;
    }
    path_ = path;
    listenFd_ = fd;
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
    stopping_ = false;
    acceptThread_ = std::thread([this] { acceptLoop(); });
    return {};
}

void McpSocketServer::stop()
{
    if (listenFd_ < 0) {
        return;
    }
    stopping_ = true;
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = ::write(wakeWrite_, &byte, 1);
    if (acceptThread_.joinable()) {
        acceptThread_.join();
    }
    std::list<std::unique_ptr<Client>> clients;
    {
        std::lock_guard lock(clientsMutex_);
        clients.swap(clients_);
    }
    // The sockets are shut down first, so that no client thread waits on its peer; each thread
    // then sees the wake pipe (or its dispatcher the stop flag) within a poll slice and ends.
    for (auto& client : clients) {
        ::shutdown(client->fd, SHUT_RDWR);
    }
    for (auto& client : clients) {
        if (client->thread.joinable()) {
            client->thread.join();
        }
        ::close(client->fd);
    }
    // Only the file this server made goes: a path someone replaced meanwhile stays.
    if (struct stat byPath{}; ::lstat(path_.c_str(), &byPath) == 0 && S_ISSOCK(byPath.st_mode) &&
                              byPath.st_uid == ::geteuid() && byPath.st_ino == inode_) {
        ::unlink(path_.c_str());
    }
    ::close(listenFd_);
    ::close(wakeRead_);
    ::close(wakeWrite_);
    listenFd_ = wakeRead_ = wakeWrite_ = -1;
}

std::size_t McpSocketServer::clientCount() const
{
    std::lock_guard lock(clientsMutex_);
    std::size_t count = 0;
    for (const auto& client : clients_) {
        count += client->finished ? 0 : 1;
    }
    return count;
}

void McpSocketServer::reapFinished()
{
    std::list<std::unique_ptr<Client>> done;
    {
        std::lock_guard lock(clientsMutex_);
        for (auto it = clients_.begin(); it != clients_.end();) {
            if ((*it)->finished) {
                done.push_back(std::move(*it));
                it = clients_.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& client : done) {
        client->thread.join();
        ::close(client->fd);
    }
}

void McpSocketServer::acceptLoop()
{
    while (!stopping_) {
        pollfd watched[2] = {{listenFd_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, 1000) < 0 && errno != EINTR) {
            break;
        }
        reapFinished();
        if (stopping_ || (watched[1].revents & POLLIN) != 0) {
            break;
        }
        if ((watched[0].revents & POLLIN) == 0) {
            continue;
        }
        const int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        if (!peerIsUs(fd)) {
            ::close(fd);  // another user's process gets nothing, not even an error
            continue;
        }
        std::lock_guard lock(clientsMutex_);
        std::size_t live = 0;
        for (const auto& client : clients_) {
            live += client->finished ? 0 : 1;
        }
        if (live >= kMaxMcpClients) {
            refuseClient(fd);
            continue;
        }
        auto client = std::make_unique<Client>();
        client->fd = fd;
        Client& served = *client;
        clients_.push_back(std::move(client));
        served.thread = std::thread([this, &served] { serveClient(served); });
    }
}

void McpSocketServer::serveClient(Client& client)
{
    // The socket never blocks: replies wait in `pending` until the peer reads them, and a peer that
    // lets more than kMaxPendingReplyBytes pile up is dropped. An idle peer stays connected.
    const int flags = ::fcntl(client.fd, F_GETFL);
    ::fcntl(client.fd, F_SETFL, flags | O_NONBLOCK);
    mcp::LineReader reader;
    std::vector<mcp::Line> lines;
    std::vector<char> buffer(64 * 1024);
    std::string pending;
    bool reading = true;
    while (!stopping_ && (reading || !pending.empty())) {
        const short wanted = static_cast<short>((reading ? POLLIN : 0) | (pending.empty() ? 0 : POLLOUT));
        pollfd watched[2] = {{client.fd, wanted, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, 1000) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((watched[1].revents & POLLIN) != 0 || (watched[0].revents & (POLLERR | POLLNVAL)) != 0) {
            break;
        }
        if ((watched[0].revents & POLLOUT) != 0 && !sendSome(client.fd, pending)) {
            break;
        }
        if (!reading || (watched[0].revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        const ssize_t count = ::recv(client.fd, buffer.data(), buffer.size(), 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            continue;
        }
        if (count <= 0) {
            if (std::optional<mcp::Line> last = reader.finish()) {
                lines.push_back(std::move(*last));
            }
            reading = false;
        } else {
            reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)), lines);
        }
        for (const mcp::Line& line : lines) {
            const std::optional<std::string> reply = dispatcher_(line, stopping_);
            if (!reply) {
                reading = false;
                pending.clear();
                break;
            }
            pending += *reply;
            if (!sendSome(client.fd, pending) || pending.size() > kMaxPendingReplyBytes) {
                reading = false;
                pending.clear();
                break;
            }
        }
        lines.clear();
    }
    ::shutdown(client.fd, SHUT_RDWR);
    client.finished = true;
}

}  // namespace cad::ui
