// import_drawing: reads its arguments, reads the drawing file on the first run, converts it into
// sketch entities and constraints and groups what arrives.
#include "core/sketch_commands/import_drawing_command.h"

#include <utility>

#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/file_names.h"
#include "core/exchange/drawing_reader.h"
#include "core/sketch/group_entities.h"

namespace cad {
namespace {

constexpr const char* kName = "import_drawing";

std::string prefixed(const char* message)
{
    return std::string(kName) + ": " + message;
}

DrawingPlacement placementOf(const std::string& place)
{
    if (place == "file") return DrawingPlacement::File;
    if (place == "center") return DrawingPlacement::Center;
    return DrawingPlacement::Corner;
}

}  // namespace

ImportDrawingCommand::ImportDrawingCommand(CommandRecord record, std::string sketchName, std::string path,
                                           double scale, double width, double x, double y, std::string place,
                                           bool construction)
    : SketchSnapshotCommand(std::move(sketchName)),
      record_(std::move(record)),
      path_(std::move(path)),
      scale_(scale),
      width_(width),
      x_(x),
      y_(y),
      place_(std::move(place)),
      construction_(construction)
{
}

CommandRecord ImportDrawingCommand::record() const
{
    return record_;
}

DrawingImportOptions ImportDrawingCommand::options() const
{
    return DrawingImportOptions{scale_, width_, placementOf(place_), x_, y_, construction_};
}

Result<DrawingImportResult> ImportDrawingCommand::convert(const std::vector<sketch::Entity>& entities,
                                                          const std::vector<sketch::Constraint>& constraints,
                                                          std::string& format) const
{
    Result<ImportedDrawing> drawing = readDrawingFile(path_);
    if (!drawing) return Error{drawing.error()};
    format = drawing->format;
    return drawingToSketch(*drawing, options(), entities, constraints);
}

Result<std::vector<sketch::Entity>> ImportDrawingCommand::preview(
    const std::vector<sketch::Entity>& entities, const std::vector<sketch::Constraint>& constraints) const
{
    std::string format;
    Result<DrawingImportResult> converted = convert(entities, constraints, format);
    if (!converted) return Error{converted.error()};
    return std::move(converted->entities);
}

Result<std::vector<sketch::Entity>> ImportDrawingCommand::preview(
    const ImportedDrawing& drawing, const std::vector<sketch::Entity>& entities,
    const std::vector<sketch::Constraint>& constraints) const
{
    Result<DrawingImportResult> converted = drawingToSketch(drawing, options(), entities, constraints);
    if (!converted) return Error{converted.error()};
    return std::move(converted->entities);
}

CommandResult ImportDrawingCommand::apply(std::vector<sketch::Entity>& entities,
                                          std::vector<sketch::Constraint>& constraints)
{
    std::string format;
    Result<DrawingImportResult> converted = convert(entities, constraints, format);
    if (!converted) return CommandResult::failure(converted.error());
    DrawingImportResult& result = *converted;
    const std::size_t count = result.entities.size();
    if (count >= 2) {
        const std::string group = sketch::newGroupName(entities);
        for (sketch::Entity& entity : result.entities) entity.group = group;
    }
    entities.insert(entities.end(), std::make_move_iterator(result.entities.begin()),
                    std::make_move_iterator(result.entities.end()));
    constraints.insert(constraints.end(), std::make_move_iterator(result.constraints.begin()),
                       std::make_move_iterator(result.constraints.end()));
    std::string left;
    if (result.dropped > 0) {
        left = " " + std::to_string(result.dropped) + (result.dropped == 1 ? " curve" : " curves") +
               " out of range (beyond \u00B11e7 mm, or not finite) " +
               (result.dropped == 1 ? "was" : "were") + " left out.";
    }
    return CommandResult::success("Imported " + std::to_string(count) + " curves from the " + format +
                                  " file (" + units::formatFixed(result.width, 2) + " x " +
                                  units::formatFixed(result.height, 2) + " mm)." + left);
}

Result<std::unique_ptr<Command>> makeImportDrawingCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(
            record, {"sketch", "path", "scale", "width", "place", "x", "y", "construction"});
        !names) {
        return Error{names.error()};
    }
    const std::optional<std::string> sketchName = record.string("sketch");
    if (!sketchName || sketchName->empty()) return Error{prefixed("missing 'sketch'.")};
    const std::optional<std::string> path = record.string("path");
    if (!path || path->empty()) return Error{prefixed("give the file's path.")};
    if (Result<void> usable = checkPathText(kName, "path", *path); !usable) return Error{usable.error()};
    double scale = 1.0;
    if (record.find("scale") != nullptr) {
        const std::optional<double> given = record.number("scale");
        if (!given || !(*given > 0.0)) return Error{prefixed("'scale' must be a number greater than zero.")};
        scale = *given;
    }
    const Result<double> width = readLength(record, "width", 0.0);
    if (!width) return Error{width.error()};
    const Result<double> x = readLength(record, "x", 0.0);
    if (!x) return Error{x.error()};
    const Result<double> y = readLength(record, "y", 0.0);
    if (!y) return Error{y.error()};
    std::string place;
    if (record.find("place") != nullptr) {
        const std::optional<std::string> given = record.string("place");
        if (!given) return Error{prefixed("'place' must be corner, center or file.")};
        place = *given;
    }
    if (place.empty()) {
        place = fileExtensionLower(*path) == ".dxf" ? "file" : "corner";
    } else if (place != "corner" && place != "center" && place != "file") {
        return Error{prefixed("'place' must be corner, center or file.")};
    }
    const Result<bool> construction = readBoolean(record, "construction", false);
    if (!construction) return Error{prefixed("'construction' must be true or false.")};
    return std::unique_ptr<Command>(std::make_unique<ImportDrawingCommand>(
        record, *sketchName, *path, scale, *width > 0.0 ? *width : 0.0, *x, *y, place, *construction));
}

}  // namespace cad
