// Lenient readers of CAM definition keys.
#include "core/cam/definition_reading.h"

#include "core/cam/json_fields.h"

namespace cad::cam {

std::string definitionText(const Json& definition, std::string_view key, std::string_view fallback)
{
    const Json* member = findMember(definition, key);
    return member != nullptr && member->is_string() ? member->get<std::string>() : std::string(fallback);
}

double definitionNumber(const Json& definition, std::string_view key, double fallback)
{
    const Json* member = findMember(definition, key);
    return member != nullptr && member->is_number() ? member->get<double>() : fallback;
}

bool definitionBool(const Json& definition, std::string_view key, bool fallback)
{
    const Json* member = findMember(definition, key);
    return member != nullptr && member->is_boolean() ? member->get<bool>() : fallback;
}

bool definitionHas(const Json& definition, std::string_view key)
{
    return findMember(definition, key) != nullptr;
}

}  // namespace cad::cam
