// create_sketch: its factory, the new sketch's name checks, and adding and removing the object.
#include "core/sketch_commands/create_sketch_command.h"

#include <array>
#include <cmath>
#include <optional>
#include <unordered_set>
#include <vector>

#include <gp_Dir.hxx>
#include <gp_Pnt.hxx>

#include "core/base/kernel_error.h"
#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/plane_objects.h"
#include "core/document/references.h"
#include "core/document/sketch_object.h"
#include "core/scan/fit_object.h"
#include "core/sketch/sketch_plane.h"

namespace cad {
namespace {

constexpr std::string_view kPrefix = "create_sketch: ";

// Whether an object named `support`, or anything it depends on, depends on `name`: a sketch of
// that name sitting on it would close a dependency cycle.
bool supportDependsOn(const Document& document, const std::string& support, const std::string& name)
{
    std::vector<std::string> work{support};
    std::unordered_set<std::string> seen;
    while (!work.empty()) {
        std::string current = std::move(work.back());
        work.pop_back();
        if (current == name) {
            return true;
        }
        if (!seen.insert(current).second) {
            continue;
        }
        if (const DocumentObject* object = document.objectNamed(current)) {
            for (std::string& dependency : document.dependenciesOf(*object)) {
                work.push_back(std::move(dependency));
            }
        }
    }
    return false;
}

double vectorLength(double x, double y, double z)
{
    return std::hypot(x, y, z);
}

// The explicit plane: origin and normal, and the x direction when any of its parts is given.
Result<gp_Ax3> explicitFrame(const CommandRecord& record)
{
    Result<std::array<double, 3>> origin = readLengths(record, {"origin_x", "origin_y", "origin_z"});
    Result<std::array<double, 3>> normal = readNumbers(record, "normal_x", "normal_y", "normal_z");
    if (!origin || !normal) {
        return Error{std::string(kPrefix) + "give either 'plane' or origin_x/y/z and normal_x/y/z."};
    }
    const auto [ox, oy, oz] = *origin;
    const auto [nx, ny, nz] = *normal;
    const double normalLength = vectorLength(nx, ny, nz);
    if (!std::isfinite(ox) || !std::isfinite(oy) || !std::isfinite(oz) || !std::isfinite(normalLength)) {
        return Error{std::string(kPrefix) + "the plane needs finite numbers."};
    }
    if (normalLength <= 1e-7) {
        return Error{std::string(kPrefix) + "the plane normal must not be zero."};
    }
    const gp_Pnt location(ox, oy, oz);
    const gp_Dir direction(nx / normalLength, ny / normalLength, nz / normalLength);
    if (!record.find("x_dir_x") && !record.find("x_dir_y") && !record.find("x_dir_z")) {
        return gp_Ax3(location, direction);
    }
    Result<std::array<double, 3>> xDir = readNumbers(record, "x_dir_x", "x_dir_y", "x_dir_z");
    if (!xDir) {
        return Error{xDir.error()};
    }
    const auto [xx, xy, xz] = *xDir;
    const double xLength = vectorLength(xx, xy, xz);
    const char* const parallel = "x_dir must be non-zero and not parallel to the normal.";
    if (!std::isfinite(xLength) || xLength <= 1e-7) {
        return Error{std::string(kPrefix) + parallel};
    }
    const gp_Dir xDirection(xx / xLength, xy / xLength, xz / xLength);
    const double angle = direction.Angle(xDirection);
    if (angle <= 1e-12 || angle >= M_PI - 1e-12) {
        return Error{std::string(kPrefix) + parallel};
    }
    return geometry::withKernelGuard(
        [&]() -> Result<gp_Ax3> { return gp_Ax3(location, direction, xDirection); },
        [&](const std::string&) -> Result<gp_Ax3> { return Error{std::string(kPrefix) + parallel}; });
}

// The plane of an `on` reference: an origin, construction or fitted plane, a flat face or a whole
// sketch. A plane object, fitted primitive or body named by the reference becomes the support.
Result<void> placeOnReference(const Document& document, const std::string& on, gp_Ax3& frame,
                              std::string& support)
{
    Result<gp_Ax3> plane = resolvePlaneReference(document, on);
    if (!plane) {
        return Error{plane.error()};
    }
    frame = *plane;
    const DocumentObject* object = document.findByName(referencedObjectName(on));
    if (dynamic_cast<const PlaneObject*>(object) || dynamic_cast<const FitObject*>(object) ||
        dynamic_cast<const GeometryObject*>(object)) {
        support = object->name();
    }
    return {};
}

}  // namespace

CreateSketchCommand::CreateSketchCommand(const gp_Ax3& frame, std::string plane, std::string on,
                                         std::string support, std::string name)
    : frame_(frame),
      plane_(std::move(plane)),
      on_(std::move(on)),
      support_(std::move(support)),
      name_(std::move(name))
{
}

CreateSketchCommand::~CreateSketchCommand() = default;

CommandRecord CreateSketchCommand::record() const
{
    CommandRecord record("create_sketch");
    if (!on_.empty()) {
        record.set("on", on_);
    } else if (!plane_.empty()) {
        record.set("plane", plane_);
    } else {
        const gp_Pnt& origin = frame_.Location();
        const gp_Dir& normal = frame_.Direction();
        const gp_Dir& xDirection = frame_.XDirection();
        record.set("origin_x", origin.X()).set("origin_y", origin.Y()).set("origin_z", origin.Z());
        record.set("normal_x", normal.X()).set("normal_y", normal.Y()).set("normal_z", normal.Z());
        record.set("x_dir_x", xDirection.X()).set("x_dir_y", xDirection.Y()).set("x_dir_z", xDirection.Z());
    }
    if (!support_.empty()) {
        record.set("support", support_);
    }
    if (!name_.empty()) {
        record.set("name", name_);
    }
    return record;
}

CommandResult CreateSketchCommand::execute(Document& document)
{
    if (removed_) {
        objectId_ = document.addObject(std::move(removed_))->id();
        return CommandResult::success();
    }
    if (!name_.empty() && document.isNameTaken(name_)) {
        return CommandResult::failure("An object named '" + text::toValidUtf8(name_) + "' already exists.");
    }
    gp_Ax3 frame = frame_;
    std::string support = support_;
    if (!on_.empty()) {
        Result<void> placed = placeOnReference(document, on_, frame, support);
        if (!placed) {
            return CommandResult::failure(placed.error());
        }
    }
    const std::string name = name_.empty() ? document.uniqueName("Sketch") : name_;
    if (!support.empty() && supportDependsOn(document, support, name)) {
        return CommandResult::failure(text::toValidUtf8(name) + " can't sit on '" +
                                      text::toValidUtf8(support) + "': that object depends on " +
                                      text::toValidUtf8(name) + ".");
    }
    frame_ = frame;
    support_ = std::move(support);
    name_ = name;
    objectId_ = document.addObject(std::make_unique<SketchObject>(name_, frame_, support_))->id();
    return CommandResult::success("Created " + text::toValidUtf8(name_) + ".");
}

void CreateSketchCommand::undo(Document& document)
{
    removed_ = document.takeObject(objectId_).object;
}

Result<std::unique_ptr<Command>> makeCreateSketchCommand(const CommandRecord& record)
{
    Result<void> names =
        checkArgumentNames(record, {"plane", "origin_x", "origin_y", "origin_z", "normal_x", "normal_y",
                                    "normal_z", "x_dir_x", "x_dir_y", "x_dir_z", "support", "name", "on"});
    if (!names) {
        return Error{names.error()};
    }
    gp_Ax3 frame;  // the XY plane
    std::string plane;
    std::string on;
    if (record.find("on")) {
        std::optional<std::string> text = record.string("on");
        if (!text || text->empty()) {
            return Error{std::string(kPrefix) + "'on' must name a reference plane or a flat face."};
        }
        on = std::move(*text);
    } else if (record.find("plane")) {
        std::optional<std::string> text = record.string("plane");
        std::optional<gp_Ax3> origin = text ? sketch::originPlane(*text) : std::nullopt;
        if (!origin) {
            return Error{std::string(kPrefix) + "'plane' must be \"XY\", \"XZ\" or \"YZ\"."};
        }
        frame = *origin;
        plane = std::move(*text);
    } else {
        Result<gp_Ax3> explicitPlane = explicitFrame(record);
        if (!explicitPlane) {
            return Error{explicitPlane.error()};
        }
        frame = *explicitPlane;
    }
    std::string support = record.string("support").value_or(std::string());
    Result<std::string> usable = readNewObjectName(record);
    if (!usable) {
        return Error{usable.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<CreateSketchCommand>(
        frame, std::move(plane), std::move(on), std::move(support), std::move(usable).value()));
}

}  // namespace cad
