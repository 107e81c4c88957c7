// set_units: the document's display length unit (geometry stays in millimetres).
#pragma once

#include <memory>

#include "core/base/result.h"
#include "core/base/units.h"
#include "core/commands/command.h"

namespace cad {

/// Sets the unit lengths are shown and bare numbers are read in; undo puts the earlier one back.
class SetUnitsCommand : public Command {
public:
    explicit SetUnitsCommand(units::Length unit) : unit_(unit) {}

    /// set_units with "length" as the unit's suffix ("mm", "cm", "m", "in", "ft").
    CommandRecord record() const override;
    /// "Units: <name>." ("Inches"); never fails.
    CommandResult execute(Document& document) override;
    void undo(Document& document) override;

private:
    units::Length unit_;
    units::Length previousUnit_ = units::Length::Millimeters;
};

/// The factory of set_units: `length`, a unit suffix or name in any letter case (no blanks).
Result<std::unique_ptr<Command>> makeSetUnitsCommand(const CommandRecord& record);

}  // namespace cad
