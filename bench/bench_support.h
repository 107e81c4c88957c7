// What several benchmark programs share: command records made in one call, running a command that
// must succeed, a document with the core commands and a stack over it (and one holding a sketch),
// an MCP host without a window, and the resident sizes the process reports.
#pragma once

#include <time.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>

#include "core/commands/command_record.h"
#include "core/commands/command_registry.h"
#include "core/commands/command_stack.h"
#include "core/commands/core_commands.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/mcp/mcp_host.h"

namespace cad::bench {

/// This thread's processor time, seconds: what a loaded machine's other work does not add to, for
/// timing a step and its baseline one after the other in the same iterations.
inline double threadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

/// A line "<key>: <n> kB" of /proc/self/status ("VmRSS:", "VmHWM:"), in bytes; 0 when absent.
inline double statusBytes(const char* key)
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind(key, 0) == 0) return std::stod(line.substr(std::strlen(key))) * 1024.0;
    }
    return 0;
}

/// The record of the command `name` with these arguments.
inline CommandRecord record(std::string name, std::vector<CommandRecord::Argument> arguments)
{
    CommandRecord out(std::move(name));
    out.arguments = std::move(arguments);
    return out;
}

/// Runs the command on the stack; a failure throws std::runtime_error("<command>: <message>").
inline void mustRun(CommandStack& stack, const CommandRecord& command)
{
    const CommandResult result = stack.run(command);
    if (!result.ok) {
        throw std::runtime_error(command.toText() + ": " + result.message);
    }
}

/// A document with the core commands and a command stack over it.
struct CommandDocument {
    Document document;
    CommandRegistry registry = registerCoreCommands();
    CommandStack stack{document, registry};
};

/// A command document with Sketch1 on XY holding the given entities and constraints.
struct SketchSession : CommandDocument {
    explicit SketchSession(std::vector<sketch::Entity> entities,
                           std::vector<sketch::Constraint> constraints = {})
    {
        CommandRecord create("create_sketch");
        create.set("plane", "XY");
        (void)stack.run(create);
        auto* sketch = document.findAs<SketchObject>("Sketch1");
        sketch->setEntities(std::move(entities));
        sketch->setConstraints(std::move(constraints));
    }

    /// Runs the record and undoes it outside the timing; false, with the benchmark skipped with
    /// the message, when it failed.
    bool runAndUndo(benchmark::State& state, const CommandRecord& record)
    {
        const CommandResult result = stack.run(record);
        if (!result.ok) {
            state.SkipWithError(result.message.c_str());
            return false;
        }
        state.PauseTiming();
        (void)stack.undo();
        state.ResumeTiming();
        return true;
    }
};

/// A folder of this process's own under the temporary folder ("kcad-bench-<word>-<pid>"), removed
/// with everything in it when the object ends.
struct BenchFolder {
    explicit BenchFolder(const std::string& word)
        : path(std::filesystem::temp_directory_path() /
               ("kcad-bench-" + word + "-" + std::to_string(::getpid())))
    {
        std::filesystem::create_directories(path);
    }
    ~BenchFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    BenchFolder(const BenchFolder&) = delete;
    BenchFolder& operator=(const BenchFolder&) = delete;

    std::filesystem::path path;
};

/// An MCP host over a document of its own, without a window: new, open, save and view requests
/// are refused.
class BenchHost : public mcp::McpHost {
public:
    Document& document() override { return document_; }
    CommandStack& commandStack() override { return stack_; }
    const CommandRegistry& registry() override { return registry_; }
    Result<void> newDocument() override { return Error{"no"}; }
    Result<void> openDocument(const std::string&) override { return Error{"no"}; }
    Result<void> saveDocument(const std::string&) override { return Error{"no"}; }
    std::string documentPath() override { return {}; }
    bool hasLiveWindow() override { return false; }
    std::optional<std::string> screenshot() override { return std::nullopt; }
    Result<void> setView(const std::string&) override { return Error{"no"}; }

private:
    Document document_;
    CommandRegistry registry_ = registerCoreCommands();
    CommandStack stack_{document_, registry_};
};

}  // namespace cad::bench
