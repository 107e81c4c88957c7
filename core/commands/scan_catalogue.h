// The catalogue entries of the scan commands: importing, changing, fitting, aligning and
// comparing scans.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// Each argument of the record checked against its parameter's kind, whatever the operation does
/// with it: a text that is not text ("<command>: '<name>' must be text.", unless the parameter
/// lists its words and the command words its own refusal), a length or number its reader refuses
/// (the readers' messages), a whole number that is not whole ("... must be a whole number."). A
/// number or length written with parameter names is left to the command.
Result<void> checkScanArgumentTypes(const CommandRecord& record, const std::vector<ParamSpec>& params);

/// `factory` behind a check of the record's argument names against exactly the names of
/// `params` (an unknown name is refused with checkArgumentNames' message) and of their kinds
/// (checkScanArgumentTypes), before any command is built.
CommandFactory checkScanCommandArguments(std::vector<ParamSpec> params, CommandFactory factory);

/// Adds the scan commands in their catalogue order: import_scan, repair_scan, scan_regions,
/// extract_scan, align_scan, move_scan, section_scan, scan_to_body, outline_scan, add_deviation,
/// edit_deviation.
void registerScanCommands(CommandRegistry& registry);

}  // namespace cad
