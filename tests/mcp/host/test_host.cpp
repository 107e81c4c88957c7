// The test host: a document, the full registry with the test commands, and a command stack.
#include "tests/mcp/host/test_host.h"

#include "core/commands/core_commands.h"
#include "core/mcp/request_handler.h"
#include "tests/mcp/host/inspection_tools.h"
#include "tests/mcp/host/test_box_commands.h"

namespace cad::test {
namespace {

CommandRegistry fullRegistry(mcp::McpHost& host)
{
    CommandRegistry registry = registerCoreCommands();
    registerTestBoxCommands(registry, host);
    return registry;
}

}  // namespace

// The test commands ask the host for its stack only when they execute.
TestMcpHost::TestMcpHost()
    : ownRegistry_(fullRegistry(*this)), registry_(ownRegistry_), stack_(document_, registry_)
{
}

TestMcpHost::TestMcpHost(const CommandRegistry& registry) : registry_(registry), stack_(document_, registry_)
{
}

Result<void> TestMcpHost::newDocument()
{
    if (stack_.hasUnsavedChanges()) {
        return Error{
            "The open document has unsaved changes. Save it first (save_project), or ask the user to save or "
            "discard them."};
    }
    Document empty;
    document_.adopt(empty);
    stack_.clear();
    return {};
}

Result<void> TestMcpHost::openDocument(const std::string&)
{
    return Error{"The test host cannot open project files."};
}

Result<void> TestMcpHost::saveDocument(const std::string&)
{
    return Error{"The test host cannot save project files."};
}

Result<void> TestMcpHost::setView(const std::string&)
{
    return Error{"The test host has no window."};
}

void addTestTools(mcp::RequestHandler& handler, mcp::McpHost& host)
{
    for (mcp::Tool& tool : inspectionTools(host)) {
        handler.addTool(std::move(tool));
    }
}

}  // namespace cad::test
