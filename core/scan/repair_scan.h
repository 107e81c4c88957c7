// The repair_scan work on a copy of a scan's state: argument checks, defaults, which repair step
// runs with which values, and the message.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/scan/scan_object.h"

namespace cad {

/// The hole numbers of a `holes` text such as "0; 3": pieces split at ';', blank pieces skipped,
/// each a base-10 whole number (leading blanks allowed, read up to the first non-digit). Nothing
/// when a piece does not start with a number or exceeds the 32-bit range.
std::optional<std::vector<std::uint64_t>> parseHoleNumbers(const std::string& text);

/// Runs the record's repair `operation` on a new copy of the state's mesh: the new state has that
/// mesh, no regions, and the old placement; `message` is the operation's own message or
/// "<label>: " and the repair summary's sentence.
Result<ScanState> repairScan(const CommandRecord& record, ScanState start, const std::string& label,
                             std::string& message);

}  // namespace cad
