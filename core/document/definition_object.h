// Objects defined by one JSON value (planes, sections, connections, CAM setups and operations,
// deviations, pattern sets): the definition is replaced whole and the object's update reads it.
#pragma once

#include "core/document/document_object.h"
#include "core/document/json.h"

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
    Json params_;
};

/// Replaces the object's definition (moved in); neither updates nor notifies.
void setObjectDefinition(DefinitionObject& object, Json params);

}  // namespace cad
