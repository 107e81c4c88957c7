// The factories of the entity-adding commands: each reads and checks a record's arguments and
// builds the command, without looking at the document. Values are checked when the command runs.
#pragma once

#include <memory>
#include <string>

#include "core/base/result.h"
#include "core/commands/command.h"
#include "core/commands/command_record.h"
#include "core/sketch/entity.h"

namespace cad {

Result<std::unique_ptr<Command>> makeAddLineCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddRectangleCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddCircleCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddPointCommand(const CommandRecord& record);
/// The centre form (cx, cy, radius or diameter, start_angle, sweep_angle) or, when any of x1,
/// x2, x3 is given, the arc from (x1, y1) through (x2, y2) to (x3, y3).
Result<std::unique_ptr<Command>> makeAddArcCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddPolygonCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddSlotCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeAddSplineCommand(const CommandRecord& record);

/// The common end of the factories that make an AddEntityCommand: reads `sketch` and
/// `construction` and reports the first failure among the sketch name, `geometry` and the flag.
Result<std::unique_ptr<Command>> makeAddEntityCommand(const CommandRecord& record, std::string commandName,
                                                      Result<sketch::Geometry> geometry);

}  // namespace cad
