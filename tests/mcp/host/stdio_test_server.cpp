// Test equipment, not a product program: serves the MCP request handler over the test host on
// standard input and output, one JSON-RPC message per line, until standard input ends.
#include <cerrno>
#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#include "core/base/kernel_error.h"
#include "core/features/kernel_log.h"
#include "core/mcp/line_framing.h"
#include "core/mcp/request_handler.h"
#include "tests/mcp/host/test_host.h"

namespace {

bool writeAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return true;
}

}  // namespace

int main()
{
    std::signal(SIGPIPE, SIG_IGN);  // a client that goes away ends the loop through a failed write
    // Replies go out on a descriptor of their own; whatever else a library writes on standard
    // output lands on standard error, and the kernel's messages go to the log.
    const int replies = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    if (replies < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        return 1;
    }
    cad::geometry::installKernelSignals();
    cad::geometry::routeStandardOutputToLog();

    cad::test::TestMcpHost host;
    cad::mcp::RequestHandler handler(host, KCAD_VERSION);
    cad::test::addTestTools(handler, host);

    cad::mcp::LineReader reader;
    std::vector<cad::mcp::Line> lines;
    std::string buffer(64 * 1024, '\0');
    for (;;) {
        const ssize_t count = ::read(STDIN_FILENO, buffer.data(), buffer.size());
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            break;
        }
        reader.feed(std::string_view(buffer.data(), static_cast<std::size_t>(count)), lines);
        for (const cad::mcp::Line& line : lines) {
            if (!writeAll(replies, handler.handleLine(line))) {
                return 1;
            }
        }
        lines.clear();
    }
    if (const std::optional<cad::mcp::Line> last = reader.finish()) {
        if (!writeAll(replies, handler.handleLine(*last))) {
            return 1;
        }
    }
    return 0;
}
