// Writers of entity values as command arguments: what an adding command's record holds so that
// running the record again makes the same entity.
#pragma once

#include "core/commands/command_record.h"
#include "core/sketch/entity.h"

namespace cad {

/// Appends the geometry's arguments in the words of its `add_` command: a point's `x`, `y`; an
/// arc's `cx`, `cy`, `radius`, `start_angle`, `sweep_angle`; a polygon's `cx`, `cy`, `sides`,
/// `radius` (circumradius), `rotation`; a spline's `points` and, when closed, `closed`; a slot's
/// `x1`, `y1`, `x2`, `y2`, `width`; a text's `x`, `y` and its options. Millimetres and degrees.
/// Lines, circles and rectangles write their own records, so nothing is added for them.
void writeEntityArguments(CommandRecord& record, const sketch::Geometry& geometry);

/// Appends a text's options: `text`, `height` and `font` always, every other option only where
/// it differs from a new text (percentages as percent, alignment words as words).
void writeTextArguments(CommandRecord& record, const sketch::Text& text);

}  // namespace cad
