// The test host: a document, the full registry with the test commands, and a command stack.
#include "tests/mcp/host/test_host.h"

#include <filesystem>

#include "core/commands/core_commands.h"
#include "core/mcp/request_handler.h"
#include "core/project/project_archive.h"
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

namespace {

Result<void> requireSaved(const CommandStack& stack)
{
    if (stack.hasUnsavedChanges()) {
        return Error{
            "The open document has unsaved changes. Save it first (save_project), or ask the user to save or "
            "discard them."};
    }
    return {};
}

}  // namespace

Result<void> TestMcpHost::newDocument()
{
    if (Result<void> saved = requireSaved(stack_); !saved.ok()) return saved;
    Document empty;
    document_.adopt(empty);
    document_.setProjectPath({});
    path_.clear();
    stack_.clear();
    return {};
}

Result<void> TestMcpHost::openDocument(const std::string& path)
{
    if (Result<void> saved = requireSaved(stack_); !saved.ok()) return saved;
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(path, error).lexically_normal();
    Result<std::unique_ptr<Document>> loaded = loadProject(absolute);
    if (!loaded.ok()) return Error{loaded.error()};
    document_.adopt(*loaded.value());
    stack_.clear();
    path_ = absolute.string();
    document_.setProjectPath(path_);
    document_.checkLinks(absolute.parent_path().string());
    return {};
}

Result<void> TestMcpHost::saveDocument(const std::string& given)
{
    std::string path = given.empty() ? path_ : given;
    if (path.empty()) return Error{"The document has never been saved: give a path."};
    std::filesystem::path file(path);
    std::string suffix = file.extension().string();
    for (char& c : suffix) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (suffix != ".ksd") file += ".ksd";
    std::error_code error;
    file = std::filesystem::absolute(file, error).lexically_normal();
    if (Result<void> saved = saveProject(document_, file, "KestravaCAD MCP"); !saved.ok()) return saved;
    stack_.markSaved();
    path_ = file.string();
    document_.setProjectPath(path_);
    return {};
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
