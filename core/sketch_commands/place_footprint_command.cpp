// place_footprint: reads its arguments, looks the footprint up in the library and places it.
#include "core/sketch_commands/place_footprint_command.h"

#include <cmath>
#include <optional>
#include <utility>

#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/project/footprint_library.h"
#include "core/sketch/footprint.h"

namespace cad {

PlaceFootprintCommand::PlaceFootprintCommand(std::string sketchName, std::string footprint, double x,
                                             double y, double angle)
    : SketchSnapshotCommand(std::move(sketchName)),
      footprint_(std::move(footprint)),
      x_(x),
      y_(y),
      angle_(angle)
{
}

CommandRecord PlaceFootprintCommand::record() const
{
    CommandRecord record("place_footprint");
    record.set("sketch", sketchName()).set("footprint", footprint_).set("x", x_).set("y", y_);
    if (angle_ != 0.0) {
        record.set("angle", angle_);
    }
    return record;
}

CommandResult PlaceFootprintCommand::apply(std::vector<sketch::Entity>& entities,
                                           std::vector<sketch::Constraint>& constraints)
{
    const Result<std::filesystem::path> folder = footprintFolder();
    if (!folder.ok()) {
        return CommandResult::failure(folder.error());
    }
    const Result<sketch::Footprint> footprint = findFootprint(*folder, footprint_);
    if (!footprint.ok()) {
        return CommandResult::failure(footprint.error());
    }
    Result<sketch::FootprintPlacement> placed =
        sketch::placeFootprint(entities, constraints, *footprint, gp_Pnt2d(x_, y_), angle_);
    if (!placed.ok()) {
        return CommandResult::failure(placed.error());
    }
    entities = std::move(placed->entities);
    constraints = std::move(placed->constraints);
    std::string message = "Placed '" + footprint->name + "' in " + sketchName() +
                          "; its reference point is " + placed->referencePoint + ".";
    if (placed->dropped > 0) {
        message += " " + std::to_string(placed->dropped) +
                   " horizontal/vertical constraint(s) couldn't follow the angle and were left out.";
    }
    return CommandResult::success(std::move(message));
}

Result<std::unique_ptr<Command>> makePlaceFootprintCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"sketch", "footprint", "x", "y", "angle"});
        !names.ok()) {
        return Error{names.error()};
    }
    const std::optional<std::string> sketchName = record.string("sketch");
    const std::optional<std::string> footprint = record.string("footprint");
    if (!sketchName || sketchName->empty() || !footprint || footprint->empty()) {
        return Error{"place_footprint: give the sketch and the footprint's name."};
    }
    const Result<double> x = readLength(record, "x", 0.0);
    if (!x.ok()) {
        return Error{x.error()};
    }
    const Result<double> y = readLength(record, "y", 0.0);
    if (!y.ok()) {
        return Error{y.error()};
    }
    const Result<double> angle = readDegrees(record, "angle", false, 0.0);
    if (!angle.ok() || !std::isfinite(*angle) || !std::isfinite(*x) || !std::isfinite(*y)) {
        return Error{angle.ok() && std::isfinite(*angle)
                         ? "place_footprint: give x and y as finite lengths."
                         : "place_footprint: 'angle' must be a number of degrees."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<PlaceFootprintCommand>(*sketchName, *footprint, *x, *y, *angle));
}

}  // namespace cad
