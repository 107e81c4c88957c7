// add_section and edit_section: their factories, the section arguments, and the section family's
// part of the definition command.
#include "core/modelling_commands/plane_section_commands.h"

#include "core/base/text_utils.h"
#include "core/commands/argument_readers.h"
#include "core/document/document.h"
#include "core/document/plane_objects.h"
#include "core/modelling_commands/definition_command.h"

namespace cad {

namespace {

using GeometrySetter = DefinitionFamily::GeometrySetter;

DefinitionObject* findObject(Document& document, std::string_view text)
{
    return document.findAs<SectionObject>(text);
}

Result<GeometrySetter> evaluate(const Document& document, const Json& definition)
{
    Result<gp_Ax3> frame = SectionObject::evaluate(document, definition);
    if (!frame) {
        return Error{frame.error()};
    }
    return GeometrySetter([computed = *frame](DefinitionObject& target) {
        auto& object = static_cast<SectionObject&>(target);
        object.frame = computed;
        object.error.clear();
    });
}

std::unique_ptr<DefinitionObject> makeObject(std::string name, Json definition)
{
    return std::make_unique<SectionObject>(std::move(name), std::move(definition));
}

GeometrySetter keepGeometry(const DefinitionObject& object)
{
    const auto& section = static_cast<const SectionObject&>(object);
    return [frame = section.frame, error = section.error](DefinitionObject& target) {
        auto& restored = static_cast<SectionObject&>(target);
        restored.frame = frame;
        restored.error = error;
    };
}

std::string notFoundMessage(std::string_view text)
{
    return "No section named '" + text::excerpt(text) + "'.";
}

const DefinitionFamily kSectionFamily{findObject,   evaluate,        makeObject,
                                      keepGeometry, notFoundMessage, "Section"};

}  // namespace

Result<Json> applySectionArguments(const CommandRecord& record, Json definition)
{
    if (Result<void> read = applyReferencesArgument(record, definition); !read) {
        return Error{read.error()};
    }
    if (Result<void> read = applyLengthArgument(record, "distance", definition, true); !read) {
        return Error{read.error()};
    }
    for (const std::string_view key : {"tilt", "turn"}) {
        if (Result<void> read = applyNumberArgument(record, key, definition, true); !read) {
            return Error{read.error()};
        }
        if (record.find(key) != nullptr) {
            const std::string name(key);
            if (Result<void> inRange = checkAngle(record.name, key, definition[name].get<double>());
                !inRange) {
                return Error{inRange.error()};
            }
        }
    }
    if (Result<void> read = applyFlipArgument(record, definition); !read) {
        return Error{read.error()};
    }
    return definition;
}

Result<std::unique_ptr<Command>> makeAddSectionCommand(const CommandRecord& record)
{
    return makeAddDefinitionCommand(
        record, {"references", "distance", "tilt", "turn", "flip"},
        "add_section: give the plane or flat face to cut along, e.g. \"XZ\" or \"Body1/Extrude1.end\".",
        Json::object(), applySectionArguments, kSectionFamily);
}

Result<std::unique_ptr<Command>> makeEditSectionCommand(const CommandRecord& record)
{
    return makeEditDefinitionCommand(record, "section", {"references", "distance", "tilt", "turn", "flip"},
                                     applySectionArguments, kSectionFamily);
}

}  // namespace cad
