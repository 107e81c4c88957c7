// The test commands test_add_box and test_add_boxes.
#include "tests/mcp/host/test_box_commands.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include <BRepPrimAPI_MakeBox.hxx>
#include <Standard_Failure.hxx>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/command_stack.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/mcp/mcp_host.h"

namespace cad::test {
namespace {

constexpr double kDefaultSize = 10.0;
constexpr std::int64_t kMaxBoxes = 20;

using Made = Result<std::unique_ptr<Command>>;

/// The size under `key`, `kDefaultSize` when absent: above the kernel's 1e-7 mm and within the
/// model's range, so that the box always builds.
Result<double> sizeArgument(const CommandRecord& record, std::string_view key)
{
    const std::optional<Result<double>> size = record.requireNumber(key);
    if (!size) {
        return kDefaultSize;
    }
    if (!size->ok()) {
        return Error{size->error()};
    }
    if (!std::isfinite(**size) || **size <= 1e-7) {
        return Error{record.name + ": '" + std::string(key) + "' must be greater than zero."};
    }
    if (**size > units::kMaxModelLength) {
        return Error{record.name + ": '" + std::string(key) + "' must be at most 1e7 mm."};
    }
    return **size;
}

class AddBoxCommand : public Command {
public:
    AddBoxCommand(CommandRecord record, double x, double y, double z)
        : record_(std::move(record)), x_(x), y_(y), z_(z)
    {
    }

    CommandRecord record() const override { return record_; }

    CommandResult execute(Document& document) override
    {
        if (!kept_) {
            std::string name = record_.string("name").value_or(std::string());
            if (name.empty()) name = document.uniqueName("Box");
            TopoDS_Shape box;
            try {
                box = BRepPrimAPI_MakeBox(x_, y_, z_).Shape();
            } catch (const Standard_Failure& failure) {
                return CommandResult::failure("test_add_box: the box failed: " +
                                              std::string(failure.GetMessageString()));
            }
            kept_ = std::make_unique<GeometryObject>(std::move(name), box);
        }
        if (document.isNameTaken(kept_->name())) {
            return CommandResult::failure("test_add_box: the name '" + kept_->name() + "' is taken.");
        }
        const std::string name = kept_->name();
        record_.set("name", name);
        id_ = document.addObject(std::move(kept_))->id();
        return CommandResult::success("Added " + name + ".");
    }

    void undo(Document& document) override { kept_ = document.takeObject(id_).object; }

private:
    CommandRecord record_;
    double x_;
    double y_;
    double z_;
    std::unique_ptr<DocumentObject> kept_;
    ObjectId id_ = 0;
};

// Runs its boxes through the stack on the first execution only: the stack records them as
// commands of their own and undoes and redoes them itself.
class AddBoxesCommand : public Command {
public:
    AddBoxesCommand(CommandRecord record, mcp::McpHost& host, std::int64_t count, double size)
        : record_(std::move(record)), host_(host), count_(count), size_(size)
    {
    }

    CommandRecord record() const override { return record_; }

    CommandResult execute(Document&) override
    {
        if (!ran_) {
            for (std::int64_t i = 0; i < count_; ++i) {
                CommandRecord box("test_add_box");
                box.set("size_x", size_).set("size_y", size_).set("size_z", size_);
                const bool added = host_.commandStack().run(box).ok;
                CAD_ASSERT(added);  // the factory checked everything a box can fail on
            }
            ran_ = true;
        }
        return CommandResult::success("Added " + text::formatNumber(static_cast<double>(count_)) + " boxes.");
    }

    void undo(Document&) override {}

private:
    CommandRecord record_;
    mcp::McpHost& host_;
    std::int64_t count_;
    double size_;
    bool ran_ = false;
};

Made makeBox(const CommandRecord& record)
{
    if (const Result<void> names = checkArgumentNames(record, {"size_x", "size_y", "size_z", "name"});
        !names.ok()) {
        return Error{names.error()};
    }
    double sizes[3] = {};
    const char* keys[3] = {"size_x", "size_y", "size_z"};
    for (int i = 0; i < 3; ++i) {
        const Result<double> size = sizeArgument(record, keys[i]);
        if (!size.ok()) {
            return Error{size.error()};
        }
        sizes[i] = *size;
    }
    if (record.find("name") != nullptr && !record.string("name")) {
        return Error{"test_add_box: 'name' must be a text."};
    }
    return std::unique_ptr<Command>(std::make_unique<AddBoxCommand>(record, sizes[0], sizes[1], sizes[2]));
}

Made makeBoxes(const CommandRecord& record, mcp::McpHost& host)
{
    if (const Result<void> names = checkArgumentNames(record, {"count", "size"}); !names.ok()) {
        return Error{names.error()};
    }
    const CommandValue* count = record.find("count");
    const auto* whole = count ? std::get_if<std::int64_t>(count) : nullptr;
    if (!whole || *whole < 1 || *whole > kMaxBoxes) {
        return Error{"test_add_boxes: 'count' must be a whole number from 1 to 20."};
    }
    const Result<double> size = sizeArgument(record, "size");
    if (!size.ok()) {
        return Error{size.error()};
    }
    return std::unique_ptr<Command>(std::make_unique<AddBoxesCommand>(record, host, *whole, *size));
}

}  // namespace

void registerTestBoxCommands(CommandRegistry& registry, mcp::McpHost& host)
{
    registry.add("test_add_box", "Test only: adds a box body at the origin.", makeBox,
                 {numberParam("size_x", false, "Millimetres (default 10)."),
                  numberParam("size_y", false, "Millimetres (default 10)."),
                  numberParam("size_z", false, "Millimetres (default 10)."),
                  textParam("name", false, "Body name (default BoxN).", {})});
    registry.add("test_add_boxes", "Test only: adds several box bodies, each as a command of its own.",
                 [&host](const CommandRecord& record) { return makeBoxes(record, host); },
                 {ParamSpec("count", ParamKind::Integer, true, "How many boxes, 1 to 20."),
                  numberParam("size", false, "Edge length in millimetres (default 10).")});
}

}  // namespace cad::test
