// add_deviation's builder and the edit_deviation command.
#include "core/scan/deviation_commands.h"

#include <optional>

#include "core/base/text_utils.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/scan/deviation_object.h"
#include "core/scan/scan_arguments.h"
#include "core/scan/scan_object.h"

namespace cad {
namespace {

/// Changes a deviation's definition; undo puts the one before back. The record's `deviation` holds
/// the exact name after the first run, so undo and redo find that very object.
class EditDeviationCommand : public Command {
public:
    explicit EditDeviationCommand(CommandRecord record) : record_(std::move(record)) {}

    CommandRecord record() const override { return record_; }

    CommandResult execute(Document& document) override
    {
        const std::string text = record_.string("deviation").value_or(std::string());
        auto* deviation =
            dynamic_cast<DeviationObject*>(document.findMatching(text, [](const DocumentObject& object) {
                return dynamic_cast<const DeviationObject*>(&object) != nullptr;
            }));
        if (deviation == nullptr) {
            return CommandResult::failure("edit_deviation: no deviation named '" + text::excerpt(text) +
                                          "'.");
        }
        Json definition = deviation->params().is_object() ? deviation->params() : Json::object();
        std::string readerError;
        const std::optional<double> tolerance = readOptionalLength(record_, "tolerance", readerError);
        const std::optional<double> range = readOptionalLength(record_, "range", readerError);
        if (!readerError.empty()) return CommandResult::failure(readerError);
        if (tolerance) definition["tolerance"] = *tolerance;
        if (range) definition["range"] = *range;
        const auto toleranceEntry = definition.find("tolerance");
        const double effective = toleranceEntry != definition.end() && toleranceEntry->is_number()
                                     ? toleranceEntry->get<double>()
                                     : 0.1;
        if (!(effective > 0.0))
            return CommandResult::failure("edit_deviation: 'tolerance' must be more than zero.");
        if (record_.find("body") != nullptr) {
            const auto* body =
                document.findAs<GeometryObject>(record_.string("body").value_or(std::string()));
            if (body == nullptr) return CommandResult::failure("edit_deviation: no such body.");
            definition["body"] = body->name();
            record_.set("body", body->name());
        }
        record_.set("deviation", deviation->name());
        previous_ = deviation->params();
        setObjectDefinition(*deviation, std::move(definition));
        deviation->update(document);
        document.notifyChanged(*deviation);
        return CommandResult::success(deviation->name() + ": " + deviation->summary());
    }

    void undo(Document& document) override
    {
        auto* deviation = dynamic_cast<DeviationObject*>(
            document.objectNamed(record_.string("deviation").value_or(std::string())));
        if (deviation == nullptr || !previous_) return;
        setObjectDefinition(*deviation, *previous_);
        deviation->update(document);
        document.notifyChanged(*deviation);
    }

private:
    CommandRecord record_;
    std::optional<Json> previous_;
};

}  // namespace

Result<std::unique_ptr<DocumentObject>> makeDeviation(Document& document, CommandRecord& record,
                                                      std::string& message)
{
    const std::string scanText = record.string("scan").value_or(std::string());
    const ScanObject* scanObject = findScan(document, scanText);
    if (scanObject == nullptr)
        return Error{"add_deviation: no scan named '" + text::excerpt(scanText) + "'."};
    record.set("scan", scanObject->name());
    const std::string bodyText = record.string("body").value_or(std::string());
    const auto* body = document.findAs<GeometryObject>(bodyText);
    if (body == nullptr) return Error{"add_deviation: no body named '" + text::excerpt(bodyText) + "'."};
    record.set("body", body->name());
    std::string readerError;
    const double tolerance = readOptionalLength(record, "tolerance", readerError).value_or(0.1);
    const double range = readOptionalLength(record, "range", readerError).value_or(0.0);
    if (!readerError.empty()) return Error{readerError};
    if (!(tolerance > 0.0)) return Error{"add_deviation: 'tolerance' must be more than zero."};
    Result<std::string> name = takeObjectName(document, record, "Deviation");
    if (!name) return Error{name.error()};
    Json definition = {{"scan", scanObject->name()}, {"body", body->name()}, {"tolerance", tolerance}};
    if (range > 0.0) definition["range"] = range;
    std::unique_ptr<DeviationObject> deviation = DeviationObject::create(*name, std::move(definition));
    deviation->update(document);
    if (!deviation->error().empty()) return Error{deviation->error()};
    message = *name + ": " + deviation->summary();
    return std::unique_ptr<DocumentObject>(std::move(deviation));
}

Result<std::unique_ptr<Command>> makeEditDeviationCommand(const CommandRecord& record)
{
    return std::unique_ptr<Command>(std::make_unique<EditDeviationCommand>(record));
}

}  // namespace cad
