// open_flat_pattern: unfold and an open fold the first time, or the body's last fold opened again,
// run as one undo step through the command stack.
#include "core/mcp/flat_pattern_tool.h"

#include <string>

#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/param_feature.h"
#include "core/mcp/mcp_host.h"
#include "core/mcp/report_json.h"
#include "core/sheetmetal/sheet_rules.h"

namespace cad::mcp {
namespace {

constexpr const char* kToolName = "open_flat_pattern";

/// The name of the body's last Fold, or empty.
std::string lastFold(const Document& document, const GeometryObject& body)
{
    std::string fold;
    for (const std::string& name : body.features()) {
        const auto* feature = dynamic_cast<const ParamFeature*>(document.objectNamed(name));
        if (feature != nullptr && feature->kind() == "Fold") fold = name;
    }
    return fold;
}

CommandResult openFlatPattern(McpHost& host, const CommandRecord& arguments)
{
    const Result<std::optional<std::string>> bodyText = readText(arguments, "body");
    if (!bodyText) return CommandResult::failure(bodyText.error());
    if (!*bodyText || (*bodyText)->empty()) {
        return CommandResult::failure(std::string(kToolName) + ": give the sheet-metal body ('body').");
    }
    const Result<std::optional<std::string>> faceText = readText(arguments, "face");
    if (!faceText) return CommandResult::failure(faceText.error());

    Document& document = host.document();
    const GeometryObject* body = document.findAs<GeometryObject>(**bodyText);
    if (body == nullptr) return CommandResult::failure("No body named '" + clientText(**bodyText) + "'.");
    const std::string bodyName = body->name();
    CommandStack& stack = host.commandStack();

    if (const std::string fold = lastFold(document, *body); !fold.empty()) {
        // Already open: nothing to do, and no empty step on the undo stack.
        const Json& params = document.findAs<ParamFeature>(fold)->params();
        const auto open = params.find("open");
        if (open != params.end() && open->is_boolean() && open->get<bool>()) {
            return CommandResult::success(bodyName + "'s flat pattern is already open (" + fold +
                                          "): features made now go in before " + fold + ".");
        }
        CommandRecord edit("edit_fold");
        edit.set("feature", fold);
        edit.set("open", true);
        const CommandStack::GroupGuard group(stack);
        const CommandResult opened = stack.run(edit);
        if (!opened.ok) return opened;
        return CommandResult::success("Opened " + bodyName + "'s flat pattern (" + fold +
                                      "): features made now go in before " + fold + ".");
    }
    if (!sheetRulesOfBody(document, *body)) {
        return CommandResult::failure(bodyName +
                                      " isn't sheet metal: give it rules with sheet_rules (or start it "
                                      "with sheet_flange) first.");
    }
    CommandRecord unfold("unfold");
    unfold.set("target", bodyName);
    if (*faceText && !(*faceText)->empty()) {
        const std::string& face = **faceText;
        unfold.set("face", face.find('/') == std::string::npos ? bodyName + "/" + face : face);
    }
    CommandRecord fold("fold");
    fold.set("target", bodyName);
    fold.set("open", true);
    CommandResult result;
    {
        const CommandStack::GroupGuard group(stack);
        result = stack.run(unfold);
        if (!result.ok) return result;
        result = stack.run(fold);
    }
    if (!result.ok) {
        stack.undo();  // the unfold alone is no flat pattern to work on
        return result;
    }
    std::string made = "the new features";
    const GeometryObject* now = document.findAs<GeometryObject>(bodyName);
    if (now != nullptr && now->features().size() >= 2) {
        const std::vector<std::string>& names = now->features();
        made = names[names.size() - 2] + " and " + names.back();
    }
    return CommandResult::success("Laid " + bodyName + " flat (" + made +
                                  ", open): features made now go in before " + lastFold(document, *now) +
                                  "; edit_fold with open false folds it back.");
}

}  // namespace

Tool openFlatPatternTool(McpHost& host)
{
    return {
        kToolName,
        "Lay a sheet-metal body flat to work on it (holes, cuts and other features made now go in before the "
        "fold and are carried onto the bent part when it is folded back with edit_fold, open false). The "
        "first "
        "time it adds an unfold and an open fold; later it opens the body's last fold again. One undo step.",
        {objectParam("body", true,
                     "The sheet-metal body (one with sheet_flange or sheet_rules), e.g. \"Body1\".", "body"),
         modelRefParam(
             "face", false,
             "The flat face that stays put, e.g. \"Body1/Flange1.side.Line1\" (default: the largest).")},
        [&host](const CommandRecord& arguments) { return openFlatPattern(host, arguments); }};
}

}  // namespace cad::mcp
