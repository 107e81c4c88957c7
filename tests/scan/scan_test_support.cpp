// Running outside programs for the scan tests.
#include "tests/scan/scan_test_support.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace cad::test {
namespace {

std::string quoted(const std::string& text)
{
    std::string out = "'";
    for (const char c : text) {
        if (c == '\'') {
            out += "'\\''";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace

ToolRun runTool(const std::string& command)
{
    ToolRun run;
    FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.output.append(buffer, got);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

ToolRun runPython(const std::filesystem::path& folder, const std::string& script,
                  const std::vector<std::string>& arguments)
{
    const std::filesystem::path file = folder / "check.py";
    std::ofstream(file, std::ios::binary) << script;
    std::string command = std::string(kDebianPython) + " " + quoted(file.string());
    for (const std::string& argument : arguments) command += " " + quoted(argument);
    return runTool(command);
}

}  // namespace cad::test
