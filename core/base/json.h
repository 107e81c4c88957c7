// The JSON value type of the whole system: objects keep their members in insertion order and
// are written in that order.
#pragma once

#include <nlohmann/json.hpp>

namespace cad {

using Json = nlohmann::ordered_json;

}  // namespace cad
