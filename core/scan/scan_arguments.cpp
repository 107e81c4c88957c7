// The argument readers, the new-name reader and the scan lookup of the scan commands.
#include "core/scan/scan_arguments.h"

#include "core/base/text_utils.h"
#include "core/base/units.h"
#include "core/commands/object_names.h"
#include "core/document/document.h"
#include "core/scan/scan_object.h"

namespace cad {

std::optional<double> readOptionalLength(const CommandRecord& record, std::string_view key,
                                         std::string& message)
{
    // While a command runs, the current unit is the document's.
    std::optional<Result<double>> read = record.length(key, units::currentUnit());
    if (!read) return std::nullopt;
    if (!read->ok()) {
        message =
            text::excerpt(record.name) + ": '" + text::excerpt(key) + "' must be a length: " + read->error();
        return std::nullopt;
    }
    return read->value();
}

std::optional<double> readOptionalNumber(const CommandRecord& record, std::string_view key,
                                         std::string& message)
{
    std::optional<Result<double>> read = record.requireNumber(key);
    if (!read) return std::nullopt;
    if (!read->ok()) {
        message = text::excerpt(record.name) + ": '" + text::excerpt(key) + "' must be a number.";
        return std::nullopt;
    }
    return read->value();
}

Result<std::string> takeObjectName(const Document& document, CommandRecord& record, std::string_view base)
{
    std::string name = record.string("name").value_or(std::string());
    if (!name.empty()) {
        if (Result<void> usable = checkNewObjectName(record.name, "name", name); !usable) {
            return Error{usable.error()};
        }
        if (document.isNameTaken(name)) return Error{"An object named '" + name + "' already exists."};
        return name;
    }
    name = document.uniqueName(base);
    record.set("name", name);
    return name;
}

const ScanObject* findScan(const Document& document, std::string_view text)
{
    const DocumentObject* found = document.objectNamed(text);
    if (found == nullptr) found = document.findByName(text);
    // A body made from a scan carries the scan's label: among several objects with that label,
    // the one scan is still found.
    if (dynamic_cast<const ScanObject*>(found) == nullptr) return document.findAs<ScanObject>(text);
    return dynamic_cast<const ScanObject*>(found);
}

ScanObject* findScan(Document& document, std::string_view text)
{
    return const_cast<ScanObject*>(findScan(static_cast<const Document&>(document), text));
}

}  // namespace cad
