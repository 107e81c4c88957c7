// Replacing the definition of a definition-driven object.
#include "core/document/definition_object.h"

namespace cad {

void setObjectDefinition(DefinitionObject& object, Json params)
{
    object.params_ = std::move(params);
}

}  // namespace cad
