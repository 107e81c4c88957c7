// Argument merging: a CAM command's record turned into (or laid over) a setup's or operation's
// definition, checked by the parameter catalogue, lengths in millimetres, with the machine and the
// tool found in their libraries and copied in.
#pragma once

#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/base/result.h"
#include "core/cam/tool.h"
#include "core/commands/command_record.h"
#include "core/commands/param_spec.h"

namespace cad {

/// Converts the record's arguments that `params` names (all but those in `skip`) by their kinds
/// and stores them in `definition` under their names: the first bad argument is the message.
Result<Json> argumentsToJson(const CommandRecord& record, const std::vector<ParamSpec>& params,
                             Json definition, const std::vector<std::string_view>& skip);
/// An operation's definition with the record's arguments merged in (the tool selected and copied).
Result<Json> mergeOperationArguments(const CommandRecord& record, Json definition);
/// A setup's definition with the record's arguments merged in (the machine copied, the post checked).
Result<Json> mergeSetupArguments(const CommandRecord& record, Json definition);

namespace cam {

/// The tool the record's "library" and "tool" name: the library a ".json" file path or a library
/// of the tools folder found by name or file stem (ASCII letter case ignored); the tool by number,
/// id or part of its description.
Result<Tool> selectTool(const CommandRecord& record);

}  // namespace cam
}  // namespace cad
