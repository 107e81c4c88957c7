// The built-in posts, the post file's form and the post library.
#include "core/cam/post.h"

#include <algorithm>
#include <utility>

#include "core/base/json_members.h"
#include "core/base/text_utils.h"
#include "core/cam/library_files.h"

namespace cad::cam {
namespace {

constexpr std::string_view kFormat = "kestravacad-post";

Post pathPilotMill()
{
    Post post;
    post.id = "pathpilot-mill";
    post.name = "PathPilot (Tormach mills)";
    post.percentLines = true;
    post.fileExtension = "nc";
    post.header = {"{unitCode} G90 G17 G40 G49 G80 G94 G91.1", "{workOffset}", "G64 P{pathTolerance}"};
    post.toolChange = {"G53 G0 Z0", "T{tool} M6 G43 H{lengthOffset}"};
    post.rangeChange = {"(MSG, Belt change: {rangeName}, {rangeMin}-{rangeMax} rpm)", "M0"};
    post.end = {"G53 G0 Z0", "M30"};
    post.cycles = {"drill", "dwell", "peck", "chipbreak", "tap", "bore", "boredwell"};
    return post;
}

Post linuxCncMill()
{
    Post post = pathPilotMill();
    post.id = "linuxcnc-mill";
    post.name = "LinuxCNC mill";
    post.percentLines = false;
    post.toolChange = {"G53 G0 Z0", "T{tool} M6", "G43 H{lengthOffset}"};
    post.rangeChange = {"(MSG, Spindle range: {rangeName}, {rangeMin}-{rangeMax} rpm)", "M0"};
    post.end = {"G53 G0 Z0", "M2"};
    post.cycles = {"drill", "dwell", "peck", "chipbreak", "bore", "boredwell"};
    return post;
}

Post grbl()
{
    Post post;
    post.id = "grbl";
    post.name = "GRBL";
    post.fileExtension = "gcode";
    post.percentLines = false;
    post.decimalsMm = 3;
    post.header = {"{unitCode} G90 G17 G94", "{workOffset}"};
    // GRBL has no tool table and no M6: the spindle rises to the top of its travel for room, and
    // the stop asks the operator to change the tool and set its length before going on.
    post.toolChange = {
        "G53 G0 Z0", "(MSG, Change to T{tool}: {toolDescription}, then set Z zero for its length and resume)",
        "M0"};
    // The program ends with the spindle at the top of its travel, as on the other posts, so the
    // part can be taken out.
    post.end = {"G53 G0 Z0", "M30"};
    post.coolant = {{"air", "M8"}, {"flood", "M8"}, {"mist", "M7"}};
    post.cutterCompensation = false;
    return post;
}

/// An array of strings; `fallback` when missing; a fault for another type or a non-string element.
std::vector<std::string> readLines(const Json& object, std::string_view key,
                                   std::vector<std::string> fallback, MemberReader& reader)
{
    const Json* array = reader.array(object, key);
    if (array == nullptr) {
        return fallback;
    }
    std::vector<std::string> lines;
    const MemberReader::Scope scope(reader, key);
    for (std::size_t i = 0; i < array->size() && reader.ok(); ++i) {
        const MemberReader::Scope element(reader, i);
        if (reader.isString((*array)[i])) {
            lines.push_back((*array)[i].get<std::string>());
        }
    }
    return lines;
}

std::map<std::string, std::string> readCoolants(const Json& object,
                                                std::map<std::string, std::string> fallback,
                                                MemberReader& reader)
{
    const Json* codes = reader.object(object, "coolant");
    if (codes == nullptr) {
        return fallback;
    }
    std::map<std::string, std::string> out;
    const MemberReader::Scope scope(reader, "coolant");
    for (const auto& [name, code] : codes->get_ref<const Json::object_t&>()) {
        const MemberReader::Scope member(reader, name);
        if (!reader.isString(code)) {
            break;
        }
        out[name] = code.get<std::string>();
    }
    return out;
}

/// Every member after "format", in the order of the file's table.
Post readPost(const Json& value, MemberReader& reader)
{
    Post post;
    post.id = reader.string(value, "id", {});
    post.name = reader.string(value, "name", post.id);
    post.fileExtension = reader.string(value, "fileExtension", post.fileExtension);
    post.percentLines = reader.boolean(value, "percentLines", post.percentLines);
    post.lineNumbers = reader.boolean(value, "lineNumbers", post.lineNumbers);
    post.lineNumberStart = reader.int32(value, "lineNumberStart", post.lineNumberStart);
    post.lineNumberStep = reader.int32(value, "lineNumberStep", post.lineNumberStep);
    post.decimalsIn = reader.int32(value, "decimalsIn", post.decimalsIn);
    post.decimalsMm = reader.int32(value, "decimalsMm", post.decimalsMm);
    post.feedDecimalsIn = reader.int32(value, "feedDecimalsIn", post.feedDecimalsIn);
    post.feedDecimalsMm = reader.int32(value, "feedDecimalsMm", post.feedDecimalsMm);
    post.commentStart = reader.string(value, "commentStart", post.commentStart);
    post.commentEnd = reader.string(value, "commentEnd", post.commentEnd);
    post.message = reader.string(value, "message", post.message);
    post.header = readLines(value, "header", post.header, reader);
    post.toolChange = readLines(value, "toolChange", post.toolChange, reader);
    post.rangeChange = readLines(value, "rangeChange", post.rangeChange, reader);
    post.end = readLines(value, "end", post.end, reader);
    post.spindleClockwise = reader.string(value, "spindleClockwise", post.spindleClockwise);
    post.spindleCounterClockwise =
        reader.string(value, "spindleCounterClockwise", post.spindleCounterClockwise);
    post.spindleStop = reader.string(value, "spindleStop", post.spindleStop);
    post.coolant = readCoolants(value, post.coolant, reader);
    post.coolantOff = reader.string(value, "coolantOff", post.coolantOff);
    post.arcs = reader.boolean(value, "arcs", post.arcs);
    post.helicalArcs = reader.boolean(value, "helicalArcs", post.helicalArcs);
    post.maxArcSweep = reader.number(value, "maxArcSweep", post.maxArcSweep);
    post.arcLineTolerance = reader.number(value, "arcLineTolerance", post.arcLineTolerance);
    post.cycles = readLines(value, "cycles", post.cycles, reader);
    post.modal = reader.boolean(value, "modal", post.modal);
    post.cutterCompensation = reader.boolean(value, "cutterCompensation", post.cutterCompensation);
    return post;
}

Json linesToJson(const std::vector<std::string>& lines)
{
    return jsonArrayOf(lines, [](const std::string& line) { return line; });
}

}  // namespace

std::vector<Post> builtInPosts()
{
    return {pathPilotMill(), linuxCncMill(), grbl()};
}

std::string postLibraryFolder()
{
    return camLibraryFolder("posts");
}

Result<Post> postFromJson(const Json& value)
{
    if (!value.is_object()) {
        return Error{"A post is a JSON object."};
    }
    MemberReader reader;
    const std::string format = reader.string(value, "format", {});
    if (reader.ok() && format != kFormat) {
        return Error{"Not an KestravaCAD post."};
    }
    Post post = reader.ok() ? readPost(value, reader) : Post();
    switch (reader.fault()) {
        case MemberFault::None:
            break;
        case MemberFault::Missing:  // the post's reads all have defaults
        case MemberFault::WrongType:
            return Error{"The post has a field of the wrong type: " + reader.faultText()};
        case MemberFault::OutOfRange:
            return Error{"The post has a field out of range: " + reader.faultText()};
    }
    if (post.id.empty()) {
        return Error{"A post needs an id."};
    }
    return post;
}

Json postToJson(const Post& post)
{
    Json coolant = Json::object();
    for (const auto& [name, code] : post.coolant) {
        coolant[name] = code;
    }
    // Members in byte order of their keys.
    Json out = Json::object();
    out["arcLineTolerance"] = post.arcLineTolerance;
    out["arcs"] = post.arcs;
    out["commentEnd"] = post.commentEnd;
    out["commentStart"] = post.commentStart;
    out["coolant"] = std::move(coolant);
    out["coolantOff"] = post.coolantOff;
    out["cutterCompensation"] = post.cutterCompensation;
    out["cycles"] = linesToJson(post.cycles);
    out["decimalsIn"] = post.decimalsIn;
    out["decimalsMm"] = post.decimalsMm;
    out["end"] = linesToJson(post.end);
    out["feedDecimalsIn"] = post.feedDecimalsIn;
    out["feedDecimalsMm"] = post.feedDecimalsMm;
    out["fileExtension"] = post.fileExtension;
    out["format"] = kFormat;
    out["header"] = linesToJson(post.header);
    out["helicalArcs"] = post.helicalArcs;
    out["id"] = post.id;
    out["lineNumberStart"] = post.lineNumberStart;
    out["lineNumberStep"] = post.lineNumberStep;
    out["lineNumbers"] = post.lineNumbers;
    out["maxArcSweep"] = post.maxArcSweep;
    out["message"] = post.message;
    out["modal"] = post.modal;
    out["name"] = post.name;
    out["percentLines"] = post.percentLines;
    out["rangeChange"] = linesToJson(post.rangeChange);
    out["spindleClockwise"] = post.spindleClockwise;
    out["spindleCounterClockwise"] = post.spindleCounterClockwise;
    out["spindleStop"] = post.spindleStop;
    out["toolChange"] = linesToJson(post.toolChange);
    out["version"] = 1;
    return out;
}

std::vector<Post> postLibrary()
{
    std::vector<Post> posts = builtInPosts();
    mergeById(posts, readLibraryFolder<Post>(postLibraryFolder(),
                                             [](const Json& value) { return postFromJson(value); }));
    return posts;
}

const Post* findPost(const std::vector<Post>& posts, std::string_view id)
{
    for (const Post& post : posts) {
        if (post.id == id) {
            return &post;
        }
    }
    return nullptr;
}

bool isProgramExtension(const Post& post, std::string_view extension)
{
    const std::string lower = toLowerAscii(std::string(extension));
    if (lower.empty()) {
        return false;
    }
    return lower == toLowerAscii(post.fileExtension) ||
           std::find(kProgramExtensions.begin(), kProgramExtensions.end(), lower) != kProgramExtensions.end();
}

}  // namespace cad::cam
