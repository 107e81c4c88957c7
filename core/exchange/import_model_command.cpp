// import_model: its factory, reading the file on the first run, and taking the bodies out and
// back on undo and redo.
#include "core/exchange/import_model_command.h"

#include <algorithm>
#include <map>

#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/argument_readers.h"
#include "core/commands/command_registry.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/exchange/file_helpers.h"
#include "core/exchange/step_exchange.h"
#include "core/exchange/stl_reader.h"
#include "core/features/validity_check.h"

namespace cad {
namespace {

constexpr const char* kName = "import_model";

std::unique_ptr<GeometryObject> bodyOf(const std::string& name, ExchangeBody exchange)
{
    auto body = std::make_unique<GeometryObject>(name, exchange.shape);
    if (!exchange.name.empty()) body->setLabel(std::move(exchange.name));
    if (!exchange.colour.empty()) body->setAppearance(std::move(exchange.colour));
    if (!exchange.faceColours.empty()) {
        std::map<std::string, std::string> looks;
        for (FaceColour& face : exchange.faceColours) {
            std::string faceName = body->shape().names.nameOf(face.face);
            if (!faceName.empty()) looks[std::move(faceName)] = std::move(face.colour);
        }
        body->setFaceAppearances(std::move(looks));
    }
    return body;
}

/// Whether the shape's bounding box lies within the model's range (an empty box does).
bool withinModelRange(const TopoDS_Shape& shape)
{
    Bnd_Box box;
    BRepBndLib::Add(shape, box, false);
    if (box.IsVoid()) return true;
    if (box.IsOpen()) return false;
    double lower[3];
    double upper[3];
    box.Get(lower[0], lower[1], lower[2], upper[0], upper[1], upper[2]);
    for (int i = 0; i < 3; ++i) {
        if (!units::withinModelRange(lower[i]) || !units::withinModelRange(upper[i])) return false;
    }
    return true;
}

/// " Body2 isn't valid: ..." naming the bodies the kernel's check finds faults in (a check that
/// runs out of time counts as no fault); empty when there are none.
std::string invalidBodiesText(const Document& document, const std::vector<std::string>& names)
{
    std::vector<std::string> invalid;
    const geometry::Deadline deadline(geometry::kKernelStepLimit);
    for (const std::string& name : names) {
        const auto* body = dynamic_cast<const GeometryObject*>(document.objectNamed(name));
        if (body == nullptr) continue;
        if (geometry::checkValidity(body->shape().shape, deadline) == geometry::Validity::Invalid) {
            invalid.push_back(name);
        }
    }
    if (invalid.empty()) return {};
    std::string listed;
    for (std::size_t i = 0; i < invalid.size(); ++i) {
        if (i > 0) listed += i + 1 == invalid.size() ? " and " : ", ";
        listed += invalid[i];
    }
    return " " + listed + (invalid.size() == 1 ? " isn't" : " aren't") +
           " valid: the kernel's check finds faults in the file's shapes, and operations on " +
           (invalid.size() == 1 ? "it" : "them") + " may fail.";
}

}  // namespace

ImportModelCommand::ImportModelCommand(CommandRecord record) : record_(std::move(record)) {}

ImportModelCommand::~ImportModelCommand() = default;

CommandRecord ImportModelCommand::record() const
{
    return record_;
}

CommandResult ImportModelCommand::execute(Document& document)
{
    if (executed_) {
        for (std::unique_ptr<DocumentObject>& body : removed_) document.addObject(std::move(body), -1);
        removed_.clear();
        return CommandResult::success();
    }
    const std::string path = record_.string("path").value_or(std::string());
    const units::Length unit =
        units::parseUnit(record_.string("unit").value_or("mm")).value_or(units::Length::Millimeters);
    Result<std::vector<ExchangeBody>> read = fileExtensionLower(path) == ".stl"
                                                 ? readStlFile(path, unit, kMaxImportTriangles)
                                                 : readStepFile(path);
    if (!read) return CommandResult::failure(read.error());
    for (const ExchangeBody& exchange : *read) {
        if (!withinModelRange(exchange.shape)) {
            return CommandResult::failure(
                std::string(kName) + ": " + text::excerpt(path) +
                " holds shapes out of range: " + std::string(units::kModelRangeText) + ".");
        }
    }

    added_.clear();
    for (ExchangeBody& exchange : *read) {
        const std::string name = document.uniqueName("Body");
        document.addObject(bodyOf(name, std::move(exchange)), -1);
        added_.push_back(name);
    }
    executed_ = true;
    const std::size_t count = added_.size();
    return CommandResult::success("Imported " + std::to_string(count) + (count == 1 ? " body." : " bodies.") +
                                  invalidBodiesText(document, added_));
}

void ImportModelCommand::undo(Document& document)
{
    removed_.clear();
    for (auto name = added_.rbegin(); name != added_.rend(); ++name) {
        DocumentObject* body = document.objectNamed(*name);
        if (body == nullptr) continue;
        removed_.push_back(document.takeObject(body->id()).object);
    }
    std::reverse(removed_.begin(), removed_.end());
}

Result<std::unique_ptr<Command>> makeImportModelCommand(const CommandRecord& record)
{
    if (Result<void> names = checkArgumentNames(record, {"path", "unit"}); !names)
        return Error{names.error()};
    const std::optional<std::string> path = record.string("path");
    if (!path || path->empty()) return Error{std::string(kName) + ": give the file's 'path'."};
    if (Result<void> usable = checkPathText(kName, "path", *path); !usable) return Error{usable.error()};
    if (!isModelFileExtension(*path))
        return Error{std::string(kName) + ": a .step, .stp or .stl file, please."};
    if (record.find("unit") != nullptr && !units::parseUnit(record.string("unit").value_or(std::string()))) {
        return Error{std::string(kName) + ": 'unit' must be mm, cm, m, in or ft."};
    }
    return std::unique_ptr<Command>(std::make_unique<ImportModelCommand>(record));
}

}  // namespace cad
