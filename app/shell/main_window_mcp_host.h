// The main window as the MCP host: the request handler edits the window's document through its
// command stack and reaches the session operations and the 3D view through this class.
#pragma once

#include "core/mcp/mcp_host.h"

namespace cad::ui {

class MainWindow;

/// Runs on the GUI thread only; the window owns it and outlives it.
class MainWindowMcpHost : public mcp::McpHost {
public:
    explicit MainWindowMcpHost(MainWindow& window) : window_(&window) {}

    Document& document() override;
    CommandStack& commandStack() override;
    const CommandRegistry& registry() override;
    Result<void> newDocument() override;
    Result<void> openDocument(const std::string& path) override;
    Result<void> saveDocument(const std::string& path) override;
    std::string documentPath() override;
    bool hasLiveWindow() override { return true; }
    std::optional<std::string> screenshot() override;
    Result<void> setView(const std::string& name) override;

    /// Success while the document is unchanged since it was saved, else the error for clients.
    Result<void> requireSaved() const;

private:
    MainWindow* window_;
};

}  // namespace cad::ui
