// get_operation: the strategy, setup, failure, notes, tool, speeds and clearance of one CAM
// operation, with its toolpath's box, travel and time measured from above the work zero.
#include "core/mcp/operation_summary_tool.h"

#include <cmath>
#include <optional>
#include <string>

#include "core/cam/cam_objects.h"
#include "core/cam/toolpath_stats.h"
#include "core/document/document.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "get_operation";

Json triple(double x, double y, double z)
{
    return Json::array({tidy(x), tidy(y), tidy(z)});
}

Json summary(const Document& document, const CamOperation& operation)
{
    const cam::OperationOutput& output = operation.output;
    const std::string setupName = operation.setupName();
    const auto* setup = dynamic_cast<const CamSetup*>(document.objectNamed(setupName));
    const double rapidRate = setup != nullptr ? summaryRapidRate(setup->output.machine) : 5000.0;
    const cam::ToolpathStats stats = cam::toolpathStats(output, {0.0, 0.0, output.clearance}, rapidRate);

    Json report = readReportHead(document.lengthUnit());
    report["name"] = operation.name();
    report["strategy"] = operation.strategyName();
    report["setup"] = setupName;
    report["error"] = operation.error;
    report["notes"] = operation.notes;
    report["tool"] = {{"number", output.tool.number},
                      {"description", output.tool.description},
                      {"diameter", tidy(output.tool.diameter)}};
    report["rpm"] = tidy(output.rpm);
    report["coolant"] = std::string(cam::coolantName(static_cast<cam::Coolant>(output.coolant)));
    report["clearance"] = tidy(output.clearance);
    report["toolpath"] = {{"steps", output.toolpath.size()},
                          {"box",
                           {{"min", triple(stats.minX, stats.minY, stats.minZ)},
                            {"max", triple(stats.maxX, stats.maxY, stats.maxZ)}}},
                          {"feedLength", tidy(stats.feedLength)},
                          {"rapidLength", tidy(stats.rapidLength)},
                          {"rapidRate", tidy(rapidRate)},
                          {"seconds", tidy(stats.seconds)}};
    return report;
}

CommandResult runGetOperation(McpHost& host, const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> name = readText(arguments, "operation");
    if (!name) {
        return CommandResult::failure(name.error());
    }
    if (!*name || (*name)->empty()) {
        return CommandResult::failure(std::string(kToolName) + ": give the operation ('operation').");
    }
    const Document& document = host.document();
    const auto* operation = document.findAs<CamOperation>(**name);
    if (operation == nullptr) {
        const DocumentObject* other = document.findByName(**name);
        return CommandResult::failure(std::string(kToolName) + ": " +
                                      (other != nullptr
                                           ? "'" + clientText(**name) + "' is a " +
                                                 std::string(other->typeName()) + ", not an operation."
                                           : document.lookupError(clientText(**name))));
    }
    return CommandResult::success(reportText(summary(document, *operation)));
}

}  // namespace

double summaryRapidRate(const cam::Machine& machine)
{
    std::optional<double> slowest;
    for (const cam::MachineAxis& axis : machine.axes) {
        if (!axis.rotary && axis.rapid > 0.0 && std::isfinite(axis.rapid) &&
            (!slowest || axis.rapid < *slowest)) {
            slowest = axis.rapid;
        }
    }
    return slowest.value_or(5000.0);
}

Tool getOperationTool(McpHost& host)
{
    return {
        kToolName,
        "Reports one CAM operation: name, strategy, setup, error (why it failed to compute; empty when "
        "it did not), notes, tool {number, description, diameter}, rpm, coolant, clearance and toolpath: "
        "steps, box {min, max} ([x, y, z] in the setup's work coordinates), feedLength and rapidLength "
        "(mm travelled at feed and at rapid), rapidRate (mm/min: the slowest rapid of the setup "
        "machine's linear axes, else 5000) and seconds (the estimated machining time, from above the "
        "work zero at the clearance height). Lengths are millimetres. Changes nothing.",
        {objectParam("operation", true, "The operation's ID or name, e.g. \"Pocket1\".", "operation")},
        [&host](const CommandRecord& arguments) { return runGetOperation(host, arguments); },
    };
}

}  // namespace cad::mcp
