// create_box: its factory, building the box and adding or taking back the body.
#include "core/modelling_commands/create_box_command.h"

#include <array>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/features/box.h"

namespace cad {

CreateBoxCommand::CreateBoxCommand(double width, double depth, double height, double x, double y, double z,
                                   std::string name)
    : width_(width), depth_(depth), height_(height), x_(x), y_(y), z_(z), name_(std::move(name))
{
}

CreateBoxCommand::~CreateBoxCommand() = default;

CommandRecord CreateBoxCommand::record() const
{
    CommandRecord record("create_box");
    record.set("width", width_).set("depth", depth_).set("height", height_);
    if (x_ != 0.0 || y_ != 0.0 || z_ != 0.0) {
        record.set("x", x_).set("y", y_).set("z", z_);
    }
    if (!name_.empty()) {
        record.set("name", name_);
    }
    return record;
}

CommandResult CreateBoxCommand::execute(Document& document)
{
    if (keptBody_) {
        bodyId_ = document.addObject(std::move(keptBody_))->id();
        return CommandResult::success();
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::toValidUtf8(name_) + "' already exists.");
    }
    Result<TopoDS_Shape> box = geometry::makeBox({width_, depth_, height_, gp_Pnt(x_, y_, z_)});
    if (!box.ok()) {
        return CommandResult::failure(box.error());
    }
    if (name_.empty()) {
        name_ = document.uniqueName("Box");
    }
    bodyId_ = document.addObject(std::make_unique<GeometryObject>(name_, std::move(box).value()))->id();
    return CommandResult::success("Created " + text::toValidUtf8(name_) + ".");
}

void CreateBoxCommand::undo(Document& document)
{
    keptBody_ = document.takeObject(bodyId_).object;
}

Result<std::unique_ptr<Command>> makeCreateBoxCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"width", "depth", "height", "x", "y", "z", "name"});
    if (!names) {
        return Error{names.error()};
    }
    Result<std::array<double, 3>> sizes = readLengths(record, {"width", "depth", "height"});
    if (!sizes) {
        return Error{sizes.error()};
    }
    std::array<double, 3> corner{};
    const std::array<std::string_view, 3> cornerNames{"x", "y", "z"};
    for (std::size_t i = 0; i < corner.size(); ++i) {
        Result<double> value = readLength(record, cornerNames[i], 0.0);
        if (!value) {
            return Error{value.error()};
        }
        corner[i] = *value;
    }
    std::string name;
    if (record.find("name")) {
        std::optional<std::string> text = record.string("name");
        if (!text || text->empty()) {
            return Error{"create_box: argument 'name' must be a non-empty string."};
        }
        name = std::move(*text);
    }
    if (Result<void> usable = checkNewObjectName("create_box", "name", name); !usable) {
        return Error{usable.error()};
    }
    const auto [width, depth, height] = *sizes;
    return std::unique_ptr<Command>(std::make_unique<CreateBoxCommand>(
        width, depth, height, corner[0], corner[1], corner[2], std::move(name)));
}

}  // namespace cad
