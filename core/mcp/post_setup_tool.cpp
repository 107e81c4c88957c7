// post_setup: finds the setup, posts it and answers the program (or its file's size) and the
// notes as JSON; a failed posting or a program with serious notes is an error reply.
#include "core/mcp/post_setup_tool.h"

#include <fstream>
#include <string>
#include <sys/stat.h>

#include "core/base/text_utils.h"
#include "core/cam/cam_objects.h"
#include "core/cam/post_setup.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/exchange/file_helpers.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "post_setup";
/// How much of a refusal the reply quotes; a posted program's report is answered whole.
constexpr std::size_t kMaxRefusalCharacters = 2000;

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

Result<void> writeProgramFile(const std::string& path, const std::string& code)
{
    return writeThroughTemporaryFile(path, [&code](const std::string& temporary) {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(code.data(), static_cast<std::streamsize>(code.size()));
        out.close();
        return !out.fail();
    });
}

/// The call's result; `report` tells whether its text is the JSON report (answered whole even
/// when the program is not clean) rather than a refusal.
CommandResult postSetupCall(McpHost& host, const CommandRecord& arguments, bool& isReport)
{
    isReport = false;
    const Result<std::optional<std::string>> name = readText(arguments, "setup");
    if (!name) return CommandResult::failure(name.error());
    if (!*name || (*name)->empty()) {
        return CommandResult::failure(std::string(kToolName) + ": give the setup to post ('setup').");
    }
    const Result<std::optional<std::string>> path = readText(arguments, "path");
    if (!path) return CommandResult::failure(path.error());
    if (*path) {
        if (Result<void> usable = checkPathText(kToolName, "path", **path); !usable) {
            return CommandResult::failure(usable.error());
        }
        if ((*path)->empty() || holdsOtherThanAFile(**path)) {
            return CommandResult::failure(std::string(kToolName) + ": 'path' must name a regular file.");
        }
    }
    const Document& document = host.document();
    const CamSetup* setup = document.findAs<CamSetup>(**name);
    if (setup == nullptr) {
        return CommandResult::failure("No setup named '" + text::excerpt(**name) + "'.");
    }
    const Result<cam::PostResult> program = postSetup(document, *setup);
    if (!program) return CommandResult::failure(program.error());

    Json report = Json::object();
    report["setup"] = setup->name();
    report["clean"] = program->isClean();
    if (*path) {
        if (Result<void> written = writeProgramFile(**path, program->code); !written) {
            return CommandResult::failure(written.error());
        }
        report["path"] = **path;
        report["bytes"] = program->code.size();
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
        "setup's post. The answer is JSON: 'setup', 'clean' (false when a note is serious), 'program' (the "
        "program text; or, with 'path', 'path' and 'bytes', the size of the file written) and 'notes', each "
        "with level (0 an error, 1 a warning), where (the operation's name, empty for the whole program) and "
        "text. The reply is an error when posting fails or a note is serious. Changes nothing in the document.",
        {textParam("setup", true, "The setup to post: its name or label.", {}),
         textParam("path", false,
                   "A file to write the program to instead of answering it; an existing file is replaced "
                   "whole once the new one is complete.",
                   {})},
        nullptr,
        [&host](const CommandRecord& arguments) { return postSetupReply(host, arguments); },
    };
}

}  // namespace cad::mcp
