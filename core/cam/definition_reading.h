// Lenient reading of a CAM definition's keys: a key that is absent or of another JSON type gives
// the default, so a damaged definition never throws.
#pragma once

#include <string>
#include <string_view>

#include "core/base/json.h"

namespace cad::cam {

/// The text under `key`, else `fallback`.
std::string definitionText(const Json& definition, std::string_view key, std::string_view fallback = {});
/// The number under `key` (integer or floating), else `fallback`.
double definitionNumber(const Json& definition, std::string_view key, double fallback);
/// The boolean under `key`, else `fallback`.
bool definitionBool(const Json& definition, std::string_view key, bool fallback);
/// Whether the definition is an object holding `key`.
bool definitionHas(const Json& definition, std::string_view key);

}  // namespace cad::cam
