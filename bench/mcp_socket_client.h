// A client of a program's MCP socket for the benchmarks: one tools/call at a time, each waiting
// for its reply line.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

namespace cad::bench {

/// A client of an MCP socket, used from one thread.
class SocketClient {
public:
    explicit SocketClient(const std::string& path)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~SocketClient()
    {
        if (fd_ >= 0) ::close(fd_);
    }
    SocketClient(const SocketClient&) = delete;
    SocketClient& operator=(const SocketClient&) = delete;

    bool connected() const { return fd_ >= 0; }

    /// Sends one tools/call (`arguments` a JSON object's text) and waits for its reply line;
    /// empty when the socket failed.
    std::string call(const std::string& tool, const std::string& arguments)
    {
        const std::string line = R"({"jsonrpc":"2.0","id":)" + std::to_string(++id_) +
                                 R"(,"method":"tools/call","params":{"name":")" + tool + R"(","arguments":)" +
                                 arguments + "}}\n";
        if (::send(fd_, line.data(), line.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(line.size()))
            return {};
        std::string reply;
        char c = 0;
        while (::recv(fd_, &c, 1, 0) == 1 && c != '\n') reply += c;
        return reply;
    }

private:
    int fd_ = -1;
    int id_ = 0;
};

}  // namespace cad::bench
