// What CAM setups and operations read, read from their definitions without ever throwing.
#include "core/document/cam_objects.h"

#include <algorithm>

#include "core/document/document.h"
#include "core/document/references.h"

namespace cad {
namespace {

// The text under `key`, or empty when it is absent or not a text.
std::string textOf(const Json& definition, const char* key)
{
    if (!definition.is_object()) {
        return {};
    }
    const auto it = definition.find(key);
    return it != definition.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void appendUnlisted(std::vector<std::string>& names, std::string name)
{
    if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) {
        names.push_back(std::move(name));
    }
}

}  // namespace

std::unique_ptr<CamSetup> CamSetup::create(std::string name, Json definition)
{
    return std::make_unique<CamSetup>(std::move(name), std::move(definition));
}

std::vector<std::string> CamSetup::dependencies() const
{
    std::vector<std::string> names = definitionTexts(params(), "bodies");
    appendUnlisted(names, referencedObjectName(textOf(params(), "orientation")));
    return names;
}

std::unique_ptr<CamOperation> CamOperation::create(std::string name, Json definition)
{
    return std::make_unique<CamOperation>(std::move(name), std::move(definition));
}

std::vector<std::string> CamOperation::dependencies() const
{
    std::vector<std::string> names;
    if (std::string setup = setupName(); !setup.empty()) {
        names.push_back(std::move(setup));
    }
    for (std::string& object : referencedObjects(definitionTexts(params(), "geometry"))) {
        appendUnlisted(names, std::move(object));
    }
    if (std::string rest = textOf(params(), "rest_from"); !rest.empty()) {
        names.push_back(std::move(rest));
    }
    return names;
}

std::string CamOperation::setupName() const
{
    return textOf(params(), "setup");
}

std::string CamOperation::strategyName() const
{
    return textOf(params(), "strategy");
}

std::vector<const CamOperation*> operationsOfSetup(const Document& document, std::string_view setup)
{
    std::vector<const CamOperation*> operations;
    for (const auto& object : document.objects()) {
        const auto* operation = dynamic_cast<const CamOperation*>(object.get());
        if (operation != nullptr && operation->setupName() == setup) {
            operations.push_back(operation);
        }
    }
    return operations;
}

}  // namespace cad
