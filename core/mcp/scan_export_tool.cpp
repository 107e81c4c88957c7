// export_scan: find the scan, move a copy of its mesh by the scan's placement and write it by the
// file's extension.
#include "core/mcp/scan_export_tool.h"

#include <optional>
#include <string>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"
#include "core/scan/mesh_writer.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"

namespace cad::mcp {
namespace {

constexpr const char* kTool = "export_scan";

CommandResult runExportScan(McpHost& host, const CommandRecord& record)
{
    const Result<std::optional<std::string>> name = readText(record, "scan");
    if (!name) return CommandResult::failure(name.error());
    if (!*name) return CommandResult::failure(std::string(kTool) + ": missing string argument 'scan'.");
    const Result<std::optional<std::string>> path = readText(record, "path");
    if (!path) return CommandResult::failure(path.error());
    if (!*path || (*path)->empty())
        return CommandResult::failure(std::string(kTool) + ": give the file's 'path'.");
    if (Result<void> usable = checkPathText(kTool, "path", **path); !usable) {
        return CommandResult::failure(usable.error());
    }

    const ScanObject* scan = findScan(host.document(), **name);
    if (scan == nullptr || scan->mesh() == nullptr) {
        return CommandResult::failure(std::string(kTool) + ": no scan named '" + clientText(**name) + "'.");
    }
    const Result<bool> written = [&]() -> Result<bool> {
        if (scan->transform.isIdentity()) return scan::writeMeshFile(*scan->mesh(), **path);
        scan::Mesh placed = *scan->mesh();
        placed.transform(scan->transform);
        return scan::writeMeshFile(placed, **path);
    }();
    if (!written) return CommandResult::failure(written.error());
    return CommandResult::success("Exported " + scan->displayName() + " to " + text::excerpt(**path) + ".");
}

}  // namespace

Tool scanExportTool(McpHost& host)
{
    return {
        kTool,
        "Writes a scan's mesh, or its points, where it stands in the model to a file chosen by the "
        "extension: STL (.stl, binary), PLY (.ply, binary), OBJ (.obj) or XYZ (.xyz, points only). An "
        "existing file is replaced only once the new one is complete. Changes nothing in the document.",
        {objectParam("scan", true, "The scan's ID or name, e.g. \"Scan1\".", "scan"),
         textParam("path", true, "The .stl, .ply, .obj or .xyz file to write.", {})},
        [&host](const CommandRecord& arguments) { return runExportScan(host, arguments); },
    };
}

}  // namespace cad::mcp
