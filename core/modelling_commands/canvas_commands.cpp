// The canvas commands: their factories, the shared reading of placement arguments, placing a
// picture on a plane, and changing or calibrating its placement.
#include "core/modelling_commands/canvas_commands.h"

#include <array>
#include <cmath>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/document/picture_size.h"
#include "core/document/references.h"
#include "core/modelling_commands/picture_file.h"
#include "core/sketch/sketch_plane.h"

namespace cad {
namespace {

constexpr double kDefaultOpacity = 0.6;
constexpr double kMillimetresPerPixel = 25.4 / 96.0;
// Lengths this small count as zero.
constexpr double kZeroLength = 1e-7;

std::string finiteMessage(const CommandRecord& record, std::string_view key)
{
    return text::toValidUtf8(record.name) + ": '" + std::string(key) + "' must be a finite number.";
}

// A reading that must be a finite number when given.
Result<std::optional<double>> finiteReading(const CommandRecord& record, std::string_view key,
                                            std::optional<Result<double>> reading)
{
    if (!reading) {
        return std::optional<double>();
    }
    if (!*reading) {
        return Error{reading->error()};
    }
    if (!std::isfinite(**reading)) {
        return Error{finiteMessage(record, key)};
    }
    return std::optional<double>(**reading);
}

bool isFinitePlacement(const CanvasPlacement& placement)
{
    return std::isfinite(placement.width) && std::isfinite(placement.centerX) &&
           std::isfinite(placement.centerY) && std::isfinite(placement.angle) &&
           std::isfinite(placement.opacity);
}

// The part of a path after its last "\" or "/".
std::string fileNameOf(const std::string& path)
{
    const std::size_t cut = path.find_last_of("\\/");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

// A required, non-empty text argument; nothing otherwise.
std::optional<std::string> nonEmptyText(const CommandRecord& record, std::string_view key)
{
    std::optional<std::string> text = record.string(key);
    if (!text || text->empty()) {
        return std::nullopt;
    }
    return text;
}

}  // namespace

std::optional<Result<double>> optionalLength(const CommandRecord& record, std::string_view name)
{
    return record.length(name, units::Length::Millimeters);
}

std::optional<Result<double>> optionalNumber(const CommandRecord& record, std::string_view name)
{
    return record.requireNumber(name);
}

Result<void> applyCanvasArguments(const CommandRecord& record, CanvasPlacement& placement, bool withWidth)
{
    constexpr std::array<std::string_view, 5> kKeys = {"width", "x", "y", "angle", "opacity"};
    std::array<std::optional<double>, 5> given;
    for (std::size_t i = 0; i < kKeys.size(); ++i) {
        std::optional<Result<double>> reading =
            i < 3 ? optionalLength(record, kKeys[i]) : optionalNumber(record, kKeys[i]);
        Result<std::optional<double>> value = finiteReading(record, kKeys[i], std::move(reading));
        if (!value) {
            return Error{value.error()};
        }
        given[i] = *value;
    }
    const auto& [width, x, y, angle, opacity] = given;
    CanvasPlacement changed = placement;
    for (std::size_t i = withWidth ? 0 : 1; i < kKeys.size(); ++i) {
        if (given[i]) {
            setKeyedExpression(changed.expressions, kKeys[i], record.expression(kKeys[i], i < 3));
        }
    }
    if (withWidth && width) {
        if (*width <= 0.0) {
            return Error{"The width must be greater than zero."};
        }
        changed.width = *width;
    }
    changed.centerX = x.value_or(changed.centerX);
    changed.centerY = y.value_or(changed.centerY);
    if (angle) {
        if (Result<void> inRange = checkAngle(record.name, "angle", *angle); !inRange) {
            return inRange;
        }
    }
    changed.angle = angle.value_or(changed.angle);
    if (opacity) {
        if (*opacity < 0.0 || *opacity > 1.0) {
            return Error{"The opacity is from 0 (clear) to 1 (solid)."};
        }
        changed.opacity = *opacity;
    }
    Result<bool> flipHorizontal = readBoolean(record, "flip_horizontal", changed.flipHorizontal);
    if (!flipHorizontal) {
        return Error{flipHorizontal.error()};
    }
    Result<bool> flipVertical = readBoolean(record, "flip_vertical", changed.flipVertical);
    if (!flipVertical) {
        return Error{flipVertical.error()};
    }
    changed.flipHorizontal = *flipHorizontal;
    changed.flipVertical = *flipVertical;
    placement = changed;
    return {};
}

// ---- insert_canvas -----------------------------------------------------------------------------

InsertCanvasCommand::InsertCanvasCommand(Arguments arguments) : arguments_(std::move(arguments)) {}

InsertCanvasCommand::~InsertCanvasCommand() = default;

CommandRecord InsertCanvasCommand::record() const
{
    const Arguments& a = arguments_;
    CommandRecord record("insert_canvas");
    record.set("path", a.path);
    if (!a.on.empty()) {
        record.set("on", a.on);
    } else {
        record.set("plane", a.plane);
    }
    // A value driven by an expression is recorded as the expression's text.
    const auto value = [&a](const char* key, double number) -> CommandValue {
        const auto driven = a.placement.expressions.find(std::string_view(key));
        if (driven != a.placement.expressions.end()) {
            return driven->second.text;
        }
        return number;
    };
    if (a.width) {
        record.set("width", value("width", *a.width));
    }
    const auto setDriven = [&](const char* key, double number, double unset) {
        if (number != unset || a.placement.expressions.contains(std::string_view(key))) {
            record.set(key, value(key, number));
        }
    };
    setDriven("x", a.placement.centerX, 0.0);
    setDriven("y", a.placement.centerY, 0.0);
    setDriven("angle", a.placement.angle, 0.0);
    setDriven("opacity", a.placement.opacity, kDefaultOpacity);
    if (!a.name.empty()) {
        record.set("name", a.name);
    }
    return record;
}

CommandResult InsertCanvasCommand::execute(Document& document)
{
    if (kept_) {
        objectId_ = document.addObject(std::move(kept_))->id();
        return CommandResult::success();
    }
    const Arguments& a = arguments_;
    if (!a.name.empty() && document.isNameTaken(a.name)) {
        return CommandResult::failure("An object named '" + text::toValidUtf8(a.name) + "' already exists.");
    }
    Result<gp_Ax3> plane =
        a.on.empty() ? Result<gp_Ax3>(*sketch::originPlane(a.plane)) : resolvePlaneReference(document, a.on);
    if (!plane) {
        return CommandResult::failure(plane.error());
    }
    Result<std::string> bytes = readPictureFile(a.path);
    if (!bytes) {
        return CommandResult::failure(bytes.error());
    }
    const std::optional<PictureSize> size = imageSize(*bytes);
    if (!size) {
        return CommandResult::failure(text::excerpt(a.path) + " isn't a PNG, JPEG, GIF or BMP picture.");
    }
    const std::string name = a.name.empty() ? document.uniqueName("Canvas") : a.name;
    auto canvas =
        std::make_unique<CanvasObject>(name, *plane, std::make_shared<const std::string>(std::move(*bytes)),
                                       fileNameOf(a.path), size->width, size->height);
    canvas->placement = a.placement;
    canvas->placement.width = a.width.value_or(size->width * kMillimetresPerPixel);
    canvas->placement.flipHorizontal = false;
    canvas->placement.flipVertical = false;
    objectId_ = document.addObject(std::move(canvas))->id();
    return CommandResult::success("Placed " + text::toValidUtf8(name) +
                                  ". Calibrate it (two points a known distance apart) to set its scale.");
}

void InsertCanvasCommand::undo(Document& document)
{
    kept_ = document.takeObject(objectId_).object;
}

Result<std::unique_ptr<Command>> makeInsertCanvasCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"path", "plane", "on", "width", "x", "y", "angle", "opacity", "name"});
    if (!names) {
        return Error{names.error()};
    }
    InsertCanvasCommand::Arguments arguments;
    std::optional<std::string> path = nonEmptyText(record, "path");
    if (!path) {
        return Error{"insert_canvas: give the picture's file ('path')."};
    }
    if (Result<void> usable = checkPathText("insert_canvas", "path", *path); !usable) {
        return Error{usable.error()};
    }
    arguments.path = std::move(*path);
    if (record.find("on")) {
        std::optional<std::string> on = nonEmptyText(record, "on");
        if (!on) {
            return Error{"insert_canvas: 'on' must name a reference plane or a flat face."};
        }
        arguments.on = std::move(*on);
        arguments.plane.clear();
    } else if (record.find("plane")) {
        std::optional<std::string> plane = record.string("plane");
        if (!plane || !sketch::originPlane(*plane)) {
            return Error{"insert_canvas: 'plane' must be \"XY\", \"XZ\" or \"YZ\"."};
        }
        arguments.plane = std::move(*plane);
    }
    Result<std::optional<double>> width = finiteReading(record, "width", optionalLength(record, "width"));
    if (!width) {
        return Error{width.error()};
    }
    if (*width && **width <= 0.0) {
        return Error{"The width must be greater than zero."};
    }
    arguments.width = *width;
    setKeyedExpression(arguments.placement.expressions, "width", record.expression("width", true));
    Result<void> applied = applyCanvasArguments(record, arguments.placement, false);
    if (!applied) {
        return Error{applied.error()};
    }
    if (record.find("name")) {
        std::optional<std::string> name = record.string("name");
        if (!name) {
            return Error{"insert_canvas: 'name' must be a text."};
        }
        arguments.name = std::move(*name);
    }
    Result<void> usable = checkNewObjectName("insert_canvas", "name", arguments.name);
    if (!usable) {
        return Error{usable.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<InsertCanvasCommand>(std::move(arguments)));
}

// ---- edit_canvas and calibrate_canvas ----------------------------------------------------------

EditCanvasCommand::EditCanvasCommand(CommandRecord sourceRecord, std::string canvas)
    : sourceRecord_(std::move(sourceRecord)), canvas_(std::move(canvas))
{
}

EditCanvasCommand::~EditCanvasCommand() = default;

CommandRecord EditCanvasCommand::record() const
{
    return sourceRecord_;
}

CommandResult EditCanvasCommand::execute(Document& document)
{
    auto* canvas = document.findAs<CanvasObject>(canvas_);
    if (canvas == nullptr) {
        return CommandResult::failure("No canvas named '" + text::excerpt(canvas_) + "'.");
    }
    CanvasPlacement working = canvas->placement;
    const bool calibrating = sourceRecord_.name == "calibrate_canvas";
    if (calibrating) {
        Result<std::array<double, 5>> values =
            readLengths(sourceRecord_, {"x1", "y1", "x2", "y2", "distance"});
        if (!values) {
            return CommandResult::failure(values.error());
        }
        const auto [x1, y1, x2, y2, distance] = *values;
        const double apart = std::hypot(x2 - x1, y2 - y1);
        if (!(apart >= 1e-6)) {
            return CommandResult::failure("Pick two different points.");
        }
        const double scale = distance / apart;
        working.width *= scale;
        working.centerX = x1 + (working.centerX - x1) * scale;
        working.centerY = y1 + (working.centerY - y1) * scale;
        // The scaled values are numbers of their own now.
        for (const std::string_view key : {"width", "x", "y"}) {
            setKeyedExpression(working.expressions, key, std::nullopt);
        }
        if (!isFinitePlacement(working) || !(working.width > kZeroLength)) {
            return CommandResult::failure(
                "That calibration would make the canvas too large or too small; nothing changed.");
        }
    } else {
        Result<void> applied = applyCanvasArguments(sourceRecord_, working, true);
        if (!applied) {
            return CommandResult::failure(applied.error());
        }
    }
    before_ = canvas->placement;
    canvas->placement = working;
    document.notifyObservers(*canvas);
    return CommandResult::success((calibrating ? "Calibrated " : "Changed ") +
                                  text::toValidUtf8(canvas->displayName()) + ".");
}

void EditCanvasCommand::undo(Document& document)
{
    if (auto* canvas = document.findAs<CanvasObject>(canvas_)) {
        canvas->placement = before_;
        document.notifyObservers(*canvas);
    }
}

Result<std::unique_ptr<Command>> makeEditCanvasCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(
        record, {"canvas", "width", "x", "y", "angle", "opacity", "flip_horizontal", "flip_vertical"});
    if (!names) {
        return Error{names.error()};
    }
    std::optional<std::string> canvas = nonEmptyText(record, "canvas");
    if (!canvas) {
        return Error{"edit_canvas: give the canvas ('canvas')."};
    }
    CanvasPlacement check;
    Result<void> applied = applyCanvasArguments(record, check, true);
    if (!applied) {
        return Error{applied.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<EditCanvasCommand>(record, std::move(*canvas)));
}

Result<std::unique_ptr<Command>> makeCalibrateCanvasCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"canvas", "x1", "y1", "x2", "y2", "distance"});
    if (!names) {
        return Error{names.error()};
    }
    std::optional<std::string> canvas = nonEmptyText(record, "canvas");
    if (!canvas) {
        return Error{"calibrate_canvas: give the canvas ('canvas')."};
    }
    double distance = 0.0;
    for (const std::string_view key : {"x1", "y1", "x2", "y2", "distance"}) {
        std::optional<Result<double>> reading = optionalLength(record, key);
        if (!reading) {
            return Error{
                "calibrate_canvas: give x1, y1, x2, y2 (two points on the canvas) and the distance between "
                "them."};
        }
        Result<std::optional<double>> value = finiteReading(record, key, std::move(reading));
        if (!value) {
            return Error{value.error()};
        }
        distance = **value;
    }
    if (!(distance > 0.0)) {
        return Error{"The distance must be greater than zero."};
    }
    return std::unique_ptr<Command>(std::make_unique<EditCanvasCommand>(record, std::move(*canvas)));
}

}  // namespace cad
