// Replacing the definition of a definition-driven object, and reading lists of texts from one.
#include "core/document/definition_object.h"

#include <utility>

namespace cad {

void setObjectDefinition(DefinitionObject& object, Json params)
{
    object.params_ = std::move(params);
}

Json exchangeObjectDefinition(DefinitionObject& object, Json params)
{
    return std::exchange(object.params_, std::move(params));
}

std::vector<std::string> definitionTexts(const Json& definition, std::string_view key)
{
    std::vector<std::string> texts;
    if (!definition.is_object()) {
        return texts;
    }
    const auto it = definition.find(key);
    if (it == definition.end() || !it->is_array()) {
        return texts;
    }
    for (const Json& item : *it) {
        if (item.is_string()) {
            texts.push_back(item.get<std::string>());
        }
    }
    return texts;
}

}  // namespace cad
