// post_setup: finds the setup, posts it and answers the program (or its file's size) and the
// notes as JSON; a failed posting or a program with serious notes is an error reply. A program with
// serious notes is written to a file only when the client asks for it, a file only with a program's
// extension, through a temporary file, and replacing only a program of ours unless asked.
#include "core/mcp/post_setup_tool.h"

#include <sys/stat.h>
#include <algorithm>
#include <fstream>
#include <string>

#include "core/base/atomic_file.h"
#include "core/base/text_utils.h"
#include "core/base/utf8_path.h"
#include "core/cam/cam_objects.h"
#include "core/cam/post.h"
#include "core/cam/post_setup.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/file_names.h"
#include "core/exchange/file_helpers.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "post_setup";
/// How much of a refusal the reply quotes; a posted program's report is answered whole.
constexpr std::size_t kMaxRefusalCharacters = 2000;
/// How much of an existing file is read to tell whether it is a program of ours.
constexpr std::streamsize kOwnProgramProbe = 4096;
/// A comment every program the writer makes carries near its start, whatever the post.
constexpr std::string_view kOwnProgramMark = "KestravaCAD CAM is experimental";

std::string refusal(std::string_view text)
{
    return std::string(kToolName) + ": " + std::string(text);
}

Json notesJson(const std::vector<cam::PostNote>& notes)
{
    Json list = Json::array();
    for (const cam::PostNote& note : notes) {
        list.push_back({{"level", note.level}, {"where", note.where}, {"text", note.text}});
    }
    return list;
}

/// Whether something other than a regular file (a folder, a pipe, a device) sits at the path.
bool holdsOtherThanAFile(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

/// Whether a file at the path would be replaced although it is not a program of ours: it exists,
/// is not empty, and its start lacks the comment every program we post carries.
bool holdsAnotherFile(const std::string& path)
{
    std::ifstream in(utf8ToPath(path), std::ios::binary);
    if (!in) {
        return false;
    }
    std::string start(static_cast<std::size_t>(kOwnProgramProbe), '\0');
    in.read(start.data(), kOwnProgramProbe);
    start.resize(static_cast<std::size_t>(in.gcount()));
    return !start.empty() && start.find(kOwnProgramMark) == std::string::npos;
}

/// The usual program extensions: ".nc, .ngc, .tap, .gcode, .cnc".
std::string usualExtensions()
{
    std::string list;
    for (const std::string_view extension : cam::kProgramExtensions) {
        list += (list.empty() ? "." : ", .") + std::string(extension);
    }
    return list;
}

/// The extensions a program of `post` may be written with, for a refusal: ".nc, .ngc, ... or .cnc",
/// the post's own last when it is not among the usual ones.
std::string extensionList(const cam::Post& post)
{
    std::vector<std::string> names;
    for (const std::string_view extension : cam::kProgramExtensions) {
        names.push_back("." + std::string(extension));
    }
    const std::string own = toLowerAscii(post.fileExtension);
    if (!own.empty() && std::find(cam::kProgramExtensions.begin(), cam::kProgramExtensions.end(), own) ==
                            cam::kProgramExtensions.end()) {
        names.push_back("." + text::excerpt(own) + " (the " + text::excerpt(post.name) + " post's)");
    }
    std::string list;
    for (std::size_t i = 0; i < names.size(); ++i) {
        list += (i == 0 ? "" : i + 1 == names.size() ? " or " : ", ") + names[i];
    }
    return list;
}

/// The path's checks that need the setup's post: its extension (one a program is saved with), and
/// what it would replace.
Result<void> checkTarget(const std::string& path, const CamSetup& setup, bool replace)
{
    const std::vector<cam::Post> posts = cam::postLibrary();
    if (const cam::Post* post = cam::findPost(posts, setup.output.post)) {
        const std::string extension = fileExtensionLower(path);
        if (extension.size() < 2 || !cam::isProgramExtension(*post, std::string_view(extension).substr(1))) {
            return Error{refusal("'path' must end in a program's extension: " + extensionList(*post) + ".")};
        }
    }
    if (!replace && holdsAnotherFile(path)) {
        return Error{refusal(text::excerpt(path) +
                             " isn't a program posted by KestravaCAD: pass 'replace' true to replace it.")};
    }
    return {};
}

/// The call's result; `report` tells whether its text is the JSON report (answered whole even
/// when the program is not clean) rather than a refusal.
CommandResult postSetupCall(McpHost& host, const CommandRecord& arguments, bool& isReport)
{
    isReport = false;
    const Result<std::optional<std::string>> name = readText(arguments, "setup");
    if (!name) return CommandResult::failure(name.error());
    if (!*name || (*name)->empty()) {
        return CommandResult::failure(refusal("give the setup to post ('setup')."));
    }
    const Result<std::optional<std::string>> path = readText(arguments, "path");
    if (!path) return CommandResult::failure(path.error());
    if (*path) {
        if (Result<void> usable = checkPathText(kToolName, "path", **path); !usable) {
            return CommandResult::failure(usable.error());
        }
        if ((*path)->empty() || holdsOtherThanAFile(**path)) {
            return CommandResult::failure(refusal("'path' must name a regular file."));
        }
    }
    const Result<bool> writeWithErrors = readBoolean(arguments, "write_with_errors", false);
    if (!writeWithErrors) return CommandResult::failure(writeWithErrors.error());
    const Result<bool> replace = readBoolean(arguments, "replace", false);
    if (!replace) return CommandResult::failure(replace.error());
    const Document& document = host.document();
    const CamSetup* setup = document.findAs<CamSetup>(**name);
    if (setup == nullptr) {
        return CommandResult::failure("No setup named '" + text::excerpt(**name) + "'.");
    }
    if (*path && setup->error.empty()) {
        if (Result<void> target = checkTarget(**path, *setup, *replace); !target) {
            return CommandResult::failure(target.error());
        }
    }
    const Result<cam::PostResult> program = postSetup(document, *setup);
    if (!program) return CommandResult::failure(program.error());

    Json report = Json::object();
    report["setup"] = setup->name();
    report["clean"] = program->isClean();
    if (*path) {
        // A program the checks call unsafe reaches a machine only when the client says so.
        const bool write = program->isClean() || *writeWithErrors;
        if (write) {
            const AtomicWriteStatus written = writeFileAtomically(utf8ToPath(**path), program->code);
            if (written != AtomicWriteStatus::Written) {
                return CommandResult::failure("Couldn't write " + text::excerpt(**path) + ".");
            }
        }
        report["path"] = **path;
        report["written"] = write;
        if (write) {
            report["bytes"] = program->code.size();
        }
        if (!program->isClean()) {
            report["message"] = write
                                    ? "Written with its errors, as 'write_with_errors' asked: read the notes "
                                      "before running it."
                                    : "The program has errors (see the notes): no file was written. Pass "
                                      "'write_with_errors' true to write it all the same.";
        }
    } else {
        report["program"] = program->code;
    }
    report["notes"] = notesJson(program->notes);
    isReport = true;
    return {program->isClean(), reportText(report)};
}

/// The tool's reply: the report whole, a refusal cut short as every refusal is.
Json postSetupReply(McpHost& host, const CommandRecord& arguments)
{
    bool isReport = false;
    const CommandResult result = postSetupCall(host, arguments, isReport);
    Json content = Json::object();
    content["type"] = "text";
    content["text"] = isReport ? result.message : text::excerpt(result.message, kMaxRefusalCharacters);
    Json reply = Json::object();
    reply["content"] = Json::array({std::move(content)});
    reply["isError"] = !result.ok;
    return reply;
}

}  // namespace

Tool postSetupTool(McpHost& host)
{
    return {
        kToolName,
        "Posts a CAM setup: its operations, in document order, written as one G-code program through the "
        "setup's post, its rapids checked against the stock as the earlier moves leave it and against the "
        "part. The answer is JSON: 'setup', 'clean' (false when a note is serious), 'program' (the program "
        "text; or, with 'path', 'path', 'written', 'bytes' (the size of the file written) and a 'message' "
        "when "
        "the program has errors) and 'notes', each with level (0 an error, 1 a warning), where (the "
        "operation's name, empty for the whole program) and text. The reply is an error when posting fails "
        "or a note is serious. Changes nothing in the document.",
        {textParam("setup", true, "The setup to post: its name or label.", {}),
         textParam(
             "path", false,
             "A file to write the program to instead of answering it; it must end in a program's "
             "extension (" +
                 usualExtensions() +
                 ", or the setup's post's own). It is written whole through a temporary file. A program "
                 "with errors is not written unless 'write_with_errors' is true.",
             {}),
         boolParam("write_with_errors", false,
                   "Write the program to 'path' even when a note is an error (default false: such a program "
                   "is not written)."),
         boolParam("replace", false,
                   "Replace a file at 'path' that isn't a program posted by this program (default false: "
                   "such a file is kept and the call refused).")},
        nullptr,
        [&host](const CommandRecord& arguments) { return postSetupReply(host, arguments); },
    };
}

}  // namespace cad::mcp
