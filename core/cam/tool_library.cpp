// Tool library files: the folder, the sorted listing, loading (own files and exports) and saving.
#include "core/cam/tool_library.h"

#include <algorithm>
#include <utility>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/cam/fusion_import.h"
#include "core/cam/library_files.h"

namespace cad::cam {
namespace {

constexpr std::string_view kFormat = "kestravacad-tools";

ToolHolder readHolder(const Json& object, MemberReader& reader)
{
    ToolHolder holder;
    holder.id = memberText(object, "id");
    holder.description = memberText(object, "description");
    holder.gaugeLength = reader.lenientNumber(object, "gaugeLength", 0.0);
    holder.segments = readObjects<HolderSegment>(reader, object, "segments", [&reader](const Json& segment) {
        return HolderSegment{reader.lenientNumber(segment, "height", 0.0),
                             reader.lenientNumber(segment, "lowerDiameter", 0.0),
                             reader.lenientNumber(segment, "upperDiameter", 0.0)};
    });
    return holder;
}

Json holderToJson(const ToolHolder& holder)
{
    Json out = Json::object();
    out["description"] = holder.description;
    out["gaugeLength"] = holder.gaugeLength;
    out["id"] = holder.id;
    out["segments"] = jsonArrayOf(holder.segments, [](const HolderSegment& segment) {
        Json written = Json::object();
        written["height"] = segment.height;
        written["lowerDiameter"] = segment.lowerDiameter;
        written["upperDiameter"] = segment.upperDiameter;
        return written;
    });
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
    MemberReader reader;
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

Result<ToolLibrary> toolLibraryFromJson(const Json& value, MemberReader& reader)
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
    library.name = memberText(value, "name");
    if (const Json* tools = reader.array(value, "tools")) {
        const MemberReader::Scope scope(reader, "tools");
        library.tools.reserve(tools->size());
        for (std::size_t i = 0; i < tools->size(); ++i) {
            const MemberReader::Scope element(reader, i);
            Result<Tool> tool = toolFromJson((*tools)[i], reader);
            if (!tool.ok()) {
                return Error{tool.error()};
            }
            library.tools.push_back(std::move(tool).value());
        }
    }
    library.holders = readObjects<ToolHolder>(
        reader, value, "holders", [&reader](const Json& holder) { return readHolder(holder, reader); });
    if (!reader.ok()) {
        return Error{reader.faultText()};
    }
    return library;
}

Result<ToolLibrary> toolLibraryFromJson(const Json& value)
{
    MemberReader reader;
    return toolLibraryFromJson(value, reader);
}

Json toolLibraryToJson(const ToolLibrary& library)
{
    Json out = Json::object();
    out["format"] = kFormat;
    out["holders"] = jsonArrayOf(library.holders, holderToJson);
    out["name"] = library.name;
    out["tools"] = jsonArrayOf(library.tools, [](const Tool& tool) { return toolToJson(tool); });
    out["version"] = 1;
    return out;
}

}  // namespace cad::cam
