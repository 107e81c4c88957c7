// The CAM parameter catalogue and argument merging: kinds and choices checked, lengths in
// millimetres, the tool found in its library and copied in, bad values refused.
#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/cam/cam_arguments.h"
#include "core/cam/cam_command.h"
#include "core/cam/cam_params.h"
#include "core/cam/tool_library.h"
#include "tests/cam/cam_test_support.h"
#include "tests/support/test_pictures.h"

namespace cad {
namespace {

CommandRecord operationRecord(std::vector<CommandRecord::Argument> arguments,
                              std::string command = "add_operation")
{
    CommandRecord record(std::move(command));
    record.arguments = std::move(arguments);
    return record;
}

TEST(CamCatalogue, ListsOfTheFourCommands)
{
    for (const bool setup : {true, false}) {
        const std::vector<ParamSpec> adding = setup ? camSetupParams(false) : camOperationParams(false);
        const std::vector<ParamSpec> editing = setup ? camSetupParams(true) : camOperationParams(true);
        ASSERT_EQ(adding.size(), setup ? 19u : 71u);
        ASSERT_EQ(editing.size(), adding.size());
        EXPECT_EQ(adding.back().name, "name");
        EXPECT_EQ(editing.front().name, setup ? "setup" : "operation");
        EXPECT_EQ(editing.front().objectType, "object");
        const auto required = [](const std::vector<ParamSpec>& list) {
            std::vector<std::string> names;
            for (const ParamSpec& param : list) {
                if (param.required) names.push_back(param.name);
            }
            return names;
        };
        EXPECT_EQ(required(adding), setup ? (std::vector<std::string>{"machine", "bodies"})
                                          : (std::vector<std::string>{"strategy", "tool"}));
        EXPECT_EQ(required(editing), std::vector<std::string>{setup ? "setup" : "operation"});
    }
    const std::vector<ParamSpec> operation = camOperationParams(false);
    EXPECT_EQ(operation[0].name, "setup");
    EXPECT_EQ(operation[0].objectType, "object");
    const auto find = [&](const std::vector<ParamSpec>& list, const std::string& name) {
        return *std::find_if(list.begin(), list.end(), [&](const ParamSpec& p) { return p.name == name; });
    };
    EXPECT_EQ(find(operation, "rest_from").objectType, "");
    EXPECT_EQ(find(operation, "coolant").allowed.back(), "through tool");
    EXPECT_EQ(find(operation, "feed").kind, ParamKind::Length);
    EXPECT_EQ(find(operation, "ramp_angle").kind, ParamKind::Angle);
    EXPECT_EQ(find(operation, "finish_passes").kind, ParamKind::Integer);
    EXPECT_EQ(find(operation, "bottom_from").allowed, find(operation, "top_from").allowed);
    EXPECT_EQ(find(operation, "message").description,
              "stop: shown on the controller, e.g. \"Flip the part\".");
    const std::vector<ParamSpec> setup = camSetupParams(false);
    EXPECT_EQ(find(setup, "origin_point").allowed.size(), 19u);
    EXPECT_EQ(find(setup, "origin").allowed.size(), 8u);
    EXPECT_EQ(find(setup, "start_range").kind, ParamKind::Integer);
}

TEST(CamArgumentMerging, ValuesByKind)
{
    const std::vector<ParamSpec> params = camOperationParams(false);
    const auto merge = [&](std::vector<CommandRecord::Argument> arguments) {
        return argumentsToJson(operationRecord(std::move(arguments)), params, Json::object(), {});
    };
    Result<Json> merged = merge({{"stepover", std::string("0.5in")},
                                 {"finish_passes", 2.0},
                                 {"ramp_angle", 3},
                                 {"finish_walls", false},
                                 {"side", std::string("inside")}});
    ASSERT_TRUE(merged.ok()) << merged.error();
    EXPECT_NEAR((*merged)["stepover"].get<double>(), 12.7, 1e-12);
    EXPECT_TRUE((*merged)["finish_passes"].is_number_integer());
    EXPECT_EQ((*merged)["finish_passes"], 2);
    EXPECT_TRUE((*merged)["ramp_angle"].is_number_float());
    // Keys follow the parameter list, not the record.
    EXPECT_EQ(merged->begin().key(), "stepover");

    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        CommandRecord::Argument argument;
        std::string message;
    } refusals[] = {
        {{"finish_passes", 2.5}, "add_operation: 'finish_passes' must be a whole number."},
        {{"finish_passes", std::string("2")}, "add_operation: 'finish_passes' must be a whole number."},
        {{"passes", std::int64_t{4294967297}}, "add_operation: 'passes' must be a whole number."},
        {{"tabs", 1e10}, "add_operation: 'tabs' must be a whole number."},
        {{"tabs", nan}, "add_operation: 'tabs' must be a whole number."},
        {{"finish_walls", std::string("true")}, "add_operation: 'finish_walls' must be true or false."},
        {{"side", std::string("Outside")}, "add_operation: 'side' must be one of outside, inside, on."},
        {{"direction", 1}, "add_operation: 'direction' must be text."},
        {{"stepover", nan}, "add_operation: 'stepover' must be a finite length."},
        {{"feed", inf}, "add_operation: 'feed' must be a finite length."},
        {{"rpm", nan}, "add_operation: 'rpm' must be a finite number."},
        {{"dwell", -inf}, "add_operation: 'dwell' must be a finite number."},
        {{"rpm", true}, "add_operation: 'rpm' must be a number: add_operation: 'rpm' must be a number."},
    };
    for (const auto& refusal : refusals) {
        const Result<Json> result = merge({refusal.argument});
        ASSERT_FALSE(result.ok()) << refusal.argument.first;
        EXPECT_EQ(result.error(), refusal.message);
    }
    // The first bad argument in list order is the one reported.
    EXPECT_EQ(merge({{"tabs", 1.5}, {"side", std::string("x")}}).error(),
              "add_operation: 'side' must be one of outside, inside, on.");
}

class ToolSelection : public ::testing::Test {
protected:
    ToolSelection()
    {
        cam::ToolLibrary library;
        library.name = "Shop";
        for (const auto& [number, description] : {std::pair{5, "6 mm flat"}, std::pair{5, "6 mm ball"},
                                                  std::pair{-1, "probe"}, std::pair{8, "flat 8"}}) {
            cam::Tool tool;
            tool.id = "id-" + std::string(description);
            tool.number = number;
            tool.description = description;
            tool.diameter = 6;
            library.tools.push_back(tool);
        }
        library.tools[3].id = "6 mm";
        EXPECT_TRUE(cam::saveToolLibrary(library, (data.path() / "tools" / "shop-file.json").string()).ok());
    }

    Result<cam::Tool> select(CommandValue tool, std::string library = "SHOP")
    {
        return cam::selectTool(operationRecord({{"library", library}, {"tool", std::move(tool)}}));
    }

    test::ScratchFolder data;
    test::ScopedEnvironment environment{"KESTRAVACAD_DATA_DIR", data.path().c_str()};
};

TEST_F(ToolSelection, ByNumberIdOrDescription)
{
    EXPECT_EQ(select(std::int64_t{-1})->description, "probe");
    EXPECT_EQ(select(std::string("6 mm"))->description, "flat 8");  // an id wins over descriptions
    EXPECT_EQ(select(std::string("BALL"))->description, "6 mm ball");
    EXPECT_EQ(select(std::int64_t{8}, "shop-FILE")->description, "flat 8");
    EXPECT_EQ(select(8.9)->description, "flat 8");
    EXPECT_EQ(select(std::string("8"))->description, "flat 8");
    const std::string several =
        "add_operation: T5 matches several tools in Shop (T5 6 mm flat; T5 6 mm ball); give "
        "more of the description.";
    EXPECT_EQ(select(std::int64_t{5}).error(), several);
    const struct {
        CommandValue tool;
        std::string message;
    } refusals[] = {
        {std::string("T5"), "add_operation: Shop has no tool T5."},
        {std::int64_t{4294967301}, "add_operation: Shop has no tool T4294967301."},
        {1e12, "add_operation: Shop has no tool T1000000000000."},
        {std::string("12345678901234567890123"), "add_operation: Shop has no tool T12345678901234567890123."},
        {std::numeric_limits<double>::quiet_NaN(), "add_operation: 'tool' must be a finite number."},
        {true, "add_operation: Shop has no tool ."},
    };
    for (const auto& refusal : refusals) {
        EXPECT_EQ(select(refusal.tool).error(), refusal.message);
    }
    EXPECT_EQ(select(std::int64_t{8}, "").error(), "add_operation: give the tool's 'library' with 'tool'.");
    EXPECT_EQ(select(std::int64_t{8}, "Other").error(),
              "add_operation: no tool library 'Other' (there are: Shop).");
}

TEST_F(ToolSelection, LibraryFilesByPathOnlyWhenTheyAreJson)
{
    const std::filesystem::path file = data.path() / "tools" / "shop-file.json";
    EXPECT_EQ(select(std::int64_t{8}, file.string())->description, "flat 8");
    // A file of another kind is never opened: the text is looked for as a library's name.
    const std::filesystem::path text = data.path() / "secret.txt";
    std::ofstream(text) << "{\"format\":\"kestravacad-tools\",\"name\":\"Secret\",\"tools\":[]}";
    EXPECT_EQ(select(std::int64_t{8}, text.string()).error(),
              "add_operation: no tool library '" + text.string() + "' (there are: Shop).");
    // A broken library file is refused without quoting what it holds.
    const std::filesystem::path broken = data.path() / "broken.json";
    std::ofstream(broken) << "password=hunter2";
    const std::string message = select(std::int64_t{8}, broken.string()).error();
    EXPECT_EQ(message, "add_operation: " + broken.string() + " can't be read as a tool library.");
    EXPECT_EQ(message.find("hunter2"), std::string::npos);
    // A JSON file that reads is refused with the loader's own words.
    const std::vector<std::pair<std::string, std::string>> refusals{
        {R"({"format":"kestravacad-machine","name":"Mill"})", "Not an KestravaCAD tool library."},
        {R"([1, 2])", "Not an KestravaCAD tool library."},
        {R"({"format":"kestravacad-tools","name":"Lasers","tools":[{"type":"flat end mill","number":1},)"
         R"({"type":"laser cutter","number":2}]})",
         "Unknown tool type 'laser cutter'."},
    };
    for (const auto& [content, refusal] : refusals) {
        const std::filesystem::path wrong = data.path() / "wrong.json";
        std::ofstream(wrong) << content;
        EXPECT_EQ(select(std::int64_t{8}, wrong.string()).error(), refusal) << content;
    }
}

TEST_F(ToolSelection, MergingAnOperationCopiesTheTool)
{
    Result<Json> merged =
        mergeOperationArguments(operationRecord({{"strategy", std::string("pocket")},
                                                 {"library", std::string("Shop")},
                                                 {"tool", std::int64_t{8}},
                                                 {"geometry", std::string("A/Region(Line1;Line2); ;B")}}),
                                Json::object());
    ASSERT_TRUE(merged.ok()) << merged.error();
    EXPECT_EQ((*merged)["tool"]["description"], "flat 8");
    EXPECT_EQ((*merged)["preset"], "");
    EXPECT_EQ((*merged)["geometry"], Json::array({"A/Region(Line1;Line2)", "B"}));
    EXPECT_FALSE(merged->contains("library"));
    EXPECT_EQ(mergeOperationArguments(operationRecord({{"library", std::string("Shop")}}, "edit_operation"),
                                      Json::object())
                  .error(),
              "edit_operation: 'library' goes with 'tool'.");
    const Result<Json> preset =
        mergeOperationArguments(operationRecord({{"preset", std::string("Steel")}}, "edit_operation"),
                                Json{{"tool", 1}, {"preset", ""}});
    EXPECT_EQ(*preset, (Json{{"tool", 1}, {"preset", "Steel"}}));
}

TEST(CamFactories, ArgumentsAndNamesAreCheckedFirst)
{
    CommandRecord record("add_setup");
    record.set("machine", std::string("generic-linuxcnc-mill"))
        .set("bodies", std::string("Body1"))
        .set("colour", 1);
    std::string expected = "add_setup: unknown argument 'colour'. Expected one of: ";
    for (const ParamSpec& param : camSetupParams(false)) {
        expected += param.name + (param.name == "name" ? "." : ", ");
    }
    EXPECT_EQ(makeAddSetupCommand(record).error(), expected);
    record.erase("colour").set("name", std::string("a;b"));
    EXPECT_FALSE(makeAddSetupCommand(record).ok());
    record.erase("name").erase("machine");
    EXPECT_EQ(makeAddSetupCommand(record).error(), "add_setup: give the 'machine'.");
    EXPECT_EQ(makeAddOperationCommand(operationRecord({})).error(), "add_operation: give the 'strategy'.");
    EXPECT_TRUE(makeAddOperationCommand(operationRecord({{"strategy", std::string("stop")}})).ok());
    EXPECT_EQ(makeEditSetupCommand(CommandRecord("edit_setup")).error(), "edit_setup: missing 'setup'.");
    EXPECT_EQ(
        makeEditOperationCommand(operationRecord({{"operation", std::string()}}, "edit_operation")).error(),
        "edit_operation: missing 'operation'.");
}

}  // namespace
}  // namespace cad
