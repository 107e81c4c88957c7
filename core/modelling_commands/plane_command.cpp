// add_plane and edit_plane: their factories, the plane arguments, and the plane family's part of
// the definition command.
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
    return document.findAs<PlaneObject>(text);
}

Result<GeometrySetter> evaluate(const Document& document, const Json& definition)
{
    Result<PlaneGeometry> plane = PlaneObject::evaluate(document, definition);
    if (!plane) {
        return Error{plane.error()};
    }
    return GeometrySetter([geometry = *plane](DefinitionObject& target) {
        auto& object = static_cast<PlaneObject&>(target);
        object.frame = geometry.frame;
        object.size = geometry.size;
        object.error.clear();
    });
}

std::unique_ptr<DefinitionObject> makeObject(std::string name, Json definition)
{
    return std::make_unique<PlaneObject>(std::move(name), std::move(definition));
}

GeometrySetter keepGeometry(const DefinitionObject& object)
{
    const auto& plane = static_cast<const PlaneObject&>(object);
    return [frame = plane.frame, size = plane.size, error = plane.error](DefinitionObject& target) {
        auto& restored = static_cast<PlaneObject&>(target);
        restored.frame = frame;
        restored.size = size;
        restored.error = error;
    };
}

std::string notFoundMessage(std::string_view text)
{
    return "No reference plane named '" + text::excerpt(text) + "'.";
}

const DefinitionFamily kPlaneFamily{findObject, evaluate, makeObject, keepGeometry, notFoundMessage, "Plane"};

}  // namespace

Result<Json> applyPlaneArguments(const CommandRecord& record, Json definition)
{
    const std::string& command = record.name;
    if (record.find("kind")) {
        const std::string kind = record.string("kind").value_or(std::string());
        const auto& kinds = PlaneObject::kinds();
        if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
            return Error{text::toValidUtf8(command) +
                         ": 'kind' must be one of offset, angle, midplane, three_points, through, tangent, "
                         "normal."};
        }
        definition["kind"] = kind;
    }
    if (Result<void> read = applyReferencesArgument(record, definition); !read) {
        return Error{read.error()};
    }
    if (Result<void> read = applyLengthArgument(record, "distance", definition, true); !read) {
        return Error{read.error()};
    }
    for (const std::string_view key : {"angle", "position"}) {
        if (Result<void> read = applyNumberArgument(record, key, definition, true); !read) {
            return Error{read.error()};
        }
    }
    if (record.find("angle")) {
        if (Result<void> inRange = checkAngle(command, "angle", definition["angle"].get<double>());
            !inRange) {
            return Error{inRange.error()};
        }
    }
    if (Result<void> read = applyLengthArgument(record, "size", definition, false); !read) {
        return Error{read.error()};
    }
    if (record.find("size") && !(definition["size"].get<double>() > 0.0)) {
        return Error{text::toValidUtf8(command) + ": 'size' must be greater than zero."};
    }
    if (Result<void> read = applyFlipArgument(record, definition); !read) {
        return Error{read.error()};
    }
    return definition;
}

Result<std::unique_ptr<Command>> makeAddPlaneCommand(const CommandRecord& record)
{
    return makeAddDefinitionCommand(
        record, {"kind", "references", "distance", "angle", "position", "flip", "size"},
        "add_plane: give the references it's defined from, e.g. \"XY\" or \"Body1/Extrude1.end\".",
        Json{{"kind", "offset"}}, applyPlaneArguments, kPlaneFamily);
}

Result<std::unique_ptr<Command>> makeEditPlaneCommand(const CommandRecord& record)
{
    return makeEditDefinitionCommand(record, "plane",
                                     {"kind", "references", "distance", "angle", "position", "flip", "size"},
                                     applyPlaneArguments, kPlaneFamily);
}

}  // namespace cad
