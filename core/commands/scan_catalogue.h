// The catalogue entries of the scan commands: importing, changing, fitting, aligning and
// comparing scans.
#pragma once

#include <vector>

#include "core/commands/command_registry.h"
#include "core/commands/param_spec.h"

namespace cad {

/// `factory` behind a check of the record's argument names against exactly the names of
/// `params`: an unknown name is refused with checkArgumentNames' message before any command is
/// built.
CommandFactory checkScanCommandArguments(std::vector<ParamSpec> params, CommandFactory factory);

/// Adds the scan commands in their catalogue order: import_scan, repair_scan, scan_regions,
/// extract_scan, align_scan, move_scan, section_scan, scan_to_body, outline_scan, add_deviation,
/// edit_deviation.
void registerScanCommands(CommandRegistry& registry);

}  // namespace cad
