// Tool libraries, machines and posts as MCP tools: JSON reports of the libraries in the data
// folder, and the two tools that write into it (an imported tool library, a machine file).
#include "core/mcp/cam_library_tools.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

#include "core/base/json_members.h"
#include "core/base/json_text.h"
#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/cam/library_files.h"
#include "core/cam/machine.h"
#include "core/cam/post.h"
#include "core/cam/tool_library.h"
#include "core/commands/argument_readers.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

namespace fs = std::filesystem;

/// The largest machine text save_machine reads, bytes.
constexpr std::size_t kMaxMachineBytes = std::size_t{1} << 20;

std::string fileName(const std::string& path)
{
    return pathToUtf8(utf8ToPath(path).filename());
}

std::string fileStem(const std::string& path)
{
    return pathToUtf8(utf8ToPath(path).stem());
}

/// One library file of the tools folder, loaded.
struct LibraryFile {
    std::string path;
    Result<cam::ToolLibrary> library;
};

std::vector<LibraryFile> loadToolLibraries()
{
    std::vector<LibraryFile> files;
    for (std::string& path : cam::listToolLibraryFiles(cam::toolLibraryFolder())) {
        Result<cam::ToolLibrary> library = cam::loadToolLibrary(path);
        files.push_back({std::move(path), std::move(library)});
    }
    return files;
}

/// Whether the file matches the text a client gave: its file name, its stem or the library's
/// name, exactly or (when `ignoringCase`) with ASCII letters compared ignoring case.
bool matchesLibrary(const LibraryFile& file, std::string_view text, bool ignoringCase)
{
    const auto same = [&](std::string_view candidate) {
        return ignoringCase ? text::equalsIgnoringCase(candidate, text) : candidate == text;
    };
    return same(fileName(file.path)) || same(fileStem(file.path)) ||
           (file.library.ok() && same(file.library->name));
}

/// The library file a client's text names: the files it names exactly, else those it names
/// ignoring case; exactly one must be found.
Result<const LibraryFile*> findLibraryFile(const std::vector<LibraryFile>& files, const std::string& text)
{
    for (const bool ignoringCase : {false, true}) {
        std::vector<const LibraryFile*> found;
        for (const LibraryFile& file : files) {
            if (matchesLibrary(file, text, ignoringCase)) {
                found.push_back(&file);
            }
        }
        if (found.size() == 1) {
            return found.front();
        }
        if (found.size() > 1) {
            std::string names;
            for (const LibraryFile* file : found) {
                names += (names.empty() ? "" : ", ") + fileName(file->path);
            }
            return Error{"list_tool_libraries: '" + text::excerpt(text) + "' names more than one library (" +
                         names + "); give its file name."};
        }
    }
    return Error{"list_tool_libraries: there is no tool library '" + text::excerpt(text) + "' in " +
                 cam::toolLibraryFolder() + "; call list_tool_libraries without 'library' to see them."};
}

Json warningsJson(const std::vector<std::string>& warnings)
{
    Json out = Json::array();
    for (const std::string& warning : warnings) {
        out.push_back(warning);
    }
    return out;
}

CommandResult listToolLibraries(const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> wanted = readText(arguments, "library");
    if (!wanted.ok()) {
        return CommandResult::failure(wanted.error());
    }
    const std::vector<LibraryFile> files = loadToolLibraries();
    if (!wanted->has_value() || (*wanted)->empty()) {
        Json libraries = Json::array();
        for (const LibraryFile& file : files) {
            Json entry = Json::object();
            entry["file"] = fileName(file.path);
            if (file.library.ok()) {
                entry["name"] = file.library->name;
                entry["tools"] = file.library->tools.size();
                entry["holders"] = file.library->holders.size();
            } else {
                entry["error"] = file.library.error();
            }
            libraries.push_back(std::move(entry));
        }
        Json report = Json::object();
        report["folder"] = cam::toolLibraryFolder();
        report["libraries"] = std::move(libraries);
        return CommandResult::success(reportText(report));
    }
    const Result<const LibraryFile*> found = findLibraryFile(files, **wanted);
    if (!found.ok()) {
        return CommandResult::failure(found.error());
    }
    const LibraryFile& file = **found;
    if (!file.library.ok()) {
        return CommandResult::failure(file.library.error());
    }
    Json report = cam::toolLibraryToJson(*file.library);
    report["file"] = fileName(file.path);
    if (!file.library->warnings.empty()) {
        report["warnings"] = warningsJson(file.library->warnings);
    }
    return CommandResult::success(reportText(report));
}

CommandResult importToolLibrary(const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> path = readText(arguments, "path");
    if (!path.ok()) {
        return CommandResult::failure(path.error());
    }
    if (!path->has_value() || (*path)->empty()) {
        return CommandResult::failure(
            "import_tool_library: give the tool library or export file to import ('path').");
    }
    if (Result<void> usable = checkPathText("import_tool_library", "path", **path); !usable) {
        return CommandResult::failure(usable.error());
    }
    const std::optional<bool> replace = arguments.boolean("replace");
    if (arguments.find("replace") != nullptr && !replace) {
        return CommandResult::failure("import_tool_library: 'replace' must be true or false.");
    }
    Result<cam::ToolLibrary> library = cam::loadToolLibrary(**path);
    if (!library.ok()) {
        return CommandResult::failure(library.error());
    }
    const std::string stem = fileStem(**path);
    if (const Result<void> name = cam::checkLibraryFileName(stem, "library file name"); !name.ok()) {
        return CommandResult::failure("import_tool_library: " + name.error());
    }
    if (library->name.empty()) {
        library->name = stem;
    }
    const std::string target = pathToUtf8(utf8ToPath(cam::toolLibraryFolder()) / utf8ToPath(stem + ".json"));
    std::error_code error;
    if (fs::exists(fs::symlink_status(utf8ToPath(target), error)) && !replace.value_or(false)) {
        return CommandResult::failure("import_tool_library: the tools folder already holds " + stem +
                                      ".json; give 'replace': true to replace it.");
    }
    if (const Result<void> saved = cam::saveToolLibrary(*library, target); !saved.ok()) {
        return CommandResult::failure(saved.error());
    }
    Json report = Json::object();
    report["name"] = library->name;
    report["file"] = target;
    report["tools"] = library->tools.size();
    report["holders"] = library->holders.size();
    report["warnings"] = warningsJson(library->warnings);
    return CommandResult::success(reportText(report));
}

CommandResult listMachines()
{
    Json machines = Json::array();
    for (const cam::Machine& machine : cam::machineLibrary()) {
        machines.push_back(cam::machineToJson(machine));
    }
    Json report = Json::object();
    report["folder"] = cam::machineLibraryFolder();
    report["machines"] = std::move(machines);
    return CommandResult::success(reportText(report));
}

CommandResult saveMachine(const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> text = readText(arguments, "machine");
    if (!text.ok()) {
        return CommandResult::failure(text.error());
    }
    if (!text->has_value()) {
        return CommandResult::failure("save_machine: give the machine to save ('machine').");
    }
    const Result<Json> value = parseJsonText(**text, {kMaxMachineBytes, cam::kMaxLibraryDepth});
    if (!value.ok()) {
        return CommandResult::failure("save_machine: 'machine' is not JSON: " + value.error());
    }
    MemberReader reader;
    const Result<cam::Machine> machine = cam::machineFromJson(*value, reader);
    if (!machine.ok()) {
        switch (reader.fault()) {
            case MemberFault::None:
                return CommandResult::failure("save_machine: " + machine.error());
            case MemberFault::Missing:  // the machine's reads all have defaults
            case MemberFault::WrongType:
                return CommandResult::failure("save_machine: the machine has a field of the wrong type: " +
                                              machine.error());
            case MemberFault::OutOfRange:
                return CommandResult::failure("save_machine: the machine has a field out of range: " +
                                              machine.error());
        }
    }
    const std::string folder = cam::machineLibraryFolder();
    if (const Result<void> saved = cam::saveMachine(*machine, folder); !saved.ok()) {
        return CommandResult::failure("save_machine: " + saved.error());
    }
    const std::string file = pathToUtf8(utf8ToPath(folder) / utf8ToPath(machine->id + ".json"));
    std::string message = "Saved machine " + machine->id + " to " + file + ".";
    if (cam::findMachine(cam::builtInMachines(), machine->id) != nullptr) {
        message += " It takes the place of the built-in machine of that id.";
    }
    return CommandResult::success(std::move(message));
}

CommandResult listPosts()
{
    Json posts = Json::array();
    for (const cam::Post& post : cam::postLibrary()) {
        posts.push_back(cam::postToJson(post));
    }
    Json report = Json::object();
    report["folder"] = cam::postLibraryFolder();
    report["posts"] = std::move(posts);
    return CommandResult::success(reportText(report));
}

}  // namespace

std::vector<Tool> camLibraryTools()
{
    std::vector<Tool> tools;
    tools.push_back(
        {"list_tool_libraries",
         "Lists the tool libraries of the tools folder, or the tools of one. Without 'library' the answer is "
         "JSON: 'folder' and 'libraries', each with file, name and the counts of tools and holders (or "
         "'error' "
         "for a file that cannot be read). With 'library' it is that library's file: format, name, version, "
         "'tools' (each with id, type, description, number, offsets, unit, geometry in millimetres and "
         "degrees, "
         "and cutting presets) and 'holders', plus 'file'.",
         {textParam("library", false,
                    "The library whose tools to list: its file name, the file name without \".json\", or its "
                    "name, as the list without 'library' gives them.",
                    {})},
         [](const CommandRecord& arguments) { return listToolLibraries(arguments); }});
    tools.push_back(
        {"import_tool_library",
         "Imports a tool library file into the tools folder, where list_tool_libraries and the operations "
         "find "
         "it: one of this program's own library files, or a Fusion tool-library export (JSON with a \"data\" "
         "list), whose tools are converted to millimetres. It is saved under the file's own name with "
         "\".json\". The answer is JSON: name, file (where it was saved), the counts of tools and holders, "
         "and "
         "'warnings' (unknown tool types, text that looks mis-encoded, tool numbers used twice).",
         {textParam("path", true, "The tool library file or Fusion export to import.", {}),
          boolParam("replace", false,
                    "Whether to replace a library file of the same name in the tools folder (default false: "
                    "such an import is refused).")},
         [](const CommandRecord& arguments) { return importToolLibrary(arguments); }});
    tools.push_back(
        {"list_machines",
         "Lists the machine library: the five built-in machines (each replaced by the user's machine of the "
         "same id) and then the user's own machines. The answer is JSON: 'folder' (the machines folder) and "
         "'machines', each a machine object in the form save_machine takes: format, version, id, name, "
         "vendor, "
         "kind (mill or lathe), axes (letter, min, max in millimetres or degrees, maxFeed and rapid in "
         "mm/min), spindleRanges (name, minRpm, maxRpm), manualRangeChange, spindlePower (kW), toolPockets, "
         "toolSetter, coolants, post, programUnit (in or mm), pathTolerance (mm) and notes.",
         {},
         [](const CommandRecord&) { return listMachines(); }});
    Tool save{
        "save_machine",
        "Saves a machine into the machines folder as <id>.json, replacing the user's machine of that id; a "
        "machine with a built-in machine's id takes its place in the library.",
        {textParam("machine", true,
                   "The machine: an object in the form list_machines answers (\"format\": "
                   "\"kestravacad-machine\" and an \"id\" are required; the id becomes the file name, so it "
                   "may not start with \".\" or hold \"/\", \"\\\" or control characters), or that object's "
                   "JSON text.",
                   {})},
        [](const CommandRecord& arguments) { return saveMachine(arguments); }};
    save.objectArguments = {"machine"};
    tools.push_back(std::move(save));
    tools.push_back(
        {"list_posts",
         "Lists the post-processors: the three built-in posts (each replaced by the user's post file of the "
         "same id) and then the user's own posts. The answer is JSON: 'folder' (the posts folder, where post "
         "files are put by hand) and 'posts', each in the form of a post file: id, name, fileExtension, "
         "number "
         "formats, template lines (header, toolChange, rangeChange, end), spindle and coolant codes, arcs, "
         "cycles, cutterCompensation and modal.",
         {},
         [](const CommandRecord&) { return listPosts(); }});
    return tools;
}

}  // namespace cad::mcp
