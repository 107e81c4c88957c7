// What the G-code tests share: the example pocket operation, built-in machines and posts by id,
// a program's lines, and the moves a reading gives in program order.
#pragma once

#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "core/cam/cam_outputs.h"
#include "core/cam/gcode_reader.h"
#include "core/cam/gcode_writer.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"
#include "core/cam/toolpath_building.h"

namespace cad::cam::test {

inline Machine builtInMachine(std::string_view id)
{
    const std::vector<Machine> machines = builtInMachines();
    return *findMachine(machines, id);
}

inline Post builtInPost(std::string_view id)
{
    const std::vector<Post> posts = builtInPosts();
    return *findPost(posts, id);
}

inline Move rapid(double x, double y, double z)
{
    return rapidMove(x, y, z);
}

inline Move feedTo(double x, double y, double z, double feed)
{
    return lineMove(MoveRole::Cut, x, y, z, feed);
}

inline Move arcTo(MoveKind kind, double x, double y, double z, double cx, double cy, double feed)
{
    return arcMove(kind == MoveKind::CounterClockwiseArc, MoveRole::Cut, x, y, z, cx, cy, feed);
}

/// Pocket1: tool 2 (offsets 2, 6 mm flat), 8000 rpm clockwise, flood, clearance 15: rapids to
/// (0, 0, 15) and (0, 0, 5), feeds to (0, 0, -2) at 300 and (10, 0, -2) at 800, a clockwise arc
/// to (20, 0, -2) about (15, 0), a rapid to (20, 0, 15).
inline OperationOutput examplePocket()
{
    OperationOutput output;
    output.name = "Pocket1";
    output.tool.id = "t2";
    output.tool.number = 2;
    output.tool.lengthOffset = 2;
    output.tool.diameterOffset = 2;
    output.tool.diameter = 6;
    output.tool.description = "6 mm flat";
    output.rpm = 8000;
    output.clockwise = true;
    output.coolant = static_cast<std::int32_t>(Coolant::Flood);
    output.clearance = 15;
    output.toolpath = {rapid(0, 0, 15),
                       rapid(0, 0, 5),
                       feedTo(0, 0, -2, 300),
                       feedTo(10, 0, -2, 800),
                       arcTo(MoveKind::ClockwiseArc, 20, 0, -2, 15, 0, 800),
                       rapid(20, 0, 15)};
    return output;
}

inline std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

/// Every step of every block, in program order.
inline std::vector<ToolpathStep> stepsOf(const GcodeReading& reading)
{
    std::vector<ToolpathStep> steps;
    for (const OperationOutput& block : reading.blocks) {
        steps.insert(steps.end(), block.toolpath.begin(), block.toolpath.end());
    }
    return steps;
}

}  // namespace cad::cam::test
