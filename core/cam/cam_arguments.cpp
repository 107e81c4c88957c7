// Argument merging for the CAM commands, and tool selection from the tool libraries.
#include "core/cam/cam_arguments.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <variant>

#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/cam/cam_params.h"
#include "core/cam/library_files.h"
#include "core/cam/machine.h"
#include "core/cam/operation_limits.h"
#include "core/cam/post.h"
#include "core/cam/tool_library.h"
#include "core/document/file_names.h"
#include "core/document/references.h"

namespace cad {
namespace {

constexpr double kInt32Min = std::numeric_limits<std::int32_t>::min();
constexpr double kInt32Max = std::numeric_limits<std::int32_t>::max();

std::string prefix(const CommandRecord& record, std::string_view key)
{
    return text::excerpt(record.name) + ": '" + std::string(key) + "'";
}

/// A whole number within 32 bits, or none.
std::optional<std::int64_t> wholeValue(const CommandValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return *i >= kInt32Min && *i <= kInt32Max ? std::optional<std::int64_t>(*i) : std::nullopt;
    }
    if (const auto* d = std::get_if<double>(&value)) {
        const double nearest = std::round(*d);
        if (std::isfinite(*d) && std::abs(*d - nearest) <= 1e-9 && nearest >= kInt32Min &&
            nearest <= kInt32Max) {
            return static_cast<std::int64_t>(nearest);
        }
    }
    return std::nullopt;
}

Result<Json> convert(const CommandRecord& record, const ParamSpec& param)
{
    const CommandValue& value = *record.find(param.name);
    const std::string p = prefix(record, param.name);
    switch (param.kind) {
        case ParamKind::Length: {
            const Result<double> length = *record.length(param.name, units::Length::Millimeters);
            if (!length.ok()) {
                return Error{length.error()};
            }
            if (!std::isfinite(*length)) {
                return Error{p + " must be a finite length."};
            }
            return Json(*length);
        }
        case ParamKind::Number:
        case ParamKind::Angle: {
            const Result<double> number = *record.requireNumber(param.name);
            if (!number.ok()) {
                return Error{p + " must be a number: " + number.error()};
            }
            if (!std::isfinite(*number)) {
                return Error{p + " must be a finite number."};
            }
            return Json(*number);
        }
        case ParamKind::Integer: {
            const std::optional<std::int64_t> whole = wholeValue(value);
            if (!whole) {
                return Error{p + " must be a whole number."};
            }
            return Json(*whole);
        }
        case ParamKind::Boolean: {
            const auto* flag = std::get_if<bool>(&value);
            if (flag == nullptr) {
                return Error{p + " must be true or false."};
            }
            return Json(*flag);
        }
        default: {
            const auto* text = std::get_if<std::string>(&value);
            if (text == nullptr) {
                return Error{p + " must be text."};
            }
            if (!param.allowed.empty() &&
                std::find(param.allowed.begin(), param.allowed.end(), *text) == param.allowed.end()) {
                std::string choices;
                for (const std::string& choice : param.allowed) {
                    choices += (choices.empty() ? "" : ", ") + choice;
                }
                return Error{p + " must be one of " + choices + "."};
            }
            return Json(*text);
        }
    }
}

/// The record's text under `key`, empty when it is not a text.
std::string textArgument(const CommandRecord& record, std::string_view key)
{
    return record.string(key).value_or(std::string());
}

/// The reference list of `key`, bounded.
Result<Json> referenceArray(const CommandRecord& record, std::string_view key)
{
    const std::vector<std::string> items = splitReferences(textArgument(record, key));
    if (Result<void> size = checkReferenceListSize(record.name, key, items); !size.ok()) {
        return Error{size.error()};
    }
    return Json(items);
}

/// The library a client named: a ".json" file at that path, else the tools folder's library whose
/// name or file stem equals it in any ASCII letter case.
Result<cam::ToolLibrary> findLibrary(const CommandRecord& record, const std::string& library)
{
    std::error_code error;
    if (fileExtensionLower(library) == ".json" &&
        std::filesystem::is_regular_file(utf8ToPath(library), error)) {
        Result<cam::ToolLibrary> loaded = cam::loadToolLibrary(library);
        if (loaded.ok()) {
            return loaded;
        }
        // The loader's own message ("Not an KestravaCAD tool library.", a tool's unknown type)
        // once the file reads as JSON; a syntax error's text can quote the file's bytes, so a
        // file that isn't JSON is refused without it.
        if (!cam::readLibraryFile(library).ok()) {
            return Error{text::excerpt(record.name) + ": " + text::excerpt(library) +
                         " can't be read as a tool library."};
        }
        return Error{loaded.error()};
    }
    const std::string wanted = toLowerAscii(library);
    std::vector<std::string> names;
    for (const std::string& file : cam::listToolLibraryFiles(cam::toolLibraryFolder())) {
        Result<cam::ToolLibrary> loaded = cam::loadToolLibrary(file);
        if (!loaded.ok()) {
            continue;
        }
        if (toLowerAscii(loaded->name) == wanted || toLowerAscii(fileStem(file)) == wanted) {
            return loaded;
        }
        names.push_back(loaded->name);
    }
    std::string message = text::excerpt(record.name) + ": no tool library '" + text::excerpt(library) + "'";
    if (names.empty()) {
        return Error{message + " (there are none yet: import one)."};
    }
    std::string list;
    for (const std::string& name : names) {
        list += (list.empty() ? "" : ", ") + text::excerpt(name);
    }
    return Error{message + " (there are: " + list + ")."};
}

/// The tool's number a numeric "tool" gives, and its label; none for a text that isn't a number.
struct ToolKey {
    std::optional<std::int64_t> number;  ///< none: search ids and descriptions, or (label empty) nothing
    std::string label;
};

ToolKey toolKey(const CommandValue& value)
{
    if (const auto* i = std::get_if<std::int64_t>(&value)) {
        return {*i, "T" + std::to_string(*i)};
    }
    if (const auto* d = std::get_if<double>(&value)) {
        const double whole = std::trunc(*d);
        const double held = std::clamp(whole, -9.0e18, 9.0e18);
        return {static_cast<std::int64_t>(held), "T" + units::formatFixed(whole, 0)};
    }
    if (const auto* text = std::get_if<std::string>(&value)) {
        const bool digits =
            !text->empty() && text->size() <= 18 &&
            std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; });
        if (digits) {
            return {std::stoll(*text), "T" + *text};
        }
        if (!text->empty() &&
            std::all_of(text->begin(), text->end(), [](char c) { return c >= '0' && c <= '9'; })) {
            return {std::numeric_limits<std::int64_t>::max(), "T" + text::excerpt(*text)};
        }
        return {std::nullopt, *text};
    }
    return {std::nullopt, ""};
}

}  // namespace

Result<Json> argumentsToJson(const CommandRecord& record, const std::vector<ParamSpec>& params,
                             Json definition, const std::vector<std::string_view>& skip)
{
    if (!definition.is_object()) {
        definition = Json::object();
    }
    for (const ParamSpec& param : params) {
        if (record.find(param.name) == nullptr ||
            std::find(skip.begin(), skip.end(), param.name) != skip.end()) {
            continue;
        }
        Result<Json> value = convert(record, param);
        if (!value.ok()) {
            return Error{value.error()};
        }
        definition[param.name] = std::move(value).value();
    }
    return definition;
}

Result<Json> mergeOperationArguments(const CommandRecord& record, Json definition)
{
    const std::vector<ParamSpec>& params = camOperationParams(record.name == "edit_operation");
    Result<Json> merged = argumentsToJson(record, params, std::move(definition),
                                          {"operation", "name", "library", "tool", "geometry"});
    if (!merged.ok()) {
        return merged;
    }
    Json out = std::move(merged).value();
    // The heights rapids run at and the stock left on the part are refused as arguments, where a
    // wrong value would run the tool into material.
    for (const std::string_view key : cam::kCheckedArguments) {
        const auto value = out.find(std::string(key));
        if (record.find(key) == nullptr || value == out.end() || !value->is_number()) {
            continue;
        }
        if (std::optional<std::string> refused = cam::operationValueRefusal(key, value->get<double>())) {
            return Error{text::excerpt(record.name) + ": " + *refused};
        }
    }
    if (record.find("tool") != nullptr) {
        Result<cam::Tool> tool = cam::selectTool(record);
        if (!tool.ok()) {
            return Error{tool.error()};
        }
        out["tool"] = cam::toolToJson(*tool);
        if (record.find("preset") == nullptr) {
            out["preset"] = "";
        }
    } else if (record.find("library") != nullptr) {
        return Error{text::excerpt(record.name) + ": 'library' goes with 'tool'."};
    }
    if (record.find("geometry") != nullptr) {
        Result<Json> geometry = referenceArray(record, "geometry");
        if (!geometry.ok()) {
            return geometry;
        }
        out["geometry"] = std::move(geometry).value();
    }
    return out;
}

Result<Json> mergeSetupArguments(const CommandRecord& record, Json definition)
{
    const std::vector<ParamSpec>& params = camSetupParams(record.name == "edit_setup");
    Result<Json> merged = argumentsToJson(record, params, std::move(definition),
                                          {"setup", "name", "machine", "bodies", "post"});
    if (!merged.ok()) {
        return merged;
    }
    Json out = std::move(merged).value();
    const std::string command = text::excerpt(record.name);
    if (record.find("machine") != nullptr) {
        const std::string id = textArgument(record, "machine");
        const std::vector<cam::Machine> machines = cam::machineLibrary();
        const cam::Machine* machine = cam::findMachine(machines, id);
        if (machine == nullptr) {
            std::string ids;
            for (const cam::Machine& listed : machines) {
                ids += (ids.empty() ? "" : ", ") + text::excerpt(listed.id);
            }
            return Error{command + ": no machine '" + text::excerpt(id) + "' (there are: " + ids + ")."};
        }
        out["machine"] = cam::machineToJson(*machine);
    }
    if (record.find("post") != nullptr) {
        const std::string id = textArgument(record, "post");
        if (id.empty()) {
            // No post of its own: the setup writes with its machine's post again.
            out.erase("post");
        } else if (cam::findPost(cam::postLibrary(), id) == nullptr) {
            return Error{command + ": no post '" + text::excerpt(id) + "'."};
        } else {
            out["post"] = id;
        }
    }
    if (record.find("bodies") != nullptr) {
        Result<Json> bodies = referenceArray(record, "bodies");
        if (!bodies.ok()) {
            return bodies;
        }
        out["bodies"] = std::move(bodies).value();
    }
    return out;
}

namespace cam {

Result<Tool> selectTool(const CommandRecord& record)
{
    const std::string command = text::excerpt(record.name);
    const std::string library = textArgument(record, "library");
    if (library.empty()) {
        return Error{command + ": give the tool's 'library' with 'tool'."};
    }
    Result<ToolLibrary> found = findLibrary(record, library);
    if (!found.ok()) {
        return Error{found.error()};
    }
    const CommandValue& value = *record.find("tool");
    if (const auto* d = std::get_if<double>(&value); d != nullptr && !std::isfinite(*d)) {
        return Error{command + ": 'tool' must be a finite number."};
    }
    const ToolKey key = toolKey(value);
    std::vector<const Tool*> candidates;
    if (key.number) {
        for (const Tool& tool : found->tools) {
            if (tool.number == *key.number) {
                candidates.push_back(&tool);
            }
        }
    } else if (!key.label.empty()) {
        const std::string lowered = toLowerAscii(key.label);
        for (const Tool& tool : found->tools) {
            if (tool.id == key.label) {
                candidates = {&tool};
                break;
            }
            if (toLowerAscii(tool.description).find(lowered) != std::string::npos) {
                candidates.push_back(&tool);
            }
        }
    }
    const std::string libraryName = text::excerpt(found->name);
    if (candidates.empty()) {
        return Error{command + ": " + libraryName + " has no tool " + text::excerpt(key.label) + "."};
    }
    if (candidates.size() > 1) {
        std::string list;
        for (const Tool* tool : candidates) {
            list += (list.empty() ? "" : "; ") +
                    ("T" + std::to_string(tool->number) + " " + text::excerpt(tool->description));
        }
        return Error{command + ": " + text::excerpt(key.label) + " matches several tools in " + libraryName +
                     " (" + list + "); give more of the description."};
    }
    return *candidates.front();
}

}  // namespace cam
}  // namespace cad
