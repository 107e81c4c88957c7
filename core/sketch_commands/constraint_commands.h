// The commands that act on one existing constraint of a sketch, named by its id: edit_constraint
// (a dimension's new value, then a re-solve), delete_constraint and move_dimension (where the
// value is drawn).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include <gp_Pnt2d.hxx>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Gives the dimension `constraintId` a new value and solves the sketch. A text value is
/// evaluated when the command first runs; when it names parameters it stays on the dimension as
/// its expression, otherwise any expression the dimension had is dropped.
class EditConstraintCommand : public SketchSnapshotCommand {
public:
    /// `valueText` empty: `value` is the new value (millimetres, degrees for an angle).
    EditConstraintCommand(std::string sketchName, std::string constraintId, double value,
                          std::string valueText);

    /// edit_constraint with sketch, constraint and the value text or number.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string constraintId_;
    double value_;
    std::string valueText_;
};

/// Removes the constraint `constraintId`; the geometry stays where it is.
class DeleteConstraintCommand : public SketchSnapshotCommand {
public:
    DeleteConstraintCommand(std::string sketchName, std::string constraintId);

    /// delete_constraint with sketch and constraint.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string constraintId_;
};

/// Moves where the dimension `constraintId` draws its value: `offset` from its anchor (mm).
/// No geometry changes and nothing is solved.
class MoveDimensionCommand : public SketchSnapshotCommand {
public:
    MoveDimensionCommand(std::string sketchName, std::string constraintId, gp_Pnt2d offset);

    /// move_dimension with sketch, constraint, x and y (millimetres).
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string constraintId_;
    gp_Pnt2d offset_;
};

Result<std::unique_ptr<Command>> makeEditConstraintCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeDeleteConstraintCommand(const CommandRecord& record);
Result<std::unique_ptr<Command>> makeMoveDimensionCommand(const CommandRecord& record);

/// The lengths `x` and `y` (millimetres; texts with units): when either is absent,
/// "<command>: <missingText>"; then the reader's error of `x`, then of `y`.
Result<gp_Pnt2d> readXYArguments(const CommandRecord& record, std::string_view missingText);

/// "<sketch> has no constraint named '<id>'."
std::string noConstraintMessage(std::string_view sketchName, std::string_view constraintId);

}  // namespace cad
