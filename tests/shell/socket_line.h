// Test equipment: one request line sent to the program's MCP socket from a thread of its own.
#pragma once

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <future>
#include <string>

namespace cad::test {

/// Sends `line` to the Unix socket at `path` from a thread of its own; the future holds the first
/// reply line (empty when the connection failed or closed without one).
inline std::future<std::string> sendLine(const std::string& path, std::string line)
{
    return std::async(std::launch::async, [path, line = std::move(line)] {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path, path.data(), std::min(path.size(), sizeof address.sun_path - 1));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        std::string reply;
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
            ::send(fd, line.data(), line.size(), MSG_NOSIGNAL);
            char c = 0;
            while (::recv(fd, &c, 1, 0) == 1 && c != '\n') reply += c;
        }
        ::close(fd);
        return reply;
    });
}

}  // namespace cad::test
