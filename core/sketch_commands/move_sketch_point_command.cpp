// move_sketch_point: the factory, the drag through the solver and the record.
#include "core/sketch_commands/move_sketch_point_command.h"

#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/sketch/solve.h"
#include "core/sketch_commands/add_constraint_command.h"
#include "core/sketch_commands/constraint_commands.h"

namespace cad {

MoveSketchPointCommand::MoveSketchPointCommand(std::string sketchName, sketch::Reference point,
                                               gp_Pnt2d target)
    : SketchSnapshotCommand(std::move(sketchName)), point_(std::move(point)), target_(target)
{
}

CommandResult MoveSketchPointCommand::apply(std::vector<sketch::Entity>& entities,
                                            std::vector<sketch::Constraint>& constraints)
{
    sketch::SolveOptions options;
    options.drag = sketch::DragTarget{point_, target_.X(), target_.Y()};
    if (Result<void> solved = sketch::solve(entities, constraints, options); !solved) {
        return CommandResult::failure(solved.error());
    }
    return CommandResult::success("Moved " + text::toValidUtf8(sketch::referenceName(point_)) + ".");
}

CommandRecord MoveSketchPointCommand::record() const
{
    CommandRecord out("move_sketch_point");
    out.set("sketch", sketchName());
    out.set("point", sketch::referenceName(point_));
    out.set("x", target_.X());
    out.set("y", target_.Y());
    return out;
}

Result<std::unique_ptr<Command>> makeMoveSketchPointCommand(const CommandRecord& record)
{
    Result<SketchTarget> target = readSketchTarget(record, {"sketch", "point", "x", "y"}, "point");
    if (!target) {
        return Error{target.error()};
    }
    std::optional<sketch::Reference> point = sketch::splitReference(target->name);
    if (!point) {
        return Error{text::toValidUtf8(record.name) + ": 'point' must be a reference like \"Line1.end\"."};
    }
    Result<gp_Pnt2d> position = readXYArguments(record, "give the new position in 'x' and 'y'.");
    if (!position) {
        return Error{position.error()};
    }
    return std::unique_ptr<Command>(
        std::make_unique<MoveSketchPointCommand>(std::move(target->sketch), std::move(*point), *position));
}

}  // namespace cad
