// sketch_fillet and sketch_chamfer: a corner of two lines rounded with a tangent arc or bevelled
// with a line, the sharp corner kept as a construction point, through the snapshot base.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch/constraint.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Rounds (fillet) or bevels (chamfer) the corner where exactly two lines meet: trims both lines,
/// adds the arc or line between the cuts, keeps the old corner as a construction point on both
/// lines that takes over the constraints of the old corner ends, adds the ties of the new shape
/// and solves the sketch.
class SketchCornerCommand : public SketchSnapshotCommand {
public:
    /// `kind`: 0 fillet, 1 chamfer. `size`: the radius, or the chamfer distance along the first
    /// line; `distance2`: the chamfer distance along the second line (mm).
    SketchCornerCommand(std::int32_t kind, std::string sketchName, sketch::Reference corner, double size,
                        std::optional<double> distance2);

    /// sketch, corner as text, then radius, or distance and distance2 when given (millimetres).
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    bool fillet() const { return kind_ == 0; }

    std::int32_t kind_;
    sketch::Reference corner_;
    double size_;
    std::optional<double> distance2_;
};

/// The factory of sketch_fillet (`fillet` true) and sketch_chamfer: argument names, `sketch`,
/// `corner` (split only), the radius or distance as a length, then an optional `distance2`.
Result<std::unique_ptr<Command>> makeSketchCornerCommand(const CommandRecord& record, bool fillet);

}  // namespace cad
