// The place_footprint command: a copy of a footprint from the library placed into a sketch at a
// point and an angle, with a construction point marking its reference point.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/base/result.h"
#include "core/commands/command_record.h"
#include "core/sketch_commands/sketch_snapshot_command.h"

namespace cad {

/// Places a library footprint into a sketch through the snapshot base. The library is read on
/// the first run only; undo and redo install the kept lists, so a footprint changed or deleted in
/// the library later does not change a redo.
class PlaceFootprintCommand : public SketchSnapshotCommand {
public:
    /// `x`, `y` in millimetres, `angle` in degrees counter-clockwise.
    PlaceFootprintCommand(std::string sketchName, std::string footprint, double x, double y, double angle);

    /// place_footprint with sketch, footprint (as given), x and y (millimetres) and angle (degrees)
    /// when it is not 0.
    CommandRecord record() const override;

protected:
    CommandResult apply(std::vector<sketch::Entity>& entities,
                        std::vector<sketch::Constraint>& constraints) override;

private:
    std::string footprint_;
    double x_ = 0.0;
    double y_ = 0.0;
    double angle_ = 0.0;
};

/// The factory of place_footprint: the argument names, then `sketch` and `footprint` (non-empty
/// texts), `x` and `y` (lengths, default 0) and `angle` (a number of degrees, default 0). The
/// sketch and the footprint are looked up when the command runs.
Result<std::unique_ptr<Command>> makePlaceFootprintCommand(const CommandRecord& record);

}  // namespace cad
