// Footprints as MCP tools: a JSON list of the library, a sketch saved into it, a footprint deleted.
#include "core/mcp/footprint_tools.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/document/sketch_object.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"
#include "core/project/footprint_library.h"
#include "core/sketch/footprint.h"
#include "core/sketch_commands/sketch_operation_command.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad::mcp {
namespace {

std::string counted(std::size_t count, const char* one, const char* many)
{
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

/// The tool's text arguments, each absent or a text.
struct Texts {
    std::optional<std::string> sketch, name, entities, description;
};

CommandResult listFootprintsTool()
{
    const Result<std::filesystem::path> folder = footprintFolder();
    if (!folder.ok()) {
        return CommandResult::failure(folder.error());
    }
    Json footprints = Json::array();
    for (const sketch::Footprint& footprint : listFootprints(*folder)) {
        Json entry = Json::object();
        entry["name"] = footprint.name;
        entry["description"] = footprint.description;
        entry["entities"] = footprint.entities.size();
        entry["constraints"] = footprint.constraints.size();
        footprints.push_back(std::move(entry));
    }
    Json report = Json::object();
    report["folder"] = pathToUtf8(*folder);
    report["footprints"] = std::move(footprints);
    return CommandResult::success(reportText(report));
}

CommandResult saveFootprintTool(McpHost& host, const CommandRecord& arguments)
{
    Texts given;
    for (auto [key, field] :
         {std::pair{"sketch", &given.sketch}, std::pair{"name", &given.name},
          std::pair{"entities", &given.entities}, std::pair{"description", &given.description}}) {
        Result<std::optional<std::string>> read = readText(arguments, key);
        if (!read.ok()) {
            return CommandResult::failure(read.error());
        }
        *field = std::move(*read);
    }
    if (!given.sketch || given.sketch->empty()) {
        return CommandResult::failure("save_footprint: give the sketch to save from ('sketch').");
    }
    const std::string name = given.name.value_or(std::string());
    if (const Result<void> checked = checkNewObjectName("save_footprint", "name", name); !checked.ok()) {
        return CommandResult::failure(checked.error());
    }
    const std::string description = given.description.value_or(std::string());
    if (text::toValidUtf8(description) != description) {
        return CommandResult::failure("save_footprint: 'description' must be UTF-8 text.");
    }
    const std::optional<bool> replace = arguments.boolean("replace");
    if (arguments.find("replace") != nullptr && !replace) {
        return CommandResult::failure("save_footprint: 'replace' must be true or false.");
    }
    std::optional<std::vector<std::string>> names = splitEntityList(given.entities.value_or(std::string()));
    if (!names) {
        return CommandResult::failure("save_footprint: too many entities: give at most " +
                                      std::to_string(kMaxOperationEntities) + ".");
    }
    const auto* sketch = host.document().findAs<SketchObject>(*given.sketch);
    if (sketch == nullptr) {
        return CommandResult::failure(noSketchMessage(*given.sketch));
    }
    // Names that match nothing take nothing: a list naming no entity of the sketch saves nothing.
    sketch::Footprint footprint = sketch::extractFootprint(sketch->entities(), sketch->constraints(), *names);
    footprint.name = name;
    footprint.description = description;
    const Result<std::filesystem::path> folder = footprintFolder();
    if (!folder.ok()) {
        return CommandResult::failure(folder.error());
    }
    if (const Result<void> saved = saveFootprint(*folder, footprint, replace.value_or(false)); !saved.ok()) {
        return CommandResult::failure(saved.error());
    }
    return CommandResult::success("Saved footprint '" + name + "' (" +
                                  counted(footprint.entities.size(), "entity", "entities") + ", " +
                                  counted(footprint.constraints.size(), "constraint", "constraints") + ").");
}

CommandResult deleteFootprintTool(const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> name = readText(arguments, "name");
    if (!name.ok()) {
        return CommandResult::failure(name.error());
    }
    if (!*name || (*name)->empty()) {
        return CommandResult::failure("delete_footprint: give the footprint's name ('name').");
    }
    const Result<std::filesystem::path> folder = footprintFolder();
    if (!folder.ok()) {
        return CommandResult::failure(folder.error());
    }
    // The answer names the footprint as the library stores it, whatever case was typed.
    const Result<sketch::Footprint> found = findFootprint(*folder, **name);
    const std::string stored = found.ok() ? found->name : **name;
    if (const Result<void> deleted = deleteFootprint(*folder, **name); !deleted.ok()) {
        return CommandResult::failure(deleted.error());
    }
    return CommandResult::success("Deleted footprint '" + text::excerpt(stored) + "'.");
}

}  // namespace

std::vector<Tool> footprintTools(McpHost& host)
{
    std::vector<Tool> tools;
    tools.push_back(
        {"save_footprint",
         "Saves a sketch, or some of its entities, to the footprint library as a reusable piece (e.g. a "
         "switch's mounting holes) with the constraints and dimensions among them; place_footprint puts "
         "copies "
         "into sketches. The sketch's origin becomes the footprint's reference point, so draw it around the "
         "origin. Answers with the counts of entities and constraints saved.",
         {objectParam("sketch", true, "The sketch's ID or name, e.g. \"Sketch1\".", "sketch"),
          textParam(
              "name", true,
              "The footprint's name in the library; place_footprint and delete_footprint find it ignoring "
              "letter case.",
              {}),
          textParam(
              "entities", false,
              "The entities to save, separated by ';', e.g. \"Line1; Circle2\" (default: the whole sketch). "
              "Constraints are saved when all they refer to is saved (or is the origin or an axis).",
              {}),
          textParam("description", false, "What the footprint is, shown by list_footprints.", {}),
          boolParam(
              "replace", false,
              "Whether it may take the place of a footprint of the same name (default false: such a save is "
              "refused).")},
         [&host](const CommandRecord& arguments) { return saveFootprintTool(host, arguments); }});
    tools.push_back(
        {"list_footprints",
         "Lists the footprint library. The answer is JSON: 'folder' (where the footprint files are) and "
         "'footprints', sorted by name ignoring letter case, each with name (as place_footprint takes it), "
         "description and the counts of entities and constraints.",
         {},
         [](const CommandRecord&) { return listFootprintsTool(); }});
    tools.push_back({"delete_footprint",
                     "Deletes a footprint from the library. Copies already placed in sketches stay.",
                     {textParam("name", true, "The footprint's name (letter case doesn't matter).", {})},
                     [](const CommandRecord& arguments) { return deleteFootprintTool(arguments); }});
    return tools;
}

}  // namespace cad::mcp
