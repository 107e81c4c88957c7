// The four CAM commands (add_setup, edit_setup, add_operation, edit_operation): one command class
// that checks a definition by evaluating it before it adds the object or replaces a definition,
// and keeps what undo needs; their factories and the checks they share.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/param_spec.h"
#include "core/document/document_object.h"

namespace cad {

class CommandRegistry;

/// Adds or edits a CAM setup (`kind` 0) or operation (`kind` 1). The first execution writes the
/// defaults, the generated name and canonical references back into the record; undo of an add
/// keeps the removed object and redo puts the very same object back unevaluated; undo of an edit
/// puts the previous definition back.
class CamCommand final : public Command {
public:
    CamCommand(CommandRecord record, std::int32_t kind, std::string name, Json definition, bool editing);
    ~CamCommand() override;

    CommandRecord record() const override { return record_; }
    /// "Created <name>." (an operation's notes after it), "Changed <name>.", or an empty message
    /// on the redo of an add. A failure leaves the document as it was.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    CommandResult addSetup(Document& document);
    CommandResult addOperation(Document& document);
    CommandResult edit(Document& document);

    CommandRecord record_;
    std::int32_t kind_;
    std::string name_;
    Json definition_;
    bool editing_;
    std::optional<Json> previous_;
    EntityPins previousPins_;
    std::unique_ptr<DocumentObject> kept_;
};

/// Success when every argument of the record is a parameter of `params`; otherwise
/// "<command>: unknown argument '<key>'. Expected one of: <names>." for the first that isn't.
Result<void> checkArgumentNames(const CommandRecord& record, const std::vector<ParamSpec>& params);

/// Rewrites "bodies" (found among the bodies by name, letter case or label), "orientation" and
/// "geometry" of the definition into canonical form, and the record's arguments with them.
Result<void> canonicalizeCamReferences(const Document& document, Json& definition, CommandRecord& record);

Result<std::unique_ptr<Command>> makeAddSetupCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditSetupCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddOperationCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeEditOperationCommand(const CommandRecord& record);

/// The registry entries, one each.
void registerAddSetup(CommandRegistry& registry);
void registerEditSetup(CommandRegistry& registry);
void registerAddOperation(CommandRegistry& registry);
void registerEditOperation(CommandRegistry& registry);

}  // namespace cad
