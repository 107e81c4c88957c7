// Objects defined by one JSON value (planes, sections, connections, CAM setups and operations,
// deviations, pattern sets): the definition is replaced whole and the object's update reads it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/base/json.h"
#include "core/document/document_object.h"

namespace cad {

/// A document object whose whole definition is one ordered JSON value, stored under "params".
class DefinitionObject : public DocumentObject {
public:
    DefinitionObject(std::string name, Json params)
        : DocumentObject(std::move(name)), params_(std::move(params))
    {
    }

    /// The definition.
    const Json& params() const { return params_; }

private:
    friend void setObjectDefinition(DefinitionObject& object, Json params);
    friend Json exchangeObjectDefinition(DefinitionObject& object, Json params);
    Json params_;
};

/// Replaces the object's definition (moved in); neither updates nor notifies.
void setObjectDefinition(DefinitionObject& object, Json params);
/// The same, giving back the definition the object held (moved out rather than copied).
Json exchangeObjectDefinition(DefinitionObject& object, Json params);

/// The texts of the array under `key` in a definition, skipping elements that are not texts;
/// empty when the definition is not an object or the entry is missing or not an array.
std::vector<std::string> definitionTexts(const Json& definition, std::string_view key);

}  // namespace cad
