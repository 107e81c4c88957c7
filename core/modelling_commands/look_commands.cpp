// set_appearance and set_material: their factories, the lookup of whole-object items, and the
// per-object snapshots that undo, and a failing item, put back.
#include "core/modelling_commands/look_commands.h"

#include <unordered_map>
#include <unordered_set>

#include <TopAbs_ShapeEnum.hxx>

#include "core/base/text_utils.h"
#include "core/commands/command_registry.h"
#include "core/commands/reference_lists.h"
#include "core/document/appearance.h"
#include "core/document/assembly_objects.h"
#include "core/document/document.h"
#include "core/document/geometry_object.h"
#include "core/document/material.h"
#include "core/document/references.h"

namespace cad {
namespace {

std::string inQuotes(std::string_view text)
{
    return "'" + text::excerpt(text) + "'";
}

// "3 faces", "1 body or component", "2 faces and 1 body or component".
std::string countText(int faces, int objects)
{
    std::string text;
    if (faces > 0) {
        text = std::to_string(faces) + (faces == 1 ? " face" : " faces");
    }
    if (objects > 0) {
        if (!text.empty()) {
            text += " and ";
        }
        text += std::to_string(objects) + (objects == 1 ? " body or component" : " bodies or components");
    }
    return text;
}

// The item without the instances it is addressed through: "Component1:1/Body1/Extrude1.end"
// becomes "Body1/Extrude1.end".
std::string withoutInstancePrefixes(const Document& document, std::string item)
{
    for (std::size_t slash = item.find('/'); slash != std::string::npos; slash = item.find('/')) {
        const std::string_view head = trimReference(std::string_view(item).substr(0, slash));
        if (dynamic_cast<const InstanceObject*>(document.findByName(head)) == nullptr) {
            break;
        }
        item = std::string(trimReference(std::string_view(item).substr(slash + 1)));
    }
    return item;
}

// The items of a list argument; missing, not a text, or without any item gives nothing.
std::optional<std::vector<std::string>> listItems(const CommandRecord& record, std::string_view key)
{
    const std::optional<std::string> text = record.string(key);
    if (!text) {
        return std::nullopt;
    }
    std::vector<std::string> items = splitReferences(*text);
    if (items.empty()) {
        return std::nullopt;
    }
    return items;
}

}  // namespace

DocumentObject* findBodyOrComponent(Document& document, std::string_view text, std::string& error)
{
    DocumentObject* object = document.findByName(text);
    if (object == nullptr) {
        error = document.lookupError(text);
        return nullptr;
    }
    if (const auto* instance = dynamic_cast<const InstanceObject*>(object)) {
        object = document.objectNamed(instance->componentId);
    }
    if (dynamic_cast<GeometryObject*>(object) != nullptr ||
        dynamic_cast<ComponentObject*>(object) != nullptr) {
        return object;
    }
    error = inQuotes(text) + " is not a body or component.";
    return nullptr;
}

std::vector<GeometryObject*> bodiesOfComponent(Document& document, const ComponentObject& component)
{
    std::vector<GeometryObject*> bodies;
    for (const auto& object : document.objects()) {
        auto* body = dynamic_cast<GeometryObject*>(object.get());
        if (body != nullptr && body->component() == component.name()) {
            bodies.push_back(body);
        }
    }
    return bodies;
}

// ---- set_appearance ----------------------------------------------------------------------------

SetAppearanceCommand::SetAppearanceCommand(std::vector<std::string> targets, std::string appearance)
    : targets_(std::move(targets)), appearance_(std::move(appearance))
{
}

SetAppearanceCommand::~SetAppearanceCommand() = default;

CommandRecord SetAppearanceCommand::record() const
{
    CommandRecord record("set_appearance");
    record.set("targets", joinReferences(targets_)).set("appearance", appearance_);
    return record;
}

CommandResult SetAppearanceCommand::execute(Document& document)
{
    snapshots_.clear();
    std::vector<DocumentObject*> touched;
    std::unordered_set<const DocumentObject*> remembered;
    // Face names of each body a face item named, gathered once per body.
    std::unordered_map<const GeometryObject*, std::unordered_set<std::string>> faceNames;
    // Two spellings of one object or face count once.
    std::unordered_set<const DocumentObject*> countedObjects;
    std::unordered_set<std::string> countedFaces;
    int faces = 0;
    int objects = 0;

    const auto remember = [&](DocumentObject& object) {
        if (remembered.insert(&object).second) {
            snapshots_.push_back({object.name(), object.appearance(), object.faceAppearances()});
            touched.push_back(&object);
        }
    };
    const auto fail = [&](std::string message) {
        undo(document);
        return CommandResult::failure(std::move(message));
    };

    for (const std::string& target : targets_) {
        const std::string item = withoutInstancePrefixes(document, target);
        const std::size_t slash = item.find('/');
        if (slash == std::string::npos) {
            std::string error;
            DocumentObject* object = findBodyOrComponent(document, item, error);
            if (object == nullptr) {
                return fail(std::move(error));
            }
            remember(*object);
            object->setAppearance(appearance_);
            if (const auto* component = dynamic_cast<const ComponentObject*>(object)) {
                for (GeometryObject* body : bodiesOfComponent(document, *component)) {
                    remember(*body);
                    body->setAppearance({});
                    body->setFaceAppearances({});
                }
            } else {
                object->setFaceAppearances({});
            }
            objects += countedObjects.insert(object).second ? 1 : 0;
            continue;
        }
        const std::string bodyName(trimReference(std::string_view(item).substr(0, slash)));
        const std::string faceName(trimReference(std::string_view(item).substr(slash + 1)));
        auto* body = dynamic_cast<GeometryObject*>(document.findByName(bodyName));
        if (body == nullptr) {
            return fail(inQuotes(bodyName) +
                        " is not a body (a linked part's faces take its component's appearance).");
        }
        auto [names, fresh] = faceNames.try_emplace(body);
        if (fresh) {
            for (const auto& [name, shape] : body->shape().names.ofKind(TopAbs_FACE)) {
                names->second.insert(name);
            }
        }
        if (!names->second.contains(faceName)) {
            return fail(inQuotes(faceName) + " is not a face of " + text::toValidUtf8(body->name()) +
                        " (get_body lists its faces).");
        }
        remember(*body);
        body->setFaceAppearance(faceName, appearance_);
        faces += countedFaces.insert(body->name() + "/" + faceName).second ? 1 : 0;
    }

    for (const DocumentObject* object : touched) {
        document.notifyObservers(*object);
    }
    if (appearance_.empty()) {
        return CommandResult::success("Took the appearance off " + countText(faces, objects) + ".");
    }
    const std::optional<Appearance> look = parseAppearance(appearance_);
    CAD_ASSERT(look.has_value());
    return CommandResult::success("Painted " + countText(faces, objects) + " " + look->label + ".");
}

void SetAppearanceCommand::undo(Document& document)
{
    for (auto snapshot = snapshots_.rbegin(); snapshot != snapshots_.rend(); ++snapshot) {
        DocumentObject* object = document.objectNamed(snapshot->objectName);
        if (object == nullptr) {
            continue;
        }
        object->setAppearance(std::move(snapshot->appearance));
        object->setFaceAppearances(std::move(snapshot->faceAppearances));
        document.notifyObservers(*object);
    }
    snapshots_.clear();
}

Result<std::unique_ptr<Command>> makeSetAppearanceCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"targets", "appearance"});
    if (!names) {
        return Error{names.error()};
    }
    std::optional<std::vector<std::string>> targets = listItems(record, "targets");
    if (!targets) {
        return Error{"set_appearance: give the faces, bodies or components ('targets')."};
    }
    std::optional<std::string> appearance = record.string("appearance");
    if (!appearance) {
        return Error{"set_appearance: missing string argument 'appearance' (empty takes it off)."};
    }
    if (!appearance->empty()) {
        const std::optional<Appearance> look = parseAppearance(*appearance);
        if (!look) {
            return Error{"No appearance " + inQuotes(*appearance) +
                         ": use one list_materials shows, or a color such as \"#3a7bd5\"."};
        }
        *appearance = look->key;
    }
    return std::unique_ptr<Command>(
        std::make_unique<SetAppearanceCommand>(std::move(*targets), std::move(*appearance)));
}

// ---- set_material ------------------------------------------------------------------------------

SetMaterialCommand::SetMaterialCommand(std::vector<std::string> objects, std::string material)
    : objects_(std::move(objects)), material_(std::move(material))
{
}

SetMaterialCommand::~SetMaterialCommand() = default;

CommandRecord SetMaterialCommand::record() const
{
    CommandRecord record("set_material");
    record.set("objects", joinReferences(objects_)).set("material", material_);
    return record;
}

CommandResult SetMaterialCommand::execute(Document& document)
{
    snapshots_.clear();
    std::vector<DocumentObject*> touched;
    std::unordered_set<const DocumentObject*> remembered;
    const auto change = [&](DocumentObject& object, std::string material) {
        if (remembered.insert(&object).second) {
            snapshots_.push_back({object.name(), object.material()});
            touched.push_back(&object);
        }
        object.setMaterial(std::move(material));
    };

    for (const std::string& item : objects_) {
        std::string error;
        DocumentObject* object = findBodyOrComponent(document, item, error);
        if (object == nullptr) {
            undo(document);
            return CommandResult::failure(std::move(error));
        }
        change(*object, material_);
        if (const auto* component = dynamic_cast<const ComponentObject*>(object)) {
            for (GeometryObject* body : bodiesOfComponent(document, *component)) {
                change(*body, {});
            }
        }
    }

    for (const DocumentObject* object : touched) {
        document.notifyObservers(*object);
    }
    if (const Material* material = findMaterial(material_)) {
        return CommandResult::success("Made of " + material->label + ".");
    }
    return CommandResult::success("Material taken off.");
}

void SetMaterialCommand::undo(Document& document)
{
    for (auto snapshot = snapshots_.rbegin(); snapshot != snapshots_.rend(); ++snapshot) {
        DocumentObject* object = document.objectNamed(snapshot->objectName);
        if (object == nullptr) {
            continue;
        }
        object->setMaterial(std::move(snapshot->material));
        document.notifyObservers(*object);
    }
    snapshots_.clear();
}

Result<std::unique_ptr<Command>> makeSetMaterialCommand(const CommandRecord& record)
{
    Result<void> names = checkArgumentNames(record, {"objects", "material"});
    if (!names) {
        return Error{names.error()};
    }
    std::optional<std::vector<std::string>> objects = listItems(record, "objects");
    if (!objects) {
        return Error{"set_material: give the bodies or components ('objects')."};
    }
    std::optional<std::string> material = record.string("material");
    if (!material) {
        return Error{"set_material: missing string argument 'material' (empty takes it off)."};
    }
    if (!material->empty() && findMaterial(*material) == nullptr) {
        return Error{"No physical material " + inQuotes(*material) + ". list_materials shows them."};
    }
    return std::unique_ptr<Command>(
        std::make_unique<SetMaterialCommand>(std::move(*objects), std::move(*material)));
}

}  // namespace cad
