// Building, posting and exporting the gouge checker's cases through the MCP tools, and running the
// checker over them.
#include "tests/mcp/cam_gouge_cases.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>

#include <gtest/gtest.h>

#include "core/cam/tool_library.h"
#include "core/mcp/line_framing.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/program_folder.h"

namespace cad::test::gouge {

const std::vector<CheckTool>& checkTools()
{
    static const std::vector<CheckTool> tools = [] {
        std::vector<CheckTool> out;
        for (int d : {3, 4, 5, 6, 8, 10, 12}) {
            out.push_back({d, "flat end mill", static_cast<double>(d), 0.0, "flat"});
        }
        for (int d : {3, 4, 5, 6, 8}) {
            out.push_back({20 + d, "drill", static_cast<double>(d), 118.0, "cone"});
        }
        out.push_back({40, "chamfer mill", 10.0, 90.0, "cone"});
        return out;
    }();
    return tools;
}

Workbench::Workbench()
{
    addTestTools(handler_, host_);
}

std::string Workbench::call(std::string_view tool, Json arguments)
{
    const Json message = {{"jsonrpc", "2.0"},
                          {"id", 1},
                          {"method", "tools/call"},
                          {"params", {{"name", tool}, {"arguments", arguments}}}};
    const std::string reply = handler_.handleLine(mcp::Line{message.dump()});
    const Json parsed = Json::parse(reply, nullptr, false);
    const Json result = parsed.is_object() ? parsed.value("result", Json::object()) : Json::object();
    std::string text = reply;
    if (result.contains("content") && result["content"].is_array() && !result["content"].empty()) {
        text = result["content"][0].value("text", reply);
    }
    if (result.value("isError", true) && problem_.empty()) {
        problem_ = std::string(tool) + " " + arguments.dump() + ": " + text;
    }
    return text;
}

Shop openShop(const std::filesystem::path& folder)
{
    cam::ToolLibrary library;
    library.name = "Checks";
    for (const CheckTool& check : checkTools()) {
        cam::Tool tool;
        tool.id = "t" + std::to_string(check.number);
        tool.number = check.number;
        tool.lengthOffset = check.number;
        tool.diameterOffset = check.number;
        tool.type = *cam::toolTypeFromName(check.type);
        tool.description = std::to_string(static_cast<int>(check.diameter)) + " mm " + check.type;
        tool.diameter = check.diameter;
        tool.tipAngle = check.tipAngle;
        tool.flutes = 3;
        cam::ToolPreset preset;
        preset.name = "Aluminium";
        preset.rpm = 9000;
        preset.feed = 800;
        preset.plungeFeed = 300;
        preset.stepdown = 3;
        tool.presets = {preset};
        library.tools.push_back(tool);
    }
    Shop shop{folder, (folder / "checks.json").string()};
    EXPECT_TRUE(cam::saveToolLibrary(library, shop.library).ok());
    return shop;
}

Json Plate::json() const
{
    Json out = {{"size", size}, {"pockets", Json::array()}, {"holes", Json::array()}};
    for (const Pocket& pocket : pockets) {
        out["pockets"].push_back({{"box", pocket.box},
                                  {"depth", pocket.depth},
                                  {"circles", pocket.circles},
                                  {"boxes", pocket.boxes}});
    }
    for (const Holes& group : holes) {
        out["holes"].push_back({{"floor", group.floor},
                                {"depth", group.depth},
                                {"diameter", group.diameter},
                                {"centres", group.centres}});
    }
    if (chamfer > 0.0) {
        out["chamfer"] = chamfer;
    }
    return out;
}

namespace {

/// A sketch on the plane z = `height` whose coordinates are the model's.
std::string sketchAt(Workbench& bench, int& sketches, double height)
{
    bench.call("create_sketch", {{"origin_x", 0},
                                 {"origin_y", 0},
                                 {"origin_z", height},
                                 {"normal_x", 0},
                                 {"normal_y", 0},
                                 {"normal_z", 1},
                                 {"x_dir_x", 1},
                                 {"x_dir_y", 0},
                                 {"x_dir_z", 0}});
    return "Sketch" + std::to_string(++sketches);
}

void rectangle(Workbench& bench, const std::string& sketch, const std::array<double, 4>& box)
{
    bench.call("add_rectangle",
               {{"sketch", sketch}, {"x1", box[0]}, {"y1", box[1]}, {"x2", box[2]}, {"y2", box[3]}});
}

}  // namespace

void modelPlate(Workbench& bench, const Plate& plate)
{
    int sketches = 0;
    const std::string base = sketchAt(bench, sketches, 0.0);
    rectangle(bench, base, {0, 0, plate.size[0], plate.size[1]});
    bench.call("extrude", {{"sketch", base}, {"distance", plate.size[2]}});
    if (plate.chamfer > 0.0) {
        std::string edges;
        for (const char* side : {"left", "right", "top", "bottom"}) {
            edges += std::string(edges.empty() ? "" : "; ") + "Edge(Extrude1.side.Rectangle1." + side +
                     ", Extrude1.end)";
        }
        bench.call("chamfer", {{"body", "Body1"}, {"edges", edges}, {"distance", plate.chamfer}});
    }
    for (const Plate::Pocket& pocket : plate.pockets) {
        const std::string sketch = sketchAt(bench, sketches, plate.size[2]);
        rectangle(bench, sketch, pocket.box);
        for (const auto& [x, y, radius] : pocket.circles) {
            bench.call("add_circle", {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", radius}});
        }
        for (const auto& box : pocket.boxes) {
            rectangle(bench, sketch, box);
        }
        bench.call(
            "extrude",
            {{"sketch", sketch}, {"distance", -pocket.depth}, {"operation", "cut"}, {"target", "Body1"}});
    }
    for (const Plate::Holes& group : plate.holes) {
        const std::string sketch = sketchAt(bench, sketches, group.floor);
        for (const auto& [x, y] : group.centres) {
            bench.call("add_circle",
                       {{"sketch", sketch}, {"cx", x}, {"cy", y}, {"radius", group.diameter / 2}});
        }
        bench.call(
            "extrude",
            {{"sketch", sketch}, {"distance", -group.depth}, {"operation", "cut"}, {"target", "Body1"}});
    }
}

std::string pocketFloor(std::size_t index)
{
    return "Body1/Extrude" + std::to_string(index + 2) + ".end";
}

std::string holeWalls(const Plate& plate, std::size_t group)
{
    const std::string feature = "Extrude" + std::to_string(plate.pockets.size() + group + 2);
    std::string walls;
    for (std::size_t i = 0; i < plate.holes[group].centres.size(); ++i) {
        walls += (walls.empty() ? "" : "; ") + std::string("Body1/") + feature + ".side.Circle" +
                 std::to_string(i + 1);
    }
    return walls;
}

std::array<double, 6> addSetup(Workbench& bench, const Plate& plate, const char* machine, double side,
                               double top, double bottom)
{
    bench.call("add_setup", {{"machine", machine},
                             {"bodies", "Body1"},
                             {"stock_side", side},
                             {"stock_top", top},
                             {"stock_bottom", bottom},
                             {"origin_box", "model"},
                             {"origin_point", "bottom_front_left"}});
    return {-side, -side, -bottom, plate.size[0] + side, plate.size[1] + side, plate.size[2] + top};
}

void postAndExport(Workbench& bench, const Shop& shop, CheckCase& out)
{
    const std::string reply = bench.call("post_setup", {{"setup", "Setup1"}});
    const Json report = Json::parse(reply, nullptr, false);
    if (report.is_object() && report.contains("program") && report["program"].is_string()) {
        out.program = shop.folder / (out.name + ".ngc");
        std::ofstream(out.program, std::ios::binary) << report["program"].get<std::string>();
    }
    out.part = shop.folder / (out.name + ".stl");
    bench.call("export_model", {{"path", out.part.string()}, {"bodies", "Body1"}, {"deflection", 0.002}});
    out.problem = bench.problem();
}

Checker::Checker(const std::filesystem::path& folder) : answers_(folder / "answers.txt")
{
    // A checker that stops early must not take the test down with a broken pipe.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string command = "/usr/bin/python3 " + besideProgram(KCAD_CAM_TEST_SCRIPTS) +
                                "/gouge_check.py - > '" + answers_.string() + "' 2>&1";
    pipe_ = ::popen(command.c_str(), "w");
    EXPECT_NE(pipe_, nullptr) << "python3 could not be started";
}

Checker::~Checker()
{
    if (pipe_ != nullptr) {
        ::pclose(pipe_);
    }
}

void Checker::add(const CheckCase& one)
{
    if (pipe_ == nullptr || one.program.empty()) {
        return;
    }
    Json tools = Json::object();
    for (const int number : one.tools) {
        for (const CheckTool& tool : checkTools()) {
            if (tool.number == number) {
                tools[std::to_string(number)] = {
                    {"diameter", tool.diameter}, {"shape", tool.shape}, {"tip_angle", tool.tipAngle}};
            }
        }
    }
    const Json line = {{"name", one.name},          {"program", one.program.string()},
                       {"part", one.part.string()}, {"to_work", {0, 0, 0}},
                       {"stock", one.stock},        {"tools", tools},
                       {"layout", one.layout}};
    const std::string text = line.dump() + "\n";
    std::fputs(text.c_str(), pipe_);
    std::fflush(pipe_);
}

std::map<std::string, std::string> Checker::finish()
{
    std::map<std::string, std::string> answers;
    if (pipe_ == nullptr) {
        return answers;
    }
    const int status = ::pclose(pipe_);
    pipe_ = nullptr;
    EXPECT_EQ(status, 0) << "the checker failed: " << readBytes(answers_);
    std::ifstream lines(answers_);
    std::string current;
    std::string text;
    while (std::getline(lines, text)) {
        if (text.rfind("  ", 0) == 0 && !current.empty()) {
            answers[current] += text + "\n";
            continue;
        }
        const std::size_t blank = text.find(' ');
        current = text.substr(0, blank);
        answers[current] = blank == std::string::npos ? std::string() : text.substr(blank + 1) + "\n";
    }
    return answers;
}

}  // namespace cad::test::gouge
