// Registering, finding and creating commands, and the shared check of argument names.
#include "core/commands/command_registry.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/feature_object.h"
#include "core/document/geometry_object.h"

namespace cad {

void CommandRegistry::add(std::string name, std::string description, CommandFactory factory,
                          std::vector<ParamSpec> params)
{
    CAD_ASSERT(factory != nullptr);
    entries.push_back({std::move(name), std::move(description), std::move(factory), std::move(params)});
}

const CommandRegistry::Entry* CommandRegistry::find(std::string_view name) const
{
    for (const Entry& entry : entries) {
        if (entry.name == name) {
            return &entry;
        }
    }
    return nullptr;
}

Result<std::unique_ptr<Command>> CommandRegistry::create(const CommandRecord& record) const
{
    const Entry* entry = find(record.name);
    if (!entry) {
        return Error{"Unknown command '" + text::excerpt(record.name) + "'."};
    }
    // Every angle given as a finite number is in range before any command works with it; angles
    // given as expressions, and values that are no number at all, are left to the readers.
    for (const ParamSpec& spec : entry->params) {
        if (spec.kind != ParamKind::Angle) {
            continue;
        }
        if (const std::optional<double> degrees = record.number(spec.name);
            degrees && std::isfinite(*degrees)) {
            if (Result<void> inRange = checkAngle(record.name, spec.name, *degrees); !inRange) {
                return Error{inRange.error()};
            }
        }
    }
    Result<std::unique_ptr<Command>> made = entry->factory(record);
    if (!made) {
        return made;
    }
    // A switch given as anything but true or false is refused for every command alike, so no
    // factory takes "yes" or 1 for its default. The factory's own checks come first.
    for (const auto& [name, value] : record.arguments) {
        const auto spec = std::find_if(entry->params.begin(), entry->params.end(),
                                       [&key = name](const ParamSpec& param) { return param.name == key; });
        if (spec != entry->params.end() && spec->kind == ParamKind::Boolean &&
            !std::holds_alternative<bool>(value)) {
            return Error{text::excerpt(record.name) + ": '" + text::excerpt(name) +
                         "' must be true or false."};
        }
    }
    return made;
}

CommandRecord CommandRegistry::canonicalize(const CommandRecord& record, const Document& document) const
{
    CommandRecord canonical = record;
    const Entry* entry = find(record.name);
    if (!entry) {
        return canonical;
    }
    for (const ParamSpec& spec : entry->params) {
        if (spec.objectType.empty()) {
            continue;
        }
        const std::optional<std::string> text = record.string(spec.name);
        if (!text) {
            continue;
        }
        const DocumentObject* object = nullptr;
        if (spec.objectType == "sketch") {
            // Sketches are the objects of kind "Sketch"; matching the kind word keeps this
            // layer free of the sketch subsystem.
            object = document.findMatching(
                *text, [](const DocumentObject& candidate) { return candidate.typeName() == "Sketch"; });
        } else if (spec.objectType == "body") {
            object = document.findAs<const GeometryObject>(*text);
        } else if (spec.objectType == "feature") {
            object = document.findAs<const FeatureObject>(*text);
        } else {
            object = document.findByName(*text);
        }
        if (object) {
            canonical.set(spec.name, object->name());
        }
    }
    return canonical;
}

Result<void> checkArgumentNames(const CommandRecord& record, std::span<const std::string_view> allowed)
{
    for (const CommandRecord::Argument& argument : record.arguments) {
        if (std::find(allowed.begin(), allowed.end(), argument.first) != allowed.end()) {
            continue;
        }
        std::string message = text::excerpt(record.name) + ": unknown argument '" +
                              text::excerpt(argument.first) + "'. Expected one of: ";
        for (std::size_t i = 0; i < allowed.size(); ++i) {
            if (i > 0) {
                message += ", ";
            }
            message += allowed[i];
        }
        message += '.';
        return Error{std::move(message)};
    }
    return {};
}

Result<void> checkArgumentNames(const CommandRecord& record, std::initializer_list<std::string_view> allowed)
{
    return checkArgumentNames(record, std::span<const std::string_view>(allowed.begin(), allowed.size()));
}

}  // namespace cad
