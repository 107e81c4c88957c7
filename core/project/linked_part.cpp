// Reading a linked part file: load it, keep the shapes of its bodies, and its content hash.
#include "core/project/linked_part.h"

#include <filesystem>
#include <system_error>

#include "core/document/file_hash.h"
#include "core/document/geometry_object.h"
#include "core/project/project_archive.h"

namespace cad {

Result<LinkedPart> readLinkedPart(const std::string& path)
{
    std::error_code error;
    if (!std::filesystem::exists(std::filesystem::path(path), error)) {
        return Error{"The linked file " + path + " isn't there."};
    }
    Result<std::unique_ptr<Document>> loaded = loadProject(path);
    if (!loaded.ok()) return Error{loaded.error()};
    LinkedPart part;
    part.hash = fileContentHash(path);
    const std::string shown = displayFileName(path);
    for (const auto& object : loaded.value()->objects()) {
        if (object->typeName() == "Component" || object->typeName() == "Instance") {
            return Error{shown + " is an assembly; a linked part is one part (no components)."};
        }
        if (const auto* body = dynamic_cast<const GeometryObject*>(object.get());
            body != nullptr && !body->shape().shape.IsNull()) {
            part.bodies.push_back(LinkedBody{body->name(), body->shape()});
        }
    }
    if (part.bodies.empty()) return Error{shown + " has no bodies."};
    return part;
}

}  // namespace cad
