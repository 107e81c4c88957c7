// The keys of the features that keep their settings in a record of their own rather than in a
// generic parameter object: written after the object's common keys, read back into a new
// feature. Each kind has one writer and one reader.
#pragma once

#include <memory>
#include <string>

#include "core/document/json.h"
#include "core/features/extrude_feature.h"

namespace cad {

/// Appends the extrude's keys to `object`: "sketch", "distance", "operation", then "thickness" and
/// "thin_side" for a thin wall, "expressions" where its first entry falls, "extent" unless one
/// side, "distance2" for two sides. Throws a JsonWriteError naming "extrude <name>" and the key for
/// a number that is not finite.
void writeExtrudeJson(const ExtrudeFeature& feature, Json& object);

/// A new extrude feature named `name` from the object's keys. Throws a JsonReadError under
/// "extrude <name>" at the first fault; a mistyped optional key raises the JSON library's type error.
std::unique_ptr<ExtrudeFeature> extrudeFromJson(const Json& object, const std::string& name);

}  // namespace cad
