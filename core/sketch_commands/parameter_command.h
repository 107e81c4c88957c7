// set_parameter, rename_parameter and delete_parameter: the document's named parameters added,
// changed, renamed and deleted, every stored expression re-evaluated after the change, and the
// change refused when it would break any of them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/document/expression_holders.h"

namespace cad {

/// One class for the three parameter commands. The arguments are read from the stored record
/// when the command runs. Before each run the parameter list and every value the re-evaluation
/// can rewrite are saved; a refused change and an undo put them back exactly.
class ParameterCommand : public Command {
public:
    enum class Mode : std::int32_t { Set = 0, Rename = 1, Delete = 2 };

    ParameterCommand(Mode mode, CommandRecord record);

    /// The record the command was made from, unchanged.
    CommandRecord record() const override { return storedRecord_; }
    /// "<name> = <value>", "Renamed <name> to <to>." or "Deleted <name>."; or the refusal,
    /// leaving the document as it was.
    CommandResult execute(Document& document) override;
    /// Puts back the parameters and stored values from before the last execute.
    void undo(Document& document) override;

private:
    CommandResult set(Document& document, const std::string& name);
    CommandResult rename(Document& document, const std::string& name);
    CommandResult remove(Document& document, const std::string& name);
    /// Installs the list and re-evaluates; refuses with "That would break ..." on any warning.
    CommandResult apply(Document& document, std::vector<Parameter> parameters, std::string message);

    Mode mode_;
    CommandRecord storedRecord_;
    /// The document's parameters and stored values as they were when execute last ran.
    std::optional<SavedExpressionValues> before_;
};

/// The factories: each checks the argument names and that the names it needs are texts.
Result<std::unique_ptr<Command>> makeSetParameterCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeRenameParameterCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeDeleteParameterCommand(const CommandRecord& record);

/// The text a number given as an expression is stored as: the number in plain decimals, exactly
/// as given (the shortest form that reads back the same), and " mm" ("25 mm", "0.0254 mm").
std::string millimetreExpression(const CommandValue& value);

}  // namespace cad
