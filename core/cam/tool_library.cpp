// Tool library files: the folder, the sorted listing, loading (own files and exports) and saving.
#include "core/cam/tool_library.h"

#include <algorithm>
#include <utility>

#include "core/cam/fusion_import.h"
#include "core/cam/json_fields.h"
#include "core/cam/library_files.h"
#include "core/document/text_utils.h"
#include "core/project/utf8_path.h"

namespace cad::cam {
namespace {

constexpr std::string_view kFormat = "kestravacad-tools";

ToolHolder readHolder(const Json& object, FieldReader& reader)
{
    ToolHolder holder;
    holder.id = FieldReader::lenientString(object, "id");
    holder.description = FieldReader::lenientString(object, "description");
    holder.gaugeLength = reader.lenientNumber(object, "gaugeLength", 0.0);
    if (const Json* segments = reader.array(object, "segments")) {
        const FieldReader::Scope scope(reader, "segments");
        for (std::size_t i = 0; i < segments->size() && reader.ok(); ++i) {
            const FieldReader::Scope element(reader, i);
            const Json& segment = (*segments)[i];
            if (reader.isObject(segment)) {
                holder.segments.push_back({reader.lenientNumber(segment, "height", 0.0),
                                           reader.lenientNumber(segment, "lowerDiameter", 0.0),
                                           reader.lenientNumber(segment, "upperDiameter", 0.0)});
            }
        }
    }
    return holder;
}

Json holderToJson(const ToolHolder& holder)
{
    Json segments = Json::array();
    for (const HolderSegment& segment : holder.segments) {
        Json out = Json::object();
        out["height"] = segment.height;
        out["lowerDiameter"] = segment.lowerDiameter;
        out["upperDiameter"] = segment.upperDiameter;
        segments.push_back(std::move(out));
    }
    Json out = Json::object();
    out["description"] = holder.description;
    out["gaugeLength"] = holder.gaugeLength;
    out["id"] = holder.id;
    out["segments"] = std::move(segments);
    return out;
}

}  // namespace

std::string toolLibraryFolder()
{
    return camLibraryFolder("tools");
}

std::vector<std::string> listToolLibraryFiles(const std::string& folder)
{
    std::vector<std::string> paths;
    for (const std::filesystem::path& file : jsonFilesIn(utf8ToPath(folder))) {
        paths.push_back(pathToUtf8(file));
    }
    std::sort(paths.begin(), paths.end());
    return paths;
}

Result<ToolLibrary> loadToolLibrary(const std::string& path)
{
    const Result<Json> parsed = readLibraryFile(path);
    if (!parsed.ok()) {
        return Error{parsed.error()};
    }
    FieldReader reader;
    Result<ToolLibrary> library =
        parsed->is_object() && findMember(*parsed, "data") != nullptr
            ? importFusionToolLibrary(*parsed, pathToUtf8(utf8ToPath(path).stem()), reader)
            : toolLibraryFromJson(*parsed, reader);
    if (!library.ok() && !reader.ok()) {
        return Error{text::excerpt(path) + ": " + library.error()};
    }
    return library;
}

Result<void> saveToolLibrary(const ToolLibrary& library, const std::string& path)
{
    return writeLibraryFile(path, toolLibraryToJson(library));
}

Result<ToolLibrary> toolLibraryFromJson(const Json& value, FieldReader& reader)
{
    if (!value.is_object()) {
        return Error{"Not an KestravaCAD tool library."};
    }
    if (reader.string(value, "format", {}) != kFormat) {
        if (!reader.ok()) {
            return Error{reader.faultText()};
        }
        return Error{"Not an KestravaCAD tool library."};
    }
    ToolLibrary library;
    library.name = FieldReader::lenientString(value, "name");
    if (const Json* tools = reader.array(value, "tools")) {
        const FieldReader::Scope scope(reader, "tools");
        library.tools.reserve(tools->size());
        for (std::size_t i = 0; i < tools->size(); ++i) {
            const FieldReader::Scope element(reader, i);
            Result<Tool> tool = toolFromJson((*tools)[i], reader);
            if (!tool.ok()) {
                return Error{tool.error()};
            }
            library.tools.push_back(std::move(tool).value());
        }
    }
    if (const Json* holders = reader.array(value, "holders")) {
        const FieldReader::Scope scope(reader, "holders");
        for (std::size_t i = 0; i < holders->size() && reader.ok(); ++i) {
            const FieldReader::Scope element(reader, i);
            if (reader.isObject((*holders)[i])) {
                library.holders.push_back(readHolder((*holders)[i], reader));
            }
        }
    }
    if (!reader.ok()) {
        return Error{reader.faultText()};
    }
    return library;
}

Result<ToolLibrary> toolLibraryFromJson(const Json& value)
{
    FieldReader reader;
    return toolLibraryFromJson(value, reader);
}

Json toolLibraryToJson(const ToolLibrary& library)
{
    Json holders = Json::array();
    for (const ToolHolder& holder : library.holders) {
        holders.push_back(holderToJson(holder));
    }
    Json tools = Json::array();
    for (const Tool& tool : library.tools) {
        tools.push_back(toolToJson(tool));
    }
    Json out = Json::object();
    out["format"] = kFormat;
    out["holders"] = std::move(holders);
    out["name"] = library.name;
    out["tools"] = std::move(tools);
    out["version"] = 1;
    return out;
}

}  // namespace cad::cam
