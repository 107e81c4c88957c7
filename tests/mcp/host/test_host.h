// The MCP host of the tests: a document without a window, the full command catalogue plus the
// test commands, and a command stack. It serves the request handler in unit tests and in the
// stdio test server that real MCP clients talk to.
#pragma once

#include <optional>
#include <string>

#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "core/mcp/mcp_host.h"

namespace cad::mcp {
class RequestHandler;
}

namespace cad::test {

/// A host that owns its document, registry and stack; it opens and saves project files as the
/// headless server does, and has no window.
class TestMcpHost : public mcp::McpHost {
public:
    /// The registry is registerCoreCommands() followed by the test commands.
    TestMcpHost();
    /// Uses `registry` as given (it must outlive the host).
    explicit TestMcpHost(const CommandRegistry& registry);

    Document& document() override { return document_; }
    CommandStack& commandStack() override { return stack_; }
    const CommandRegistry& registry() override { return registry_; }
    /// Refused while the stack has unsaved changes; otherwise empties the document and the history.
    Result<void> newDocument() override;
    Result<void> openDocument(const std::string& path) override;
    Result<void> saveDocument(const std::string& path) override;
    std::string documentPath() override { return path_; }
    bool hasLiveWindow() override { return false; }
    std::optional<std::string> screenshot() override { return std::nullopt; }
    Result<void> setView(const std::string& name) override;

private:
    Document document_;
    CommandRegistry ownRegistry_;
    const CommandRegistry& registry_;
    CommandStack stack_;
    std::string path_;
};

/// Adds the test-only tools of the test host to the handler: the inspection tools.
void addTestTools(mcp::RequestHandler& handler, mcp::McpHost& host);

}  // namespace cad::test
