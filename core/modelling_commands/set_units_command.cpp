// set_units: reading the unit and setting it.
#include "core/modelling_commands/set_units_command.h"

#include "core/commands/command_registry.h"
#include "core/document/document.h"

namespace cad {

CommandRecord SetUnitsCommand::record() const
{
    CommandRecord record("set_units");
    record.set("length", std::string(units::unitSuffix(unit_)));
    return record;
}

CommandResult SetUnitsCommand::execute(Document& document)
{
    previousUnit_ = document.lengthUnit();
    document.setLengthUnit(unit_);
    return CommandResult::success("Units: " + std::string(units::unitName(unit_)) + ".");
}

void SetUnitsCommand::undo(Document& document)
{
    document.setLengthUnit(previousUnit_);
}

Result<std::unique_ptr<Command>> makeSetUnitsCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"length"}); !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> text = record.string("length");
    const std::optional<units::Length> unit = text ? units::parseUnit(*text) : std::nullopt;
    if (!unit) {
        return Error{"set_units: 'length' must be one of mm, cm, m, in, ft."};
    }
    return std::unique_ptr<Command>(std::make_unique<SetUnitsCommand>(*unit));
}

}  // namespace cad
