// export_model: reads and checks its arguments, collects the bodies and hands them to the STEP
// or STL writer by the file's extension.
#include "core/mcp/export_model_tool.h"

#include <cmath>
#include <string>
#include <vector>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/stl_writer.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "export_model";

std::string refusal(const std::string& why)
{
    return std::string(kToolName) + ": " + why;
}

/// The names of a ';'-separated list, trimmed, empty items left out.
std::vector<std::string> splitNames(const std::string& list)
{
    std::vector<std::string> names;
    std::size_t start = 0;
    while (start <= list.size()) {
        std::size_t end = list.find(';', start);
        if (end == std::string::npos) end = list.size();
        std::size_t first = start;
        std::size_t last = end;
        while (first < last && text::isSpace(list[first])) ++first;
        while (last > first && text::isSpace(list[last - 1])) --last;
        if (last > first) names.push_back(list.substr(first, last - first));
        start = end + 1;
    }
    return names;
}

CommandResult runExport(McpHost& host, const CommandRecord& record)
{
    const Result<std::optional<std::string>> path = readText(record, "path");
    if (!path) return CommandResult::failure(path.error());
    if (!*path || (*path)->empty()) return CommandResult::failure(refusal("give the file's 'path'."));
    if (Result<void> usable = checkPathText("export_model", "path", **path); !usable) {
        return CommandResult::failure(usable.error());
    }
    if (!isModelFileExtension(**path))
        return CommandResult::failure(refusal("a .step, .stp or .stl file, please."));

    StlExportOptions options;
    const Result<std::optional<std::string>> unit = readText(record, "unit");
    if (!unit) return CommandResult::failure(unit.error());
    if (*unit) {
        const std::optional<units::Length> parsed = units::parseUnit(**unit);
        if (!parsed) return CommandResult::failure(refusal("'unit' must be mm, cm, m, in or ft."));
        options.unit = *parsed;
    }
    const Result<double> deflection = readLength(record, "deflection", options.deflection);
    if (!deflection) return CommandResult::failure(deflection.error());
    if (!(*deflection > 0.0)) return CommandResult::failure(refusal("'deflection' must be more than 0 mm."));
    options.deflection = *deflection;
    const Result<bool> binary = readBoolean(record, "binary", options.binary);
    if (!binary) return CommandResult::failure(binary.error());
    options.binary = *binary;

    const Result<std::optional<std::string>> list = readText(record, "bodies");
    if (!list) return CommandResult::failure(list.error());
    const std::vector<std::string> names = *list ? splitNames(**list) : std::vector<std::string>();
    if (names.size() > kMaxExportNames) {
        return CommandResult::failure(
            refusal("'bodies' names at most " + std::to_string(kMaxExportNames) + " bodies."));
    }
    const Result<std::vector<ExchangeBody>> bodies = collectExportBodies(host.document(), names);
    if (!bodies) return CommandResult::failure(bodies.error());

    const Result<bool> written = fileExtensionLower(**path) == ".stl" ? writeStlFile(*bodies, **path, options)
                                                                      : writeStepFile(*bodies, **path);
    if (!written) return CommandResult::failure(written.error());
    const std::size_t count = bodies->size();
    return CommandResult::success("Exported " + std::to_string(count) + (count == 1 ? " body" : " bodies") +
                                  " to " + text::excerpt(**path) + ".");
}

}  // namespace

Tool exportModelTool(McpHost& host)
{
    return {
        kToolName,
        "Writes bodies to a model file, chosen by its extension: STEP (.step, .stp), each body a part named "
        "after the body, in millimetres; or STL (.stl), the triangles of all the bodies together. An "
        "existing file is replaced only once the new one is complete. Changes nothing in the document.",
        {textParam("path", true, "The .step, .stp or .stl file to write.", {}),
         textParam(
             "bodies", false,
             "The bodies' IDs or names, separated by ';' (default: every visible body outside components).",
             {}),
         textParam("unit", false, "STL only: the unit its numbers are written in (default mm).",
                   {"mm", "cm", "m", "in", "ft"}),
         lengthParam("deflection", false,
                     "STL only: the largest distance between a surface and its triangles (default 0.01 mm)."),
         boolParam("binary", false, "STL only: false writes an ASCII file (default true).")},
        [&host](const CommandRecord& arguments) { return runExport(host, arguments); },
    };
}

}  // namespace cad::mcp
