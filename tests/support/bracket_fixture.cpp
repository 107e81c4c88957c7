// Building the bracket through command records, and measuring its pocket's toolpath.
#include "tests/support/bracket_fixture.h"

#include <variant>

#include "core/cam/cam_objects.h"
#include "core/cam/tool_library.h"
#include "core/cam/toolpath_stats.h"
#include "core/commands/core_commands.h"
#include "core/mcp/operation_summary_tool.h"
#include "tests/support/shop_tools.h"

namespace cad::test {

CommandRecord commandRecord(std::string name, std::vector<CommandRecord::Argument> arguments)
{
    CommandRecord out(std::move(name));
    out.arguments = std::move(arguments);
    return out;
}

CommandRecord bracketPocketRecord()
{
    return commandRecord("add_operation", {{"strategy", std::string("pocket")},
                                           {"library", std::string("Shop")},
                                           {"tool", std::int64_t{5}},
                                           {"geometry", std::string("Box1/Extrude1.end")},
                                           {"stepdown", 2.0}});
}

namespace {

/// A sketch on the plane z = `height` whose coordinates are the model's.
CommandRecord sketchAt(double height)
{
    return commandRecord("create_sketch", {{"origin_x", 0.0},
                                           {"origin_y", 0.0},
                                           {"origin_z", height},
                                           {"normal_x", 0.0},
                                           {"normal_y", 0.0},
                                           {"normal_z", 1.0},
                                           {"x_dir_x", 1.0},
                                           {"x_dir_y", 0.0},
                                           {"x_dir_z", 0.0}});
}

CommandRecord circle(const std::string& sketch, double x, double y, double radius)
{
    return commandRecord("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", radius}});
}

CommandRecord cutDown(const std::string& sketch, double depth)
{
    return commandRecord("extrude", {{"sketch", sketch},
                                     {"distance", -depth},
                                     {"operation", std::string("cut")},
                                     {"target", std::string("Box1")}});
}

}  // namespace

BracketDocument::BracketDocument()
    : registry(registerCoreCommands()),
      stack(document, registry),
      environment_("KESTRAVACAD_DATA_DIR", data_.path().c_str())
{
    if (auto saved = cam::saveToolLibrary(shopLibrary(), (data_.path() / "tools" / "Shop.json").string());
        !saved) {
        problem_ = "The Shop library could not be written: " + saved.error();
        return;
    }
    std::string edges;
    for (const char* corner :
         {"left, Extrude1.side.Rectangle1.top", "top, Extrude1.side.Rectangle1.right",
          "right, Extrude1.side.Rectangle1.bottom", "bottom, Extrude1.side.Rectangle1.left"}) {
        edges += std::string(edges.empty() ? "" : "; ") + "Edge(Extrude1.side.Rectangle1." + corner + ")";
    }
    const CommandRecord steps[] = {
        commandRecord("set_parameter",
                      {{"name", std::string("base_len")}, {"expression", std::string("120 mm")}}),
        commandRecord("create_box", {{"width", std::string("base_len")}, {"depth", 60.0}, {"height", 12.0}}),
        sketchAt(12.0),
        commandRecord(
            "add_rectangle",
            {{"sketch", std::string("Sketch1")}, {"x1", 20.0}, {"y1", 12.0}, {"x2", 80.0}, {"y2", 48.0}}),
        cutDown("Sketch1", 8.0),
        commandRecord("fillet", {{"body", std::string("Box1")}, {"edges", edges}, {"radius", 6.0}}),
        sketchAt(4.0),
        circle("Sketch2", 38.0, 30.0, 4.0),
        circle("Sketch2", 62.0, 30.0, 4.0),
        cutDown("Sketch2", 4.0),
        sketchAt(12.0),
        circle("Sketch3", 8.0, 10.0, 3.0),
        circle("Sketch3", 8.0, 50.0, 3.0),
        cutDown("Sketch3", 12.0),
        commandRecord("add_setup", {{"machine", std::string("generic-linuxcnc-mill")},
                                    {"bodies", std::string("Box1")},
                                    {"origin_box", std::string("model")},
                                    {"origin_point", std::string("bottom_front_left")}}),
        bracketPocketRecord(),
    };
    for (const CommandRecord& step : steps) {
        if (std::string failed = run(step); !failed.empty()) {
            problem_ = failed;
            return;
        }
    }
}

std::string BracketDocument::run(const CommandRecord& record)
{
    const CommandResult result = stack.run(record);
    return result.ok ? std::string() : record.toText() + ": " + result.message;
}

int entryCount(const cam::Toolpath& toolpath)
{
    int count = 0;
    cam::MoveRole before = cam::MoveRole::Rapid;
    for (const cam::ToolpathStep& step : toolpath) {
        const auto* move = std::get_if<cam::Move>(&step);
        if (move == nullptr) {
            continue;
        }
        const bool descends = move->role == cam::MoveRole::Entry && before != cam::MoveRole::Entry &&
                              before != cam::MoveRole::Plunge;
        count += move->role == cam::MoveRole::Plunge || descends ? 1 : 0;
        before = move->role;
    }
    return count;
}

PocketMeasures BracketDocument::measures(const std::string& operation) const
{
    PocketMeasures out;
    const auto* pocket = document.findAs<CamOperation>(operation);
    const auto* setup = pocket != nullptr ? document.findAs<CamSetup>(pocket->setupName()) : nullptr;
    if (pocket == nullptr || setup == nullptr) {
        return out;
    }
    const cam::OperationOutput& output = pocket->output;
    const cam::ToolpathStats stats = cam::toolpathStats(output, {0.0, 0.0, output.clearance},
                                                        mcp::summaryRapidRate(setup->output.machine));
    out.feedLength = stats.feedLength;
    out.seconds = stats.seconds;
    out.entries = entryCount(output.toolpath);
    return out;
}

}  // namespace cad::test
