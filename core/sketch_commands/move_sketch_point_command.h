// move_sketch_point: one point of a sketch dragged to a position, the constrained geometry
// following, as a user drags it with the mouse.
#pragma once

#include <memory>
#include <string>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Solves the sketch with `point` pulled to `target` (millimetres, sketch coordinates).
class MoveSketchPointCommand : public SketchSnapshotCommand {
public:
    MoveSketchPointCommand(std::string sketchName, sketch::Reference point, gp_Pnt2d target);

    /// move_sketch_point with sketch, point (as "Line1.end"), x and y (millimetres).
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    sketch::Reference point_;
    gp_Pnt2d target_;
};

/// The factory of move_sketch_point.
Result<std::unique_ptr<Command>> makeMoveSketchPointCommand(const CommandRecord& record);

}  // namespace cad
