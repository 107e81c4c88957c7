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
    if (const passwd* entry = ::getpwuid(::geteuid()); entry != nullptr && entry->pw_name != nullptr &&
                                                         entry->pw_name[0] != '\0') {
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

bool sendAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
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
    // The socket file is made with mode 0600 from the start: no moment with a wider mode.
    const mode_t previousMask = ::umask(0177);
    const int bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int bindError = errno;
    ::umask(previousMask);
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
    if (struct stat byPath {}; ::lstat(path.c_str(), &byPath) == 0) {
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
    for (auto& client : clients) {
        if (client->thread.joinable()) {
            client->thread.join();
        }
        ::close(client->fd);
    }
    // Only the file this server made goes: a path someone replaced meanwhile stays.
    if (struct stat byPath {}; ::lstat(path_.c_str(), &byPath) == 0 && S_ISSOCK(byPath.st_mode) &&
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
            sendAll(fd, mcp::frameMessage(mcp::jsonrpc::makeError(Json(nullptr), mcp::jsonrpc::ErrorCode::InternalError,
                                                         "Too many MCP clients are connected (at most " +
                                                             std::to_string(kMaxMcpClients) + ").")));
            ::close(fd);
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
    mcp::LineReader reader;
    std::vector<mcp::Line> lines;
    std::vector<char> buffer(64 * 1024);
    bool open = true;
    while (open && !stopping_) {
        pollfd watched[2] = {{client.fd, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
        if (::poll(watched, 2, 1000) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if ((watched[1].revents & POLLIN) != 0) {
            break;
        }
        if ((watched[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
            continue;
        }
        const ssize_t count = ::recv(client.fd, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            if (std::optional<mcp::Line> last = reader.finish()) {
                lines.push_back(std::move(*last));
            }
            open = false;
        } else {
            reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)), lines);
        }
        for (const mcp::Line& line : lines) {
            const std::optional<std::string> reply = dispatcher_(line, stopping_);
            if (!reply || (!reply->empty() && !sendAll(client.fd, *reply))) {
                open = false;
                break;
            }
        }
        lines.clear();
    }
    ::shutdown(client.fd, SHUT_RDWR);
    client.finished = true;
}

}  // namespace cad::ui
