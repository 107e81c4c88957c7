// The MCP bridge: hands each request line from a client thread to the GUI thread as a queued
// call carrying a promise; the client thread waits in 100 ms slices. A request that finds a
// command of the window still running waits and is posted again; one that finds a modal dialog
// open is answered at once, a tool call with a refusal that names the dialog.
#include "app/mcp/mcp_bridge.h"

#include <chrono>
#include <future>

#include <QApplication>
#include <QLoggingCategory>
#include <QMetaObject>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "app/mcp/socket_server.h"
#include "core/mcp/json_rpc.h"

Q_LOGGING_CATEGORY(mcpLog, "kestravacad.mcp")

namespace cad::ui {
namespace {

/// Posts `line` to the bridge on the GUI thread and fulfils `reply` there. While a command of the
/// window runs the request waits (posted again 50 ms later).
void postRequest(QPointer<McpBridge> bridge, std::shared_ptr<std::promise<std::string>> reply,
                 std::shared_ptr<const mcp::Line> line,
                 std::function<bool(const mcp::Line&, const McpBridge::Deliver&)> answer)
{
    if (bridge.isNull()) {
        return;
    }
    QMetaObject::invokeMethod(
        bridge.data(),
        [bridge, reply, line, answer] {
            auto delivered = std::make_shared<bool>(false);
            const McpBridge::Deliver deliver = [reply, delivered](std::string text) {
                if (!*delivered) {
                    *delivered = true;
                    reply->set_value(std::move(text));
                }
            };
            if (answer(*line, deliver)) {
                // The window gave no answer: the client hears an empty reply rather than wait.
                deliver(std::string());
                return;
            }
            QTimer::singleShot(50, bridge.data(),
                               [bridge, reply, line, answer] { postRequest(bridge, reply, line, answer); });
        },
        Qt::QueuedConnection);
}

/// The refusal of a tool call while `dialog` waits for the user.
QString dialogRefusal(const QWidget& dialog)
{
    const QString title = dialog.windowTitle().trimmed();
    const QString named =
        title.isEmpty() ? McpBridge::tr("a dialog") : McpBridge::tr("the dialog \u201c%1\u201d").arg(title);
    return McpBridge::tr(
               "KestravaCAD can't run tools now: %1 is open in its window and waits for the user. "
               "Ask the user to answer it there, then call again.")
        .arg(named);
}

}  // namespace

McpBridge::McpBridge(mcp::McpHost& host, std::string version) : handler_(host, std::move(version))
{
    const Result<std::string> path = mcpSocketPath();
    if (!path) {
        qCWarning(mcpLog).noquote() << "MCP is not served:" << QString::fromStdString(path.error());
        return;
    }
    QPointer<McpBridge> self(this);
    server_ = std::make_unique<McpSocketServer>(
        [self](const mcp::Line& line, const std::atomic<bool>& stop) -> std::optional<std::string> {
            auto reply = std::make_shared<std::promise<std::string>>();
            std::future<std::string> answer = reply->get_future();
            postRequest(self, reply, std::make_shared<const mcp::Line>(line),
                        [self](const mcp::Line& request, const Deliver& deliver) {
                            return self.isNull() || self->answerNow(request, deliver);
                        });
            while (answer.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready) {
                if (stop) {
                    return std::nullopt;
                }
            }
            try {
                return answer.get();
            } catch (const std::future_error&) {
                return std::nullopt;  // the window went away before answering
            }
        });
    if (Result<void> started = server_->start(*path); !started) {
        qCWarning(mcpLog).noquote() << "MCP is not served:" << QString::fromStdString(started.error());
        server_.reset();
        return;
    }
    qCInfo(mcpLog).noquote() << "Serving MCP on" << QString::fromStdString(*path);
}

McpBridge::~McpBridge()
{
    if (server_) {
        server_->stop();  // joins the client threads; their pending calls are dropped with this object
    }
}

bool McpBridge::serving() const
{
    return server_ != nullptr;
}

std::string McpBridge::socketPath() const
{
    return server_ ? server_->path() : std::string();
}

bool McpBridge::answerNow(const mcp::Line& line, const Deliver& deliver)
{
    // Under an open question nothing may change the document, but the client still hears why it
    // waits: a tool call is refused at once, naming the dialog; initialize, ping and tools/list
    // answer as ever.
    if (const QWidget* dialog = QApplication::activeModalWidget()) {
        deliver(handler_.handleLineRefusingCalls(line, dialogRefusal(*dialog).toStdString()));
        return true;
    }
    if (hooks_.busy && hooks_.busy()) {
        return false;
    }
    try {
        if (hooks_.around) {
            hooks_.around([this, &line] { return handler_.handleLine(line); }, deliver);
        } else {
            deliver(handler_.handleLine(line));
        }
    } catch (const std::exception& error) {
        qCCritical(mcpLog).noquote() << "MCP request failed:" << error.what();
        deliver(
            mcp::frameMessage(mcp::jsonrpc::makeError(Json(nullptr), mcp::jsonrpc::ErrorCode::InternalError,
                                                      std::string("Internal error: ") + error.what())));
    }
    return true;
}

}  // namespace cad::ui
