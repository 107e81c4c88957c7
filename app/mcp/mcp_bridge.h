// The bridge between the MCP socket and the window: request lines from the socket's client
// threads are answered on the GUI thread, one at a time, by the request handler over the window's
// MCP host.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>

#include "core/mcp/request_handler.h"

namespace cad::mcp {
class McpHost;
}

namespace cad::ui {

class McpSocketServer;

/// Serves MCP on the per-user socket for `host`. Built and destroyed on the GUI thread; the host
/// must outlive it. Destruction stops accepting, drops every client and joins every thread before
/// it returns, so no request reaches the host afterwards.
class McpBridge : public QObject {
    Q_OBJECT

public:
    /// Builds the request handler over `host` with `version` and starts serving the socket path
    /// (`mcpSocketPath`); when the path cannot be used the reason is logged and nothing is served.
    McpBridge(mcp::McpHost& host, std::string version);
    ~McpBridge() override;

    /// Whether the socket is being served.
    bool serving() const;
    /// The socket path served; empty when none.
    std::string socketPath() const;
    /// The request handler, for adding tools of the window's own.
    mcp::RequestHandler& handler() { return handler_; }

    /// Hands a reply to the client thread waiting for it; the second and later calls do nothing.
    using Deliver = std::function<void(std::string)>;
    /// What the window adds to answering: while `busy` answers true (a command of the window is
    /// still running) a request waits and is tried again 50 ms later; `around`, when set, runs the
    /// handler's work for one request (`answer`) and delivers its reply, after which it may go on
    /// with work the reply does not wait for, in the same turn of the event loop.
    struct WindowHooks {
        std::function<bool()> busy;
        std::function<void(const std::function<std::string()>& answer, const Deliver& deliver)> around;
    };
    void setWindowHooks(WindowHooks hooks) { hooks_ = std::move(hooks); }

private:
    /// Runs on the GUI thread: delivers the reply to one line and answers true, or answers false
    /// (nothing delivered yet) while a command of the window runs. While a modal dialog is open a
    /// tool call is refused with a text naming the dialog.
    bool answerNow(const mcp::Line& line, const Deliver& deliver);

    mcp::RequestHandler handler_;
    WindowHooks hooks_;
    std::unique_ptr<McpSocketServer> server_;
};

}  // namespace cad::ui
